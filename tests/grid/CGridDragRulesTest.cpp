// Selection kinds, selected rows and columns, copy texts and the paste rule.
#include "grid/CGridDragRules.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using grid::CGridDragRules;
using Cells = std::vector<std::pair<int, std::int32_t>>;

// An enumeration over a fixed list of cells.
struct Enumeration {
    explicit Enumeration(Cells cells) : cells_(std::move(cells)) {}
    CGridDragRules::EnumFn First()
    {
        return [this](int* col, std::int32_t* row) {
            at_ = 0;
            return Give(col, row);
        };
    }
    CGridDragRules::EnumFn Next()
    {
        return [this](int* col, std::int32_t* row) { return Give(col, row); };
    }

private:
    int Give(int* col, std::int32_t* row)
    {
        if (at_ >= cells_.size())
            return 1;
        *col = cells_[at_].first;
        *row = cells_[at_].second;
        ++at_;
        return 0;
    }
    Cells cells_;
    std::size_t at_ = 0;
};

Cells Block(int col1, std::int32_t row1, int col2, std::int32_t row2)
{
    Cells cells;
    for (std::int32_t r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            cells.push_back({c, r});
    return cells;
}

TEST(GridDragRules, SelectionKinds)
{
    struct Case {
        const char* name;
        std::int32_t rows;
        int cols;
        Cells cells;
        int kind;
    };
    const Case cases[] = {
        {"one whole row", 5, 3, Block(0, 2, 2, 2), 2},
        {"two whole rows", 5, 3, Block(0, 1, 2, 2), 3},
        {"all cells", 5, 3, Block(0, 0, 2, 4), 6},
        {"1 x 1 grid", 1, 1, Block(0, 0, 0, 0), 6},
        {"cells", 5, 3, Block(0, 1, 1, 3), 1},
        {"one cell", 5, 3, Block(1, 1, 1, 1), 1},
        {"nothing", 5, 3, {}, 0},
        {"no columns", 5, 0, Block(0, 0, 0, 0), 0},
        // The walk stops at the first cell outside the grid.
        {"outside stops the walk", 5, 3, Cells{{0, 0}, {9, 0}, {1, 0}, {2, 0}}, 1},
        {"whole column of two rows", 2, 3, Block(1, 0, 1, 1), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Enumeration e(c.cells);
        EXPECT_EQ(CGridDragRules::SelectionType(c.rows, c.cols, e.First(), e.Next()), c.kind);
    }
}

TEST(GridDragRules, HeadingsOfColumnsThreeAndOneListOneFirst)
{
    Enumeration e(Cells{{3, 4}, {1, 4}, {3, 2}, {1, 2}});
    std::vector<std::uint32_t> cols, rows;
    CGridDragRules::SelectedColumns(e.First(), e.Next(), &cols);
    CGridDragRules::SelectedRows(e.First(), e.Next(), &rows);
    EXPECT_EQ(cols, (std::vector<std::uint32_t>{1, 3}));
    EXPECT_EQ(rows, (std::vector<std::uint32_t>{2, 4}));
    const char* headings[] = {"H0", "H1", "H2", "H3"};
    std::vector<std::string> line;
    for (std::uint32_t c : cols)
        line.push_back(headings[c]);
    std::string text;
    CGridDragRules::AppendHeadingsLine(line, &text);
    EXPECT_EQ(text, "H1\tH3\t\n");
}

TEST(GridDragRules, CellsTextSeparatesCellsByTabsAndRowsByNewlines)
{
    Enumeration e(Block(1, 0, 2, 1));
    const std::string text = CGridDragRules::CellsText(e.First(), e.Next(), [](int col, std::int32_t row) {
        return "c" + std::to_string(col) + "r" + std::to_string(row);
    });
    EXPECT_EQ(text, "c1r0\tc2r0\nc1r1\tc2r1");
    Enumeration none({});
    EXPECT_EQ(CGridDragRules::CellsText(none.First(), none.Next(), [](int, std::int32_t) { return std::string("x"); }), "");
}

TEST(GridDragRules, PasteRefusedTable)
{
    const std::optional<std::string> none;
    const std::optional<std::string> addr = std::string("Addr\tData\t\n1\t2");
    const std::optional<std::string> lower = std::string("addr\t\n1");
    const std::optional<std::string> noTab = std::string("Addr\n1");
    struct Case {
        int kind;
        std::optional<std::string> cell;
        bool cmdList;
        bool refused;
    };
    const Case cases[] = {
        {1, addr, false, false},  {1, addr, true, false},   {1, lower, false, true}, {1, noTab, false, true},
        {1, none, true, false},   {1, none, false, true},
        {0, none, true, false},   {2, none, true, false},   {3, none, true, false},  {6, none, true, false},
        {0, addr, true, true},    {2, addr, false, true},   {3, addr, true, true},   {6, addr, false, true},
        {4, none, true, true},    {5, none, true, true},    {4, addr, false, true},  {7, none, true, true},
        {-1, none, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " cell " << (c.cell ? *c.cell : "-") << " cmd " << c.cmdList);
        EXPECT_EQ(CGridDragRules::IsPasteRefused(c.kind, c.cell, c.cmdList, "Addr"), c.refused);
    }
    // An empty clipboard disables Paste for every kind.
    for (int kind = -1; kind <= 8; ++kind)
        EXPECT_TRUE(CGridDragRules::IsPasteRefused(kind, none, false, "Addr")) << kind;
    // Without a tab the first field is empty, which only an empty heading matches.
    EXPECT_FALSE(CGridDragRules::IsPasteRefused(1, noTab, false, ""));
}

} // namespace
