// The VME transfer engine on its own channel with the recording register
// model: how a transfer splits into descriptors, the descriptor words, the
// address modifier table, and the bridge register writes of the set-up,
// the options, the interrupt and the target windows. Expected words are
// written out by hand from the register and descriptor layouts.

#include "VmeTestSupport.h"

#include "plugins/framework/Dma.h"
#include "plugins/simulator/VmeBridge.h"
#include "plugins/simulator/VmeModifiers.h"
#include "plugins/simulator/VmeXferEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace {

using namespace sim;
using vmetest::BridgeWrite;
using vmetest::RecordingVmeReg;

// dma takes over the recording register model and reg only borrows it, so reg is fetched before
// the move empties r. The engine holds pointers to hw, dma and bridge; declared after them, it is
// destroyed first.
struct VmeEngine : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(hw.Init());
        auto r = std::make_unique<RecordingVmeReg>(&hw, 0);
        reg = r.get();
        ASSERT_TRUE(dma.Init(std::move(r), 2));
        ASSERT_TRUE(engine.Create());
    }
    CExerciserPciHW hw;
    CDma dma{0, &hw};
    CVmeBridge bridge;
    CVmeXferEngine engine{0, &hw, &dma, &bridge};
    RecordingVmeReg* reg = nullptr;
};

// One transfer and the descriptor sizes it must give. blockLength counts bus cycles and dataSize
// the bytes of a cycle, so a block is their product in bytes.
struct SplitCase {
    const char* what;
    std::uint64_t address;
    std::uint32_t length, blockLength, modifier, dataSize;
    std::vector<std::uint32_t> elements; // bytes per descriptor
};

TEST_F(VmeEngine, SplitsAtTwoKilobyteBoundariesUnlessWholeBlocksFit)
{
    // 0x10700 lies 0x100 below the boundary at 0x10800. Blocks of 64 x 4 = 256 bytes fill that gap
    // exactly, so nothing is split; blocks of 3 x 4 = 12 bytes do not divide it, and 128 x 4 = 512
    // exceed it. Only the first boundary cuts: the 0xF00 piece runs on across 0x11000. For 2eSST,
    // 24 bytes are 3 cycles of 8, and blocks of 2 cycles leave room for 2, hence 16 bytes.
    const SplitCase cases[] = {
        {"4 KB, 0x100 below a boundary, block length 3", 0x10700, 0x1000, 3, 0x0D, 4, {0x100, 0xF00}},
        {"the same, block length 64", 0x10700, 0x1000, 64, 0x0D, 4, {0x1000}},
        {"block length 128 (512 bytes) does not fit 0x100", 0x10700, 0x1000, 128, 0x0D, 4, {0x100, 0xF00}},
        {"starting on a boundary", 0x10800, 0x1000, 3, 0x0D, 4, {0x1000}},
        {"2eSST 24 bytes", 0x20000, 24, 2, 0x2011, 8, {16}},
        {"2eSST block length 1 becomes 2", 0x20000, 48, 1, 0x2012, 8, {48}},
        {"block length 0 counts as 1 (a power of two)", 0x10700, 0x200, 0, 0x0D, 4, {0x200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetListMode(true); // collect only
        ASSERT_EQ(engine.Transfer(c.address, 0x400000, c.length, c.blockLength, c.modifier, true, c.dataSize, 0), 0u);
        std::vector<std::uint32_t> got;
        // Each descriptor must begin where the one before ended, so a gap or an overlap fails even
        // when the sizes are right.
        std::uint64_t next = c.address;
        for (const auto& d : engine.List()) {
            EXPECT_EQ((static_cast<std::uint64_t>(d.vmeHigh) << 32) | d.vmeLow, next);
            // The low 21 bits hold the cycle count less one: 0x3F stands for 64 cycles, 0x100
            // bytes at 4 bytes a cycle.
            const std::uint32_t cycles = (d.count & 0x1FFFFF) + 1;
            got.push_back(cycles * c.dataSize);
            next += cycles * c.dataSize;
        }
        EXPECT_EQ(got, c.elements);
        engine.SetListMode(false);
    }
}

TEST_F(VmeEngine, OneAndTwoByteCyclesAreSingleTransfersThroughTheWindow)
{
    reg->Clear();
    ASSERT_EQ(engine.Transfer(0x01234560, 0x400000, 8, 4, 0x39, false, 1, 0), 0u);
    EXPECT_TRUE(engine.List().empty());
    // Without this flag the loop would pass when no command 7 transfer was recorded at all.
    bool single = false;
    for (const auto& m : reg->Transfers())
        if (m.t.command == 7) {
            single = true;
            // The low 23 bits of the address are the offset within the window, here 0x234560.
            EXPECT_EQ(m.t.busAddress, 0x01234560u & 0x7FFFFFu);
            EXPECT_EQ(m.t.length, 8u);
            EXPECT_EQ(m.t.dataSize, 1u);
        }
    EXPECT_TRUE(single);
    // The window: 0x5C = 0, 0x60 = base bits | modifier << 17 | 0x1C000, the upper word.
    const std::vector<BridgeWrite> expected = {
        {0x5C, 0}, {0x60, (0x01234560u & ~0x7E3FFFu) | (0x39u << 17) | 0x1C000u}, {0x124, 0}};
    // Worked out, the address gives 0x01014000, the modifier 0x39 << 17 = 0x00720000, and with
    // 0x1C000 the word is 0x0173C000. Comparing the whole list also catches an extra write or a
    // changed order.
    EXPECT_EQ(reg->Writes(), expected);
    // The same window again writes nothing.
    reg->Clear();
    // This relies on the window left by the transfer above: 0x01234570 has the same base bits and
    // the same modifier. Direction and data size differ, which shows that they play no part in the
    // window.
    ASSERT_EQ(engine.Transfer(0x01234570, 0x400000, 2, 1, 0x39, true, 2, 0), 0u);
    EXPECT_TRUE(reg->Writes().empty());
    // A data size of 3 is refused with code 10, the code PrepareDma gives for it too.
    EXPECT_EQ(engine.Transfer(0x0, 0x400000, 8, 1, 0x39, true, 3, 0), 10u);
}

TEST_F(VmeEngine, DescriptorWords)
{
    engine.SetListMode(true);
    // The address is wider than 32 bits so that both halves show: 0x1000 goes to the high word and
    // 0x00123400 to the low one.
    ASSERT_EQ(engine.Transfer(0x100000123400ull, 0x400010, 0x100, 3, 0x0D, true, 4, 0x77), 0u);
    ASSERT_EQ(engine.List().size(), 1u);
    const VmeDescriptor& r = engine.List()[0];
    EXPECT_EQ(r.vmeLow, 0x00123400u);
    EXPECT_EQ(r.vmeHigh, 0x1000u);
    EXPECT_EQ(r.local, 0x400010u);
    // Both fields are stored less one: 3 - 1 = 2 from bit 24 up, and 0x100 / 4 - 1 = 0x3F in the
    // low bits.
    EXPECT_EQ(r.count, 0x0200003Fu);   // blocks of 3 cycles, 64 cycles
    EXPECT_EQ(r.control, 0x0200CD1Fu); // read 31, 0xC000, mode 2, AM 0x0D
    EXPECT_EQ(r.word5, 1u);
    // The transfer was given 0x77, but modifier 0x0D leaves this word zero; the 0x2021 transfer
    // below does carry its 0x5A.
    EXPECT_EQ(r.slaveSelect, 0u);
    engine.SetListMode(false);

    engine.SetTransferMode(2);
    engine.SetListMode(true);
    ASSERT_EQ(engine.Transfer(0x8000, 0x400000, 32, 4, 0x2021, false, 8, 0x5A), 0u);
    ASSERT_EQ(engine.List().size(), 1u);
    const VmeDescriptor& w = engine.List()[0];
    EXPECT_EQ(w.count, 0x03000003u);   // blocks of 4, 4 cycles
    // A four-digit code is taken apart: 0x2000 stays in place and the low byte 0x21 moves up 16
    // bits, whereas 0x0D above moved up 8.
    EXPECT_EQ(w.control, 0x0221E01Bu); // write 27, 0xC000, 0x2000, XAM 0x21, mode 2
    EXPECT_EQ(w.slaveSelect, 0x5Au);
}

TEST(VmeModifiers, TableFlagsAndSpellings)
{
    // The 64-bit codes of the table, written out.
    const std::set<std::uint32_t> wide = {0x00, 0x08, 0x0C, 0x38, 0x3C, 0x2011, 0x2012, 0x2021, 0x2022};
    std::uint16_t code = 0;
    ASSERT_TRUE(VmeModifierFromText("CRCSR", &code));
    EXPECT_EQ(code, 0x2F);
    EXPECT_FALSE(VmeModifierIs64Bit(0x2F));
    for (const auto& s : VmeModifierSpellings()) {
        if (s.code == 0x2F) {
            EXPECT_FALSE(s.block || s.data64) << s.text;
        }
    }
    EXPECT_EQ(VmeModifierNames().size(), 33u);
    // 33 names; per six-bit code its shortest and two-digit hexadecimal
    // forms in both cases (13 one-digit codes: 7 digit-only give 2, 6 with
    // a letter give 4; 16 two-digit codes: 7 digit-only give 1, 9 give 2);
    // 4 four-digit 2eSST codes.
    EXPECT_EQ(VmeModifierSpellings().size(), 33u + 14 + 24 + 7 + 18 + 4);
    // The order of the table matters here: the 33 names stand first, and each later entry must
    // parse to its end as the hexadecimal form of its own code.
    const auto& all = VmeModifierSpellings();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto& s = all[i];
        SCOPED_TRACE(s.text);
        char* end = nullptr;
        const unsigned long hex = std::strtoul(s.text.c_str(), &end, 16);
        // The names come first ("A64D" is a name, not a number).
        if (i >= 33) {
            EXPECT_EQ(*end, '\0');
            EXPECT_EQ(hex, s.code);
        }
        EXPECT_EQ(VmeModifierIs64Bit(s.code), wide.count(s.code) == 1);
        EXPECT_TRUE(VmeModifierFromText(s.text, &code));
    }
    for (const char* text : {"8", "08", "0C", "0c", "2011", "3F", "3f", "A64MBLT", "2eSSTBC_A64D64"})
        EXPECT_TRUE(VmeModifierFromText(text, &code)) << text;
    // strtoul would take the 0x prefix, but the lookup does not.
    EXPECT_FALSE(VmeModifierFromText("0x3F", &code));
    EXPECT_FALSE(VmeModifierIs64Bit(0x2013));
}

TEST_F(VmeEngine, BridgeSetUpWritesInOrder)
{
    std::uint32_t flag = 0;
    ASSERT_TRUE(engine.InitBridge(&flag));
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(engine.Slot(), 1u);
    // Some registers appear twice, such as 0x68 and 0x5C, so the sequence is checked rather than
    // final values. These 30 writes, 13 for the ROM and 2 x 256 for the loop below make 555.
    std::vector<BridgeWrite> expected = {
        {0x68, 0},          {0x04, 7},           {0x10, 0xA0000000}, {0x14, 0},          {0x18, 0x20000000},
        {0x1C, 0x30000000}, {0x20, 0x40000000},  {0x24, 0x50000000}, {0x58, 0x6000B6DB}, {0x100, 0x1083F3},
        {0x108, 0x2003},    {0x10C, 0x303},      {0x118, 0x1030401}, {0x11C, 1},         {0x70, 0xA8FA0000},
        {0x78, 0x1C500000}, {0x44, 0x4000},      {0xE0, 0},          {0xE4, 0xFFFFFFFE}, {0xEC, 0x1000},
        {0x1E0, 0xFFFFFF7F}, {0x1E4, 0xFFFFFFBF}, {0x1E8, 0xFFFFFEFE}, {0x5C, 0x36000000}, {0x140, 0x80F},
        {0x5C, 0x36000000}, {0x68, 0},           {0x104, 7},         {0x114, 0x2070401}, {0x80000, 0},
    };
    // The configuration ROM: "C", "R", manufacturer, board 0x0715, revision 1.
    const std::uint32_t rom[][2] = {{0x1F, 'C'}, {0x23, 'R'}, {0x27, 0}, {0x2B, 0x48}, {0x2F, 0x58},
                                    {0x33, 0},   {0x37, 0},   {0x3B, 7}, {0x3F, 0x15}, {0x43, 0},
                                    {0x47, 0},   {0x4B, 0},   {0x4F, 1}};
    // The ROM keeps one byte in every four, highest byte first: board 0x0715 is 0, 0, 7, 0x15 at
    // 0x33, 0x37, 0x3B and 0x3F.
    for (const auto& p : rom)
        expected.push_back({0x80000 + p[0], p[1]});
    // 0x5C selects an entry and 0x60 then clears it, so the two writes must stay paired in this
    // order.
    for (std::uint32_t i = 0; i < 256; ++i) {
        expected.push_back({0x5C, i});
        expected.push_back({0x60, 0});
    }
    const auto writes = reg->Writes();
    // Must stop the test on a mismatch, since the loop indexes both lists with one counter.
    ASSERT_EQ(writes.size(), expected.size());
    for (std::size_t i = 0; i < writes.size(); ++i)
        EXPECT_EQ(writes[i], expected[i]) << "write " << i << " at " << std::hex << writes[i].offset;
    // Configuration cycles below 0xF0, memory cycles from there on.
    for (const auto& m : reg->Transfers()) {
        // 0xA0000000 is the base that the set-up itself writes to 0x10, so the address tells which
        // kind of cycle is due.
        if (m.t.busAddress >= 0xA0000000u) {
            EXPECT_TRUE(m.t.command == 2 || m.t.command == 3);
        } else {
            EXPECT_TRUE(m.t.busAddress < 0x200F0 && (m.t.command == 10 || m.t.command == 11));
        }
    }
}

TEST_F(VmeEngine, OptionsSelectCycleBitsAndTransferMode)
{
    // Word 0 goes to bits 0-1 of register 0x70 and word 1 to bits 4-5; word 3 adds 0x0C for 1,
    // 0x04 for 2 and nothing for 0. Word 2 picks the cycle: 1 to 4 set that numbered select bit, 7
    // sets bit 0. The transfer mode follows from word 2 as well: 1 to 3 give mode 1, 4 gives mode
    // 2 and 7 gives mode 0.
    struct Case {
        std::uint32_t w[4];
        std::uint32_t reg70low, select, mode;
    } cases[] = {
        {{1, 2, 1, 1}, 0x01 | 0x20 | 0x0C, 0x02, 1},
        {{3, 1, 4, 2}, 0x03 | 0x10 | 0x04, 0x10, 2},
        {{0, 0, 7, 0}, 0x00, 0x01, 0},
        {{2, 3, 2, 0}, 0x02 | 0x30, 0x04, 1},
        {{0, 0, 3, 0}, 0x00, 0x08, 1},
    };
    for (const auto& c : cases) {
        reg->Clear();
        ASSERT_TRUE(engine.ApplyOptions(c.w));
        EXPECT_EQ(reg->Last(0x70) & 0x3F, c.reg70low);
        EXPECT_EQ((reg->Last(0x140) >> 8) & 0x1F, c.select);
        EXPECT_EQ(engine.TransferMode(), c.mode);
    }
    // The first word acts inverted: 0 sets bit 9 and 1 clears it. The set case runs first, so that
    // the second call has a bit to clear.
    const std::uint32_t ext[2] = {0, 5};
    ASSERT_TRUE(engine.ApplyExtendedOptions(ext));
    EXPECT_NE(reg->Last(0x70) & (1u << 9), 0u);
    EXPECT_EQ((reg->Last(0x70) >> 16) & 0xFF, 5u);
    const std::uint32_t ext2[2] = {1, 0x1FF};
    ASSERT_TRUE(engine.ApplyExtendedOptions(ext2));
    EXPECT_EQ(reg->Last(0x70) & (1u << 9), 0u);
    EXPECT_EQ((reg->Last(0x70) >> 16) & 0xFF, 0xFFu);
}

TEST_F(VmeEngine, InterruptWritesVectorAndLevels)
{
    // Entry i stands for level i + 1 and for bit i + 1 of 0xF8: entries 0, 2 and 6 give 0x02, 0x08
    // and 0x80. Bit 0 is set by mode 1 alone.
    const std::uint32_t levels[7] = {1, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(engine.ApplyInterrupt(1, levels, 0xA5));
    EXPECT_EQ(reg->Last(0xF4) >> 24, 0xA5u);
    EXPECT_EQ(reg->Last(0xF8) & 0xFF, 0x01u | 0x02 | 0x08 | 0x80);
    const VmeInterruptStatus s = engine.InterruptStatus();
    // Seven 4-byte little-endian flags, one per level, then the vector in byte 28. Levels 1, 3 and
    // 7 therefore show at bytes 0, 8 and 24.
    const std::uint8_t expected[29] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xA5};
    EXPECT_EQ(std::vector<std::uint8_t>(s.begin(), s.end()), std::vector<std::uint8_t>(expected, expected + 29));
    // The new vector differs from 0xA5, so a write of it in mode 0 would show.
    ASSERT_TRUE(engine.ApplyInterrupt(0, levels, 0x11));
    EXPECT_EQ(reg->Last(0xF8) & 0xFF, 0x02u | 0x08 | 0x80);
    EXPECT_EQ(reg->Last(0xF4) >> 24, 0xA5u); // mode 0 leaves the vector
}

TEST_F(VmeEngine, TargetWindowsOpenPerSpaceAndCloseTheRest)
{
    struct Case {
        std::uint32_t flags[4];
        std::vector<std::uint32_t> sets;
    } cases[] = {
        {{1, 0, 0, 0}, {0x11B}},
        {{0, 1, 0, 0}, {0x120, 0x2FF}},
        {{0, 0, 1, 0}, {0x4004, 0x80FF}},
        {{0, 0, 0, 1}, {0x2032}},
        {{1, 1, 1, 1}, {0x11B, 0x120, 0x2FF, 0x4004, 0x80FF, 0x2032}},
    };
    for (const auto& c : cases) {
        reg->Clear();
        // Enable, base, upper address word and size come first, then one flag for each address
        // space.
        const std::uint32_t w[8] = {1, 0x30000000, 0x12, 0x100000, c.flags[0], c.flags[1], c.flags[2], c.flags[3]};
        ASSERT_TRUE(engine.ApplyTargetWindows(w));
        // Open windows fill the eight register pairs from index 0 without gaps. The second flag
        // alone takes pairs 0 and 1 and leaves 2 to 7 zero; all four flags take six pairs.
        for (std::uint32_t i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            if (i < c.sets.size()) {
                // The other register of the pair works out as 0x8000F000 | 0x300 | 0x3000C000 |
                // 0x0FFF0000 = 0xBFFFF300, the same for each open window.
                EXPECT_EQ(reg->Last(0x84 + 8 * i), 0xD0000000u | c.sets[i]);
                // enabled, base >> 20, size mask of 1 MiB
                EXPECT_EQ(reg->Last(0x80 + 8 * i), 0x8000F000u | 0x300u | 0x3000C000u | (~(0xFFFFFu >> 4) & 0xFFF0000u));
            } else {
                EXPECT_EQ(reg->Last(0x80 + 8 * i), 0u);
                EXPECT_EQ(reg->Last(0x84 + 8 * i), 0u);
            }
        }
        EXPECT_EQ(reg->Last(0x120), 0x12u);
        EXPECT_EQ(reg->Last(0x180) != 0, c.flags[0] != 0);
        EXPECT_EQ(reg->Last(0x188) != 0, c.flags[1] != 0);
    }
}

TEST_F(VmeEngine, DmaStaysStartedUntilStopped)
{
    VmeDmaRequest r;
    r.source = 0x1000;
    r.destination = 0x10000;
    r.size = 0x1000;
    r.dataSize = 4;
    r.direction = 1;
    r.repeats = 2;
    ASSERT_EQ(engine.PrepareDma(r, 0), 0u);
    ASSERT_EQ(engine.List().size(), 1u);
    // In direction 1 the destination is the local address, so one descriptor does the whole copy.
    EXPECT_EQ(engine.List()[0].local, 0x10000u);
    reg->Clear();
    ASSERT_TRUE(engine.StartFirst());
    EXPECT_EQ(reg->Last(0xC0 + 12) & 1u, 1u); // started through kind 0's registers
    // StartFirst runs the first of the two rounds. Advance returns 12 while it starts another and
    // 0 once none is left.
    EXPECT_EQ(engine.Advance(), 12u);          // second round
    EXPECT_EQ(engine.Advance(), 0u);
    EXPECT_EQ(engine.GetState(), kVmeDone);
    // Direction 0 reads into the staging area, then writes it out.
    r.direction = 0;
    r.size = 0x100;
    ASSERT_EQ(engine.PrepareDma(r, 0), 0u);
    // Two and not three: preparing again replaces the earlier list.
    ASSERT_EQ(engine.List().size(), 2u);
    EXPECT_EQ(engine.List()[0].vmeLow, 0x1000u);
    EXPECT_EQ(engine.List()[1].vmeLow, 0x10000u);
    EXPECT_EQ(engine.List()[0].local, dma.StagingBase());
    // A recorded error wins over the work still listed: the next Advance returns its code and the
    // state turns to error. Stop then clears both the state and the list.
    engine.SetError(14);
    EXPECT_EQ(engine.Advance(), 14u);
    EXPECT_EQ(engine.GetState(), kVmeError);
    engine.Stop();
    EXPECT_EQ(engine.GetState(), kVmeStopped);
    EXPECT_TRUE(engine.List().empty());
    r.dataSize = 3;
    EXPECT_EQ(engine.PrepareDma(r, 0), 10u);
}

} // namespace
