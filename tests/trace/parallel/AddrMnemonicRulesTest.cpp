// The address mnemonics rules without Qt: new entries and their free
// ranges, the space choice's cuts and digit limits, and the mnemonics of a
// configuration scan reply.

#include "platform/io/TestFolder.h"
#include "trace/parallel/AddrMnemonicRules.h"
#include "trace/parallel/AddrMnemonicScan.h"

#include <gtest/gtest.h>

#include <fstream>

namespace amntest {

using AmnRange = std::pair<std::uint64_t, std::uint64_t>;

// The four-argument constructor takes the PCI space and leaves the VME kind at its default; the
// space choice cases below see that default as 2 wherever a PCI choice does not touch it.
CAddrMnemonic AmnM(std::uint32_t space, std::uint64_t low, std::uint64_t high)
{
    return CAddrMnemonic("m", space, low, high);
}

TEST(AddrMnemonicRulesTest, NewEntriesAreNamedByTheirRowInMemoryAndA32)
{
    // Space 0 and kind 2 are the numbers the space choice table below gives to "Memory" and "A32".
    // The row number only goes into the name; the range starts as the 256 addresses from 0.
    const CAddrMnemonic m = amn::NewMnemonic(3);
    EXPECT_EQ(m.GetName(), "NewDev3");
    EXPECT_EQ(m.GetSpace(), 0u);
    EXPECT_EQ(m.GetKind(), 2u);
    EXPECT_EQ(m.GetLowAddress(), 0u);
    EXPECT_EQ(m.GetHighAddress(), 255u);
}

TEST(AddrMnemonicRulesTest, PlaceInFreeGapTable)
{
    struct Case {
        const char* what;
        std::vector<CAddrMnemonic> others;
        AmnRange placed;   // the new entry, PCI space 0
        AmnRange expected;
    };
    // A move keeps the length of the entry: 0..255 stays 256 addresses long wherever it lands.
    // Between 0..255 and 300..2047 only 256..299 is free, 44 addresses, so the entry goes behind
    // 2047 to 2048..2303. With 0..4095 and 16..31 the free space begins after the highest end
    // seen, 4096, and not after the range that starts last, 32. An entry already in a gap or below
    // the first range stays put, but one that is alone or above all others is moved down.
    const Case cases[] = {
        {"alone from 0", {}, {0, 255}, {0, 255}},
        {"alone elsewhere moves to 0", {}, {0x1000, 0x10FF}, {0, 255}},
        {"after the first", {AmnM(0, 0, 255)}, {0, 255}, {256, 511}},
        {"into the gap of 768", {AmnM(0, 0, 255), AmnM(0, 1024, 2047)}, {0, 255}, {256, 511}},
        {"gap too small: after the last", {AmnM(0, 0, 255), AmnM(0, 300, 2047)}, {0, 255}, {2048, 2303}},
        {"below the first range stays", {AmnM(0, 0x1000, 0x1FFF)}, {0x100, 0x1FF}, {0x100, 0x1FF}},
        {"in a gap already stays", {AmnM(0, 0, 255), AmnM(0, 1024, 2047)}, {512, 767}, {512, 767}},
        {"above all still moves into the gap", {AmnM(0, 0, 255), AmnM(0, 1024, 2047)}, {0x10000, 0x100FF}, {256, 511}},
        {"other spaces do not count", {AmnM(1, 0, 255), AmnM(2, 0, 255)}, {0, 255}, {0, 255}},
        {"unsorted others", {AmnM(0, 1024, 2047), AmnM(0, 0, 255)}, {0, 255}, {256, 511}},
        {"overlapping others keep the free address", {AmnM(0, 0, 4095), AmnM(0, 16, 31)}, {0, 255}, {4096, 4351}},
        {"a gap that fits exactly", {AmnM(0, 0, 255), AmnM(0, 512, 767)}, {0, 255}, {256, 511}},
        {"no gap inside an overlap", {AmnM(0, 0, 4095), AmnM(0, 16, 31), AmnM(0, 4200, 5000)}, {0, 255},
         {5001, 5256}},
    };
    for (const Case& c : cases) {
        std::vector<CAddrMnemonic> list = c.others;
        // The entry to place goes in front, so index 0 names it in the call below and every other
        // entry sits one position further on than in c.others.
        list.insert(list.begin(), AmnM(0, c.placed.first, c.placed.second));
        amn::PlaceInFreeGap(list, 0);
        EXPECT_EQ(AmnRange(list[0].GetLowAddress(), list[0].GetHighAddress()), c.expected) << c.what;
        // The others must keep both their order and their low addresses, also in the unsorted
        // case, because the list index is the row that the caller works with.
        for (std::size_t i = 1; i < list.size(); ++i)
            EXPECT_EQ(list[i].GetLowAddress(), c.others[i - 1].GetLowAddress()) << c.what;
    }
}

TEST(AddrMnemonicRulesTest, SpaceChoiceCutsTheAddresses)
{
    struct Case {
        int bus;
        const char* space;
        std::uint64_t low, high;
        std::uint32_t pciSpace, vmeSpace;
        std::uint64_t cutLow, cutHigh;
    };
    // The choice masks each address to the width of the space: 0x12345 becomes 0x2345 for the 16
    // bits of A16 and DeviceID, 0x1234567 becomes 0x234567 for the 24 bits of A24 and CR/CSR. Low
    // and high are cut separately and not put in order again, so Config turns 0x1FFFFFFFF and
    // 0x100000004 into 0xFFFFFFFF and 4, a low above its high. Bus 2 changes only the kind, the
    // other buses only the space.
    const Case cases[] = {
        {1, "DeviceID", 0x12345, 0x123FF, 3, 2, 0x2345, 0x23FF},
        {4, "Memory", 0x123456789A, 0x123456789F, 0, 2, 0x123456789A, 0x123456789F},
        {0, "I/O", 0x123456789A, 0x123456789F, 1, 2, 0x3456789A, 0x3456789F},
        {0, "Config", 0x1FFFFFFFF, 0x100000004, 2, 2, 0xFFFFFFFF, 4},
        {2, "A16", 0x12345, 0x123FF, 0, 0, 0x2345, 0x23FF},
        {2, "A24", 0x1234567, 0x1234568, 0, 1, 0x234567, 0x234568},
        {2, "A32", 0x123456789, 0x12345678A, 0, 2, 0x23456789, 0x2345678A},
        {2, "A40", 0x123456789AB, 0x123456789AC, 0, 3, 0x23456789AB, 0x23456789AC},
        {2, "A64", 0xFEDCBA9876543210, 0xFEDCBA9876543211, 0, 4, 0xFEDCBA9876543210, 0xFEDCBA9876543211},
        {2, "CR/CSR", 0x1234567, 0x1234568, 0, 5, 0x234567, 0x234568},
    };
    for (const Case& c : cases) {
        CAddrMnemonic m("x", 0, c.low, c.high);
        amn::ApplySpaceChoice(m, c.bus, c.space);
        EXPECT_EQ(m.GetSpace(), c.pciSpace) << c.space;
        EXPECT_EQ(m.GetKind(), c.vmeSpace) << c.space;
        EXPECT_EQ(m.GetLowAddress(), c.cutLow) << c.space;
        EXPECT_EQ(m.GetHighAddress(), c.cutHigh) << c.space;
        // Reads the choice back: the bus decides whether the space or the kind is turned into
        // text, so the same entry can show a different name on another bus.
        EXPECT_EQ(amn::ShownSpaceText(m, c.bus), c.space);
    }
}

TEST(AddrMnemonicRulesTest, SpaceListsAndDigitLimits)
{
    // Each name ends with a newline, the last one too. Buses 1 and 4 add DeviceID to the PCI
    // names, and bus 2 has a list of its own.
    EXPECT_EQ(amn::SpaceListText(0), "Memory\nI/O\nConfig\n");
    EXPECT_EQ(amn::SpaceListText(3), "Memory\nI/O\nConfig\n");
    EXPECT_EQ(amn::SpaceListText(1), "Memory\nI/O\nConfig\nDeviceID\n");
    EXPECT_EQ(amn::SpaceListText(4), "Memory\nI/O\nConfig\nDeviceID\n");
    EXPECT_EQ(amn::SpaceListText(2), "A16\nA24\nA32\nA40\nA64\nCR/CSR\n");
    // The limit is the width of the space in hex digits, four bits each, and so agrees with the
    // cuts above: A40 allows 10 digits. A name that does not belong to the bus, such as Memory on
    // bus 2, gives 0.
    const std::tuple<int, const char*, int> limits[] = {
        {2, "A16", 4}, {2, "A24", 6}, {2, "A32", 8}, {2, "A40", 10}, {2, "A64", 16}, {2, "CR/CSR", 6},
        {2, "Memory", 0}, {0, "Memory", 16}, {1, "DeviceID", 4}, {0, "I/O", 8}, {4, "Config", 8}};
    for (const auto& [bus, space, digits] : limits)
        EXPECT_EQ(amn::HexDigitLimit(bus, space), digits) << bus << " " << space;
    // Formatting gives upper case without prefix or leading zeros. Parsing also takes lower case,
    // covers the full 64 bits, and turns text that is no hex number into 0, which the result alone
    // cannot tell from a typed 0.
    EXPECT_EQ(amn::FormatAddress(0xABCDEF0123), "ABCDEF0123");
    EXPECT_EQ(amn::FormatAddress(0), "0");
    EXPECT_EQ(amn::ParseAddress("ff00"), 0xFF00u);
    EXPECT_EQ(amn::ParseAddress("xyz"), 0u);
    EXPECT_EQ(amn::ParseAddress("FFFFFFFFFFFFFFFF"), 0xFFFFFFFFFFFFFFFFu);
}

// ---- Configuration scan replies

struct Bar {
    // The register as read, type bits included, and the size found for it; a record stores the two
    // as neighbouring 32-bit words.
    std::uint32_t value, size;
};

// Writes the low byte first, whatever the byte order of the host. It overwrites in place and does
// not grow the vector, so at + 4 bytes must already be there.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::vector<std::uint8_t> Record(std::uint32_t bus, std::uint32_t dev, std::uint32_t fn, std::uint16_t vendor,
                                 std::uint16_t device, std::uint16_t command, std::uint8_t headerType,
                                 const std::vector<Bar>& bars)
{
    // The header type fixes the length of the record, so the bars passed in have to fit what that
    // type provides. Bytes not written below stay 0, which the scan reads as an empty register.
    std::vector<std::uint8_t> r(amn::ScanRecordSize(headerType), 0);
    Put32(r, 4, bus);
    Put32(r, 8, dev);
    Put32(r, 12, fn);
    // The configuration header starts at byte 16 of the record with the vendor in the low half and
    // the device in the high half: 0x8086 and 0x1234 give 0x12348086. The command follows at 20,
    // and the header type, at offset 14 of a PCI header, lands on byte 30.
    Put32(r, 16, vendor | (static_cast<std::uint32_t>(device) << 16));
    Put32(r, 20, command);
    r[30] = headerType;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        Put32(r, 32 + 8 * i, bars[i].value);
        Put32(r, 36 + 8 * i, bars[i].size);
    }
    return r;
}

std::vector<std::uint8_t> Reply(const std::vector<std::vector<std::uint8_t>>& records, std::uint32_t count)
{
    // The count is written as given and not taken from the records, so a test can announce more
    // records than it sends.
    std::vector<std::uint8_t> b(4, 0);
    Put32(b, 0, count);
    for (const auto& r : records)
        b.insert(b.end(), r.begin(), r.end());
    return b;
}

struct Expect {
    std::string name;
    std::uint32_t space;
    std::uint64_t low, high;
};

void ExpectList(const std::vector<CAddrMnemonic>& got, const std::vector<Expect>& want, const char* what)
{
    // The assertion leaves this function when the lengths differ, which keeps the loop from
    // indexing past the end of got.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].GetName(), want[i].name) << what << " " << i;
        EXPECT_EQ(got[i].GetSpace(), want[i].space) << what << " " << i;
        EXPECT_EQ(got[i].GetLowAddress(), want[i].low) << what << " " << i;
        EXPECT_EQ(got[i].GetHighAddress(), want[i].high) << what << " " << i;
    }
}

TEST(AddrMnemonicScanTest, ConfigurationAddresses)
{
    // In mode 0 on bus 0 the device selects one bit, 11 + dev, and the function sits at bit 8:
    // device 3, function 1 give 0x4000 | 0x100. Modes 1 and 4 use bit 16 + dev and also carry the
    // device number at bit 11. Another bus in mode 0 has no select bit; it carries the bus at bit
    // 16 and sets bit 0.
    const std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, int, std::uint32_t> cases[] = {
        {0, 3, 1, 0, 0x4100},
        {0, 3, 1, 1, 0x80000 | 0x1800 | 0x100},
        {0, 3, 1, 4, 0x80000 | 0x1800 | 0x100},
        {2, 3, 1, 0, 0x20000 | 0x1800 | 0x100 | 1},
        {0, 21, 0, 0, 1u << 0},    // bit 32 taken modulo 32
        {0, 20, 0, 0, 1u << 31},
        {0, 16, 2, 1, (16u << 11) | 0x200 | 1u},   // bit 32 taken modulo 32
    };
    for (const auto& [bus, dev, fn, mode, address] : cases)
        EXPECT_EQ(amn::ConfigAddress(bus, dev, fn, mode), address) << bus << "/" << dev << "/" << fn << " mode " << mode;
}

class AddrMnemonicScanReplyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stream is a temporary, so the file is flushed and closed before any scan reads it.
        // Only 8086 gets a name; the vendor 10EE used below appears as its hex digits.
        std::ofstream(folder_.File("pcivendors.ini")) << "[PCIVendors]\n8086=Intel\n";
    }
    std::vector<CAddrMnemonic> Scan(const std::vector<std::uint8_t>& reply, int mode = 0)
    {
        return amn::ScanMnemonics(reply.data(), reply.size(), mode, folder_.File(""));
    }
    qbtest::TestFolder folder_;
};

TEST_F(AddrMnemonicScanReplyTest, DeviceAndBaseAddressRegisters)
{
    // The low bits of a register give its type and are cleared from the address: 0xD001 is I/O at
    // 0xD000, and with size 0x20 it ends at 0xD01F. The 64-bit pair joins 0x1 and 0xE0000000 to
    // 0x1E0000000 and takes the index of its upper half as suffix, hence _1 and no _0. The size 0
    // of that upper half does not end the walk, while the empty fifth register does, so 0xA0000000
    // is not listed.
    const auto dev = Record(0, 3, 1, 0x8086, 0x1234, 3, 0,
                            {{0xE000000C, 0x1000},   // 64-bit memory, upper half next
                             {0x1, 0},
                             {0xD001, 0x20},         // I/O
                             {0xF0000000, 0x100000}, // 32-bit memory
                             {0, 0},                 // walk ends
                             {0xA0000000, 0x10}});
    ExpectList(Scan(Reply({dev}, 1)),
               {{"Intel_1234_1", 2, 0x4100, 0x41FC},
                {"Intel_1234_1_1", 0, 0x1E0000000, 0x1E0000FFF},
                {"Intel_1234_1_2", 1, 0xD000, 0xD01F},
                {"Intel_1234_1_3", 0, 0xF0000000, 0xF00FFFFF}},
               "header type 0");
}

TEST_F(AddrMnemonicScanReplyTest, DecodeOffSizeZeroAndHeaderTypes)
{
    const std::vector<Bar> bars = {{0xE000000C, 0x1000}, {0x1, 0}, {0xD001, 0x20}};
    struct Case {
        const char* what;
        std::uint16_t command;
        std::uint8_t headerType;
        std::vector<Bar> bars;
        std::vector<Expect> want;
    };
    // Command bit 0 enables I/O and bit 1 memory. A 64-bit pair that is switched off is still
    // stepped over as two registers, so the I/O entry keeps suffix _2. Header type 0x81 is type 1
    // with the multi-function bit set, which must be masked off before the type is compared.
    const Case cases[] = {
        {"memory decode off: no 64-bit BAR", 1, 0, bars,
         {{"10EE_0007_0", 2, 0x800, 0x8FC}, {"10EE_0007_0_2", 1, 0xD000, 0xD01F}}},
        {"I/O decode off", 2, 0, bars, {{"10EE_0007_0", 2, 0x800, 0x8FC}, {"10EE_0007_0_1", 0, 0x1E0000000, 0x1E0000FFF}}},
        {"size probe 0 ends the walk", 3, 0, {{0xF0000000, 0}, {0xD001, 0x20}}, {{"10EE_0007_0", 2, 0x800, 0x8FC}}},
        {"header type 1: two entries", 3, 0x81, {{0xF0000000, 0x10}, {0xF1000000, 0x10}, {0xF2000000, 0x10}},
         {{"10EE_0007_0", 2, 0x800, 0x8FC}, {"10EE_0007_0_0", 0, 0xF0000000, 0xF000000F},
          {"10EE_0007_0_1", 0, 0xF1000000, 0xF100000F}}},
        {"header type 2: none", 3, 2, {{0xF0000000, 0x10}}, {{"10EE_0007_0", 2, 0x800, 0x8FC}}},
    };
    for (const Case& c : cases)
        ExpectList(Scan(Reply({Record(0, 0, 0, 0x10EE, 7, c.command, c.headerType, c.bars)}, 1)), c.want, c.what);
}

TEST_F(AddrMnemonicScanReplyTest, RecordsCutByThePayloadEndAreNotRead)
{
    // With command 0 and no registers a record yields just its configuration entry, so the size of
    // the result equals the number of records read.
    const auto a = Record(1, 0, 0, 0x8086, 1, 0, 0, {});
    const auto b = Record(1, 1, 0, 0x8086, 2, 0, 1, {});
    std::vector<std::uint8_t> reply = Reply({a, b}, 2);
    EXPECT_EQ(Scan(reply).size(), 2u);
    // cut is how many bytes of b remain, from none to all but one; even a single missing byte must
    // drop the whole record and leave a untouched.
    for (std::size_t cut = 0; cut < b.size(); ++cut) {
        std::vector<std::uint8_t> shorter(reply.begin(), reply.end() - static_cast<std::ptrdiff_t>(b.size() - cut));
        const auto got = Scan(shorter);
        ASSERT_EQ(got.size(), 1u) << cut;
        EXPECT_EQ(got[0].GetName(), "Intel_0001_0");
    }
    // A count above the records held reads those held; VME reads none.
    EXPECT_EQ(Scan(Reply({a, b}, 0xFFFFFFFF)).size(), 2u);
    EXPECT_TRUE(Scan(reply, 2).empty());
    // Three bytes are too short even for the count word.
    EXPECT_TRUE(Scan({1, 0, 0}).empty());
}

} // namespace amntest
