#include "grid/CPCCell.h"
#include "grid/CPCGridInfo.h"
#include "grid/CPCMem.h"

#include <gtest/gtest.h>

#include <string>

using grid::CPCCell;
using grid::CPCGridInfo;
using grid::CPCMem;

namespace {

CPCCell TextCell(const char* text)
{
    CPCCell cell;
    cell.SetPropertyFlags(0);
    cell.SetText(text);
    return cell;
}

TEST(PCMem, StoringCreatesRowsButNotCounts)
{
    CPCMem mem;
    CPCCell out;
    EXPECT_EQ(mem.GetRowCount(), 0);
    EXPECT_EQ(mem.GetColumnCount(), 0);
    EXPECT_EQ(mem.GetCell(0, 0, &out), 1);
    CPCCell cell = TextCell("x");
    EXPECT_EQ(mem.SetCell(2, 3, &cell), 0);
    EXPECT_EQ(mem.GetRowCount(), 4);
    EXPECT_EQ(mem.GetRowColumnCount(3), 0);
    EXPECT_EQ(mem.GetDefaultColumnWidth(5), 1024);
    EXPECT_EQ(mem.GetCell(1, 3, &out), 1); // node without a cell
    EXPECT_EQ(mem.GetCell(2, 3, &out), 0);
    EXPECT_EQ(std::string(out.GetText()), "x");
    mem.SetRowColumnCount(3, 3);
    EXPECT_EQ(mem.GetRowColumnCount(3), 3);
    EXPECT_EQ(mem.GetColumnCount(), 3);
    EXPECT_EQ(mem.SetCell(-1, 0, &cell), 1);
}

TEST(PCMem, ColumnAndRowEdits)
{
    CPCMem mem;
    CPCCell a = TextCell("a"), b = TextCell("b");
    mem.SetCell(0, 0, &a);
    mem.SetCell(1, 0, &b);
    mem.SetRowColumnCount(2, 0);
    // The last node of a row keeps its place; only its cell goes.
    mem.DeleteColumn(1, 0);
    CPCCell out;
    EXPECT_EQ(mem.GetCell(1, 0, &out), 1);
    EXPECT_EQ(mem.GetRowColumnCount(0), 1);
    mem.SetCell(1, 0, &b);
    EXPECT_EQ(mem.GetCell(1, 0, &out), 0);
    mem.InsertColumn(0, 0);
    EXPECT_EQ(mem.GetRowColumnCount(0), 2);
    EXPECT_EQ(mem.GetCell(1, 0, &out), 0);
    EXPECT_EQ(std::string(out.GetText()), "a");
    int col = 2;
    EXPECT_EQ(mem.FindPreviousFilledCell(&col, 0), 0);
    EXPECT_EQ(col, 1);
    EXPECT_EQ(mem.InsertRow(5), 1);
    EXPECT_EQ(mem.InsertRow(0), 0);
    EXPECT_EQ(mem.GetRowCount(), 2);
    EXPECT_EQ(mem.GetRowColumnCount(1), 2);
    mem.DeleteRow(0);
    EXPECT_EQ(mem.GetRowCount(), 1);
    EXPECT_EQ(mem.DeleteRow(9), 0);
    mem.Empty();
    EXPECT_EQ(mem.GetRowCount(), 0);
}

TEST(PCGridInfo, NewRecordDefaults)
{
    CPCGridInfo info;
    EXPECT_EQ(info.rowMarginWidth, 60);
    EXPECT_EQ(info.DefaultLineHeight(), 48);
    EXPECT_EQ(info.rowGap, 5);
    EXPECT_EQ(info.wrapMode, 1);
    EXPECT_EQ(info.source, info.memory.get());
}

TEST(PCGridInfo, MarkerOrders)
{
    CPCGridInfo info;
    info.ResizeRows(10, -1, false);
    EXPECT_TRUE(info.markers.Set(2, 5));
    EXPECT_TRUE(info.markers.Set(0, 5));
    EXPECT_EQ(info.markers.Get(0).order, 4);
    EXPECT_EQ(info.markers.Get(2).order, 3);
    EXPECT_EQ(info.markers.OnLine(5), (std::vector<int>{2, 0}));
    EXPECT_FALSE(info.markers.Set(0, 5));
    EXPECT_EQ(info.markers.Get(2).order, 3);
    EXPECT_TRUE(info.markers.Set(0, -1));
    EXPECT_EQ(info.markers.Get(0).previousLine, 5);
    EXPECT_EQ(info.markers.OnLine(5), (std::vector<int>{2}));
}

TEST(PCGridInfo, BookmarksInRowOrder)
{
    CPCGridInfo info;
    info.ResizeRows(100, -1, false);
    const std::string t = "t";
    info.bookmarks.Toggle(40, &t);
    info.bookmarks.Toggle(10, &t);
    info.bookmarks.Add(20, std::nullopt);
    EXPECT_EQ(info.bookmarks.FindText("t", nullptr), 10);
    info.SetStoredLineHeight(10, 0);
    EXPECT_EQ(info.bookmarks.FindText("t", info.ShownRows()), 40);
    EXPECT_EQ(info.bookmarks.Count(info.ShownRows()), 2);
    EXPECT_EQ(info.bookmarks.Find(11, true, nullptr), 20);
    EXPECT_EQ(info.bookmarks.Find(39, false, nullptr), 20);
    EXPECT_EQ(info.bookmarks.Find(41, true, nullptr), -1);
    EXPECT_FALSE(info.bookmarks.Toggle(40, nullptr));
    EXPECT_EQ(info.bookmarks.Text(40), nullptr);
    EXPECT_FALSE(info.bookmarks.Contains(40));
}

TEST(PCGridInfo, GlyphIndentAndRowStorage)
{
    CPCGridInfo info;
    info.ResizeRows(3, -1, false);
    info.SetGlyph(0, 0, 4);
    info.SetGlyph(1, 0, 1);
    EXPECT_EQ(info.GlyphIndent(0) - info.GlyphIndent(1), 30);
    info.SetGlyph(2, 1, 3);
    EXPECT_EQ(info.GlyphIndent(2), 30);
    EXPECT_EQ(info.Glyph(2, 1), 3);
    info.SetLineCount(1, 3);
    EXPECT_EQ(info.RowHeight(1), 144);
    info.ResizeRows(4, 0, true);
    EXPECT_EQ(info.Glyph(1, 0), 4);
    EXPECT_EQ(info.RowHeight(2), 144);
    EXPECT_EQ(info.Glyph(0, 0), 0);
    info.ResizeRows(3, 0, false);
    EXPECT_EQ(info.Glyph(0, 0), 4);
}

} // namespace
