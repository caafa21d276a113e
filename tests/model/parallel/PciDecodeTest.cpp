/*
 * Checks how PCI trace fields turn a captured sample into cell text and tooltips. Each case names
 * signal values, has them packed into a sample for one sampling mode, looks up the field under
 * test in the model and compares its whole output text. Most of these fields cannot be decoded
 * alone: state, command, byte enables and transfer width decide whether an address or data value
 * is shown in full, cut to 32 bits or replaced by dots. The data field also remembers its last
 * byte enables, so the order of calls on it matters.
 */
#include "PciTestSupport.h"

#include "model/parallel/CPCIADFieldDefinition.h"
#include "model/parallel/CPCIDataFieldDefinition.h"
#include "model/CAddrMnemonic.h"

namespace {

// "Io" and "Buf" cover the same addresses and differ only in the space, 1 for I/O and 0 for
// memory, so the command must pick between them. An address is shown as an offset into its range:
// 0x1234 - 0x1000 gives "Buf : 234".
const CAddrMnemonicArray kMnemonics = {
    CAddrMnemonic("Io", 1, 0x1000, 0x1FFF),
    CAddrMnemonic("Buf", 0, 0x1000, 0x1FFF),      // three offset digits
    CAddrMnemonic("Win", 0, 0x10000, 0x1FFFF),
};

// Every hex digit occurs once, so the text shows exactly which bytes were cut or blanked.
const std::uint64_t kData = 0x0123456789ABCDEFull;

} // namespace

TEST(PciDecode, ValueTexts)
{
    CPCIModelDefinition model;
    struct Case { int mode; const char* field; Signals signals; int flags; const char* text; };
    // Flag 0x01 asks for decoding, 0x10 for the tooltip form and 0x20 for address mnemonics; 0
    // prints raw bits. Byte enables are active low: BE# 0x0E disables lanes 1 to 3, so their six
    // digits turn into dots. Without D64 the upper eight digits are then dropped, leaving
    // "......EF".
    const Case cases[] = {
        // State mnemonics and the "." of an unnamed state with FRAME# high and STOP# low.
        {kStandard, "State", {{"State", 0x127}}, 1, "Addr"},
        {kStandard, "State", {{"State", 0x1A7}}, 1, "AddrL"},
        {kStandard, "State", {{"State", 0x0A7}}, 1, "AddrH"},
        {kStandard, "State", {{"State", 0x160}}, 1, "........."},
        {kStandard, "State", {{"State", 0x43}}, 1, "TW"},
        {kStandard, "State", {{"State", 0x41}}, 1, "."},
        {kStandard, "State", {{"State", 0x52}}, 1, "001010010"},
        {kStandard, "State", {{"State", 0x41}}, 0, "001000001"},
        // Status.
        {kTransfer, "Status", {{"Status", 0x11}}, 1, "Retry"},
        {kTransfer, "Status", {{"Status", 0x3}}, 1, "...."},
        {kTransfer, "Status", {{"Status", 0x9}}, 1, "01001"},
        // Command: exact entry, group entry, DAC and idle.
        {kStandard, "Command", {{"Command", 0x6}}, 1, "MemRd"},
        {kStandard, "Command", {{"Command", 0xD}}, 1, "Memory"},
        {kStandard, "Command", {{"Command", 0x6}, {"State", 0x1A7}}, 1, "DAC"},
        {kStandard, "Command", {{"Command", 0x6}, {"State", 0x160}}, 1, "...."},
        {kStandard, "Command", {{"Command", 0x6}}, 0, "0110"},
        // INTx# and Decode.
        {kStandard, "INTx#", {{"INTx#", 0xE}}, 1, "---A"},
        {kStandard, "INTx#", {{"INTx#", 0xF}}, 1, "----"},
        {kStandard, "Decode", {{"Decode", 0x5}}, 1, "ILL5"},
        {kStandard, "Decode", {{"Decode", 0x5}, {"State", 0x4}}, 1, "...."},
        // AD[63:0] on every clock.
        {kClock, "AD[63:0]", {{"State", 0x127}, {"Command", 6}, {"AD[63:0]", 0x1234}}, 0x21, "Buf : 234"},
        {kClock, "AD[63:0]", {{"State", 0x127}, {"Command", 6}, {"AD[63:0]", 0x1234}}, 0x01, "00001234"},
        {kClock, "AD[63:0]", {{"State", 0x127}, {"Command", 1}, {"AD[63:0]", 0x1234}}, 0x01, "........"},
        {kClock, "AD[63:0]", {{"State", 0x1A7}, {"Command", 6}, {"AD[63:0]", kData}}, 0x01, "0123456789ABCDEF"},
        {kClock, "AD[63:0]", {{"AD[63:0]", kData}, {"C/BE[7:0]#", 0xF0}, {"D64", 1}}, 0x01, "........89ABCDEF"},
        {kClock, "AD[63:0]", {{"AD[63:0]", kData}, {"C/BE[7:0]#", 0xF0}, {"D64", 0}}, 0x01, "89ABCDEF"},
        {kClock, "AD[63:0]", {{"AD[63:0]", kData}, {"State", 0x20}}, 0x01, "........"},
        {kClock, "AD[63:0]", {{"AD[63:0]", kData}, {"Command", 1}, {"State", 0x01}, {"D64", 1}}, 0x01, "0123456789ABCDEF"},
        {kClock, "AD[63:0]", {{"AD[63:0]", kData}, {"C/BE[7:0]#", 0xF0}}, 0x00, "0123456789ABCDEF"},
        // Data: byte-enable blanking, then the cut of a 32-bit transfer.
        {kStandard, "Data", {{"Data", kData}, {"BE#", 0x0E}, {"D64", 0}}, 0x01, "......EF"},
        {kStandard, "Data", {{"Data", kData}, {"BE#", 0x0E}, {"D64", 1}}, 0x01, "01234567......EF"},
        {kStandard, "Data", {{"Data", kData}, {"IRDY#", 1}}, 0x01, "........"},
        {kStandard, "Data", {{"Data", kData}, {"TRDY#", 1}}, 0x01, "........"},
        {kStandard, "Data", {{"Data", kData}, {"TRDY#", 1}, {"Command", 1}, {"D64", 1}}, 0x01, "0123456789ABCDEF"},
        {kStandard, "Data", {{"Data", kData}}, 0x10, "89ABCDEF"},
        {kStandard, "Data", {{"Data", kData}}, 0x00, "0123456789ABCDEF"},
        // Address: cut without A64, dots on an idle bus and for IntAck, mnemonics.
        {kStandard, "Address", {{"Address", 0x100001234ull}, {"Command", 6}, {"State", 0x127}}, 0x01, "00001234"},
        {kStandard, "Address", {{"Address", 0x100001234ull}, {"Command", 6}, {"A64", 1}}, 0x01, "0000000100001234"},
        {kStandard, "Address", {{"Address", 0x100001234ull}, {"Command", 6}, {"State", 0x160}}, 0x01, "........"},
        {kStandard, "Address", {{"Address", 0x1234}, {"Command", 0}}, 0x01, "........"},
        {kStandard, "Address", {{"Address", 0x100001234ull}, {"Command", 6}}, 0x21, "Buf : 234"},
        {kStandard, "Address", {{"Address", 0x1234}, {"Command", 2}}, 0x21, "Io : 234"},
        {kStandard, "Address", {{"Address", 0x1234}, {"Command", 5}}, 0x21, "00001234"},
        {kStandard, "Address", {{"Address", 0x100001234ull}}, 0x10, "00001234"},
        {kStandard, "Address", {{"Address", 0x100001234ull}}, 0x00, "0000000100001234"},
    };
    for (const Case& c : cases) {
        // The sample is built with the same mode that the lookup uses below, since a signal may
        // sit at other bits in another mode.
        const auto sample = Sample(model, c.mode, c.signals);
        // The marker makes a call that leaves the text untouched fail.
        std::string text = "?";
        Def(model, kList, c.mode, c.field).FormatValue(text, sample, c.flags, 1000, &kMnemonics, nullptr, {});
        // Many rows share a field and flags, so the message adds the row index.
        EXPECT_EQ(text, c.text) << c.field << " flags " << c.flags << " case " << (&c - cases);
    }
}

TEST(PciDecode, DataKeepsTheLastByteEnables)
{
    CPCIModelDefinition model;
    // A cast to a reference throws std::bad_cast if the table holds another class under this name,
    // so the test cannot run on with a wrong object.
    auto& data = dynamic_cast<CPCIDataFieldDefinition&>(Def(model, kList, kStandard, "Data"));
    struct Case { Signals signals; int flags; std::uint8_t enables; };
    // The rows depend on their order, as they all use one definition object. A 32-bit transfer
    // reports its upper four lanes as disabled, turning 0x0E into 0xFE, and a clock without data
    // reports 0xFF. The last row would give 0x00 if it decoded, so 0xFF shows the value kept from
    // the row before.
    const Case cases[] = {
        {{{"BE#", 0x0E}, {"D64", 0}}, 0x01, 0xFE},
        {{{"BE#", 0x0E}, {"D64", 1}}, 0x01, 0x0E},
        {{{"BE#", 0x0E}, {"IRDY#", 1}}, 0x01, 0xFF},
        {{{"BE#", 0x00}, {"D64", 1}}, 0x00, 0xFF},   // without decoding the member keeps its value
    };
    for (const Case& c : cases) {
        std::string text;
        data.FormatValue(text, Sample(model, kStandard, c.signals), c.flags, 0, nullptr, nullptr, {});
        EXPECT_EQ(data.GetLastByteEnables(), c.enables);
    }
}

TEST(PciDecode, ConfigurationAddressToolTip)
{
    CPCIModelDefinition model;
    const std::string head = "<tr><td><font color=blue style=b>Field</font></td><td><font color=blue style=b>Value</font></td></tr>";
    auto row = [](const char* name, int value) {
        return std::string("<tr><td>") + name + "</td><td>" + std::to_string(value) + "</td></tr>";
    };
    auto title = [](int type) {
        return "<tr><td colspan=2><center><h2>Config Type " + std::to_string(type) + " Address</h2></center></td></tr>";
    };
    struct Case { std::uint64_t address; std::uint64_t command; int flags; std::string html; };
    // Address 0x00010108 has low bits 00, so it is type 0: register 0x08 >> 2 = 2, function 1 from
    // bits 10-8, and set bit 16 gives device 16 - 11 = 5. If no select bit is set the search ends
    // at 32, hence device 21. Type 1 reads 0x00A31A0D as bus 0xA3 = 163, device 3, function 2,
    // register 3. "Win" covers 0x00010108, yet configuration addresses get no mnemonic.
    const Case cases[] = {
        {0x00010108, 10, 0x11, "<table border=1>" + title(0) + head + row("Device Number", 5) +
                                   row("IDSEL Connected to AD Pin", 16) + row("Function Number", 1) +
                                   row("Register Number", 2) + "</table>"},
        {0x00000000, 10, 0x11, "<table border=1>" + title(0) + head + row("Device Number", 21) +
                                   row("IDSEL Connected to AD Pin", 32) + row("Function Number", 0) +
                                   row("Register Number", 0) + "</table>"},
        {0x00A31A0D, 11, 0x11, "<table border=1>" + title(1) + head + row("Bus Number", 163) +
                                   row("Device Number", 3) + row("Function Number", 2) + row("Register Number", 3) +
                                   "</table>"},
        // The cell shows mnemonics: the tooltip repeats the address line.
        {0x00010108, 10, 0x31, "<table border=1>" + title(0) + "<tr><td colspan=2><center>00010108</h2></center></td></tr>" +
                                   head + row("Device Number", 5) + row("IDSEL Connected to AD Pin", 16) +
                                   row("Function Number", 1) + row("Register Number", 2) + "</table>"},
        {0x0001010A, 10, 0x11, "0001010A"},   // bits 1-0 = 2: no table
        {0x00001234, 6, 0x11, "Buf : 234"},   // memory address: the tooltip adds the mnemonic
        {0x00001234, 6, 0x31, "00001234"},    // and drops it when the cell shows it
        {0x00001234, 0, 0x11, "........"},
    };
    for (const Case& c : cases) {
        const auto sample = Sample(model, kStandard, {{"Address", c.address}, {"Command", c.command}});
        std::string text;
        // Flag 0x20 tells the tooltip what the cell already shows, so the two complement each
        // other: the mnemonic appears in just one of them.
        Def(model, kList, kStandard, "Address").GetValueToolTip(text, sample, c.flags, 0, &kMnemonics, nullptr, {});
        EXPECT_EQ(text, c.html) << std::hex << c.address;
    }
}

TEST(PciDecode, BadRelatedFieldsAreRefused)
{
    CPCIModelDefinition model;
    // A definition of the class built without its related fields cannot decode.
    CPCIADFieldDefinition bare;
    // The bit positions are borrowed from the real field, so the missing related fields are the
    // only difference.
    bare.Init(kFlagConsecutive, "AD[63:0]", "", Def(model, kList, kClock, "AD[63:0]").GetBitPositions());
    std::array<std::uint32_t, 10> sample{};
    std::string text;
    EXPECT_THROW(bare.FormatValue(text, sample, 1, 0, nullptr, nullptr, {}), std::out_of_range);
    // Raw output needs no related field and still works: 64 zero bits give sixteen digits.
    EXPECT_EQ(bare.FormatValue(text, sample, 0, 0, nullptr, nullptr, {}), 1);
    EXPECT_EQ(text, "0000000000000000");
    // A sample shorter than ten words reads as zeros beyond its end.
    const std::array<std::uint32_t, 2> shortSample{0x1234, 0};
    EXPECT_EQ(Def(model, kList, kStandard, "Command").FormatValue(text, shortSample, 1, 0, nullptr, nullptr, {}), 1);
    EXPECT_EQ(text, "IntAck");
}
