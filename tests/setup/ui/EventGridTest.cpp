// The event grid on Qt's offscreen platform: selection kinds, the
// clipboard texts, pasted rows and their names, the clipboard messages, the
// edit masks, deleting and cutting everything, clearing, the spin cells and
// the messages of refused changes.

#include "grid/ui/CMaskedEdit.h"
#include "model/CFieldDefinition.h"
#include "setup/CEventPattern.h"
#include "model/CField.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSetupInterface.h"
#include "setup/sequencer/CSequencer.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BusModels.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

#include <QLineEdit>
#include <QMimeData>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace setup;

// Works an event grid inside a setup view and compares what its cells show with what the event
// patterns hold. Open builds a fresh document and view for a bus type and takes grid and ev from
// them; SetUp calls it for bus 0, and a test may call it again, after which pointers taken earlier
// are stale. Changes enter through grid methods, key and mouse events or clipboard data, and are
// read back through ev or Cell. Refusals show up as texts in messages. Responders and clipboard
// are shared beyond one fixture, so TearDown resets them.
class EventGridTest : public ::testing::Test {
protected:
    void Open(int bus)
    {
        qbtest::RegisterBusModels();
        // On a second Open the old view must go first, because the next line destroys the document
        // it points to.
        view.reset();
        owned = std::make_unique<CSetupDoc>();
        CSetupDoc& doc = *owned;
        doc.GetSetup().InitForBus(bus, 0);
        view = std::make_unique<CSetupView>(&doc);
        view->OnInitialUpdate();
        view->resize(900, 600);
        grid = view->GetEventView(0)->GetGrid();
        ASSERT_NE(grid, nullptr);
        ev = doc.GetEventPatternInterface();
        // Cleared last, so that building the document and view does not count as a change.
        doc.SetModifiedFlag(false);
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            messages.push_back(r.text);
            return uikit::IDOK;
        });
    }
    void SetUp() override { Open(0); }
    void TearDown() override
    {
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        uikit::ClearClipboard();
    }
    // Column comes before row here, with column -1 for the event names and row -1 for the field
    // names. The calls on ev take the event before the field: Cell(0, 1) shows what
    // ParseFieldText(0, 1, 0, ...) wrote.
    std::string Cell(int col, int row)
    {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    // Reads the stored names, not the row headings, so the "*" of an event with a condition is
    // missing: row 7 can read "Copy_of_PCI2*" while the name here is "Copy_of_PCI2".
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int e = 0; e < ev->GetEventPatternCount(0); ++e)
            names.push_back(ev->GetEventPatternName(0, e));
        return names;
    }
    // Types text into the current cell's editor and presses Enter.
    void Type(int col, int row, const char* text)
    {
        grid->GotoCell(col, row);
        grid->StartEdit();
        ASSERT_TRUE(grid->IsEditing());
        grid->Edit()->setText(QString::fromLatin1(text));
        // Enter does not always end the edit: a refused text leaves the editor open, and tests
        // that expect this check IsEditing() after the call.
        QTest::keyClick(grid->Edit(), Qt::Key_Return);
    }

    CSetupDoc& Doc() { return *owned; }
    // Must stay above view, so that the view is destroyed before its document.
    std::unique_ptr<CSetupDoc> owned;
    std::unique_ptr<CSetupView> view;
    CEventGrid* grid = nullptr;
    CEventPatternInterface* ev = nullptr;
    std::vector<std::string> messages;
};

TEST_F(EventGridTest, FilledFromTheSubSetup)
{
    // Bus 0 starts with nine events, Anything on row 0 included, and six fields. Later tests use 9
    // and 6 as the sign that nothing was added or removed.
    ASSERT_EQ(grid->GetNumberRows(), 9);
    ASSERT_EQ(grid->GetNumberCols(), 6);
    EXPECT_EQ(Cell(-1, -1), "Event:");
    EXPECT_EQ(Cell(-1, 0), "Anything");
    EXPECT_EQ(Cell(0, -1), "Address");
    EXPECT_EQ(Cell(0, 1), "xxxxxxxx");
    // A result of 0 means the text was accepted. Two typed digits fill the low end of the eight,
    // and the other six stay don't care: "12" becomes "xxxxxx12".
    ASSERT_EQ(ev->ParseFieldText(0, 1, 0, "12"), 0);
    EXPECT_EQ(Cell(-1, 1), "PCI0*");   // a condition adds "*"
    EXPECT_EQ(Cell(0, 1), "xxxxxx12");
}

TEST_F(EventGridTest, SelectionKinds)
{
    struct Case {
        const char* what;
        std::function<void()> select;
        int kind;
    };
    const Case cases[] = {
        {"current cell", [&] { grid->GotoCell(1, 1); }, kSelCells},
        {"block", [&] { grid->SelectRange(0, 1, 1, 2); }, kSelCells},
        {"one row", [&] { grid->SelectRows(2, 2); }, kSelOneRow},
        {"rows", [&] { grid->SelectRows(1, 3); }, kSelRows},
        {"one column", [&] { grid->SelectColumns(1, 1); }, kSelOneColumn},
        {"columns", [&] { grid->SelectColumns(0, 2); }, kSelColumns},
        {"everything", [&] { grid->SelectAll(); }, kSelEverything},
    };
    for (const Case& c : cases) {
        // Dropped before each case, so the reported kind comes from that case's selection alone.
        grid->ClearSelections();
        c.select();
        EXPECT_EQ(grid->GetSelectionType(), c.kind) << c.what;
    }
}

TEST_F(EventGridTest, CopyBlockAndRows)
{
    ASSERT_EQ(ev->ParseFieldText(0, 1, 0, "a1"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 1, 1, "b1"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 2, 0, "a2"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 2, 1, "b2"), 0);
    // The arguments are first column, first row, last column, last row: columns 0 to 1 of events 1
    // and 2.
    grid->SelectRange(0, 1, 1, 2);
    grid->OnEditCopy();
    const QMimeData* data = uikit::ClipboardData();
    // The private text opens with the field names, each followed by a tab, so a paste can compare
    // fields. The plain text holds the values only. Hex digits come out in upper case, "a1" as
    // "A1".
    EXPECT_EQ(uikit::PrivateText(data, uikit::ClipFormat::EventCell).value_or("-"),
              "Address\tData\t\nxxxxxxA1\txxxxxxB1\nxxxxxxA2\txxxxxxB2");
    EXPECT_EQ(uikit::PlainText(data).value_or("-"), "xxxxxxA1\txxxxxxB1\nxxxxxxA2\txxxxxxB2");

    grid->ClearSelections();
    grid->SelectRows(1, 2);
    grid->OnEditCopy();
    const std::optional<std::string> rows = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow);
    ASSERT_TRUE(rows);
    // The 71 characters are the field line (42), the line of event names (11) and the first two
    // values with their tabs (9 each). The other four columns of the row are not compared.
    EXPECT_EQ(rows->substr(0, 71), "Address\tData\tCommand\tBE#\tTransfer\tStatus\t\nPCI0\tPCI1\t\nxxxxxxA1\txxxxxxB1\t");
    EXPECT_NE(rows->back(), '\n');
}

TEST_F(EventGridTest, PastedRowsOfExistingNamesAreCopies)
{
    ASSERT_EQ(ev->ParseFieldText(0, 3, 0, "77"), 0);
    grid->SelectRows(3, 3);   // PCI2
    grid->OnEditCopy();
    // Each paste lands on row 5 and pushes the earlier copies down, so the newest has the lowest
    // row: Copy3 on 5, Copy2 on 6 and the first copy on 7. Nine events become twelve.
    for (int n = 0; n < 3; ++n) {
        grid->ClearSelections();
        grid->GotoCell(0, 5);
        ASSERT_TRUE(grid->OnUpdateEditPaste());
        grid->OnEditPaste();
    }
    EXPECT_TRUE(messages.empty());
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 12u);
    EXPECT_EQ(names[5], "Copy3_of_PCI2");
    EXPECT_EQ(names[6], "Copy2_of_PCI2");
    EXPECT_EQ(names[7], "Copy_of_PCI2");
    EXPECT_EQ(ev->GetFieldText(0, 7, 0, 0), "xxxxxx77");
    EXPECT_EQ(Cell(-1, 7), "Copy_of_PCI2*");
    EXPECT_TRUE(Doc().IsModified());
}

TEST_F(EventGridTest, PastedNamesGetTheInsertDialogsChecks)
{
    const std::string fields = "Address\tData\tCommand\tBE#\tTransfer\tStatus\t\n";
    // Four names go with four rows of values. The rows hold one value although the field line
    // lists six, so just the Address field is filled.
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventRow,
                                             fields + "ALL\ta b\tIf\tok\t\n11\n22\n33\n44", "11"));
    grid->GotoCell(0, 1);
    grid->OnEditPaste();
    // ALL and If are refused with one message each, in the order of the line, and the paste still
    // goes on to the names after them. "a b" is accepted with its space removed.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("The word ALL is reserved"), std::string::npos) << messages[0];
    EXPECT_NE(messages[0].find("sequencer"), std::string::npos);
    EXPECT_NE(messages[1].find("The word If is reserved by the sequencer"), std::string::npos) << messages[1];
    const std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 11u);
    EXPECT_EQ(names[1], "ab");
    EXPECT_EQ(names[2], "ok");
    // A refused name skips its row of values.
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "xxxxxx22");
    EXPECT_EQ(ev->GetFieldText(0, 2, 0, 0), "xxxxxx44");
}

TEST_F(EventGridTest, ClipboardMessages)
{
    const std::string fields = "Address\tData\tCommand\tBE#\tTransfer\tStatus\t\n";
    struct Case {
        uikit::ClipFormat format;
        std::string text;
        std::function<void()> select;
        const char* message;
    };
    // Each case pairs clipboard data with a selection it does not fit: event rows on a column,
    // event rows with two of the six fields, and a field column on rows.
    const Case cases[] = {
        {uikit::ClipFormat::EventRow, fields + "R\t\n1", [&] { grid->SelectColumns(0, 0); },
         "The clipboard does not contain field columns"},
        {uikit::ClipFormat::EventRow, "Address\tData\t\nR\t\n1", [&] { grid->GotoCell(0, 2); },
         "The fields in current event are not the same as the fields in the clipboard"},
        {uikit::ClipFormat::EventColumn, "Address\t\n1", [&] { grid->SelectRows(1, 2); },
         "The clipboard does not contain event patterns"},
    };
    for (const Case& c : cases) {
        messages.clear();
        grid->ClearSelections();
        c.select();
        Doc().SetModifiedFlag(false);   // choosing a row sets the single event expression
        uikit::PutOnClipboard(uikit::NewClipData(c.format, c.text, "1"));
        // Taken before the paste, to show that the refusal comes before anything is deleted or
        // inserted.
        const int events = ev->GetEventPatternCount(0);
        const int fieldCount = ev->GetFieldCount(0, 0);
        grid->OnEditPaste();
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0], c.message);
        EXPECT_EQ(ev->GetEventPatternCount(0), events);
        EXPECT_EQ(ev->GetFieldCount(0, 0), fieldCount);
        EXPECT_FALSE(Doc().IsModified()) << c.message;
    }
}

TEST_F(EventGridTest, CellPasteNeedsTheSameField)
{
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventCell, "Data\t\n5", "5"));
    grid->GotoCell(0, 1);
    // The clipboard names the field Data while the current column is Address, so the command is
    // disabled. In column 1 the same data fits, and "5" becomes "xxxxxxx5".
    EXPECT_FALSE(grid->OnUpdateEditPaste());
    grid->OnEditPaste();   // refused: the Address cell keeps its value
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "xxxxxxxx");
    grid->GotoCell(1, 1);
    EXPECT_TRUE(grid->OnUpdateEditPaste());
    grid->OnEditPaste();
    EXPECT_EQ(ev->GetFieldText(0, 1, 1, 0), "xxxxxxx5");
}

TEST_F(EventGridTest, EditMasks)
{
    struct Case {
        const char* value;
        std::string mask;
    };
    // One mask position for each of the eight digits of the Address field.
    const std::string r8(8, 'r');
    // The window on screen, so that the cell double-clicked lies inside the
    // grid whatever the event font's size.
    view->show();
    QApplication::processEvents();
    const Case cases[] = {
        {"12-34", r8 + "-" + r8},
        {"!12-34", "!" + r8 + "-" + r8},
        {"12", r8},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ev->ParseFieldText(0, 1, 0, c.value), 0);
        grid->GotoCell(0, 1);
        // The rectangle is worked out after GotoCell, so the click goes to where the cell lies
        // once it is current.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, [&] {
            QRect rect;
            grid->GetCellRect(0, 1, &rect);
            return rect.center();
        }());
        ASSERT_TRUE(grid->IsEditing()) << c.value;
        EXPECT_EQ(grid->LastEditMask(), c.mask) << c.value;
        // Closes the editor without storing, so the next case starts from its own value.
        QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    }
    // "-" typed into a plain value: the range form's mask, the text kept.
    ASSERT_EQ(ev->ParseFieldText(0, 1, 0, "12"), 0);
    grid->GotoCell(0, 1);
    grid->StartEdit();
    ASSERT_TRUE(grid->IsEditing());
    EXPECT_EQ(grid->LastEditMask(), r8);
    // Position 8 is the end of the eight-digit text, so the dash goes behind "xxxxxx12".
    grid->Edit()->setCursorPosition(8);
    QTest::keyClicks(grid->Edit(), "-34");
    // Three keys cause one restart: the plain mask has no dash, so the editor opens again with the
    // range mask and takes the remaining keys there. Mask and text are both 11 characters long.
    EXPECT_EQ(grid->GetTypedRestarts(), 1);
    EXPECT_EQ(grid->LastEditMask(), "rrrrr-rrrrr");
    EXPECT_EQ(grid->Edit()->text(), "xxxxxx12-34");
    QTest::keyClick(grid->Edit(), Qt::Key_Return);
    // Storing a range turns the don't care digits of "xxxxxx12" into zeros, and 34 is padded in
    // the same way.
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "00000012-00000034");
}

TEST_F(EventGridTest, EverythingSelectedDeleteRemovesFieldsCutRemovesEvents)
{
    struct Case {
        bool cut;
        int fields;
        std::vector<std::string> events;
        std::vector<std::string> messages;
    };
    // Copied from the document SetUp opened, because Open replaces it in every case.
    const std::vector<std::string> all = Names();
    const Case cases[] = {
        {false, 0, all, {}},
        {true, 6, {"Anything"}, {"Not allowed to delete the Anything event"}},
    };
    for (const Case& c : cases) {
        // Each case changes the whole grid and so needs a new document. Open does not empty
        // messages; the cut case can compare the full list because the case before it expects
        // none.
        Open(0);
        grid->SelectAll();
        grid->setFocus();
        if (c.cut)
            grid->OnEditCut();
        else
            QTest::keyClick(grid, Qt::Key_Delete);
        EXPECT_EQ(ev->GetFieldCount(0, 0), c.fields) << c.cut;
        EXPECT_EQ(grid->GetNumberCols(), c.fields) << c.cut;
        EXPECT_EQ(Names(), c.events) << c.cut;
        EXPECT_EQ(messages, c.messages) << c.cut;
        EXPECT_TRUE(Doc().IsModified()) << c.cut;
    }
    // Cutting everything puts the events on the clipboard in row form.
    EXPECT_TRUE(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).has_value());
}

TEST_F(EventGridTest, ClearingDontCareCellsLeavesTheModifiedFlag)
{
    // Columns 0 to 5 of events 1 to 4. All of these cells are still don't care, so clearing them
    // changes no value and must not set the flag.
    grid->SelectRange(0, 1, 5, 4);
    grid->setFocus();
    Doc().SetModifiedFlag(false);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);   // Ctrl+Del: Clear
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(ev->GetEventPatternCount(0), 9);
    EXPECT_EQ(ev->GetFieldCount(0, 0), 6);

    ASSERT_EQ(ev->ParseFieldText(0, 2, 1, "5"), 0);
    grid->SelectRange(0, 1, 5, 4);
    // Event 2 now has a value to lose: its Data goes back to all x, and with no condition left the
    // heading is "PCI1" without the "*".
    view->GetEventView(0)->OnCommand(CEventGrid::kCmdClear);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(ev->GetFieldText(0, 2, 1, 0), "xxxxxxxx");
    EXPECT_EQ(Cell(-1, 2), "PCI1");

    // A block and Del (34009): nothing.
    Doc().SetModifiedFlag(false);
    // Written after the flag was cleared, yet the flag must be false at the end: ParseFieldText on
    // its own does not set it. The flag seen after Clear therefore came from the grid command.
    ASSERT_EQ(ev->ParseFieldText(0, 2, 1, "5"), 0);
    grid->ClearSelections();
    grid->SelectRange(0, 1, 1, 2);
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(ev->GetEventPatternCount(0), 9);
    EXPECT_EQ(ev->GetFieldText(0, 2, 1, 0), "xxxxxxx5");
    EXPECT_FALSE(Doc().IsModified());
}

// Messages gather over the whole test and are compared once at the end, so the order of the steps
// must match the order of the expected list.
TEST_F(EventGridTest, RefusedChangesAndTheirMessages)
{
    // Row 0.
    grid->SelectRows(0, 0);
    grid->OnEditDelete();
    grid->GotoCell(0, 0);
    grid->OnRenameEvent();
    // An event the sequencer uses.
    CSequencer* seq = Doc().GetSetupInterface()->GetSequencer(0, 1);
    // The program names PCI3 in its If line, which is what makes the event on row 4 count as used.
    ASSERT_TRUE(seq->SetProgramText(
        {"Sampling in TRANSFER mode", "Store (ALL)", "If (PCI3) then", "Trigger at 50% of trace", "Endif"}));
    grid->SelectRows(4, 4);
    // Loading the program and selecting the row come first, so that neither can be taken for a
    // change made by the refused delete.
    Doc().SetModifiedFlag(false);
    grid->OnEditDelete();
    // Parse results -3 and -2: the edit stays open.
    grid->GotoCell(1, 1);
    Doc().SetModifiedFlag(false);
    Type(1, 1, "!x");
    EXPECT_TRUE(grid->IsEditing());
    // Drops the refused text, so the next Type begins with the unchanged cell.
    QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    Type(1, 1, "1-x");
    EXPECT_TRUE(grid->IsEditing());
    QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    const std::vector<std::string> expected = {
        "Not allowed to delete the Anything event", "Not allowed to rename the Anything event",
        "Cannot delete event PCI3 since it is used by the sequencer!", "Illegal don't care pattern!",
        "High value less than Low value in range!"};
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(ev->GetEventPatternCount(0), 9);
    EXPECT_EQ(ev->GetFieldText(0, 1, 1, 0), "xxxxxxxx");
    EXPECT_FALSE(Doc().IsModified());
}

TEST_F(EventGridTest, RequiredFieldAndSpinCell)
{
    Open(1);   // PCI-X: Command and CmdDWORD are required; CmdDWORD is one bit
    // Column 4 is CmdDWORD and column 3 is Command, yet the message for CmdDWORD comes first: the
    // fields are handled from right to left. In that order a removed column does not shift those
    // still to come.
    grid->SelectColumns(3, 4);
    grid->OnEditDelete();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Cannot delete field CmdDWORD since it is always required by the event!");
    EXPECT_EQ(messages[1], "Cannot delete field Command since it is always required by the event!");
    EXPECT_EQ(ev->GetFieldCount(0, 0), 12);

    grid->ClearSelections();
    grid->GotoCell(4, 1);
    grid->setFocus();
    Doc().SetModifiedFlag(false);
    std::string seen = Cell(4, 1);
    for (int n = 0; n < 3; ++n) {
        QTest::keyClick(grid, Qt::Key_Up, Qt::ControlModifier);   // the spin button's key
        seen += Cell(4, 1);
    }
    // The starting text and one more after each of three steps: x, 0, 1 and x again, so the
    // one-bit value runs in a circle through don't care.
    EXPECT_EQ(seen, "x01x");
    EXPECT_EQ(grid->GetCurrentRow(), 1);   // the spin cell took the arrow
    EXPECT_TRUE(Doc().IsModified());
}

} // namespace

namespace {

// Set by the dialog hook below, whose lambda captures nothing and so cannot reach the test's own
// variables.
CFieldDefinition* g_offered = nullptr;
int g_position = -1;

TEST_F(EventGridTest, ColumnPasteAndInsertFields)
{
    ASSERT_EQ(ev->ParseFieldText(0, 2, 1, "5"), 0);
    grid->SelectColumns(1, 1);   // Data
    // The cut takes the field's values along for every event; the 5 written to event 2 is what the
    // later paste has to bring back.
    grid->OnEditCut();
    ASSERT_EQ(ev->GetFieldCount(0, 0), 5);
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 1), "Command");
    grid->ClearSelections();
    grid->GotoCell(0, 1);
    EXPECT_FALSE(grid->OnUpdateEditPaste());   // a cell of another field
    grid->SelectColumns(0, 0);                 // Address: replaced by the pasted Data
    ASSERT_TRUE(grid->OnUpdateEditPaste());
    grid->OnEditPaste();
    // One column replaces one column, so the count stays at five. Data now stands first, and the
    // values cut with it are back in their events.
    ASSERT_EQ(ev->GetFieldCount(0, 0), 5);
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 0), "Data");
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 1), "Command");
    EXPECT_EQ(ev->GetFieldText(0, 2, 0, 0), "xxxxxxx5");
    EXPECT_EQ(grid->GetNumberCols(), 5);

    // Insert Field(s) through the program's dialog hook: after the current column.
    CEventGrid::SetInsertFieldsDialog([](QWidget*, const CFieldDefinitionArray& all, const CFieldDefinitionArray&,
                                         int& insertMode, int&, CFieldDefinitionArray& chosen) {
        // Keeps the position offered before changing it to 1, which puts the new field after the
        // current column.
        g_position = insertMode;
        insertMode = 1;
        for (CFieldDefinition* d : all)
            if (d->GetName() == "Status")
                chosen.push_back(g_offered = d);
        return true;
    });
    grid->GotoCell(2, 1);
    view->GetEventView(0)->OnCommand(CEventView::kCmdInsertFields);
    // The hook is static, not part of this grid, so it is taken out before the first assertion
    // that could end the test early.
    CEventGrid::SetInsertFieldsDialog(nullptr);
    ASSERT_NE(g_offered, nullptr);
    EXPECT_EQ(g_position, 0);   // Before at first
    ASSERT_EQ(ev->GetFieldCount(0, 0), 6);
    // The fields were Data, Command, BE#, Transfer and Status. With column 2 current the new one
    // goes to index 3, and a field already in the grid is accepted a second time.
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 3), "Status");
    EXPECT_EQ(Cell(3, -1), "Status");
    EXPECT_TRUE(Doc().IsModified());
}

} // namespace

namespace {

TEST_F(EventGridTest, OverlongNameLinesAreRefusedWhole)
{
    const std::string fields = "Address\tData\tCommand\tBE#\tTransfer\tStatus\t\n";
    std::string many;
    // Runs up to and including the limit, so the line holds just one name too many.
    for (int n = 0; n <= kMaxPastedNames; ++n)
        many += "E" + std::to_string(n) + '\t';
    struct Case {
        uikit::ClipFormat format;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {uikit::ClipFormat::EventRow, fields + many + "\n1", "The clipboard holds more than 4096 events"},
        {uikit::ClipFormat::EventColumn, many + "\n1", "The clipboard holds more than 4096 fields"},
    };
    for (const Case& c : cases) {
        messages.clear();
        grid->ClearSelections();
        grid->SelectRows(2, 2);   // row data would first delete it; column data its single column
        if (c.format == uikit::ClipFormat::EventColumn)
            grid->SelectColumns(1, 1);
        Doc().SetModifiedFlag(false);
        uikit::PutOnClipboard(uikit::NewClipData(c.format, c.text, "1"));
        grid->OnEditPaste();
        // The limit is checked before the selected row or column is deleted, so a refused paste
        // leaves nine events and six fields.
        EXPECT_EQ(messages, std::vector<std::string>{c.message});
        EXPECT_EQ(ev->GetEventPatternCount(0), 9);
        EXPECT_EQ(ev->GetFieldCount(0, 0), 6);
        EXPECT_FALSE(Doc().IsModified());
    }
}

} // namespace

namespace {

setup::FieldPropertiesChoice g_propertiesOffered;
int g_propertiesCalls = 0;
// Answers the dialog in code. The choice is copied before range is changed, so the test can check
// both what was offered and what the grid did with the answer; true accepts it.
bool TurnRangeOn(QWidget*, setup::FieldPropertiesChoice& choice)
{
    ++g_propertiesCalls;
    g_propertiesOffered = choice;
    choice.range = 1;
    return true;
}

TEST_F(EventGridTest, FieldPropertiesWritesTheAnswerIntoTheField)
{
    int col = -1;
    // Takes the first field of event 1 whose definition has flag 0x200 and which has an option
    // word. If none is found, col stays -1 and the assertion below stops the test.
    for (int c = 0; c < grid->GetNumberCols() && col < 0; ++c) {
        CField* f = ev->GetField(0, 1, c);
        if (f && (f->GetDefinition()->GetFlags() & 0x200) && ev->GetFieldOptionWord(0, 1, c))
            col = c;
    }
    ASSERT_GE(col, 0);
    CEventGrid::SetFieldPropertiesDialog(&TurnRangeOn);
    g_propertiesCalls = 0;
    // Row 0 is not editable: no dialog.
    grid->GotoCell(col, 0);
    EXPECT_FALSE(grid->IsFieldPropertiesEnabled());
    view->GetEventView(0)->OnCommand(CEventView::kCmdFieldProperties);
    EXPECT_EQ(g_propertiesCalls, 0);
    Type(col, 1, "12");
    // Makes the cell current again whatever Enter did to the position, since the command works on
    // the current cell.
    grid->GotoCell(col, 1);
    Doc().SetModifiedFlag(false);
    const std::string before = Cell(col, 1);
    view->GetEventView(0)->OnCommand(CEventView::kCmdFieldProperties);
    // Removed before the assertions, so a failing one cannot leave the hook in place for another
    // test.
    CEventGrid::SetFieldPropertiesDialog(nullptr);
    ASSERT_EQ(g_propertiesCalls, 1);
    EXPECT_FALSE(g_propertiesOffered.hideRange);
    EXPECT_TRUE(g_propertiesOffered.hideGroups);
    EXPECT_EQ(g_propertiesOffered.range, 0);
    EXPECT_EQ(ev->GetField(0, 1, col)->Pattern().range, 1);
    // "12" was typed, but with range turned on the low byte of the high value must be FF, so the
    // answer also changed the stored limits.
    EXPECT_EQ(ev->GetField(0, 1, col)->Pattern().high & 0xFFu, 0xFFu);
    EXPECT_NE(Cell(col, 1), before);
    EXPECT_EQ(Cell(col, 1), ev->GetFieldText(0, 1, col, 0));
    EXPECT_TRUE(Doc().IsModified());
}

} // namespace

namespace {

TEST_F(EventGridTest, PressingAndMovingOnACellDragsIt)
{
    Open(1);   // PCI-X: column 4 (CmdDWORD) is a one-bit spin cell
    view->show();
    int col = -1;
    for (int c = 0; c < grid->GetNumberCols() && col < 0; ++c)
        if (c != 4 && ev->GetFieldOptionWord(0, 1, c) && ev->GetFieldDefinitionId(0, 0, c) == 2)   // a hex cell
            col = c;
    ASSERT_GE(col, 0);
    Type(col, 1, "12");
    QWidget* port = grid->viewport();
    // Plays one press, move and release on a cell. The cell is made current and painted first, so
    // its rectangle is that of the cell on screen.
    auto pressAndMove = [&](int c, int r) {
        grid->GotoCell(c, r);
        grid->repaint();
        QRect rect;
        grid->GetCellRect(c, r, &rect);
        const QPoint at = rect.center();
        QTest::mousePress(port, Qt::LeftButton, {}, at);
        // Goes four pixels past Qt's drag distance, since a shorter move would still count as a
        // click.
        const QPoint to = at + QPoint(0, QApplication::startDragDistance() + 4);
        // For a move Qt expects NoButton as the button and the held ones in the next argument;
        // LeftButton there shows that the press is still on.
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, {}, to);
    };
    // Rows selected before: the press leaves the pressed cell the selection.
    grid->SelectRows(2, 3);
    pressAndMove(col, 1);
    EXPECT_EQ(grid->GetDragsStarted(), 1);
    EXPECT_EQ(grid->GetSelectionType(), kSelCells);
    // What it carried: the pressed cell as Copy gives it.
    grid->GotoCell(col, 1);
    grid->ClearSelections();
    int clip = 0;
    // The caller owns the returned data, and clip receives the kind of selection it was made from.
    std::unique_ptr<QMimeData> data(grid->SelectionData(&clip));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(clip, kClipCell);
    EXPECT_EQ(uikit::PrivateText(data.get(), uikit::ClipFormat::EventCell).value_or(""),
              ev->GetFieldDisplayName(0, 1, col) + "\t\n" + ev->GetFieldText(0, 1, col, 1));
    // Row 0 and the spin cell start no drag.
    pressAndMove(col, 0);
    pressAndMove(4, 1);
    // The count runs on over all calls, so staying at 1 shows that neither of the last two moves
    // began a drag.
    EXPECT_EQ(grid->GetDragsStarted(), 1);
}

} // namespace
