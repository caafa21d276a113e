// The packet rows' logic on the kit grid, offscreen: a split layer set up
// collapsed, a level-0 box click that keeps a collapsed inner link group
// hidden, and a packet layer of millions of rows that stays without
// per-row storage.

#include "grid/ui/CPacketCtrl.h"
#include "trace/serial/CSerialPacketRows.h"
#include "trace/serial/ui/CSerialPacketGridRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Table = std::vector<_SerialRemap_T>;

TEST(SerialPacketGridRows, SplitLayerOnTheGridAndABoxClick)
{
    grid::CPacketCtrl grid;
    grid.SetUniformLineHeight(false);
    grid.SetDefaultLineHeight(30);
    const Table t{{1, 0}, {3, 1}, {7, 1}, {7, 2}, {5, 3}, {5, 4}, {0, 5}};
    CSerialRemapRowsOf<Table> rows(t);
    CSerialPacketGridRows sink(grid);
    CSerialPacketRows::ApplyCollapse(rows, 1, 0, 0, sink);
    ASSERT_EQ(grid.GetRowCount(), 7);
    std::vector<int> g0, g1, h;
    const auto read = [&] {
        g0.clear(), g1.clear(), h.clear();
        for (int r = 0; r < 7; ++r) {
            g0.push_back(grid.GetRowGlyph(r, 0));
            g1.push_back(grid.GetRowGlyph(r, 1));
            h.push_back(grid.GetLineHeight(r));
        }
    };
    read();
    EXPECT_EQ(g0, (std::vector<int>{2, 4, 4, 4, 4, 8, 5}));
    EXPECT_EQ(g1, (std::vector<int>{0, 2, 4, 8, 0, 0, 0}));
    EXPECT_EQ(h, (std::vector<int>{30, 0, 0, 0, 0, 0, 30}));
    // The grid's row sums (deferred during the set-up) are up to date.
    std::int64_t total = 0;
    for (int r = 0; r < 7; ++r)
        total += grid.GetRowHeight(r);
    EXPECT_EQ(grid.Info()->Rows().Total(), total);
    EXPECT_FALSE(grid.Info()->Rows().AreSumsDeferred());
    bool expanded = false;
    std::int32_t count = 0;
    ASSERT_TRUE(CSerialPacketRows::ToggleGroup(0, 0, 30, sink, expanded, count));
    read();
    EXPECT_EQ(g0[0], 3);
    EXPECT_EQ(h, (std::vector<int>{30, 30, 0, 0, 30, 30, 30}));
}

TEST(SerialPacketGridRows, PacketLayerKeepsNothingPerRow)
{
    grid::CPacketCtrl grid;
    grid.SetRowCount(10'000'000, false);
    const std::size_t before = grid.Info()->PerRowMemoryBytes();
    CSerialRemapRowsOf<Table> rows(Table{});
    CSerialPacketGridRows sink(grid);
    CSerialPacketRows::ApplyCollapse(rows, 0, 0, 0, sink);
    EXPECT_EQ(grid.GetRowCount(), 10'000'000);
    EXPECT_EQ(grid.Info()->PerRowMemoryBytes(), before);
    EXPECT_LT(before, std::size_t(1) << 20);
}

} // namespace
