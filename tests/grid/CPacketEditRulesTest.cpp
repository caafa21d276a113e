// The packet editors' shared rules: selection shapes, selected rows and
// columns, the copied texts and the enabling of Paste.

#include "grid/CPacketEditRules.h"

#include <gtest/gtest.h>

using grid::CPacketEditRules;
using Cells = std::vector<CPacketEditRules::Cell>;

namespace {

// Both corners are inclusive and cells come out row by row, so Block(0, 1, 3, 2) gives eight
// cells, row 1 before row 2. A second corner before the first gives an empty list.
Cells Block(int c1, std::int32_t r1, int c2, std::int32_t r2)
{
    Cells cells;
    for (std::int32_t r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c)
            cells.push_back({c, r});
    return cells;
}

} // namespace

TEST(CPacketEditRulesTest, SelectionShape)
{
    struct Case {
        const char* what;
        Cells cells;
        int shape;
    };
    // Row 1 holds columns 0 and 1, row 2 holds columns 2 and 3. Each of the four columns occurs
    // somewhere, yet neither row is whole, so the shape must stay 1.
    Cells scattered = Block(0, 1, 1, 1);
    for (const auto& c : Block(2, 2, 3, 2))
        scattered.push_back(c);
    const Case cases[] = {
        {"nothing", {}, 0},
        {"one cell", Block(1, 1, 1, 1), 1},
        {"one whole row", Block(0, 1, 3, 1), 2},
        {"two whole rows", Block(0, 1, 3, 2), 3},
        {"one whole column", Block(2, 0, 2, 2), 4},
        {"two whole columns", Block(1, 0, 2, 2), 5},
        {"everything", Block(0, 0, 3, 2), 6},
        {"all columns spread over rows, no row whole", scattered, 1},
        {"cells beyond row 0's columns left out", Block(4, 1, 9, 1), 0},
    };
    // The grid has 4 columns in row 0 and 3 rows, so a whole row is columns 0 to 3 and a whole
    // column is rows 0 to 2.
    for (const Case& c : cases)
        EXPECT_EQ(CPacketEditRules::SelectionShape(c.cells, 4, 3), c.shape) << c.what;
    EXPECT_EQ(CPacketEditRules::SelectionShape(Block(0, 0, 0, 0), 0, 3), 0) << "row 0 without columns";
}

TEST(CPacketEditRulesTest, RowsAndColumns)
{
    // Unsorted on purpose, with {1, 2} twice and a column of -1. Results must be ascending and
    // free of duplicates, and the -1 must not appear among row 2's columns.
    const Cells cells = {{3, 4}, {1, 2}, {0, 4}, {2, 2}, {1, 2}, {-1, 2}};
    EXPECT_EQ(CPacketEditRules::SelectedRows(cells), (std::vector<std::int32_t>{2, 4}));
    EXPECT_EQ(CPacketEditRules::ColumnsInRow(cells, 2), (std::vector<int>{1, 2}));
    EXPECT_EQ(CPacketEditRules::ColumnsInRow(cells, 4), (std::vector<int>{0, 3}));
    EXPECT_TRUE(CPacketEditRules::ColumnsInRow(cells, 5).empty());
}

TEST(CPacketEditRulesTest, Texts)
{
    // Texts pair with cells by index. The cell in column -1 takes "note" out of the copy with it.
    // Tabs go between columns and a newline between rows, with none at the end.
    const Cells cells = {{0, 1}, {1, 1}, {-1, 1}, {0, 2}, {1, 2}};
    const std::vector<std::string> texts = {"a1", "b1", "note", "a2", "b2"};
    EXPECT_EQ(CPacketEditRules::CellText(cells, texts), "a1\tb1\na2\tb2");
    EXPECT_EQ(CPacketEditRules::HeaderLine({"Packet", "  Dir  "}), "Packet\t  Dir  \t\n");
    struct Case {
        const char* in;
        const char* plain;
    };
    // The first "seq" goes together with the character after it, while tabs around it stay. In
    // "seq2seq3" the second one survives, and "xseq" has nothing further to cut.
    const Case cases[] = {
        {"Rd\tseq1\t5", "Rd\t\t5"},
        {"seq2seq3", "seq3"},
        {"no such word", "no such word"},
        {"se", "se"},
        {"xseq", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPacketEditRules::PlainText(c.in), c.plain) << c.in;
}

TEST(CPacketEditRulesTest, PasteRefused)
{
    struct Case {
        int shape, kind;
        const char* text;
        const char* label;
        bool refused;
    };
    // The shape numbers are those of SelectionShape. For shape 1 the first header label must equal
    // the given label, so "Length\tTag" passes for "Length" and "Tag" does not.
    const Case cases[] = {
        {1, 1, "Length\t\n5", "Length", false},
        {1, 2, "Length\tTag\t\n5\t6", "Length", false},
        {1, 1, "Tag\t\n5", "Length", true},
        {1, 0, "", "Length", true},
        {4, 2, "Length\t\n5", "Length", true},
        {5, 1, "Length\t\n5", "Length", true},
        {2, 2, "P\t\nx", "", false},
        {3, 1, "P\t\nx", "", true},
        {6, 2, "P\t\nx", "", false},
        {0, 0, "", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CPacketEditRules::IsPasteRefused(c.shape, c.kind, c.text, c.label), c.refused)
            << c.shape << " " << c.kind << " " << c.text;
}
