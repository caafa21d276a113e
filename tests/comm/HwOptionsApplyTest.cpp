// The hardware options sheet's carrier-type pages read from the board
// record, and the exerciser steps of OK: the function (28), bus mode (30),
// clock (34) and bridge (35) messages, the halted-modules rule and the
// low-frequency question with the pending firmware variant.
#include "comm/HwOptionsRules.h"

#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"
#include "support/BoardRecord.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace hwoptions;

// Starts from the shared record helper, then sets the two NV bytes and the clock period that the
// carrier pages are read from. The default of 30000 ps lies above the 9800 ps limit of the clock
// rule, so automatic clock and PCI only stay enabled unless a test passes a shorter period.
HwInfo_T Board(std::int32_t product, std::int32_t bus, std::uint32_t flags, std::uint8_t carrierNv, std::uint8_t thirdNv,
               std::uint32_t periodPs = 30000) {
    HwInfo_T r = qbtest::BoardRecord({.product = product, .bus = bus, .capabilities = flags});
    r.carrierNvRegister = carrierNv;
    r.thirdNvRegister = thirdNv;
    r.clockPeriodPs = periodPs;
    return r;
}

// Packs 32-bit words least significant byte first, whatever the byte order of the machine that
// runs the test: 4 becomes 04 00 00 00.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> b;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return b;
}

// Reduces a plan to its command numbers in sending order, so one vector comparison checks which
// messages go out, how many and in what sequence.
std::vector<std::uint16_t> Commands(const ExerciserSteps& s) {
    std::vector<std::uint16_t> c;
    for (const OutMessage& m : s.messages) c.push_back(m.command);
    return c;
}

TEST(HwOptionsApply, CompactPciPageFromTheRecord) {
    // The third NV byte is a bit field: bits 5-7 hold the bus code, bits 2-4 the frequency, and
    // bit 1 set means the automatic clock. 0x74 is 011 101 00 in binary, so bus code 3, frequency
    // 5 and a manual clock, which is mode 1. The E2 result follows the bus argument, the clock
    // group the system controller flag.
    struct Case { std::uint8_t carrierNv, thirdNv; std::uint32_t flags, period; std::int32_t bus;
                  int function, busMode, clockMode, frequency; bool autoOn, e2, clockGroup, lowFrequency; };
    const Case cases[] = {
        // function auto, bus bits 7 read as 4, clock negotiated, PCI-X, system controller, low-frequency image
        {0x20, 0xE2, kHwCapSystemController | kHwCapLowFrequencyImage, 30000, 1, 0, 4, 0, 0, true, true, true, true},
        // PCI only, bus 3 (PCI-X 100), manual 133 MHz, 7500 ps disables automatic and PCI only
        {0x10, 0x74, 0, 7500, 0, 1, 3, 1, 5, false, false, false, false},
        // E2, bus 2, manual 25 MHz, no clock: both enabled
        {0x05, 0x40, 0, 0, 1, 2, 2, 1, 0, true, true, false, false},
        // no exerciser; an unknown code selects nothing
        {0x04, 0x00, 0, 9800, 0, 3, 0, 1, 0, true, false, false, false},
        {0x07, 0x00, 0, 9799, 0, -1, 0, 1, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        const CarrierChoices r = ReadCarrierChoices(Board(kProductCompactPci, c.bus, c.flags, c.carrierNv, c.thirdNv, c.period));
        SCOPED_TRACE(testing::Message() << std::hex << int(c.carrierNv) << "/" << int(c.thirdNv));
        EXPECT_EQ(r.function, c.function);
        EXPECT_EQ(r.busMode, c.busMode);
        EXPECT_EQ(r.clockMode, c.clockMode);
        EXPECT_EQ(r.frequency, c.frequency);
        EXPECT_EQ(r.autoAndPciOnlyEnabled, c.autoOn);
        EXPECT_EQ(r.e2Enabled, c.e2);
        EXPECT_EQ(r.clockGroupEnabled, c.clockGroup);
        EXPECT_EQ(r.lowFrequency, c.lowFrequency);
        EXPECT_TRUE(r.functionsEnabled);
    }
}

TEST(HwOptionsApply, NullSlotAndCarrierPagesFromTheRecord) {
    // Indexed by the three-bit code in the third NV byte. Codes 2 and 3 share index 2, and 6 and 7
    // share index 3, so an index does not tell which code the board held.
    const int testBus[8] = {0, 1, 2, 2, 4, 5, 3, 3};
    for (int v = 0; v < 8; ++v) {
        // Bit 0 of the third NV byte is the bridge setting, so it is set next to the bus code. The
        // host bus mode comes from the other byte: 0xC0 has bits 6-7 set, which gives 3 whatever v
        // is.
        const CarrierChoices r = ReadCarrierChoices(
            Board(kProductPciZeroSlot, 0, kHwCapLowFrequencyImage, 0xC0, static_cast<std::uint8_t>(v << 5 | 1), 7500));
        EXPECT_EQ(r.busMode, testBus[v]) << v;
        EXPECT_TRUE(r.bridge);
        EXPECT_EQ(r.hostBusMode, 3);
        EXPECT_TRUE(r.clockGroupEnabled);         // always on the 0-slot page
        EXPECT_FALSE(r.autoAndPciOnlyEnabled);    // the cPCI clock rule
        EXPECT_FALSE(r.lowFrequency);             // the page has no check
    }
    // The carrier page: bus mode from the carrier NV's bits 6-7, the clock
    // rule does not apply, capability bit 2 disables every function.
    CarrierChoices r = ReadCarrierChoices(Board(kProductPci, 1, kHwCapLowFrequencyImage, 0x85, 0xFF, 7500));
    // 0x85 holds two fields: the low bits 0x05 select function 2, and bits 6-7 hold 2, the bus
    // mode. With 0xFF as the third NV byte, a bus mode read from there would not come out as 2.
    EXPECT_EQ(r.function, 2);
    EXPECT_EQ(r.busMode, 2);
    EXPECT_TRUE(r.autoAndPciOnlyEnabled);
    EXPECT_TRUE(r.lowFrequency);
    EXPECT_TRUE(r.functionsEnabled);
    EXPECT_EQ(r.hostBusMode, -1);
    r = ReadCarrierChoices(Board(kProductPmc, 0, kHwCapNoExerciser, 0x20, 0, 30000));
    EXPECT_FALSE(r.functionsEnabled);
    EXPECT_FALSE(r.e2Enabled);
}

TEST(HwOptionsApply, UnchangedSendsNothingAndChangesGoInOrder) {
    const HwInfo_T zeroSlot = Board(kProductPciZeroSlot, 0, 0, 0x20, 0x00);
    const CarrierChoices shown = ReadCarrierChoices(zeroSlot);
    // Messages come from differences between shown and chosen, so passing the same choices twice
    // must plan nothing, even with the modules halted.
    ExerciserSteps s = PlanExerciserSteps(zeroSlot, shown, shown, true);
    EXPECT_TRUE(s.messages.empty());
    EXPECT_FALSE(s.haltedError);
    EXPECT_EQ(s.lowFrequency, LowFrequencyStep::None);

    CarrierChoices chosen = shown;
    chosen.function = 3;
    chosen.hostBusMode = 3;        // index 3 is code 4 on the host bus page
    chosen.clockMode = 0;          // manual -> automatic
    chosen.bridge = true;
    s = PlanExerciserSteps(zeroSlot, shown, chosen, true);
    // Asserted before the messages are indexed, since a shorter plan would send the accesses below
    // past the end.
    ASSERT_EQ(Commands(s), (std::vector<std::uint16_t>{HOST_CMD_CONTROL_28, HOST_CMD_CONTROL_30, HOST_CMD_CONTROL_34,
                                                        HOST_CMD_CONTROL_35}));
    EXPECT_EQ(s.messages[0].payload, Words({3}));
    // The bus message carries both words although one changed: test bus 0 as shown, then the host
    // bus code.
    EXPECT_EQ(s.messages[1].payload, Words({0, 4}));
    EXPECT_EQ(s.messages[2].payload, Words({1, 0}));
    EXPECT_EQ(s.messages[3].payload, Words({1, 0, 0, 0}));
}

TEST(HwOptionsApply, BusModeCodesAndClockChanges) {
    struct Case { std::int32_t product; int busIndex; std::uint32_t code; };
    // Index 3 goes out as 3 on the CompactPCI page but as 4 on the Pci and zero-slot pages. The
    // record below reads as bus index 0 for these products, so each listed index is a real change.
    for (const Case& c : {Case{kProductCompactPci, 3, 3}, Case{kProductCompactPci, 4, 4}, Case{kProductPci, 3, 4},
                          Case{kProductPmc, 1, 1}, Case{kProductPciZeroSlot, 3, 4}}) {
        const HwInfo_T r = Board(c.product, 1, 0, 0x20, 0x02);
        const CarrierChoices shown = ReadCarrierChoices(r);
        CarrierChoices chosen = shown;
        chosen.busMode = c.busIndex;
        const ExerciserSteps s = PlanExerciserSteps(r, shown, chosen, true);
        ASSERT_EQ(Commands(s), std::vector<std::uint16_t>{HOST_CMD_CONTROL_30}) << c.product;
        // The index can stand in for the host code here because 0x20 has bits 6-7 clear, and index
        // 0 is sent as 0. The carrier page reads the host mode as -1, so the other products need
        // the fixed 0.
        const std::uint32_t host = c.product == kProductPciZeroSlot ? static_cast<std::uint32_t>(shown.hostBusMode) : 0u;
        EXPECT_EQ(s.messages[0].payload, Words({c.code, host})) << c.product;
    }
    // Clock: a frequency change counts only with the manual clock.
    const HwInfo_T cpci = Board(kProductCompactPci, 0, kHwCapSystemController, 0x20, 0x02 | (3 << 2));
    const CarrierChoices shown = ReadCarrierChoices(cpci);   // automatic, frequency 3
    CarrierChoices chosen = shown;
    chosen.frequency = 5;
    EXPECT_TRUE(PlanExerciserSteps(cpci, shown, chosen, true).messages.empty());
    // With a manual clock the frequency edited above counts too, and one message carries both: 0
    // for manual, then 5.
    chosen.clockMode = 1;
    ExerciserSteps s = PlanExerciserSteps(cpci, shown, chosen, true);
    ASSERT_EQ(Commands(s), std::vector<std::uint16_t>{HOST_CMD_CONTROL_34});
    EXPECT_EQ(s.messages[0].payload, Words({0, 5}));
    // No clock and no bridge message on the carrier page.
    const HwInfo_T pci = Board(kProductPci, 0, 0, 0x20, 0);
    CarrierChoices other = ReadCarrierChoices(pci);
    CarrierChoices changed = other;
    // Both fields differ from the shown ones, so an empty plan proves that the product also
    // decides whether 34 and 35 go out.
    changed.clockMode = 1 - other.clockMode;
    changed.bridge = !other.bridge;
    EXPECT_TRUE(PlanExerciserSteps(pci, other, changed, true).messages.empty());
}

TEST(HwOptionsApply, HaltedRuleAndLowFrequency) {
    const HwInfo_T pci = Board(kProductPci, 1, 0, 0x20, 0);
    const CarrierChoices shown = ReadCarrierChoices(pci);
    // The halted rule holds back the function message but lets the bus mode message through. Once
    // the function has raised the error, the low-frequency step stays None, so one error is
    // reported; with low frequency alone, the step itself becomes HaltedError.
    struct Case { bool function, busMode, lowFrequency, halted; std::vector<std::uint16_t> commands; bool error;
                  LowFrequencyStep step; };
    const Case cases[] = {
        {true, true, false, false, {HOST_CMD_CONTROL_30}, true, LowFrequencyStep::None},   // 30 still goes out
        {true, false, true, false, {}, true, LowFrequencyStep::None},                       // the error once
        {false, false, true, false, {}, false, LowFrequencyStep::HaltedError},
        {false, false, true, true, {}, false, LowFrequencyStep::Ask},
        {true, false, true, true, {HOST_CMD_CONTROL_28}, false, LowFrequencyStep::Ask},
    };
    for (const Case& c : cases) {
        CarrierChoices chosen = shown;
        if (c.function) chosen.function = 2;
        if (c.busMode) chosen.busMode = 2;
        if (c.lowFrequency) chosen.lowFrequency = true;
        const ExerciserSteps s = PlanExerciserSteps(pci, shown, chosen, c.halted);
        SCOPED_TRACE(testing::Message() << c.function << c.busMode << c.lowFrequency << c.halted);
        EXPECT_EQ(Commands(s), c.commands);
        EXPECT_EQ(s.haltedError, c.error);
        EXPECT_EQ(s.lowFrequency, c.step);
        EXPECT_FALSE(s.lowFrequencyBefore);
    }
    // A false first argument gives 0 whatever the second is; with true, the second picks between 2
    // and 1.
    EXPECT_EQ(PendingVariant(false, false), 0);
    EXPECT_EQ(PendingVariant(false, true), 0);
    EXPECT_EQ(PendingVariant(true, false), 2);
    EXPECT_EQ(PendingVariant(true, true), 1);
    // Neither shown nor chosen has low frequency set, yet the result is true: the earlier state
    // comes from the board record's flag, not from the shown choices.
    EXPECT_TRUE(PlanExerciserSteps(Board(kProductPci, 1, kHwCapLowFrequencyImage, 0x20, 0), shown, shown, true)
                    .lowFrequencyBefore);
}

}  // namespace
