// The target dialogs' rules and the frame's target lines, from the tables
// written out by hand.

#include "exerciser/commandlist/TargetRules.h"

#include <gtest/gtest.h>

using namespace cmdlist;

TEST(TargetRules, HostSizeIndexTable) {
    // The steps double from 0x10000, and a size between two steps takes the larger one: 0x10001
    // already gives index 1. Above 0x400000 the index stays at 7, even for the largest 64-bit
    // number.
    const std::pair<std::uint64_t, int> cases[] = {{0, 0},        {0x10000, 0},  {0x10001, 1},  {0x20000, 1},
                                                   {0x40000, 2},  {0x80000, 3},  {0x100000, 4}, {0x200000, 5},
                                                   {0x400000, 6}, {0x400001, 7}, {~0ull, 7}};
    for (const auto& [size, index] : cases) EXPECT_EQ(HostSizeIndex(size), index) << size;
    // The line carries no unit. The numbers start over at 1 from index 4, where the size reaches
    // 0x100000, so 1 means a megabyte and 64 means kilobytes.
    const char* const lines[] = {"target 1 64", "target 1 128", "target 1 256", "target 1 512",
                                 "target 1 1",  "target 1 2",   "target 1 4",   "target 1 8"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(HostTargetLine(true, i), lines[i]);
    EXPECT_EQ(HostTargetLine(false, 3), "target 0");
}

TEST(TargetRules, WindowsAndShadows) {
    EXPECT_EQ(MemoryWindowSize(0, 0), 0x800000u);
    EXPECT_EQ(MemoryWindowSize(5, 3), 0x2000u);
    EXPECT_EQ(MemoryWindowSize(6, 2), 0x400000u);
    // The start goes down to a multiple of the size and the end is start plus size less one.
    // Clearing the low 23 bits of 0x1234567890 leaves 0x1234000000.
    const WindowRange w = RoundWindow(0x1234567890ull, 0x800000);
    EXPECT_EQ(w.start, 0x1234000000ull);
    EXPECT_EQ(w.end, 0x12347FFFFFull);
    // The topmost window must end exactly at the largest 64-bit number; an end computed past it
    // would wrap to a small address.
    const WindowRange top = RoundWindow(~0ull, 0x800000);
    EXPECT_EQ(top.end, ~0ull);
    EXPECT_EQ(ShadowWindow(0x2100, 0x2000, 5).start, 0x4000u);
    EXPECT_EQ(ShadowWindow(0x1FFF, 0x2000, 5).start, 0x1F00u);
    EXPECT_EQ(IoWindow(0x1234).end, 0x12FFu);
}

TEST(TargetRules, AddressSpaceRule) {
    // The four flags stand in the order A64, A32, A24, A16. 0x1000000 needs 25 bits, so A24 and
    // A16 are switched off, and the lost A16 check moves to A32, the smallest space that reaches
    // the address.
    AddressSpaces s;
    s.checked = {false, false, false, true};   // A16 only
    AddressSpaces r = ApplyAddressSpaceRule(0x1000000, s, kA16);
    EXPECT_EQ(r.checked, (std::array<bool, 4>{false, true, false, false}));   // A32
    EXPECT_EQ(r.enabled, (std::array<bool, 4>{true, true, false, false}));
    r = ApplyAddressSpaceRule(0xFFFF, s, kA16);
    EXPECT_EQ(r.checked, (std::array<bool, 4>{false, false, false, true}));
}

TEST(TargetRules, Lines) {
    EXPECT_EQ(PciTargetLines(0, true, "0", "800000", false, "0"), (std::vector<std::string>{"target 1 0 m", "target 0 0 i"}));
    EXPECT_EQ(PciTargetLines(1, false, "0", "800000", true, "1200"),
              (std::vector<std::string>{"target 0", "target 1 1200 i"}));
    // The size is printed in megabytes, taken from the hex start and end: 0 to 7FFFFF gives 8, and
    // 100000 to 2FFFFF gives 2.
    EXPECT_EQ(VmeTargetLine(true, "0", "7FFFFF", {false, true, true, false}), "target 1 0 8 A32 A24");
    EXPECT_EQ(VmeTargetLine(true, "100000", "2FFFFF", {true, false, false, true}), "target 1 100000 2 A64 A16");
    EXPECT_EQ(VmeSizeIndex(0x100000), 0);
    EXPECT_EQ(VmeSizeIndex(0x400000), 2);
    EXPECT_EQ(VmeSizeIndex(0x800000), 3);
    std::array<BarEntry, 6> bars{};
    EXPECT_EQ(BarLines(bars, false, false)[0], "bar ");
    for (auto& b : bars) b = {4, 0x100000000ull, 0xFFFF};
    EXPECT_EQ(BarLines(bars, true, true)[0],
              "bar mn64 100000000 FFFF mn64 100000000 FFFF mn64 100000000 FFFF mn64 100000000 FFFF mn64 100000000 "
              "FFFF mn64 100000000 FFFF");
    bars[2].kind = 9;   // off the table: ends the list
    // Bars 3 to 5 are still valid but are dropped behind the bad one. A list cut short keeps its
    // trailing space, which the full list of six does not have.
    EXPECT_EQ(BarLines(bars, true, false),
              (std::vector<std::string>{"bar mn64 100000000 FFFF mn64 100000000 FFFF ", "target 1 m", "target 0 i"}));
}

TEST(TargetRules, NormalizedBars) {
    // A size less one is filled up to all ones, so 0x100 becomes 0x1FF, and the base then loses
    // those low bits: 0x12345 becomes 0x12200.
    EXPECT_EQ(NormalizeBar({1, 0x12345, 0x100}), (BarEntry{1, 0x12200, 0x1FF}));
    EXPECT_EQ(NormalizeBar({2, 0x1234, 0}), (BarEntry{2, 0x1230, 0xF}));
    // 32-bit: bit 31 cleared before rounding
    EXPECT_EQ(NormalizeBar({1, 0xFFFFFFFF, 0xFFFFFFFF}).sizeMinus1, 0x7FFFFFFFu);
    // Bit 63 of the size is dropped before rounding, as bit 31 is for a 32-bit bar. The remaining
    // 0x1000 fills up to 0x1FFF.
    EXPECT_EQ(NormalizeBar({3, 0x123456789ull, 0x8000000000001000ull}), (BarEntry{3, 0x123456000ull, 0x1FFF}));
    std::vector<BarEntry> three = {{3, 0, 0}, {4, 0, 0}, {3, 0, 0}};
    // A 64-bit bar takes two of the six numbers, so three of them leave no room for another at any
    // position.
    EXPECT_EQ(UsedBarNumbers(three), 6);
    EXPECT_FALSE(CanInsertBar(three, 0));
    EXPECT_EQ(BarNumberTexts(three), (std::vector<std::string>{"1-0", "3-2", "5-4"}));
    std::vector<BarEntry> mixed = {{1, 0, 0}, {3, 0, 0}, {5, 0, 0}};
    EXPECT_EQ(BarNumberTexts(mixed), (std::vector<std::string>{"0", "2-1", "3"}));
    // The second argument is a position. The mixed list uses four numbers and has three entries,
    // so position 3 appends at its end and 4 lies beyond it.
    EXPECT_TRUE(CanInsertBar(mixed, 3));
    EXPECT_FALSE(CanInsertBar(mixed, 4));
    EXPECT_EQ(BarKindOfChoice(2, true), 5u);
    EXPECT_EQ(BarKindOfChoice(2, false), 3u);
}
