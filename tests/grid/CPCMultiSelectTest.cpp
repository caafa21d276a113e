// The packet grid's selection record against a control stub.
#include "grid/CPCControl.h"
#include "grid/CPCGridInfo.h"
#include "grid/CPCMultiSelect.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using grid::CPCMultiSelect;

class StubControl : public grid::CPCControl {
public:
    int FetchCell(int, std::int32_t, grid::CPCCell*) override { return 0; }
    int GetBestCellWidth(int, std::int32_t) override { return 0; }
    int GetStoredLineHeight(std::int32_t) const override { return 0; }
    int GetColumnCount() const override { return 12; }
    int GetRowColumnCount(std::int32_t row) const override { return row == 5 ? 4 : 12; }
    void RefreshRange(int c1, std::int32_t r1, int c2, std::int32_t r2) override { ++refreshes; }
    void OnSelectionChanged(int right, std::int32_t top, int left, std::int32_t bottom, int blocks) override
    {
        last = {right, top, left, bottom, blocks};
        ++changes;
    }
    struct Change {
        int right;
        std::int32_t top;
        int left;
        std::int32_t bottom;
        int blocks;
    } last{};
    int changes = 0, refreshes = 0;
};

struct Fixture {
    Fixture() { sel.SetMode(CPCMultiSelect::kCells); }
    StubControl control;
    grid::CPCGridInfo info;
    CPCMultiSelect sel{&control, &info};
    std::vector<std::pair<int, std::int32_t>> Enumerate()
    {
        std::vector<std::pair<int, std::int32_t>> cells;
        int col = 0;
        std::int32_t row = 0;
        for (int r = sel.EnumFirstSelected(&col, &row); r == 0; r = sel.EnumNextSelected(&col, &row))
            cells.emplace_back(col, row);
        return cells;
    }
};

TEST(PCMultiSelect, ClickOnFirstFieldTakesTheRowShiftExtendsToTheRowEnd)
{
    Fixture f;
    f.sel.SelectByLeftButton(0, 2, 0);
    int l = 0, r = 0;
    std::int32_t t = 0, b = 0;
    ASSERT_EQ(f.sel.GetCurrentBlock(&l, &t, &r, &b), 0);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 11);
    EXPECT_EQ(f.Enumerate().size(), 12u);
    EXPECT_EQ(f.control.last.blocks, 1);
    // Shift on another row: the block reaches that row's last field.
    f.sel.SelectByLeftButton(1, 5, CPCMultiSelect::kShift);
    ASSERT_EQ(f.sel.GetCurrentBlock(&l, &t, &r, &b), 0);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(f.sel.GetBlockCount(), 1);
    int col = -1;
    std::int32_t row = -1;
    ASSERT_EQ(f.sel.GetAnchorCell(&col, &row), 0);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 2);
}

TEST(PCMultiSelect, PlainClickReplacesControlClickAdds)
{
    Fixture f;
    f.sel.SelectByLeftButton(3, 1, 0);
    f.sel.SelectByLeftButton(4, 7, CPCMultiSelect::kControl);
    EXPECT_EQ(f.sel.GetBlockCount(), 2);
    EXPECT_EQ(f.sel.IsSelected(3, 1), 1);
    EXPECT_EQ(f.sel.IsSelected(4, 7), 1);
    EXPECT_EQ(f.sel.IsRowSelected(7), 1);
    EXPECT_EQ(f.sel.IsColumnSelected(5), 0);
    f.sel.SelectByLeftButton(6, 2, 0);
    EXPECT_EQ(f.sel.GetBlockCount(), 1);
    EXPECT_EQ(f.sel.IsSelected(3, 1), 0);
    EXPECT_GT(f.control.refreshes, 0);
}

TEST(PCMultiSelect, ToggleCellDeselectsAOneCellBlockAndFlipsOthers)
{
    Fixture f;
    f.sel.SelectByLeftButton(3, 4, 0);
    f.sel.ToggleCell(3, 4);
    EXPECT_EQ(f.sel.IsSelected(3, 4), 0);
    EXPECT_EQ(f.sel.GetBlockCount(), 1);
    // Inside a larger block: a new one-cell block of the opposite state.
    f.sel.StartBlock(1, 1);
    f.sel.ExtendBlock(4, 3);
    f.sel.ToggleCell(2, 2);
    EXPECT_EQ(f.sel.IsSelected(2, 2), 0);
    EXPECT_EQ(f.sel.IsSelected(3, 2), 1);
    // The first block decides when the mode says so.
    int index = -1;
    f.sel.SetMode(CPCMultiSelect::kCells | CPCMultiSelect::kFirstDecides);
    EXPECT_EQ(f.sel.IsSelected(2, 2, &index), 1);
    EXPECT_EQ(index, 1);
    const auto cells = f.Enumerate();
    f.sel.SetMode(CPCMultiSelect::kCells);
    EXPECT_EQ(f.Enumerate().size(), cells.size() - 1);
}

TEST(PCMultiSelect, EnumerationIsRowMajorAndFallsBackToTheCurrentCell)
{
    Fixture f;
    f.info.currentCol = 2;
    f.info.currentRow = 9;
    auto cells = f.Enumerate();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0], std::make_pair(2, std::int32_t{9}));
    f.info.currentCol = 1;
    f.info.currentRow = 1;
    f.sel.StartBlock(2, 2);
    f.sel.ExtendBlock(1, 1);
    cells = f.Enumerate();
    const std::vector<std::pair<int, std::int32_t>> expected{{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    EXPECT_EQ(cells, expected);
    int l, r;
    std::int32_t t, b;
    ASSERT_EQ(f.sel.EnumFirstBlock(&l, &t, &r, &b), 0);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(f.sel.EnumNextBlock(&l, &t, &r, &b), 1);
}

TEST(PCMultiSelect, KeysExtendWithShiftAndSkipTheLastInputCell)
{
    Fixture f;
    f.sel.SelectByLeftButton(2, 3, 0);
    const int changes = f.control.changes;
    f.sel.SelectByKey(2, 3, 0); // the cell of the last mouse input
    EXPECT_EQ(f.control.changes, changes);
    f.sel.SelectByKey(2, 4, CPCMultiSelect::kShift);
    int l, r;
    std::int32_t t, b;
    f.sel.GetCurrentBlock(&l, &t, &r, &b);
    EXPECT_EQ(b, 4);
    EXPECT_EQ(r, 12);
    f.sel.SelectByKey(5, 6, 0);
    EXPECT_EQ(f.sel.GetBlockCount(), 1);
    EXPECT_EQ(f.sel.SelectByRightButton(5, 6, 0), 1);
    EXPECT_EQ(f.sel.SelectByRightButton(5, 7, 0), 0);
    f.sel.ClearAll();
    EXPECT_EQ(f.sel.ExtendBlock(1, 1), 1);
    EXPECT_EQ(f.sel.GetAnchorCell(&l, &t), 1);
    EXPECT_EQ(f.sel.GetSelectionBounds(&l, &t, &r, &b), 1);
}

TEST(PCMultiSelect, WholeRowModeSpansTheColumns)
{
    Fixture f;
    f.sel.SetMode(CPCMultiSelect::kWholeRows);
    f.sel.StartBlock(5, 3);
    EXPECT_EQ(f.sel.IsSelected(0, 3), 1);
    EXPECT_EQ(f.sel.IsSelected(11, 3), 1);
    EXPECT_EQ(f.sel.IsColumnSelected(7), 1);
    // Exactly the whole-row mode enumerates one cell a row.
    f.sel.ExtendBlock(2, 4);
    EXPECT_EQ(f.Enumerate().size(), 2u);
}

} // namespace
