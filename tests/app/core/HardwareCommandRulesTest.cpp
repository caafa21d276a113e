// The enabling rules of the Tools > Hardware commands, the compliance start
// checks and the host memory allocation line.
#include "app/HardwareCommandRules.h"

#include <gtest/gtest.h>

namespace {

using app::HardwareCommand;

// The baseline for the rule tests: a connected instrument with the remaining facts at their
// defaults. The six instrument commands are enabled on it, so a case that changes one fact shows
// the effect of that fact alone.
app::HardwareCommandFacts Connected() {
    app::HardwareCommandFacts f;
    f.connected = true;
    f.productType = 6;
    f.busType = 0;
    return f;
}

TEST(HardwareCommandRules, HostExerciserDisablesTheInstrumentCommands) {
    const HardwareCommand instrument[] = {HardwareCommand::Options,   HardwareCommand::Info,
                                          HardwareCommand::Checksums, HardwareCommand::Reset,
                                          HardwareCommand::SelfTest,  HardwareCommand::ChangeDeviceName};
    for (HardwareCommand c : instrument) {
        app::HardwareCommandFacts f = Connected();
        EXPECT_TRUE(app::EvaluateHardwareCommand(c, f).enabled) << int(c);
        // Both flags are set here, but the last row of the enabling table shows that the host
        // exerciser flag alone disables the self test.
        f.capabilityFlags = kHwCapHostExerciser | kHwCapNoExerciser;
        const app::HardwareCommandState s = app::EvaluateHardwareCommand(c, f);
        EXPECT_FALSE(s.enabled) << int(c);
        // A disabled command must come with a reason.
        EXPECT_FALSE(s.reason.empty()) << int(c);
        f = Connected();
        f.connected = false;
        EXPECT_FALSE(app::EvaluateHardwareCommand(c, f).enabled) << int(c);
    }
}

TEST(HardwareCommandRules, EnablingTable) {
    // Each row names a command, a change to the connected baseline and the expected result. The
    // lambdas capture nothing, which is what lets them convert to the plain function pointer.
    struct Case {
        HardwareCommand command;
        void (*change)(app::HardwareCommandFacts&);
        bool enabled;
    };
    // The state codes differ by unit. Analyzer 1 and 2 block the self test while 3 does not,
    // statistics are blocked by 0 and 1, and the checker by 3. Debug mode lifts the block of
    // running units, but not that of the host exerciser. The link status command needs product
    // type 6 rather than 5 and ignores the host exerciser flag.
    const Case cases[] = {
        {HardwareCommand::LinkStatus, [](app::HardwareCommandFacts& f) { f.productType = 5; }, false},
        {HardwareCommand::LinkStatus, [](app::HardwareCommandFacts& f) { f.productType = 6; }, true},
        {HardwareCommand::LinkStatus, [](app::HardwareCommandFacts& f) { f.capabilityFlags = kHwCapHostExerciser; }, true},
        {HardwareCommand::Compliance, [](app::HardwareCommandFacts& f) { f.busType = 0; }, true},
        {HardwareCommand::Compliance, [](app::HardwareCommandFacts& f) { f.busType = 1; }, true},
        {HardwareCommand::Compliance, [](app::HardwareCommandFacts& f) { f.busType = 2; }, false},
        {HardwareCommand::Compliance, [](app::HardwareCommandFacts& f) { f.busType = 4; }, false},
        {HardwareCommand::ChangeDeviceName, [](app::HardwareCommandFacts& f) { f.deviceFixed = true; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.analyzer = 1; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.analyzer = 2; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.analyzer = 3; }, true},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.statistics = 0; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.statistics = 1; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.statistics = 3; }, true},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.checker = 3; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.exerciserIdle = false; }, false},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.analyzer = 1; f.checker = 0; f.debugMode = true; }, true},
        {HardwareCommand::SelfTest, [](app::HardwareCommandFacts& f) { f.debugMode = true; f.capabilityFlags = kHwCapHostExerciser; }, false},
    };
    for (const Case& c : cases) {
        app::HardwareCommandFacts f = Connected();
        c.change(f);
        const app::HardwareCommandState s = app::EvaluateHardwareCommand(c.command, f);
        // c is a reference into the array, so subtracting the array start gives the row number;
        // with a copy it would be meaningless.
        EXPECT_EQ(s.enabled, c.enabled) << int(c.command) << " case " << (&c - cases);
        EXPECT_EQ(s.reason.empty(), c.enabled) << int(c.command) << " case " << (&c - cases);
    }
}

// All four causes hold at the start, and each round removes the one just reported. The if chain in
// the loop must follow the same order as the expected texts, otherwise a round would clear a cause
// that is not yet showing. Idle is 0 for the analyzer but 2 for statistics and checker.
TEST(HardwareCommandRules, ComplianceChecksInOrder) {
    app::HardwareCommandFacts f = Connected();
    f.analyzer = 2;
    f.statistics = 0;
    f.checker = 1;
    f.exerciserIdle = false;
    const char* expected[] = {"Analyzer is running", "Statistics are running", "Protocol Checker is running",
                              "Exerciser command is running"};
    for (const char* text : expected) {
        const auto reason = app::ComplianceRefusal(f);
        // This has to be an ASSERT because the next line dereferences the optional.
        ASSERT_TRUE(reason);
        EXPECT_EQ(*reason, text);
        // Clear the first cause: the next one shows.
        if (f.analyzer == 2) f.analyzer = 0;
        else if (f.statistics != 2) f.statistics = 2;
        else if (f.checker != 2) f.checker = 2;
        else f.exerciserIdle = true;
    }
    EXPECT_FALSE(app::ComplianceRefusal(f));
    f.checker = 4;   // not one of the running states
    EXPECT_FALSE(app::ComplianceRefusal(f));
}

TEST(HardwareCommandRules, ComplianceExerciserFunction) {
    struct Case { std::int32_t bus, carrier; std::uint32_t flags; std::optional<std::uint32_t> function; };
    // A function is given only when the carrier holds the wrong image for the bus: bus 1 wants
    // image 5, so image 4 yields function 2, and bus 0 wants image 3, so image 5 yields function
    // 0. Function 0 is a real result, distinct from nullopt. Bus 2, the simulator and the host
    // exerciser get none.
    const Case cases[] = {
        {1, 4, 0, 2u}, {1, 5, 0, std::nullopt}, {0, 5, 0, 0u}, {0, 3, 0, std::nullopt},
        {2, 6, 0, std::nullopt}, {1, 4, kHwCapSimulator, std::nullopt}, {0, 4, kHwCapHostExerciser, std::nullopt},
    };
    for (const Case& c : cases) {
        HwInfo_T r = MakeInitialHwInfo();
        r.busType = c.bus;
        r.carrierImageIdentity = c.carrier;
        r.capabilityFlags = c.flags;
        EXPECT_EQ(app::ComplianceExerciserFunction(r), c.function) << c.bus << " " << c.carrier;
    }
}

TEST(HardwareCommandRules, AllocationLines) {
    struct Case { std::uint64_t address; std::uint32_t size; const char* text; };
    const char* p = "System Memory Allocation (PCI address range): ";
    // The last address is address + size - 1, so 0x00100000 with 0x00200000 bytes ends at
    // 0x002FFFFF. Both ends widen to 16 digits as soon as the last address needs more than 32
    // bits: one byte more than the third row moves the end from 0xFFFFFFFF to 0x100000000. The sum
    // must therefore be made in 64 bits.
    const Case cases[] = {
        {0x12345678, 0, "None"},
        {0x00100000, 0x00200000, "0x00100000 - 0x002FFFFF"},
        {0xFFF00000, 0x00100000, "0xFFF00000 - 0xFFFFFFFF"},
        {0xFFF00000, 0x00100001, "0x00000000FFF00000 - 0x0000000100000000"},
        {0x123400000ull, 0x1000, "0x0000000123400000 - 0x0000000123400FFF"},
    };
    for (const Case& c : cases) {
        WdSystemMemory_T m;
        m.pciAddress = c.address;
        m.size = c.size;
        EXPECT_EQ(app::SystemMemoryAllocationText(m), std::string(p) + c.text);
    }
}

} // namespace

namespace {

TEST(HardwareCommandRules, ComplianceImageAndItsRestore) {
    struct Case { std::int32_t bus, carrier; bool suits; };
    // Buses 2 and 4 accept the images given here, in line with bus 2 getting no compliance
    // function above.
    for (const Case& c : {Case{1, 5, true}, Case{1, 4, false}, Case{0, 3, true}, Case{0, 5, false}, Case{2, 0, true},
                          Case{4, 1, true}}) {
        HwInfo_T r = MakeInitialHwInfo();
        r.busType = c.bus;
        r.carrierImageIdentity = c.carrier;
        EXPECT_EQ(app::ComplianceImageSuits(r), c.suits) << c.bus << "/" << c.carrier;
    }
    // The index is the image the carrier held before, the value the function that brings it back.
    // Image 5 maps to 2 and image 3 to 0, the same functions the compliance start uses to load
    // them.
    const std::uint32_t restore[8] = {3, 3, 4, 0, 0, 2, 5, 3};
    for (int image = 0; image < 8; ++image) EXPECT_EQ(app::ComplianceRestoreFunction(image), restore[image]) << image;
    // An image number outside the table falls back to 3, as for image 0.
    EXPECT_EQ(app::ComplianceRestoreFunction(-1), 3u);
}

}  // namespace
