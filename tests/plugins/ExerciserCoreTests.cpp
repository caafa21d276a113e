// The exerciser core shared by the board plug-ins: configuration addresses,
// the hardware model's memory and BARs, the test pattern engine and the
// DMA channels' descriptor splitting. Expected values are worked out by
// hand from the PCI and PCI-X address layouts and the pattern rules.

#include "plugins/framework/ConfigAddress.h"
#include "plugins/framework/Dma.h"
#include "plugins/framework/DmaReg.h"
#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace sim;

// ---- configuration addresses and bus command classes ----

TEST(ConfigAddress, EncodesByBusMode)
{
    struct Row {
        std::uint32_t mode, reg, function, device, bus, expected;
    };
    // The register is a doubleword number and is shifted left by 2, so 4 becomes 0x10. Function
    // goes to bit 8 and up, and in type 1 the bus goes to bit 16 and up with bit 0 set: 0x20000 +
    // 0x1800 + 0x10 + 1 = 0x21811.
    const Row rows[] = {
        {0, 4, 0, 3, 0, 0x00004010}, // PCI type 0: IDSEL bit 11 + 3
        {1, 4, 0, 3, 0, 0x00081810}, // PCI-X type 0: device in 11-15, IDSEL bit 16 + 3
        {0, 4, 0, 3, 2, 0x00021811}, // type 1 on either
        {1, 4, 0, 3, 2, 0x00021811},
        {2, 4, 0, 3, 0, 0x00004010}, // VME encodes as PCI
        {0, 0x3F, 7, 20, 0, 0x80000000u | 0x7FCu}, // IDSEL bit 31
        {0, 0, 0, 21, 0, 0},                        // past bit 31: no IDSEL
        {0, 0x40, 8, 0, 0, 0x800},                  // fields masked: reg 0, function 0 -> IDSEL of device 0
        {5, 4, 0, 3, 0, 0},                         // no bus: no configuration cycles
        {4, 4, 0, 3, 2, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(EncodeConfigAddress(r.mode, r.reg, r.function, r.device, r.bus), r.expected)
            << "mode " << r.mode << " dev " << r.device << " bus " << r.bus;
}

TEST(ConfigAddress, DecodesTheDevice)
{
    // In PCI mode the device is the number of the IDSEL bit less 11: bit 14 gives 3 and bit 16
    // gives 5.
    EXPECT_EQ(DecodeConfigDevice(0, 0x00004010), 3u);
    EXPECT_EQ(DecodeConfigDevice(0, 0x00010000), 5u);
    // With no IDSEL bit set there is no device to name, and 0xFFFF says so.
    EXPECT_EQ(DecodeConfigDevice(0, 0x00000010), 0xFFFFu);
    EXPECT_EQ(DecodeConfigDevice(0, 0x80000000u), 20u);
    EXPECT_EQ(DecodeConfigDevice(2, 0x00004010), 3u);
    // PCI-X carries the device number itself in bits 11 to 15, so it is read from there and not
    // from the IDSEL bit.
    EXPECT_EQ(DecodeConfigDevice(1, 0x00081810), 3u);
    // A mode without a bus gives 0, not 0xFFFF.
    EXPECT_EQ(DecodeConfigDevice(5, 0x00081810), 0u);
}

TEST(ConfigAddress, BusNumberAndReadCommands)
{
    // Command 10 is the PCI configuration read and 11 the write. A bus number comes back just for
    // a read with a type 1 address; the other two cases give 0.
    EXPECT_EQ(ConfigReadBusNumber(10, 0x00021811), 2u);
    EXPECT_EQ(ConfigReadBusNumber(10, 0x00021810), 0u); // type 0
    EXPECT_EQ(ConfigReadBusNumber(11, 0x00021811), 0u); // a write
    // Indexed by the four-bit bus command. The reads are the even commands except 4.
    const bool reads[16] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0};
    for (std::uint32_t c = 0; c < 16; ++c)
        EXPECT_EQ(IsReadCommand(c), reads[c]) << c;
    // Values that do not fit the four command bits are not reads.
    EXPECT_FALSE(IsReadCommand(16));
}

// ---- hardware model ----

struct HwFixture : ::testing::Test {
    // Init zeroes the memory, so each test starts from known bytes. A failed assertion here keeps
    // the test body from running.
    void SetUp() override { ASSERT_TRUE(hw.Init()); }
    CExerciserPciHW hw;
};

TEST_F(HwFixture, InitZeroesTheWholeMemory)
{
    // Leaves a mark, so that the second Init has something to clear.
    hw.Memory()[12345] = 7;
    ASSERT_TRUE(hw.Init());
    const std::uint8_t* m = hw.Memory();
    EXPECT_TRUE(std::all_of(m, m + kExerciserMemorySize, [](std::uint8_t b) { return b == 0; }));
    // 8 MiB, which is also where the staging area of channel 0 begins in modes 0 and 1.
    EXPECT_EQ(hw.LocalMemorySize(), 0x800000u);
    // The lines are active low: a set bit is a released line.
    EXPECT_EQ(hw.ReadInterruptLines(), 0xFu); // every line released
}

TEST_F(HwFixture, HalfWordsAndBlockWrites)
{
    const std::uint8_t word[4] = {0x11, 0x22, 0x33, 0x44};
    ASSERT_TRUE(hw.Write(0, word, 4));
    // Half words must be aligned; an odd address reads as 0 and not as two bytes straddling the
    // boundary.
    EXPECT_EQ(hw.ReadHalf(3), 0u);
    EXPECT_EQ(hw.ReadHalf(1), 0u);
    // The byte at the lower address is the low one: 0x33 at 2 and 0x44 at 3 read as 0x4433.
    EXPECT_EQ(hw.ReadHalf(2), 0x4433u);
    EXPECT_EQ(hw.ReadHalf(0), 0x2211u);
    EXPECT_EQ(hw.ReadByte(3), 0x44u);

    // The 0xEE bytes are guards. Seven bytes written at address 1 start and end off a word
    // boundary, and the bytes at 0 and 8 must stay as they were.
    std::memset(hw.Memory(), 0xEE, 16);
    const std::uint8_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
    ASSERT_TRUE(hw.Write(1, seven, 7));
    const std::uint8_t expected[10] = {0xEE, 1, 2, 3, 4, 5, 6, 7, 0xEE, 0xEE};
    EXPECT_EQ(0, std::memcmp(hw.Memory(), expected, 10));
}

TEST_F(HwFixture, AccessesStayInsideTheMemory)
{
    std::uint8_t buf[8] = {};
    EXPECT_TRUE(CExerciserHW::InRange(kExerciserMemorySize - 8, 8));
    EXPECT_FALSE(CExerciserHW::InRange(kExerciserMemorySize - 8, 9));
    EXPECT_FALSE(CExerciserHW::InRange(0xFFFFFFF8u, 0x10)); // 32-bit wrap
    // An empty access right at the end of the memory is still in range.
    EXPECT_TRUE(CExerciserHW::InRange(kExerciserMemorySize, 0));
    EXPECT_FALSE(hw.Write(kExerciserMemorySize - 4, buf, 8));
    // 0xFFFFFFFC + 8 wraps to 4 in 32 bits, so a check of the end address alone would accept it.
    EXPECT_FALSE(hw.Read(buf, 0xFFFFFFFCu, 8));
    // A read outside the memory returns 0, and a byte write there is dropped.
    EXPECT_EQ(hw.ReadHalf(kExerciserMemorySize), 0u);
    hw.WriteByte(kExerciserMemorySize, 1);
    // Backward copies are given the last byte of each block, not the first. Eight bytes ending at
    // 3 would begin at -4.
    EXPECT_FALSE(hw.CopyBackward(3, 10, 8)); // would start below address 0
}

TEST_F(HwFixture, CopiesOverlapWithoutSmearing)
{
    for (std::uint8_t i = 0; i < 16; ++i)
        hw.Memory()[0x100 + i] = static_cast<std::uint8_t>(i + 1);
    // Source and destination overlap in 15 bytes. A plain ascending byte copy would carry the
    // first value, 1, through the whole block.
    ASSERT_TRUE(hw.Copy(0x101, 0x100, 16));
    for (std::uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(hw.Memory()[0x101 + i], i + 1) << int(i);
    // This moves 0x101..0x110 down to 0x100..0x10F. Here a descending byte copy would do the
    // smearing, so the overlap must be handled in this direction as well.
    ASSERT_TRUE(hw.CopyBackward(0x10F, 0x110, 16)); // back down by one
    for (std::uint8_t i = 0; i < 16; ++i)
        EXPECT_EQ(hw.Memory()[0x100 + i], i + 1) << int(i);
}

TEST(ExerciserHW, BitHelpers)
{
    // Both bit numbers are inclusive, and an end beyond 31 is cut to 31, so 16 to 40 gives the
    // upper half.
    EXPECT_EQ(CExerciserHW::BitMask(4, 7), 0xF0u);
    EXPECT_EQ(CExerciserHW::BitMask(16, 40), 0xFFFF0000u);
    // The field is shifted down to bit 0.
    EXPECT_EQ(CExerciserHW::Bits(0x00ABCD00u, 8, 23), 0xABCDu);
    EXPECT_TRUE(CExerciserHW::TestBit(0x80000000u, 31));
    // Bit 32 does not exist and reads as clear; shifting a 32-bit value by 32 would be undefined
    // in C++.
    EXPECT_FALSE(CExerciserHW::TestBit(0xFFFFFFFFu, 32));
}

TEST(ExerciserE2HW, NewModelAndBarProgramming)
{
    CExerciserE2HW hw;
    ASSERT_TRUE(hw.Init());
    // The memory size matches BAR 0, whose mask 8191 is the size less one.
    EXPECT_EQ(hw.LocalMemorySize(), 8192u);
    BarEntry b0 = hw.ReadBar(0);
    EXPECT_EQ(b0.type, 3u);
    EXPECT_EQ(b0.maskLow, 8191u);
    BarEntry b2 = hw.ReadBar(2);
    EXPECT_EQ(b2.type, 5u);
    EXPECT_EQ(b2.maskLow, 255u);
    EXPECT_EQ(hw.ReadBar(1).type, 0u); // upper half of BAR 0

    BarEntry one;
    one.type = 1;
    // The low 12 bits lie under the mask 0xFFF and cannot be part of a base, so 0xF0001234 is
    // stored as 0xF0001000.
    one.baseLow = 0xF0001234u;
    one.maskLow = 0xFFF;
    hw.ProgramBar(3, one);
    BarEntry r3 = hw.ReadBar(3);
    EXPECT_EQ(r3.type, 1u);
    EXPECT_EQ(r3.baseLow, 0xF0001000u); // the mask bits removed
    EXPECT_EQ(r3.maskHigh, 0u);

    BarEntry off;
    // Type 0 switches a BAR off. The two checks after it make sure that BARs 0 and 2 keep their
    // types.
    off.type = 0;
    hw.ProgramBar(3, off);
    EXPECT_EQ(hw.ReadBar(3).type, 0u);
    EXPECT_EQ(hw.ReadBar(0).type, 3u);
    EXPECT_EQ(hw.ReadBar(2).type, 5u);

    BarEntry wide;
    // A 64-bit BAR with its base at 0x210000000. It takes up the next register too, so BAR 5 reads
    // as type 0 afterwards.
    wide.type = 4;
    wide.baseLow = 0x10000000u;
    wide.baseHigh = 0x2;
    wide.maskLow = 0xFFFFF;
    wide.maskHigh = 0;
    hw.ProgramBar(4, wide);
    BarEntry r4 = hw.ReadBar(4);
    EXPECT_EQ(r4.type, 4u);
    EXPECT_EQ(r4.baseHigh, 2u);
    EXPECT_EQ(r4.baseLow, 0x10000000u);
    EXPECT_EQ(hw.ReadBar(5).type, 0u);
    EXPECT_EQ(hw.ReadBar(6).type, 0u); // no such BAR

    // The base set with index 0 also shows at index 2, which gets none of its own, while index 1
    // keeps the value set after it. Index 7 is out of range: the set has no effect and the read
    // gives 0.
    hw.SetTargetBase(0x1000, 0);
    hw.SetTargetBase(0x2000, 1);
    hw.SetTargetBase(0x3000, 7);
    EXPECT_EQ(hw.GetTargetBase(2), 0x1000u);
    EXPECT_EQ(hw.GetTargetBase(1), 0x2000u);
    EXPECT_EQ(hw.GetTargetBase(7), 0u);
}

// ---- test patterns ----

struct PatternFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(hw.Init()); }
    // Copies the bytes out, so a result can be compared as a whole. The range is not checked and
    // must lie inside the memory.
    std::vector<std::uint8_t> Bytes(std::uint32_t at, std::uint32_t n)
    {
        return std::vector<std::uint8_t>(hw.Memory() + at, hw.Memory() + at + n);
    }
    // Must stay declared before the engine, which is built with its address.
    CExerciserPciHW hw;
    CPatternEngine engine{&hw};
};

TEST_F(PatternFixture, PartialUnitsKeepTheirNeighbours)
{
    std::memset(hw.Memory(), 0xAA, 16);
    ASSERT_TRUE(engine.SetPattern(kPatternValue, 0x44332211u, 0, 4));
    // Units are aligned to the memory, not to the start of the range. Bytes 3 to 5 touch the units
    // at 0 and 4: the first gives its top byte 0x44, the second its low bytes 0x11 and 0x22.
    ASSERT_TRUE(engine.SetRange(3, 3));
    EXPECT_EQ(engine.UnitCount(), 2u);
    EXPECT_TRUE(engine.Fill());
    EXPECT_EQ(Bytes(0, 8), (std::vector<std::uint8_t>{0xAA, 0xAA, 0xAA, 0x44, 0x11, 0x22, 0xAA, 0xAA}));

    // Inside one unit: size 8, 2 bytes at 3.
    std::memset(hw.Memory() + 0x40, 0xAA, 8);
    ASSERT_TRUE(engine.SetPattern(kPatternValue, 0x44332211u, 0x88776655u, 8));
    // Bytes 3 and 4 of the eight-byte unit are the top byte of the low word, 0x44, and the bottom
    // byte of the high word, 0x55. Both ends of the range must be masked in the same unit.
    ASSERT_TRUE(engine.SetRange(0x43, 2));
    EXPECT_EQ(engine.UnitCount(), 1u);
    engine.Fill();
    EXPECT_EQ(Bytes(0x40, 8), (std::vector<std::uint8_t>{0xAA, 0xAA, 0xAA, 0x44, 0x55, 0xAA, 0xAA, 0xAA}));
}

TEST_F(PatternFixture, WalkingOneAndAddressAsData)
{
    // The seed is the starting bit. With one-byte units the bit goes 6, 7 and then back to 0.
    ASSERT_TRUE(engine.SetPattern(kPatternWalkingOne, 6, 0, 1));
    ASSERT_TRUE(engine.SetRange(0, 4));
    engine.Fill();
    EXPECT_EQ(Bytes(0, 4), (std::vector<std::uint8_t>{0x40, 0x80, 0x01, 0x02}));

    // Bit 9 does not exist in a one-byte unit. The walk then starts at bit 0; it does not take 9
    // mod 8 = 1.
    ASSERT_TRUE(engine.SetPattern(kPatternWalkingOne, 9, 0, 1));
    ASSERT_TRUE(engine.SetRange(0, 2));
    engine.Fill();
    EXPECT_EQ(Bytes(0, 2), (std::vector<std::uint8_t>{0x01, 0x02}));

    ASSERT_TRUE(engine.SetPattern(kPatternWalkingZero, 0, 0, 2));
    ASSERT_TRUE(engine.SetRange(0x20, 4));
    engine.Fill();
    // The units are 0xFFFE and 0xFFFD, stored low byte first.
    EXPECT_EQ(Bytes(0x20, 4), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFD, 0xFF}));

    // The pattern counts from the seed, not from the address being filled. The seed is aligned
    // down to the data size, 0x1003 to 0x1000, and grows by 4 per unit.
    ASSERT_TRUE(engine.SetPattern(kPatternAddressAsData, 0x1003, 0, 4));
    ASSERT_TRUE(engine.SetRange(0x100, 12));
    engine.Fill();
    EXPECT_EQ(hw.ReadWord(0x100), 0x1000u);
    EXPECT_EQ(hw.ReadWord(0x104), 0x1004u);
    EXPECT_EQ(hw.ReadWord(0x108), 0x1008u);
}

TEST_F(PatternFixture, FillThenCheckFindsNothing)
{
    // A source for the local-memory pattern.
    for (std::uint32_t i = 0; i < 0x400; ++i)
        hw.Memory()[0x10000 + i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::uint32_t sizes[] = {1, 2, 4, 8};
    // Odd starts and lengths give partial units at both ends for the larger data sizes.
    const std::uint32_t starts[] = {0x2000, 0x2003, 0x2005};
    const std::uint32_t lengths[] = {1, 7, 64, 301};
    for (std::uint32_t kind = 0; kind <= 5; ++kind)
        for (std::uint32_t size : sizes)
            for (std::uint32_t start : starts)
                for (std::uint32_t length : lengths) {
                    const std::uint32_t seed = kind == kPatternLocalMemory ? 0x10000 : 0x12345u + kind;
                    // The same seed is set before the fill and before the check, so that a pattern
                    // drawing random numbers produces the same sequence twice.
                    plat::SeedRandom(77);
                    ASSERT_TRUE(engine.SetPattern(kind, seed, 0, size));
                    ASSERT_TRUE(engine.SetRange(start, length));
                    engine.Fill();
                    plat::SeedRandom(77);
                    // The fill has used up the pattern and the range. Both are set again so the
                    // check starts from the first unit.
                    ASSERT_TRUE(engine.SetPattern(kind, seed, 0, size));
                    ASSERT_TRUE(engine.SetRange(start, length));
                    std::uint64_t r = 0, e = 0;
                    std::uint32_t off = 0;
                    EXPECT_TRUE(engine.Check(&r, &e, &off))
                        << "kind " << kind << " size " << size << " start " << start << " length " << length
                        << " at " << off << " read " << r << " expected " << e;
                    // Without a mismatch, a single Check runs through to the end of the range.
                    EXPECT_TRUE(engine.Done());
                }
}

TEST_F(PatternFixture, CheckReportsEachMismatchAndGoesOn)
{
    ASSERT_TRUE(engine.SetPattern(kPatternValue, 0x11111111u, 0, 4));
    ASSERT_TRUE(engine.SetRange(0x300, 16));
    engine.Fill();
    hw.Memory()[0x300] = 0x99; // first unit
    hw.Memory()[0x30B] = 0x22; // third unit, top byte
    // A fixed value has no position of its own, so setting the range again is enough to start
    // over.
    ASSERT_TRUE(engine.SetRange(0x300, 16));
    std::uint64_t r = 0, e = 0;
    std::uint32_t off = 99;
    // Check stops at a mismatch and keeps its place; the next call goes on with the following
    // unit.
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 0u);
    EXPECT_EQ(r, 0x11111199u);
    EXPECT_EQ(e, 0x11111111u);
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    // The offset is that of the unit, not of the bad byte: 0x30B lies in the unit at 0x308, which
    // is 8 from the start.
    EXPECT_EQ(off, 8u);
    EXPECT_EQ(r, 0x22111111u);
    EXPECT_TRUE(engine.Check(&r, &e, &off));
    EXPECT_TRUE(engine.Done());

    // The first unit of a range that starts inside it: only its bytes count.
    ASSERT_TRUE(engine.SetRange(0x302, 6));
    hw.Memory()[0x300] = 0x99;
    EXPECT_TRUE(engine.Check(&r, &e, &off));
    hw.Memory()[0x303] = 0x98;
    ASSERT_TRUE(engine.SetRange(0x302, 6));
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 0u);
    // Bytes outside the range are zeroed in both reported values, which leaves the upper two
    // bytes. The offset is 0, counted from the start of the range.
    EXPECT_EQ(r, 0x98110000u);
    EXPECT_EQ(e, 0x11110000u);
}

TEST_F(PatternFixture, MismatchesDeepInsideLongRangesKeepTheirPlace)
{
    std::uint64_t r = 0, e = 0;
    std::uint32_t off = 0;

    // Address as data, size 2, from 0x200: unit i holds 0x200 + 2i.
    ASSERT_TRUE(engine.SetPattern(kPatternAddressAsData, 0x200, 0, 2));
    ASSERT_TRUE(engine.SetRange(0x4000, 0x1000));
    engine.Fill();
    // Offset 0x402 holds 0x200 + 0x402 = 0x602, so the pattern must keep counting through the
    // whole range.
    EXPECT_EQ(hw.ReadHalf(0x4000 + 0x402), 0x602u);
    EXPECT_EQ(hw.ReadHalf(0x4000 + 0xFFE), 0x11FEu);
    // This is the high byte of the unit at 0x402, turning 0x0602 into 0x7702. The next line clears
    // the low byte of the last unit, turning 0x11FE into 0x1100.
    hw.Memory()[0x4000 + 0x403] = 0x77;
    hw.Memory()[0x4000 + 0xFFE] = 0x00; // the last unit
    // Filling moved the address on, so the pattern is set again as well as the range.
    ASSERT_TRUE(engine.SetPattern(kPatternAddressAsData, 0x200, 0, 2));
    ASSERT_TRUE(engine.SetRange(0x4000, 0x1000));
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 0x402u);
    EXPECT_EQ(e, 0x602u);
    EXPECT_EQ(r, 0x7702u);
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 0xFFEu);
    EXPECT_EQ(e, 0x11FEu);
    EXPECT_EQ(r, 0x1100u);
    EXPECT_TRUE(engine.Check(&r, &e, &off));

    // Walking one, size 8, from bit 3: unit i holds bit (3 + i) mod 64.
    ASSERT_TRUE(engine.SetPattern(kPatternWalkingOne, 3, 0, 8));
    ASSERT_TRUE(engine.SetRange(0x8000, 400 * 8));
    engine.Fill();
    std::uint64_t unit = 0;
    std::memcpy(&unit, hw.Memory() + 0x8000 + 100 * 8, 8);
    // (3 + 100) mod 64 = 39. Unit 300 below likewise has bit 303 mod 64 = 47.
    EXPECT_EQ(unit, 1ull << 39);
    // Bit 39 is in byte 4 of its unit, so writing byte 0 adds bit 0 and leaves the pattern bit
    // alone. Byte 7 of unit 300 gains bit 63 in the same way.
    hw.Memory()[0x8000 + 100 * 8] = 0x01;
    hw.Memory()[0x8000 + 300 * 8 + 7] = 0x80;
    ASSERT_TRUE(engine.SetPattern(kPatternWalkingOne, 3, 0, 8));
    ASSERT_TRUE(engine.SetRange(0x8000, 400 * 8));
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 100u * 8);
    EXPECT_EQ(e, 1ull << 39);
    EXPECT_EQ(r, (1ull << 39) | 1u);
    EXPECT_FALSE(engine.Check(&r, &e, &off));
    EXPECT_EQ(off, 300u * 8);
    EXPECT_EQ(e, 1ull << 47);
    EXPECT_EQ(r, (1ull << 47) | (1ull << 63));
    EXPECT_TRUE(engine.Check(&r, &e, &off));

    // Walking zero, size 1, from bit 0: byte i is ~(1 << (i mod 8)).
    ASSERT_TRUE(engine.SetPattern(kPatternWalkingZero, 0, 0, 1));
    ASSERT_TRUE(engine.SetRange(0xC000, 1000));
    engine.Fill();
    // The samples cover the first wrap at 8 and places far into the range: byte 517 has bit 5
    // clear, since 517 mod 8 = 5.
    for (std::uint32_t i : {0u, 1u, 7u, 8u, 517u, 999u})
        EXPECT_EQ(hw.Memory()[0xC000 + i], static_cast<std::uint8_t>(~(1u << (i % 8)))) << i;
    // The byte just behind the range still has the zero from Init.
    EXPECT_EQ(hw.Memory()[0xC000 + 1000], 0u);
}

TEST_F(PatternFixture, CompareStridesByTheDataSize)
{
    for (std::uint32_t i = 0; i < 16; ++i)
        hw.Memory()[0x500 + i] = hw.Memory()[0x600 + i] = static_cast<std::uint8_t>(i);
    // The high byte of the half word at offset 4, so the second block reads 0xF004 there against
    // 0x0504 in the first.
    hw.Memory()[0x605] = 0xF0; // half word 2
    ASSERT_TRUE(engine.SetCompare(0x500, 0x600, 2, 16));
    std::uint64_t a = 0, b = 0;
    std::uint32_t off = 0;
    EXPECT_FALSE(engine.Compare(&a, &b, &off));
    EXPECT_EQ(off, 4u);
    EXPECT_EQ(a, 0x0504u);
    EXPECT_EQ(b, 0xF004u);
    // The comparison goes on behind the mismatch and finds the rest equal.
    EXPECT_TRUE(engine.Compare(&a, &b, &off));

    // The difference at 0x605 is still there. With an unsupported size SetCompare accepts the call
    // and Compare returns true without reporting it, so true does not prove here that the blocks
    // are equal.
    ASSERT_TRUE(engine.SetCompare(0x500, 0x600, 3, 16));
    EXPECT_TRUE(engine.Compare(&a, &b, &off)); // no such data size
}

TEST_F(PatternFixture, EmptyAndOutsideRangesTouchNothing)
{
    std::memset(hw.Memory() + 0x700, 0x5A, 16);
    ASSERT_TRUE(engine.SetPattern(kPatternValue, 0, 0, 4));
    // A range of length 0 is accepted and is done at once; Fill, Check and Compare then have no
    // unit to work on.
    ASSERT_TRUE(engine.SetRange(0x704, 0));
    EXPECT_TRUE(engine.Done());
    engine.Fill();
    EXPECT_EQ(Bytes(0x700, 16), std::vector<std::uint8_t>(16, 0x5A));
    std::uint64_t r = 0, e = 0;
    std::uint32_t off = 0;
    EXPECT_TRUE(engine.Check(&r, &e, &off));
    ASSERT_TRUE(engine.SetCompare(0x700, 0x800, 4, 0));
    EXPECT_TRUE(engine.Compare(&r, &e, &off));

    EXPECT_FALSE(engine.SetRange(kExerciserMemorySize - 4, 8));
    // 0xFFFFFFF0 + 0x20 wraps to 0x10, which must not pass for an address inside the memory.
    EXPECT_FALSE(engine.SetRange(0xFFFFFFF0u, 0x20));
    EXPECT_FALSE(engine.SetCompare(0, kExerciserMemorySize - 2, 4, 4));
    // Unlike SetCompare, SetPattern refuses size 3, and the data size stays at the earlier 4.
    EXPECT_FALSE(engine.SetPattern(kPatternValue, 0, 0, 3));
    EXPECT_EQ(engine.DataSize(), 4u);
    // The last whole unit of the memory is reachable.
    ASSERT_TRUE(engine.SetPattern(kPatternValue, 0xFFFFFFFFu, 0xFFFFFFFFu, 8));
    ASSERT_TRUE(engine.SetRange(kExerciserMemorySize - 8, 8));
    engine.Fill();
    EXPECT_EQ(hw.ReadByte(kExerciserMemorySize - 1), 0xFFu);
}

// ---- DMA channels ----

// Records the descriptors the register model writes.
template <typename Base> class RecordingReg : public Base {
public:
    using Base::Base;
    // Word 0 opens a new record, words 1 and 3 fill in its high address and length, and other
    // words are ignored. The descriptor number is not used, so the list is in order of writing.
    // Nothing is passed on to Base.
    void WriteDescriptor(std::uint32_t descriptor, std::uint32_t word, std::uint32_t value) override
    {
        if (word == 0)
            descriptors.push_back({value, 0, 0});
        // Words written before the first word 0 have no record to go to, and back() on an empty
        // vector is undefined.
        if (descriptors.empty())
            return;
        if (word == 1)
            descriptors.back().high = value;
        if (word == 3)
            descriptors.back().length = value;
        (void)descriptor;
    }
    struct D {
        std::uint32_t low, high, length;
    };
    std::vector<D> descriptors;
};

struct DmaFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(hw.Init()); }
    // Hands the register model to the channel and returns a plain pointer for looking at the
    // records. The pointer is taken before the move and is not owned by the caller, so it must not
    // be used once the channel has dropped the model.
    template <typename Reg, typename... A> Reg* Make(CDma& dma, A... args)
    {
        auto reg = std::make_unique<Reg>(&hw, args...);
        Reg* raw = reg.get();
        EXPECT_TRUE(dma.Init(std::move(reg)));
        return raw;
    }
    CExerciserPciHW hw;
};

TEST_F(DmaFixture, DescriptorsPerDataSize)
{
    CDma dma(0, &hw);
    auto* reg = Make<RecordingReg<CDmaRegPCI>>(dma, 0, false);
    EXPECT_EQ(dma.Transfer(0x1000, dma.StagingBase(), 6, 0, 6, 2), 0u);
    // With data size 2 the six bytes go out as one descriptor per half word. With data size 4 a
    // single descriptor covers all six.
    EXPECT_EQ(reg->descriptors.size(), 3u);
    reg->descriptors.clear();
    EXPECT_EQ(dma.Transfer(0x1000, dma.StagingBase(), 6, 0, 6, 4), 0u);
    ASSERT_EQ(reg->descriptors.size(), 1u);
    EXPECT_EQ(reg->descriptors[0].length, 6u);
}

TEST_F(DmaFixture, DescriptorLimitGivesSixteen)
{
    CDma dma(0, &hw);
    auto* reg = Make<RecordingReg<CDmaRegPCI>>(dma, 0, false);
    // With data size 1 each byte needs a descriptor. The table takes 2048, so 3000 bytes fill it
    // and end with code 16, while exactly 2048 bytes still fit.
    EXPECT_EQ(dma.Transfer(0x1000, dma.StagingBase(), 3000, 0, 7, 1), 16u);
    EXPECT_EQ(reg->descriptors.size(), 2048u);
    reg->descriptors.clear();
    EXPECT_EQ(dma.Transfer(0x1000, dma.StagingBase(), 2048, 0, 7, 1), 0u);
    EXPECT_EQ(reg->descriptors.size(), 2048u);
}

TEST_F(DmaFixture, PciXNeverCrossesFourGiB)
{
    CDma dma(0, &hw);
    auto* reg = Make<RecordingReg<CDmaRegPCIX>>(dma, 0);
    // 4 GiB is 0x1000 bytes past the start, so the 8192 bytes divide into two equal halves there.
    EXPECT_EQ(dma.Transfer(0xFFFFF000ull, dma.StagingBase(), 8192, 0, 7, 4), 0u);
    EXPECT_EQ(reg->descriptors.size(), 2u);
    reg->descriptors.clear();
    EXPECT_EQ(dma.Transfer(0xFFFFF800ull, dma.StagingBase(), 8192, 0, 7, 4), 0u);
    ASSERT_EQ(reg->descriptors.size(), 3u);
    // The first piece runs up to 4 GiB, the second starts at high 1, low 0, and the third carries
    // the rest: 0x800 + 0x1000 + 0x800 = 8192.
    EXPECT_EQ(reg->descriptors[0].length, 0x800u);
    EXPECT_EQ(reg->descriptors[1].low, 0u);
    EXPECT_EQ(reg->descriptors[1].high, 1u);
    EXPECT_EQ(reg->descriptors[1].length, 0x1000u);
    EXPECT_EQ(reg->descriptors[2].length, 0x800u);
    // Word-burst commands use 4-byte descriptors.
    reg->descriptors.clear();
    EXPECT_EQ(dma.Transfer(0x100, dma.StagingBase(), 16, 0, 3, 4), 0u);
    EXPECT_EQ(reg->descriptors.size(), 4u);
    // Data size 8: whole units; a tail below the data size is not sent.
    reg->descriptors.clear();
    // 20 bytes hold two whole units of 8; the remaining 4 are left out.
    EXPECT_EQ(dma.Transfer(0x100, dma.StagingBase(), 20, 12, 7, 8), 0u);
    ASSERT_EQ(reg->descriptors.size(), 2u);
    EXPECT_EQ(reg->descriptors[0].length, 8u);
    EXPECT_EQ(reg->descriptors[1].length, 8u);
}

TEST_F(DmaFixture, StagingAreasAndLimitsByMode)
{
    struct Row {
        std::uint32_t mode;
        int channel;
        std::uint32_t base, size;
    };
    // The three areas follow one another without a gap. In mode 0, 0x800000 + 0x400000 = 0xC00000
    // and 0xC00000 + 0x200000 = 0xE00000; mode 2 packs smaller areas from 0x400000 up to 0x800000.
    const Row rows[] = {{0, 0, 0x800000, 0x400000}, {0, 1, 0xC00000, 0x200000}, {0, 2, 0xE00000, 0x200000},
                        {1, 0, 0x800000, 0x400000}, {1, 2, 0xE00000, 0x200000}, {2, 0, 0x400000, 0x200000},
                        {2, 1, 0x600000, 0x100000}, {2, 2, 0x700000, 0x100000}};
    for (const Row& r : rows) {
        CDma dma(r.channel, &hw);
        ASSERT_TRUE(dma.Init(r.mode));
        EXPECT_EQ(dma.StagingBase(), r.base) << r.mode << "/" << r.channel;
        EXPECT_EQ(dma.StagingSize(), r.size) << r.mode << "/" << r.channel;
    }
    CDma none(0, &hw);
    // Initialising for a mode without a bus succeeds; it is the transfer that is refused, with
    // code 10.
    ASSERT_TRUE(none.Init(5u));
    EXPECT_EQ(none.Transfer(0, 0, 4, 0, 6, 4), 10u);
    CDma vme(0, &hw);
    ASSERT_TRUE(vme.Init(2u));
    // VME has far fewer descriptors than the 2048 of PCI, so small data sizes reach the limit much
    // sooner.
    EXPECT_EQ(vme.Registers()->DescriptorLimit(), 64u);
}

TEST_F(DmaFixture, SimulatedTransfersMoveNoData)
{
    CDma dma(0, &hw);
    ASSERT_TRUE(dma.Init(0u));
    // Fills the staging area with a known byte. The transfer reports success, yet the first and
    // last bytes must still hold it, so callers cannot expect data to arrive there.
    std::memset(hw.Memory() + dma.StagingBase(), 0x3C, 64);
    EXPECT_EQ(dma.Transfer(0x2000, dma.StagingBase(), 64, 0, 6, 4), 0u);
    EXPECT_EQ(hw.Memory()[dma.StagingBase()], 0x3C);
    EXPECT_EQ(hw.Memory()[dma.StagingBase() + 63], 0x3C);
}

TEST_F(DmaFixture, ChannelStatesAndCompletion)
{
    CDma dma(1, &hw);
    auto* reg = Make<RecordingReg<CDmaRegPCI>>(dma, 1, false);
    EXPECT_EQ(dma.GetState(), kDmaDone);
    DmaStartRequest r;
    r.channel = 1;
    r.source = 0x10000;
    r.destination = 0x100;
    r.size = 0x1003;
    r.dataSize = 4;
    r.direction = 1;
    r.repeats = 1;
    // Starting a channel writes its descriptors; the state becomes running with the call to Run.
    EXPECT_EQ(dma.StartChannel(r), 0u);
    ASSERT_EQ(reg->descriptors.size(), 1u);
    EXPECT_EQ(reg->descriptors[0].length, 0x1000u); // aligned down to the data size
    dma.Run();
    EXPECT_EQ(dma.GetState(), kDmaRunning);
    // Stands for the completion of the hardware. Decode then reads the status and takes the
    // channel from running to done.
    dma.SetCompletionFlag(true);
    EXPECT_EQ(dma.Decode(), 0u); // PCI status 0: done
    EXPECT_EQ(dma.GetState(), kDmaDone);

    // With a trigger set, Run leaves the channel waiting instead of running.
    r.trigger = 1;
    r.repeats = 0; // endless
    dma.StartChannel(r);
    dma.Run();
    EXPECT_EQ(dma.GetState(), kDmaWaitingForTrigger);
    // The completion of the first run no longer counts after the restart. Decode returns 12 and
    // moves the waiting channel on to running.
    EXPECT_EQ(dma.Decode(), 12u); // no completion: goes on
    EXPECT_EQ(dma.GetState(), kDmaRunning);
    dma.Abort();
    EXPECT_EQ(dma.GetState(), kDmaAborted);
    // The endless repeat does not survive the abort, so Continue finds no work and returns 0.
    EXPECT_EQ(dma.Continue(), 0u); // nothing left after the abort
}

} // namespace
