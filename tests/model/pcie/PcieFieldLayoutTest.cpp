/*
 * Pins the shared PCIe field layout to fixed numbers, so that a lost, moved or renamed row fails a
 * test. A table is a list of indices into the layout's definitions; the tests pick one by flat
 * index or through TableIndex(set, type), and Names turns it into readable text for comparison.
 * The census checks sizes and the subset rule over the whole layout, while the later tests look
 * closely at chosen tables, definitions and mnemonic lists. The layout is only read here, so the
 * tests do not depend on their order.
 */
#include "model/pcie/PcieFieldLayout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace pcie;

namespace {

// Keeps order and duplicates, which matters for the lane tables, where one name occurs twice. The
// numbers must be valid indices, because the lookup is unchecked.
std::vector<std::string> Names(const std::vector<int>& numbers) {
    std::vector<std::string> names;
    for (int n : numbers)
        names.push_back(GetFieldLayout().definitions[std::size_t(n)].name);
    return names;
}

using V = std::vector<std::string>;

} // namespace

TEST(PcieFieldLayout, CensusOfAll205Tables) {
    // A row holds 41 counts. Entry 43, the third of the second row, is 33: the 27 names plus six
    // EXT fields that TablesOfMemoryReads expects for set 1, type 2.
    const int expectedAvailable[205] = {
        2, 11, 21, 22, 24, 25, 21, 22, 20, 21, 24, 25, 23, 24, 19, 20, 10, 11, 10, 13, 11, 10, 15, 7, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 11, 33, 34, 38, 39, 33, 34, 32, 33, 36, 37, 36, 37, 31, 32, 10, 19, 18, 22, 18, 10, 29, 17, 7, 0, 11, 14, 10, 11, 14, 14, 10, 10, 9, 9, 10, 9, 7, 9, 14,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        5, 7, 11, 19, 27, 35, 67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    const int expectedDefault[205] = {
        2, 3, 9, 10, 12, 13, 7, 8, 8, 9, 11, 12, 10, 11, 7, 8, 3, 4, 3, 6, 4, 3, 8, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 4, 16, 17, 19, 20, 14, 15, 15, 16, 18, 19, 17, 18, 14, 15, 3, 8, 7, 10, 8, 3, 10, 5, 4, 0, 10, 13, 9, 10, 13, 13, 9, 9, 8, 8, 9, 8, 6, 8, 4,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        5, 7, 11, 19, 27, 35, 67, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    const FieldLayout& layout = GetFieldLayout();
    ASSERT_EQ(layout.definitions.size(), std::size_t(kDefinitionCount));
    // Both arrays have 205 entries, so kTableCount must not grow past that without new rows here.
    for (int t = 0; t < kTableCount; ++t) {
        EXPECT_EQ(int(layout.available[std::size_t(t)].size()), expectedAvailable[t]) << "available " << t;
        EXPECT_EQ(int(layout.defaults[std::size_t(t)].size()), expectedDefault[t]) << "default " << t;
        // Every default table is a subset of its available table, both in creation order.
        const auto& a = layout.available[std::size_t(t)];
        const std::set<int> inAvailable(a.begin(), a.end());
        for (int n : layout.defaults[std::size_t(t)])
            EXPECT_TRUE(inAvailable.count(n)) << t << " " << n;
        // Indices rise as definitions are created, so an ascending list is one in creation order.
        EXPECT_TRUE(std::is_sorted(a.begin(), a.end())) << t;
    }
}

TEST(PcieFieldLayout, TablesOfMemoryReads) {
    const FieldLayout& layout = GetFieldLayout();
    V available = {"Packet", "  Dir  ", "AbsTime", "RelTime", "IdleTime", "PktLen", "Start", "Seq#", "R1",
                   "FmtType", "R2", "TC", "R3", "TD", "EP", "Attr", "R4", "Length", "ReqID", "Tag", "LastBE",
                   "FirstBE", "Address", "ECRC", "LCRC", "End", "PChkErr"};
    for (int i = 0; i <= 5; ++i)
        available.push_back("EXT" + std::to_string(i));
    EXPECT_EQ(Names(layout.available[TableIndex(1, 2)]), available);
    EXPECT_EQ(Names(layout.defaults[TableIndex(1, 2)]),
              (V{"Packet", "  Dir  ", "AbsTime", "Start", "Seq#", "FmtType", "EP", "Length", "ReqID", "Tag",
                 "LastBE", "FirstBE", "Address", "ECRC", "LCRC", "End"}));
}

TEST(PcieFieldLayout, EmptyTables) {
    const FieldLayout& layout = GetFieldLayout();
    auto empty = [&](int set, int type) {
        return layout.available[TableIndex(set, type)].empty() && layout.defaults[TableIndex(set, type)].empty();
    };
    for (int t = 0; t < kTableTypeCount; ++t) {
        EXPECT_TRUE(empty(2, t)) << t;
        // Works as an implication: for set 0, type 24 and the types from 27 up must be empty, and
        // other types pass without a lookup. The next two lines follow the same pattern.
        EXPECT_TRUE(!(t == 24 || t >= 27) || empty(0, t)) << t;
        EXPECT_TRUE(t < 1 || empty(3, t)) << t;
        EXPECT_TRUE(t < 7 || empty(4, t)) << t;
    }
    EXPECT_TRUE(empty(1, 0));
    EXPECT_TRUE(empty(1, 25));
    V ext = {"PChkErr", "EXT0", "EXT1", "EXT2", "EXT3", "EXT4", "EXT5"};
    EXPECT_EQ(Names(layout.available[TableIndex(0, 23)]), ext);
    EXPECT_TRUE(layout.defaults[TableIndex(0, 23)].empty());
}

TEST(PcieFieldLayout, LaneTables) {
    const FieldLayout& layout = GetFieldLayout();
    // A table for n lanes holds AbsTime and then two passes of Packet# plus n lanes, 2n + 3
    // entries: 5 for one lane, 67 for 32.
    EXPECT_EQ(Names(layout.available[TableIndex(4, 0)]), (V{"AbsTime", "Packet#", "Ln0", "Packet#", "Ln0"}));
    const auto& x32 = layout.available[TableIndex(4, 6)];
    ASSERT_EQ(x32.size(), 67u);
    // Ln0 to Ln31 fill places 2 to 33, so the second pass starts with Packet# at 34 and its own
    // Ln0 at 35.
    EXPECT_EQ(Names(x32)[33], "Ln31");
    EXPECT_EQ(Names(x32)[34], "Packet#");
    EXPECT_NE(x32[2], x32[35]);   // two passes: separate objects
    const DefinitionSpec& ln5 = layout.definitions[std::size_t(148 + 5)];
    EXPECT_EQ(ln5.name, "Ln5");
    EXPECT_EQ(ln5.flags, 0x11u);
    // A lane's symbol is ten bits wide, so lane 5 starts at bit 5 * 10.
    EXPECT_EQ(ln5.bits.front(), 50);
    EXPECT_EQ(ln5.bits.back(), 59);
    EXPECT_EQ(ln5.mnemonics, 10);
    EXPECT_EQ(layout.definitions[218].name, "Ln31");
    EXPECT_EQ(layout.definitions[180].name, "Packet#");
}

TEST(PcieFieldLayout, RowsTranscribed) {
    const FieldLayout& layout = GetFieldLayout();
    const DefinitionSpec& address = layout.definitions[91];
    EXPECT_EQ(address.name, "Address");
    EXPECT_EQ(address.cls, FieldClass::PCIeAdrFieldDefinition);
    EXPECT_EQ(address.flags, 0x4024050u);
    ASSERT_EQ(address.bits.size(), 64u);
    // The three checked entries fit 260 - 10 * (i / 8) + i % 8: a step of ten bits back per byte,
    // so entry 63 is 260 - 70 + 7 = 197.
    EXPECT_EQ(address.bits[0], 260);
    EXPECT_EQ(address.bits[8], 250);
    EXPECT_EQ(address.bits[63], 197);
    // Twelve bits split over two symbols: eight from the one at 100, then four from the one at 90.
    EXPECT_EQ(layout.definitions[12].bits, (std::vector<std::uint16_t>{100, 101, 102, 103, 104, 105, 106, 107,
                                                                       90, 91, 92, 93}));
    EXPECT_STREQ(layout.definitions[5].description1,
                 "Time between the start of previous packet\nand the start of this packet");
    EXPECT_EQ(layout.definitions[8].description, "Packet Frame Start Symbol");
    EXPECT_EQ(layout.definitions[0].bits.size(), 0u);
    EXPECT_EQ(GetMnemonicList(3).size(), 30u);
    EXPECT_STREQ(GetMnemonicList(3)[16].name, "Msg");
    // Mask 0x78 leaves out the low three bits, which hold the routing of a message, so one entry
    // serves all routings.
    EXPECT_EQ(GetMnemonicList(3)[16].mask, 0x78u);
    EXPECT_EQ(GetMnemonicList(6).size(), 31u);
    EXPECT_EQ(GetMnemonicList(10).size(), 9u);
    // An unknown list number gives an empty list, not a failure.
    EXPECT_EQ(GetMnemonicList(99).size(), 0u);
}
