// The packet-pattern editor offscreen over a PCI Express search setup: the
// row layout, the ninth enable refused with its message, deleting all rows
// leaving one with the message once, and Insert Event's classes.

#include "tests/search/SearchTestSupport.h"
#include "grid/CPCCell.h"
#include "search/ui/CSearchPacketCtrl.h"

#include <gtest/gtest.h>

namespace {

struct Editor {
    Editor()
    {
        ctrl.SetSetup(setup.get());
        ctrl.SetMessageHook([this](const std::string& m) { messages.push_back(m); });
        ctrl.resize(800, 400);
        ctrl.show();
        ctrl.Fill();
    }
    grid::CPCCell Cell(int col, std::int32_t row)
    {
        grid::CPCCell cell;
        ctrl.FetchCell(col, row, &cell);
        return cell;
    }
    // A click on a check box: the box turns, then the editor hears code 53.
    void ClickCheck(std::int32_t row)
    {
        grid::CPCCell cell = Cell(0, row);
        cell.SetNumber(cell.GetNumberValue() != 0 ? 0 : 1);
        ctrl.StoreCell(0, row, &cell);
        ctrl.OnCellTypeEvent(CSearchPacketCtrl::kCheckBoxType, 0, row, CSearchPacketCtrl::kCheckNotify, 0);
    }
    std::unique_ptr<CSearchSetup> setup = searchtest::MakeSetup(CModelDefinition::kBusPcie);
    CSearchPacketCtrl ctrl;
    std::vector<std::string> messages;
};

} // namespace

TEST(SearchPacketCtrl, RowsShowPatterns)
{
    Editor e;
    ASSERT_EQ(e.ctrl.GetRowCount(), e.setup->GetPatternCount());
    for (int r = 0; r < e.setup->GetPatternCount(); ++r)
        EXPECT_EQ(e.ctrl.GetRowColumnCount(r), std::max(e.setup->GetPattern(r)->GetFieldCount(), 2)) << r;
    EXPECT_TRUE(e.ctrl.IsRowChecked(0));
    EXPECT_FALSE(e.ctrl.IsRowChecked(1));
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0");
    ASSERT_EQ(e.setup->GetField(0, 2)->ParseText("3A5"), 0);
    e.ctrl.Fill();
    EXPECT_EQ(std::string(e.Cell(0, 0).GetLabelText()), "SearchPCIe0*");
    EXPECT_EQ(std::string(e.Cell(2, 0).GetText()), "3A5");
    EXPECT_EQ(std::string(e.Cell(1, 0).GetLabelText()), "  Dir  ");
}

TEST(SearchPacketCtrl, NinthEnableRefusedWithMessage)
{
    Editor e;
    while (e.setup->GetPatternCount() < 9)
        ASSERT_TRUE(e.setup->InsertPattern(e.setup->GetPatternCount(), "P" + std::to_string(e.setup->GetPatternCount()), 1));
    e.ctrl.Fill();
    for (int r = 1; r < 8; ++r)
        e.ClickCheck(r);
    EXPECT_TRUE(e.messages.empty());
    EXPECT_TRUE(e.setup->IsPatternEnabled(7));
    e.ClickCheck(8);
    EXPECT_FALSE(e.ctrl.IsRowChecked(8));
    EXPECT_FALSE(e.setup->IsPatternEnabled(8));
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_NE(e.messages[0].find("are 8!"), std::string::npos);
}

TEST(SearchPacketCtrl, DeletingAllRowsLeavesOneMessageOnce)
{
    Editor e;
    for (std::int32_t r = 0; r < e.ctrl.GetRowCount(); ++r)
        e.ctrl.SelectWholeRow(r);
    ASSERT_EQ(int(e.ctrl.GetSelectedRows().size()), e.setup->GetPatternCount());
    e.ctrl.OnDeleteEvents();
    EXPECT_EQ(e.setup->GetPatternCount(), 1);
    EXPECT_EQ(e.ctrl.GetRowCount(), 1);
    ASSERT_EQ(e.messages.size(), 1u);
    EXPECT_EQ(e.messages[0], "The trace search setup must at least contain one event!");
}

TEST(SearchPacketCtrl, InsertEventClasses)
{
    Editor e;
    const struct { const char* name; int cls; int type; } cases[] = {{" T ", 0, 1}, {"D", 1, 16}, {"L", 2, 21}};
    for (const auto& c : cases) {
        const int before = e.setup->GetPatternCount();
        ASSERT_TRUE(e.ctrl.InsertEvent(c.name, c.cls, false)) << c.name;
        EXPECT_EQ(e.ctrl.GetRowCount(), before + 1);
        EXPECT_EQ(e.setup->GetPattern(0)->GetPacketType(), c.type);   // before the current row 0
        EXPECT_EQ(std::string(e.Cell(0, 0).GetMask()).empty(), false);
    }
    EXPECT_EQ(e.setup->GetPatternName(2), "T");   // trimmed
    EXPECT_FALSE(e.ctrl.InsertEvent("D", 0, true));
    EXPECT_FALSE(e.ctrl.InsertEvent("  ", 0, true));
    ASSERT_EQ(e.messages.size(), 2u);
    EXPECT_EQ(e.messages[0], "Cannot insert a new event named\n\nD,\n\nsince an event with the same name exists");
    EXPECT_EQ(e.messages[1], "An event name must at least contain one character");
}

TEST(SearchPacketCtrl, TypeEditRebuildsRowKeepingNameCheckAndFields)
{
    Editor e;
    e.ClickCheck(1);
    ASSERT_TRUE(e.setup->IsPatternEnabled(1));
    ASSERT_EQ(e.setup->GetField(1, 2)->ParseText("3A5"), 0);   // Seq#
    const int before = e.ctrl.GetRowColumnCount(1);
    EXPECT_EQ(e.ctrl.FinishEdit(3, 1, "MRd", false), 1);        // FmtType
    EXPECT_EQ(e.setup->GetPattern(1)->GetPacketType(), 2);
    EXPECT_GT(e.ctrl.GetRowColumnCount(1), before);
    EXPECT_EQ(e.ctrl.GetRowColumnCount(1), e.setup->GetPattern(1)->GetFieldCount());
    EXPECT_EQ(std::string(e.Cell(0, 1).GetLabelText()), "SearchPCIe1*");
    EXPECT_TRUE(e.ctrl.IsRowChecked(1));
    EXPECT_EQ(std::string(e.Cell(2, 1).GetText()), "3A5");
    // A bad text keeps the edit open and changes nothing.
    EXPECT_EQ(e.ctrl.FinishEdit(2, 1, "!xxx", false), 0);
    EXPECT_EQ(e.setup->GetField(1, 2)->GetText(0), "3A5");
    ASSERT_FALSE(e.messages.empty());
    EXPECT_EQ(e.messages.back(), "Illegal don't care pattern!");
}
