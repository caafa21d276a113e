// Insert Field(s) of a new analyzer setup's event grid opens the program's
// insert field column dialog, and the field chosen there becomes a column
// of every event.

#include "app/ui/AppFixture.h"

#include "comm/Message.h"
#include "model/CFieldDefinition.h"
#include "panes/ui/CFieldPropertiesDlg.h"
#include "panes/ui/CInsertFieldColumnDlg.h"
#include "model/CField.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CInsertEventDlg.h"
#include "uikit/StatusBar.h"
#include "resources/ResourceIds.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BoardRecord.h"
#include "uikit/DocTemplate.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QListWidget>

namespace {

// Drives the first event view of a new PCI setup by command and checks the effect on the event
// patterns, the modified flag and the status bar. A board record brings up the document, whose
// setup view hands out the event view, its grid and the pattern interface the checks read. The
// fixture's modalAnswer plays the user: a test sets it before it issues a command, because the
// dialog has been answered by the time the command returns. Cancelled runs follow accepted ones,
// so they start from the state the first run left.
class SetupInsertFieldsTest : public qbtest::AppFixture {
protected:
    // The base fixture is set up first because Start needs it. A fatal failure here makes
    // GoogleTest skip the test body.
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
    }
    // A PCI board record: the program opens a new analyzer setup for it.
    CSetupDoc* NewPciSetup()
    {
        // The document list is read right after this call, so the record must have been handled
        // when it returns.
        SendBoardRecord(qbtest::SimulatorBoardRecord(0));
        uikit::DocTemplate* setups = app->GetDocTemplate(res::IDR_SETUP);
        // Null stands for two cases, no setup open or a first document of another class, so each
        // test asserts the result before using it.
        return setups->Documents().empty() ? nullptr : dynamic_cast<CSetupDoc*>(setups->Documents()[0].get());
    }
};

TEST_F(SetupInsertFieldsTest, TheEventGridsInsertFieldsOpensTheInsertFieldColumnDialog)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CEventView* events = doc->GetSetupView()->GetEventView(0);
    ASSERT_NE(events, nullptr);
    CEventPatternInterface* patterns = doc->GetEventPatternInterface();
    const int before = patterns->GetFieldCount(0, 0);

    std::string offered;
    // Any other dialog, or an empty field list, is rejected and leaves offered empty, which the
    // assertion after the command reports.
    modalAnswer = [&offered](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertFieldColumnDlg*>(&dialog);
        if (!insert || insert->List()->count() == 0)
            return QDialog::Rejected;
        // Drops any selection the dialog opened with, so that exactly one field is inserted and
        // the count rises by one.
        insert->List()->clearSelection();
        insert->List()->item(0)->setSelected(true);
        offered = insert->List()->item(0)->text().toStdString();
        insert->accept();
        // Hands back what accept() really set: if the dialog refused to close, its result would
        // not be Accepted.
        return dialog.result();
    };
    events->OnCommand(CEventView::kCmdInsertFields);
    ASSERT_FALSE(offered.empty()) << "the insert field column dialog did not open";
    EXPECT_EQ(patterns->GetFieldCount(0, 0), before + 1);
    EXPECT_TRUE(doc->IsModified());

    // Cancelled: nothing changes.
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    events->OnCommand(CEventView::kCmdInsertFields);
    EXPECT_EQ(patterns->GetFieldCount(0, 0), before + 1);
}

TEST_F(SetupInsertFieldsTest, TheEventGridsFieldPropertiesOpensTheFieldPropertiesDialog)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CEventView* events = doc->GetSetupView()->GetEventView(0);
    ASSERT_NE(events, nullptr);
    ASSERT_NE(events->GetGrid(), nullptr);
    CEventPatternInterface* patterns = doc->GetEventPatternInterface();
    ASSERT_GT(patterns->GetEventPatternCount(0), 1);
    // A field of event 1 that takes ranges.
    int col = -1;
    // Stops at the first match, as col is then no longer negative. The definition is tested for
    // null before its flags are read, and the field's option word must be nonzero too.
    for (int c = 0; c < patterns->GetFieldCount(0, 1) && col < 0; ++c) {
        CField* f = patterns->GetField(0, 1, c);
        if (f && f->GetDefinition() && (f->GetDefinition()->GetFlags() & 0x200) && patterns->GetFieldOptionWord(0, 1, c))
            col = c;
    }
    ASSERT_GE(col, 0);
    // The column comes first, then the event. The properties command works on the cell the cursor
    // is in, so this must precede it.
    events->GetGrid()->GotoCell(col, 1);
    // Cleared after the cursor move, so that a set flag later can only come from the dialog.
    doc->SetModifiedFlag(false);

    std::string description;
    modalAnswer = [&description](QDialog& dialog) -> std::optional<int> {
        auto* properties = qobject_cast<CFieldPropertiesDlg*>(&dialog);
        // isVisibleTo asks whether the box would show along with its dialog, so the answer does
        // not depend on the dialog being on the screen.
        if (!properties || !properties->RangeBox()->isVisibleTo(properties))
            return QDialog::Rejected;
        description = properties->description;
        properties->RangeBox()->setChecked(true);
        properties->accept();
        return dialog.result();
    };
    events->OnCommand(CEventView::kCmdFieldProperties);
    ASSERT_FALSE(description.empty()) << "the field properties dialog did not open with Range offered";
    EXPECT_EQ(patterns->GetField(0, 1, col)->Pattern().range, 1);
    EXPECT_TRUE(doc->IsModified());

    // Cancelled: nothing changes.
    doc->SetModifiedFlag(false);
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    events->OnCommand(CEventView::kCmdFieldProperties);
    EXPECT_EQ(patterns->GetField(0, 1, col)->Pattern().range, 1);
    // The flag was cleared before this second run, so it also shows that a cancelled dialog does
    // not mark the document.
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(SetupInsertFieldsTest, TheEditMenusInsertAndTheOvrIndicatorFollowTheEventGrid)
{
    CSetupDoc* doc = NewPciSetup();
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->GetSetupView(), nullptr);
    CEventView* events = doc->GetSetupView()->GetEventView(0);
    ASSERT_NE(events, nullptr);
    CEventGrid* grid = events->GetGrid();
    ASSERT_NE(grid, nullptr);
    // The Edit menu holds Insert.
    bool listed = false;
    // Ampersands mark menu mnemonics and are removed before the caption is compared. Items are
    // recognised by the command id in their data, not by their text.
    for (QAction* top : Frame()->menuBar()->actions())
        if (top->menu() && top->text().remove(QLatin1Char('&')) == QStringLiteral("Edit"))
            for (QAction* item : top->menu()->actions())
                listed = listed || item->data().toUInt() == res::ID_EDIT_INSERT;
    EXPECT_TRUE(listed);
    // OVR while the grid's editor overwrites, nothing while it inserts.
    uikit::StatusBar* bar = Frame()->GetStatusBar();
    const int ovr = bar->CommandToIndex(res::ID_INDICATOR_OVR);
    ASSERT_GE(ovr, 0);
    // Called directly so that the pane text is current at the next line, without waiting for the
    // program to refresh it.
    Frame()->UpdateIndicators();
    EXPECT_EQ(bar->PaneText(ovr).toStdString(), "OVR");
    grid->SetInsertMode(true);
    Frame()->UpdateIndicators();
    EXPECT_TRUE(bar->PaneText(ovr).isEmpty());
    grid->SetInsertMode(false);
    // Insert with one whole event selected: the grid's Insert Event dialog.
    grid->SelectRows(1, 1);
    bool asked = false;
    modalAnswer = [&asked](QDialog& dialog) -> std::optional<int> {
        // Once true it stays true, even if another dialog follows. Rejecting means no event is
        // inserted.
        asked = asked || qobject_cast<CInsertEventDlg*>(&dialog) != nullptr;
        return QDialog::Rejected;
    };
    EXPECT_TRUE(Frame()->ExecuteCommand(res::ID_EDIT_INSERT));
    EXPECT_TRUE(asked);
}

} // namespace
