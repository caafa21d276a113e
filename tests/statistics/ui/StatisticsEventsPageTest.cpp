// The statistics setup window's events page in the program, on Qt's
// offscreen platform: the event grid of the parallel buses (fill, in-cell
// editing, the commands, the clipboard and drops, the options) and the PCI
// Express packet editor.
#include "app/ui/AppFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "grid/ErrorBeep.h"
#include "grid/CGridDragRules.h"
#include "grid/ui/CMaskedEdit.h"
#include "model/CField.h"
#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "resources/ResourceIds.h"
#include "setup/CEventPattern.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/ui/CStatisticsControlGrid.h"
#include "statistics/ui/CStatisticsControlView.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsEventGrid.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "statistics/ui/CStatisticsPacketCtrl.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "support/BoardRecord.h"
#include "support/PdfText.h"
#include <QPrinter>
#include <QTemporaryDir>
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"
#include "appbase/FrameServices.h"
#include <QCheckBox>
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"
#include "uikit/CmdUI.h"
#include <QTabBar>
#include <QFontMetricsF>
#include <QFontMetrics>
#include <map>
#include "uikit/GridDropListType.h"
#include "uikit/GridSpinType.h"
#include "support/EventWait.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cmath>

#include <cstdio>

namespace events_page {

using qbtest::AppFixture;

// Slot 1 counts the beeps of kind 1 and slot 0 those of every other kind. SetUp zeroes both, and a
// test zeroes the slot it reads just before the action it measures, so that beeps from earlier
// steps do not add in.
int g_pageBeeps[2] = {0, 0};
void CountPageBeep(int kind) { ++g_pageBeeps[kind == 1 ? 1 : 0]; }

// Runs the whole program for each test. FileNew opens a statistics setup and points the members
// below at its view, events page and model; tests then act through the grid, the packet editor or
// the menus and compare what is shown with what the model holds. The pointers belong to the
// document opened last and must not be used once it is closed, until the next FileNew sets them
// again.
class StatisticsEventsPageTest : public AppFixture {
protected:
    // The beep hook is installed after the program has started, so beeps of the start are not
    // counted. The ASSERT leaves only this function when the start fails.
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        g_pageBeeps[0] = g_pageBeeps[1] = 0;
        grid::SetErrorBeepHook(&CountPageBeep);
        // Called on the class and not on a view, so the state it resets would otherwise carry over
        // from an earlier test in the same process.
        CStatisticsSetupView::ResetDefaultTemplateFailed();
    }
    // The hooks and the clipboard outlive a single test, so they are emptied before the program
    // goes down. Popup already clears the menu hook; doing it again here covers a test that was
    // left early, whose lambda would refer to dead local variables.
    void TearDown() override {
        grid::SetErrorBeepHook(nullptr);
        CEventView::SetMenuHook({});
        uikit::ClearClipboard();
        AppFixture::TearDown();
    }
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // File > New, the sheet answered with "Statistics Setup", on a board of the bus.
    CStatisticsSetupDoc* FileNew(int bus) {
        // The bus of the new setup comes from the board and not from the sheet, so the record has
        // to arrive before File > New. The tests use 0 for PCI, 1 for PCI-X, 2 for VME and 4 for
        // PCI Express.
        SendBoardRecord(qbtest::SimulatorBoardRecord(bus));
        const std::size_t before = Docs().size();
        // Answers the modal sheet from inside its run: the entry is found by its text, so its
        // place in the list does not matter, and OK is clicked for real. Any dialog that is not
        // the File > New sheet is rejected, so an unexpected one cannot block the test.
        modalAnswer = [](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
            sheet->OkButton()->click();
            return dialog.result();
        };
        app->OnCmdMsg(res::ID_FILE_NEW_SHEET);
        // Emptied at once, otherwise this answer would also reject the dialogs that the test
        // itself opens later.
        modalAnswer = {};
        const std::vector<CStatisticsSetupDoc*> docs = Docs();
        // Success means exactly one document more than before, taken to be the last in the list.
        // If that fails, doc becomes null while the other members keep their old values, so
        // callers must check the returned pointer first.
        doc = docs.size() == before + 1 ? docs.back() : nullptr;
        if (doc) {
            view = doc->GetSetupView();
            page = view->GetEventView(0);
            // Just one of the two editors exists: the parallel buses give a grid and a null
            // packet, PCI Express a packet and a null grid.
            grid = page->GetStatisticsGrid();
            packet = page->GetStatisticsPacketCtrl();
            ev = doc->GetEventPatternInterface();
        }
        return doc;
    }
    // Reads the text as the grid shows it, whereas ev gives the model's text; comparing the two
    // finds a grid that was not refreshed. Column -1 holds the event names, row -1 the field
    // headings, and (-1, -1) is the corner.
    std::string Cell(int col, int row) {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().toStdString();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int e = 0; e < ev->GetEventCount(0); ++e) names.push_back(ev->GetEventName(0, e));
        return names;
    }
    // Searches the fields of event 0 by the name shown, so a renamed external input is found under
    // its new name only. The result serves both as grid column and as field index in the model; -1
    // means that there is no such field, and as a column it would address the event names.
    int Column(const std::string& name) const {
        for (int c = 0; c < ev->GetFieldCount(0, 0); ++c)
            if (ev->GetFieldDisplayName(0, 0, c) == name) return c;
        return -1;
    }
    // Types text into a cell's editor and presses Enter.
    void Type(int col, int row, const char* text) {
        // StartEdit opens the editor of the current cell, so the cell has to be made current
        // first.
        grid->GotoCell(col, row);
        grid->StartEdit();
        // A failed ASSERT leaves Type only; the calling test goes on, with the failure recorded.
        ASSERT_TRUE(grid->IsEditing());
        // Sets the text in one go, past the handling of single keystrokes. Only the Return is a
        // real key event, and it is what commits or refuses the value.
        grid->Edit()->setText(QString::fromLatin1(text));
        QTest::keyClick(grid->Edit(), Qt::Key_Return);
    }
    // Types and commits a value; Enter goes on to the next cell, whose edit
    // is left.
    void Enter(int col, int row, const char* text) {
        Type(col, row, text);
        // If the editor is still open on the same cell, the value was refused. It is then left
        // open, so that a test checking IsEditing() sees the refusal; only an editor that has
        // moved on to another cell is dismissed.
        if (grid->IsEditing() && (grid->GetCurrentCol() != col || grid->GetCurrentRow() != row))
            QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    }
    // Chooses a caption of the events page's context menu opened on an area.
    bool Popup(const QString& caption, int area = 0) {
        // Returns true only if the caption was in the menu and enabled, so ASSERT_TRUE(Popup(...))
        // checks the command's state as well as running it. The tests pass area 1 with selected
        // rows and area 2 with selected columns; the default 0 goes with a current cell.
        bool chosen = false;
        CEventView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (Caption(a) == caption && a->isEnabled()) { a->trigger(); chosen = true; }
        });
        page->ShowContextMenu(QPoint(5, 5), area);
        // The lambda holds caption and chosen by reference, so it must not stay installed after
        // this function returns.
        CEventView::SetMenuHook({});
        return chosen;
    }
    // Whether counter page 0 ("One To One") counts each event (of its
    // slots) by its name, the other slots unnamed, and its grid shows them.
    ::testing::AssertionResult OneCounterPerEvent() const {
        // The loop is bounded by the counter slots and not by the events: events beyond the last
        // slot are not looked at. With six events, slots 0 to 5 must carry the event names and
        // each later slot an empty name and an empty equation.
        CStatisticsEventCounter* one = doc->GetSetupInterface()->GetEventCounter(0, 0);
        CStatisticsEventCounterGrid* counters = view->GetCounterPageView(0)->GetGrid();
        for (int k = 0; k < one->GetCounterCount(); ++k) {
            const std::string expected = k < ev->GetEventCount(0) ? ev->GetEventName(0, k) : std::string();
            if (one->GetCounter(k)->GetName() != expected || one->GetCounter(k)->GetEquation() != expected)
                return ::testing::AssertionFailure() << "counter " << k << " is " << one->GetCounter(k)->GetName();
            uikit::GridCell cell;
            // Column 1 of the counter grid shows the counter's name, so this compares the display
            // after the model was compared above.
            counters->GetCell(1, k, &cell);
            if (cell.GetText().toStdString() != expected)
                return ::testing::AssertionFailure() << "grid row " << k << " shows " << cell.GetText().toStdString();
            // The page's grid was fitted again: no name is cut short.
            if (counters->GetColWidth(1) < QFontMetrics(counters->font()).horizontalAdvance(cell.GetText()))
                return ::testing::AssertionFailure() << "the name column is narrower than " << expected;
        }
        return ::testing::AssertionSuccess();
    }

    CStatisticsSetupDoc* doc = nullptr;
    CStatisticsSetupView* view = nullptr;
    CStatisticsEventView* page = nullptr;
    CStatisticsEventGrid* grid = nullptr;
    CStatisticsPacketCtrl* packet = nullptr;
    // The model side of the events on the page. Text parsed through it goes straight into the
    // event, past the grid's editor, which is how tests prepare values without typing them.
    CStatisticsEventPatternInterface* ev = nullptr;
};


// The definition named name among the grid's available ones.
CFieldDefinition* Available(CStatisticsEventGrid* grid, const std::string& name) {
    // Matches the definition's own name, not the heading shown in the grid. The list and its
    // entries may be null, and null is returned when nothing matches. The pointer is the entry of
    // the grid's list, not a copy.
    if (const CFieldDefinitionArray* all = grid->GetAvailableFieldDefinitions())
        for (CFieldDefinition* d : *all)
            if (d && d->GetName() == name) return d;
    return nullptr;
}

// Opens one setup for each bus in turn and checks that the page has the right editor, filled with
// the eight events of the new setup, and that filling it does not count as a change.
TEST_F(StatisticsEventsPageTest, EachBusGetsItsEditorFilledFromTheSetup) {
    struct Case { int bus; bool packet; const char* first; };
    const Case cases[] = {{0, false, "StatPCI0"}, {1, false, "StatPCIX0"}, {2, false, "StatVME0"}, {4, true, "StatPCIe0"}};
    for (const Case& c : cases) {
        ASSERT_NE(FileNew(c.bus), nullptr) << c.bus;
        // The two checks together say that exactly one editor is there. They are ASSERTs because
        // the rest of the loop body uses whichever pointer is set.
        ASSERT_EQ(packet != nullptr, c.packet) << c.bus;
        ASSERT_EQ(grid != nullptr, !c.packet) << c.bus;
        EXPECT_EQ(page->GetEventCount(), 8) << c.bus;
        EXPECT_EQ(page->GetEventName(0), c.first);
        if (grid) {
            EXPECT_EQ(grid->GetNumberRows(), 8);
            EXPECT_EQ(grid->GetNumberCols(), ev->GetFieldCount(0, 0));
            EXPECT_EQ(Cell(-1, -1), "Event:");
            EXPECT_EQ(Cell(-1, 0), c.first);   // no "Anything" row
            EXPECT_EQ(Cell(-1, 7), ev->GetEventName(0, 7));
        } else {
            EXPECT_EQ(packet->GetRowCount(), 8);
        }
        // The other tabs have their own pages.
        for (int tab = 1; tab < view->GetTabCount(); ++tab)
            EXPECT_EQ(view->GetEventView(tab)->GetSubSetupIndex(), tab);
        EXPECT_FALSE(doc->IsModified());
        // Closed before the next round, whose FileNew brings another board and replaces all the
        // member pointers.
        doc->OnCloseDocument();
    }
}

// Follows one cell from typed value to cleared value and watches the "*" that the row heading adds
// for an event with a pattern. The star belongs to the display; the event's name stays free of it.
TEST_F(StatisticsEventsPageTest, TheRowHeadingShowsWhetherTheEventHoldsAPattern) {
    ASSERT_NE(FileNew(1), nullptr);   // PCI-X
    view->show();
    const int address = Column("Address");
    ASSERT_GE(address, 0);
    EXPECT_EQ(Cell(-1, 2), "StatPCIX2");
    // Two digits typed into the eight-digit address fill it from the right, and the untyped digits
    // stay don't care: "12" becomes "xxxxxx12".
    Enter(address, 2, "12");
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(ev->GetFieldText(0, 2, address, 0), "xxxxxx12");
    EXPECT_EQ(Cell(-1, 2), "StatPCIX2*");
    EXPECT_TRUE(doc->IsModified());
    // Enter has moved the current cell on, so the cell is made current again before Clear, which
    // acts on the selection or the current cell.
    grid->ClearSelections();
    grid->GotoCell(address, 2);
    page->OnCommand(CEventGrid::kCmdClear);
    EXPECT_EQ(ev->GetFieldText(0, 2, address, 0), "xxxxxxxx");
    EXPECT_EQ(Cell(-1, 2), "StatPCIX2");

    // An external input's field is headed by the input's name.
    doc->GetSetup().SetExternalInputName(0, "Trig");
    // Looked up by the definition's name EXT0; "Trig" is only the name shown in the heading.
    CFieldDefinition* ext = Available(grid, "EXT0");
    ASSERT_NE(ext, nullptr);
    grid->GotoCell(0, 0);
    // Inserted at the current column 0, which pushes the other columns one to the right. From here
    // on the Address column is address + 1.
    ASSERT_TRUE(grid->InsertFieldColumn(ext, false));
    EXPECT_EQ(Cell(0, -1), "Trig");

    // A field that is not available refuses editing with the selection beep.
    ev->GetField(0, 3, address + 1)->SetCleared(true);
    // SetCleared changed the model directly, so the page has to be filled again before the grid
    // gives the cell its new style.
    page->FillPage();
    uikit::GridCell cell;
    grid->GetCell(address + 1, 3, &cell);
    EXPECT_EQ(cell.GetCellTypeEx(), CEventGrid::kStyleNotApplicable);
    ASSERT_FALSE(grid->IsEditing());
    // The double click must give the beep of kind 1, counted in slot 1; the typed character
    // further down gives the other kind, counted in slot 0. Each slot is zeroed just before its
    // own action.
    g_pageBeeps[1] = 0;
    grid->OnDClicked(address + 1, 3, QRect(), QPoint(), 0);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(g_pageBeeps[1], 1);
    grid->GotoCell(address + 1, 3);
    // The edits above have set the flag already. It is cleared so that the check at the end speaks
    // for the refused character alone.
    doc->SetModifiedFlag(false);
    QChar typed('5');
    g_pageBeeps[0] = 0;
    grid->OnCharDown(&typed, 0);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(g_pageBeeps[0], 1);
    EXPECT_FALSE(doc->IsModified());
}

// Goes through the ways of changing a cell on the PCI-X grid: typed text with its mask, refused
// text, the spin, the drop list, a refused first character and Clear. The parts use different rows
// or put the value back, so that one does not disturb the next.
TEST_F(StatisticsEventsPageTest, InCellEditing) {
    ASSERT_NE(FileNew(1), nullptr);   // PCI-X
    view->window()->resize(1200, 800);
    view->show();
    QApplication::processEvents();
    const int address = Column("Address"), command = Column("Command"), dword = Column("CmdDWORD"),
              attr = Column("AttrBE#"), be = Column("BE#");
    // Stops here if a column is missing, because -1 would make the steps below act on the event
    // name column.
    ASSERT_TRUE(address >= 0 && command >= 0 && dword >= 0 && attr >= 0 && be >= 0);

    // Masks of typed values on Address (flags 0x200 and 0x40: letter r).
    struct MaskCase { const char* typed; const char* mask; };
    // In the mask each typed digit becomes an r, while "!" and "-" stand for themselves, so
    // "12-34" gives "rr-rr". An opening bracket adds a whole group of four B places with its
    // closing bracket, so "1(" gives "r(BBBB)".
    const MaskCase masks[] = {{"12-34", "rr-rr"}, {"!12-34", "!rr-rr"}, {"1(", "r(BBBB)"}, {"!123", "!rrr"}};
    for (const MaskCase& m : masks) {
        grid->GotoCell(address, 1);
        grid->StartEdit();
        ASSERT_TRUE(grid->IsEditing());
        // Removes the present pattern so that the keys build a value from nothing. The restarts
        // are read after this, which keeps one caused by the clearing out of the count.
        grid->Edit()->clear();
        const int restarts = grid->GetTypedRestarts();
        // Sent key by key, unlike in Type, because the mask is chosen anew while the text grows.
        QTest::keyClicks(grid->Edit(), QString::fromLatin1(m.typed));
        EXPECT_EQ(grid->LastEditMask(), m.mask) << m.typed;
        // A new shape restarted the mask and kept what was typed.
        EXPECT_GT(grid->GetTypedRestarts(), restarts) << m.typed;
        EXPECT_EQ(grid->Edit()->text().toStdString(), m.typed);
        // Escape drops the typed text, so each case starts from the same unchanged cell.
        QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    }

    // Parse refusals: the message, and the editor stays open.
    struct RefusedCase { const char* typed; const char* message; };
    // "!x" negates a don't care digit, which leaves nothing to match. In "34-12" the upper end 12
    // lies below the lower end 34.
    const RefusedCase refused[] = {{"!x", "Illegal don't care pattern!"}, {"34-12", "High value less than Low value in range!"}};
    for (const RefusedCase& r : refused) {
        boxes.clear();
        doc->SetModifiedFlag(false);
        // Type and not Enter: the editor is expected to remain on this cell, and the check below
        // needs it open. The Escape after it leaves the cell at its old pattern.
        Type(address, 1, r.typed);
        ASSERT_EQ(boxes.size(), 1u) << r.typed;
        EXPECT_EQ(boxes[0].text, r.message);
        EXPECT_TRUE(grid->IsEditing()) << r.typed;
        QTest::keyClick(grid->Edit(), Qt::Key_Escape);
        EXPECT_EQ(ev->GetFieldText(0, 1, address, 0), "xxxxxxxx");
        EXPECT_FALSE(doc->IsModified());
    }

    // The single-bit spin: up 0 -> 1 -> x -> 0; down 1 -> 0.
    uikit::GridCell spin;
    // The notifications need the cell's own type object, so the cell is fetched once. Calling
    // OnCellTypeNotify directly stands for a click on an arrow without depending on where the
    // arrow is drawn.
    grid->GetCell(dword, 1, &spin);
    // ParseFieldText returns 0 when the text was accepted; the tests use that to be sure that a
    // starting value is really in place.
    ASSERT_EQ(ev->ParseFieldText(0, 1, dword, "0"), 0);
    // Collects the start value and the value after each step: "0", then "1", "x" and "0" again
    // make "01x0", so one comparison covers both the order and the wrap-around.
    std::string seen = ev->GetFieldText(0, 1, dword, 0);
    for (int n = 0; n < 3; ++n) {
        grid->OnCellTypeNotify(spin.GetCellType(), dword, 1, uikit::GridSpinType::kNotifyUp, 0);
        seen += ev->GetFieldText(0, 1, dword, 0);
    }
    EXPECT_EQ(seen, "01x0");
    ASSERT_EQ(ev->ParseFieldText(0, 1, dword, "1"), 0);
    grid->OnCellTypeNotify(spin.GetCellType(), dword, 1, uikit::GridSpinType::kNotifyDown, 0);
    EXPECT_EQ(ev->GetFieldText(0, 1, dword, 0), "0");

    // "<clear>" from a drop list writes the all-x pattern.
    std::vector<std::string> choices;
    ev->GetFieldChoiceList(0, 1, command, choices);
    ASSERT_GE(choices.size(), 2u);
    uikit::GridCell list;
    grid->GetCell(command, 1, &list);
    // Entry 1 stands for any real choice. Picking it first makes sure that the later "<clear>" has
    // a value to remove, since the field would otherwise be "xxxx" already.
    grid->OnCellTypeNotify(list.GetCellType(), command, 1, uikit::GridDropListType::kNotifySelected, 1);
    const std::string picked = ev->GetFieldText(0, 1, command, 0);
    EXPECT_NE(picked, "xxxx");
    // The entry is searched by its text, because its position depends on the field's list; -1
    // means it was not found.
    long long clear = -1;
    for (std::size_t k = 0; k < choices.size(); ++k)
        if (choices[k].find("<clear>") != std::string::npos) clear = static_cast<long long>(k);
    ASSERT_GE(clear, 0);
    grid->OnCellTypeNotify(list.GetCellType(), command, 1, uikit::GridDropListType::kNotifySelected, clear);
    EXPECT_EQ(ev->GetFieldText(0, 1, command, 0), "xxxx");

    // "!" on a mnemonic without flag 0x80, and on a plain field with 0x20000:
    // the refused-character beep, nothing changes.
    for (int col : {command, attr}) {
        // The old text is taken from the cell itself, as the two fields need not have the same
        // length of don't care pattern.
        const std::string before = ev->GetFieldText(0, 2, col, 0);
        grid->GotoCell(col, 2);
        doc->SetModifiedFlag(false);
        g_pageBeeps[0] = 0;
        QChar bang('!');
        grid->OnCharDown(&bang, 0);
        EXPECT_EQ(g_pageBeeps[0], 1) << col;
        EXPECT_FALSE(grid->IsEditing()) << col;
        EXPECT_EQ(ev->GetFieldText(0, 2, col, 0), before);
        EXPECT_FALSE(doc->IsModified());
    }

    // Clearing a binary field that is already don't care leaves the
    // modified flag and the column's width as they were.
    const int width = grid->GetColWidth(be);
    doc->SetModifiedFlag(false);
    // Clear acts on this cell both times: nothing in between moves the current cell away from
    // event 4.
    grid->GotoCell(be, 4);
    page->OnCommand(CEventGrid::kCmdClear);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(grid->GetColWidth(be), width);
    // Clearing a value of the same length marks the change.
    ASSERT_EQ(ev->ParseFieldText(0, 4, be, "00001111"), 0);
    // "00001111" and "xxxxxxxx" are both eight characters long. Neither a change in length nor a
    // change in column width can therefore be what sets the modified flag here.
    page->OnCommand(CEventGrid::kCmdClear);
    EXPECT_EQ(ev->GetFieldText(0, 4, be, 0), "xxxxxxxx");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(grid->GetColWidth(be), width);
}

// Steps across the wrap-around only: up from "a" must land on "0", and down from "0" must return
// to "a". The four values between are not visited.
TEST_F(StatisticsEventsPageTest, TheEdgeSpinCyclesThroughItsSixValues) {
    ASSERT_NE(FileNew(0), nullptr);   // PCI
    CFieldDefinition* edge = nullptr;
    if (const CFieldDefinitionArray* all = grid->GetAvailableFieldDefinitions())
        for (CFieldDefinition* d : *all)
            if (d && d->GetKind() == 6) edge = d;
    // Without an edge definition there is nothing to insert, so the test fails here rather than
    // going on with a null pointer.
    if (!edge) GTEST_FAIL() << "the PCI model offers no edge field";
    grid->GotoCell(0, 0);
    // The edge field becomes column 0 of each event, which is why the steps below use field 0.
    ASSERT_TRUE(grid->InsertFieldColumn(edge, false));
    uikit::GridCell spin;
    grid->GetCell(0, 1, &spin);
    ASSERT_EQ(ev->ParseFieldText(0, 1, 0, "a"), 0);
    grid->OnCellTypeNotify(spin.GetCellType(), 0, 1, uikit::GridSpinType::kNotifyUp, 0);
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "0");
    grid->OnCellTypeNotify(spin.GetCellType(), 0, 1, uikit::GridSpinType::kNotifyDown, 0);
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "a");
}


// One Insert command serves two dialogs: with a row selected it opens the one for events, with a
// cell current the one for fields. Both are only recorded by title and rejected, so the setup
// still has eight events and six fields afterwards.
TEST_F(StatisticsEventsPageTest, InsertOpensTheEventOrTheFieldsDialogBySelection) {
    ASSERT_NE(FileNew(0), nullptr);
    std::vector<std::string> opened;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        opened.push_back(dialog.windowTitle().toStdString());
        return QDialog::Rejected;
    };
    grid->SelectRows(2, 2);
    EXPECT_TRUE(ChooseMenu({"Edit", "Insert"}));
    grid->ClearSelections();
    grid->GotoCell(1, 3);
    EXPECT_TRUE(ChooseMenu({"Edit", "Insert"}));
    modalAnswer = {};
    const std::vector<std::string> expected = {"Insert Event", "Insert Fields"};
    EXPECT_EQ(opened, expected);

    // Delete on a cell does nothing; Clear clears it.
    ASSERT_EQ(ev->ParseFieldText(0, 3, 1, "5"), 0);
    grid->GotoCell(1, 3);
    // The command can be chosen, yet it must not touch anything: the counts and the value "5" are
    // checked after it. Only Clear, chosen next, takes the value away.
    EXPECT_TRUE(ChooseMenu({"Edit", "Delete"}));
    EXPECT_EQ(ev->GetEventCount(0), 8);
    EXPECT_EQ(ev->GetFieldCount(0, 0), 6);
    EXPECT_EQ(ev->GetFieldText(0, 3, 1, 0), "xxxxxxx5");
    // The caption has to include the tab and the shortcut text, as Popup compares the whole
    // caption.
    EXPECT_TRUE(Popup("Clear\tCtrl+Del"));
    EXPECT_EQ(ev->GetFieldText(0, 3, 1, 0), "xxxxxxxx");
}

// Takes one setup through delete, insert, rename and a partly refused delete. After each change
// that succeeds, counter page 0 must again have one counter for each event, with the same name and
// equation.
TEST_F(StatisticsEventsPageTest, EventsInsertedRenamedAndDeletedKeepTheCounterPagesInStep) {
    ASSERT_NE(FileNew(0), nullptr);   // PCI
    ASSERT_TRUE(OneCounterPerEvent());
    view->GetCounterPageView(0)->GetTabBar()->setCurrentIndex(0);
    // Counter page 1 counts nothing for now.
    CStatisticsEventCounter* counters = doc->GetSetupInterface()->GetEventCounter(0, 1);
    ASSERT_NE(counters, nullptr);
    for (int k = 0; k < counters->GetCounterCount(); ++k) {
        // An event named in an equation of this page cannot be deleted. With all equations empty,
        // the deletes below are refused only where the test sets an equation on purpose.
        counters->GetCounter(k)->SetEquation("");
        counters->GetCounter(k)->SetEnabled(false);
    }
    // Room for one more event: the page has a counter slot for each.
    grid->SelectRows(7, 7);
    ASSERT_TRUE(Popup("Delete Event(s)", 1));
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    ASSERT_EQ(ev->GetEventCount(0), 7);
    ASSERT_TRUE(OneCounterPerEvent());
    // Insert Event: a blank name and a taken one are refused, the dialog comes again.
    std::vector<std::string> names = {"  ", "StatPCI1", "Rd"};
    // Index of the next name to type. Each time the dialog comes back after a refusal it gets the
    // following entry.
    std::size_t answer = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        // Once the names are used up the dialog is rejected, which ends the retry loop even if the
        // program refused the last name too.
        if (!insert || answer >= names.size()) return QDialog::Rejected;
        insert->show();
        insert->PositionButton(1)->setChecked(true);   // After
        insert->NameEdit()->setText(QString::fromStdString(names[answer++]));
        insert->accept();
        return insert->result();
    };
    // Event 1 is current and the dialog is answered with "After", so the new event lands at index
    // 2.
    grid->GotoCell(0, 1);
    ASSERT_TRUE(Popup("Insert Event..."));
    modalAnswer = {};
    // Three answers and two messages: the blank name and the taken name were refused, and the
    // third was accepted without one.
    ASSERT_EQ(answer, 3u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "An event name must at least contain one character");
    EXPECT_EQ(boxes[1].text, "Cannot insert a new event named\n\nStatPCI1,\n\nbecause an event with the same name exists");
    ASSERT_EQ(ev->GetEventCount(0), 8);
    EXPECT_EQ(ev->GetEventName(0, 2), "Rd");
    EXPECT_EQ(Cell(-1, 2), "Rd");
    EXPECT_TRUE(OneCounterPerEvent());
    EXPECT_TRUE(doc->IsModified());

    // The reserved words are those of the counter expressions.
    boxes.clear();
    // The same two variables are used again and the new lambda reads them by reference, so the
    // list is replaced and the index set back before the dialog opens.
    names = {"ALL"};
    answer = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        if (!insert || answer >= names.size()) return QDialog::Rejected;
        insert->show();
        insert->NameEdit()->setText(QString::fromStdString(names[answer++]));
        insert->accept();   // refused by the dialog itself: it stays open
        return QDialog::Rejected;
    };
    ASSERT_TRUE(Popup("Insert Event..."));
    ASSERT_EQ(boxes.size(), 1u) << boxes[0].text << "|" << boxes[1].text;
    EXPECT_EQ(boxes[0].text, "The word ALL is reserved as a specific event combination by the counter expressions,\n"
                             "and can not be used as an event name");
    EXPECT_EQ(ev->GetEventCount(0), 8);

    // Rename: a blank and a taken name refused, then "Wr"; the counter
    // expressions follow.
    boxes.clear();
    names = {"", "StatPCI0", "Wr"};
    answer = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* rename = qobject_cast<CRenameEventDlg*>(&dialog);
        if (!rename || answer >= names.size()) return QDialog::Rejected;
        rename->show();
        rename->NameEdit()->setText(QString::fromStdString(names[answer++]));
        rename->accept();
        return rename->result();
    };
    // Event 2 is the "Rd" inserted above; the dialog acts on the event of the current row.
    grid->GotoCell(0, 2);
    ASSERT_TRUE(Popup("Rename Event..."));
    modalAnswer = {};
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "An event name must at least contain one character");
    EXPECT_EQ(boxes[1].text, "Cannot rename event to\n\nStatPCI0,\n\nsince an event with the same name exists");
    EXPECT_EQ(ev->GetEventName(0, 2), "Wr");
    EXPECT_EQ(Cell(-1, 2), "Wr");
    EXPECT_TRUE(OneCounterPerEvent());

    // Three events deleted, the middle one used by counter page 1: the other
    // two go, one message names it.
    counters->GetCounter(0)->SetEquation("StatPCI3");
    counters->GetCounter(0)->SetEnabled(true);
    boxes.clear();
    // The insert at index 2 has pushed StatPCI2 down to row 3, so rows 3 to 5 are StatPCI2,
    // StatPCI3 and StatPCI4.
    grid->SelectRows(3, 5);   // StatPCI2, StatPCI3, StatPCI4
    ASSERT_TRUE(Popup("Delete Event(s)", 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete event StatPCI3 because it is used by the counter event expressions!");
    // Eight events less StatPCI2 and StatPCI4 leave six. StatPCI3 survives because of the
    // equation, and StatPCI7 went at the start of the test.
    const std::vector<std::string> left = {"StatPCI0", "StatPCI1", "Wr", "StatPCI3", "StatPCI5", "StatPCI6"};
    EXPECT_EQ(Names(), left);
    EXPECT_TRUE(OneCounterPerEvent());
    EXPECT_EQ(grid->GetNumberRows(), 6);
}

// The event name column widens for a name that Insert Event or Paste
// brings in, as it does for a renamed event.
TEST_F(StatisticsEventsPageTest, InsertedAndPastedEventNamesAreShownWhole) {
    ASSERT_NE(FileNew(0), nullptr);
    // The width is rounded up because a column has whole pixels; rounded down, a column a fraction
    // too narrow would pass.
    const auto need = [&](const std::string& text) {
        return static_cast<int>(std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(QString::fromStdString(text))));
    };
    // Measures the text shown in the heading, so a "*" added to the name has to fit as well.
    const auto wholly = [&](std::int32_t row) { return grid->GetColWidth(-1) >= need(Cell(-1, row)); };
    const std::string name = "ReadsOfTheSecondMemoryWindowOnly";
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        if (!insert) return QDialog::Rejected;
        insert->show();
        insert->PositionButton(1)->setChecked(true);   // After
        insert->NameEdit()->setText(QString::fromStdString(name));
        insert->accept();
        return insert->result();
    };
    grid->GotoCell(0, 1);
    // Makes sure the test can fail: if the name already fitted, the checks after the insert would
    // hold without any widening.
    ASSERT_LT(grid->GetColWidth(-1), need(name));   // a name wider than the column's
    ASSERT_TRUE(Popup("Insert Event..."));
    modalAnswer = {};
    ASSERT_EQ(ev->GetEventName(0, 2), name);
    EXPECT_TRUE(wholly(2)) << grid->GetColWidth(-1);
    // Copied and pasted after row 0: "Copy_of_" and the name.
    grid->SelectRows(2, 2);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    grid->ClearSelections();
    grid->GotoCell(0, 0);
    // The pasted name is eight characters longer than the original, so the column has to widen a
    // second time.
    ASSERT_TRUE(ChooseMenu({"Edit", "Paste"}));
    ASSERT_EQ(ev->GetEventName(0, 1), "Copy_of_" + name);
    EXPECT_TRUE(wholly(1)) << grid->GetColWidth(-1);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

// Checks first that fields the event cannot do without stay, then that the area of the last
// context menu decides which commands are enabled.
TEST_F(StatisticsEventsPageTest, RequiredFieldsStayAndTheMenuFollowsTheClickedArea) {
    ASSERT_NE(FileNew(1), nullptr);   // PCI-X: Command and CmdDWORD are required
    const int command = Column("Command");
    // CmdDWORD stands right after Command, so both are selected. The messages come in the order
    // CmdDWORD, Command: the columns are handled from the last to the first.
    grid->SelectColumns(command, command + 1);
    ASSERT_TRUE(Popup("Delete Field(s)", 2));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Cannot delete field CmdDWORD because it is always required by the event!");
    EXPECT_EQ(boxes[1].text, "Cannot delete field Command because it is always required by the event!");
    EXPECT_EQ(ev->GetFieldCount(0, 0), 12);

    // The commands enabled by the area of the last context menu, as the
    // menu shows them and as the window's command update reads them.
    struct Case { const char* caption; unsigned id; bool on[4]; };
    // The four flags are indexed by area. Area 0 offers all five commands, area 1 those for
    // events, area 2 those for fields, and area 3 only the two deletes.
    const Case cases[] = {
        {"Delete Event(s)", 34119, {true, true, false, true}},
        {"Delete Field(s)", 34118, {true, false, true, true}},
        {"Insert Field(s)...", 34116, {true, false, true, false}},
        {"Insert Event...", 34117, {true, true, false, false}},
        {"Rename Event...", 34120, {true, true, false, false}},
    };
    grid->GotoCell(1, 1);
    for (int area = 0; area < 4; ++area) {
        std::map<QString, bool> shown;
        CEventView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions()) shown[Caption(a)] = a->isEnabled();
        });
        page->ShowContextMenu(QPoint(5, 5), area);
        CEventView::SetMenuHook({});
        // The page remembers the area after the menu is gone. The command update below depends on
        // that, as it is asked only after the menu has closed.
        EXPECT_EQ(page->GetLastMenuKind(), area);
        for (const Case& c : cases) {
            // A caption missing from the menu reads as false from the map, so it counts as
            // disabled and fails the check wherever true is expected.
            EXPECT_EQ(shown[QString::fromLatin1(c.caption)], c.on[area]) << c.caption << " area " << area;
            uikit::CmdUI ui(c.id);
            view->OnUpdateCmdUI(ui);
            EXPECT_EQ(ui.enabled, c.on[area]) << c.caption << " area " << area;
        }
    }
}


// The first line of row data for the default PCI setup: its six field names, each followed by a
// tab, then the line end. A paste or drop of rows is accepted only if these names match the grid's
// fields.
const std::string kPciFields = "Address\tData\tCommand\tBE#\tTransfer\tStatus\t\n";

TEST_F(StatisticsEventsPageTest, CopiedCellsRowsAndColumns) {
    ASSERT_NE(FileNew(0), nullptr);   // PCI
    // The model stores the digits in capitals and filled up: "a1" is read back, and copied, as
    // "xxxxxxA1".
    ASSERT_EQ(ev->ParseFieldText(0, 1, 0, "a1"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 1, 1, "b1"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 2, 0, "a2"), 0);
    // Columns 0 to 1 of rows 1 to 2, so Address and Data of two events.
    grid->SelectRange(0, 1, 1, 2);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    const QMimeData* data = uikit::ClipboardData();
    // The program's own format starts with the field names, so that a paste can tell where the
    // values belong. The plain text for other programs has the values only. The "-" shows a
    // missing format, which an empty text would hide.
    EXPECT_EQ(uikit::PrivateText(data, uikit::ClipFormat::EventCell).value_or("-"),
              "Address\tData\t\nxxxxxxA1\txxxxxxB1\nxxxxxxA2\txxxxxxxx");
    EXPECT_EQ(uikit::PlainText(data).value_or("-"), "xxxxxxA1\txxxxxxB1\nxxxxxxA2\txxxxxxxx");

    grid->ClearSelections();
    grid->SelectRows(1, 1);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    // Row data carries three parts: the field names, the names of the copied events and one line
    // of values for each event.
    EXPECT_EQ(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).value_or("-"),
              kPciFields + "StatPCI1\t\nxxxxxxA1\txxxxxxB1\txxxx\txxxxxxxx\txx\txxxxx");

    grid->ClearSelections();
    grid->SelectColumns(4, 4);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    // Column data has the field name and then one line for each of the eight events, with no event
    // names.
    EXPECT_EQ(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventColumn).value_or("-"),
              "Transfer\t\nxx\nxx\nxx\nxx\nxx\nxx\nxx\nxx");
    EXPECT_EQ(ev->GetEventCount(0), 8);   // Copy takes nothing away
}

// Pastes the same two rows twice to cover both rules for the position: after the current row when
// that is row 0, and before it otherwise.
TEST_F(StatisticsEventsPageTest, PastedRowsAreInsertedWhereTheCurrentRowSays) {
    ASSERT_NE(FileNew(0), nullptr);
    ASSERT_EQ(ev->ParseFieldText(0, 5, 0, "55"), 0);
    ASSERT_EQ(ev->ParseFieldText(0, 6, 0, "66"), 0);
    grid->SelectRows(5, 6);   // StatPCI5, StatPCI6
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    // Row 0 current: after row 0, in the clipboard's order.
    grid->ClearSelections();
    grid->GotoCell(0, 0);
    ASSERT_TRUE(ChooseMenu({"Edit", "Paste"}));
    // Eight events and two pasted ones make ten. Names already in use get "Copy_of_" in front, and
    // the values travel with their rows.
    std::vector<std::string> names = Names();
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names[1], "Copy_of_StatPCI5");
    EXPECT_EQ(names[2], "Copy_of_StatPCI6");
    EXPECT_EQ(ev->GetFieldText(0, 1, 0, 0), "xxxxxx55");
    EXPECT_EQ(ev->GetFieldText(0, 2, 0, 0), "xxxxxx66");
    EXPECT_EQ(Cell(-1, 1), "Copy_of_StatPCI5*");
    // Row 3 current: before row 3; the names are taken twice now.
    grid->ClearSelections();
    // After the first paste StatPCI1 stands at row 3. The second pair goes in before it, at 3 and
    // 4, and moves it to 5.
    grid->GotoCell(0, 3);
    ASSERT_TRUE(ChooseMenu({"Edit", "Paste"}));
    names = Names();
    ASSERT_EQ(names.size(), 12u);
    // "Copy_of_StatPCI5" is taken by the first paste, so the next free form has a number:
    // "Copy2_of_StatPCI5".
    EXPECT_EQ(names[3], "Copy2_of_StatPCI5");
    EXPECT_EQ(names[4], "Copy2_of_StatPCI6");
    EXPECT_EQ(names[5], "StatPCI1");
    EXPECT_EQ(ev->GetFieldText(0, 4, 0, 0), "xxxxxx66");
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_TRUE(doc->IsModified());
    // The counter page 0 follows the events (its slots).
    EXPECT_TRUE(OneCounterPerEvent());
}

TEST_F(StatisticsEventsPageTest, PastesThatDoNotFitAreRefusedWithTheirMessages) {
    ASSERT_NE(FileNew(0), nullptr);
    struct Case {
        uikit::ClipFormat format;
        std::string text;
        // Puts the grid into the state that decides what the paste expects: selected columns want
        // column data, selected rows want event patterns, and a current cell takes row data whose
        // fields match.
        std::function<void()> select;
        const char* message;
    };
    const Case cases[] = {
        {uikit::ClipFormat::EventRow, kPciFields + "R\t\n1", [&] { grid->SelectColumns(0, 0); },
         "The clipboard does not contain field columns"},
        {uikit::ClipFormat::EventRow, "Address\tData\t\nR\t\n1", [&] { grid->GotoCell(0, 2); },
         "The fields in current event are not the same as the fields in the clipboard"},
        {uikit::ClipFormat::EventColumn, "Address\t\n1", [&] { grid->SelectRows(1, 2); },
         "The clipboard does not contain event patterns"},
        {uikit::ClipFormat::EventRow, kPciFields + "ALL\t\n1", [&] { grid->GotoCell(0, 2); },
         "The word ALL is reserved as a specific event combination by the counter expressions,\n"
         "and can not be used as an event name"},
    };
    for (const Case& c : cases) {
        boxes.clear();
        grid->ClearSelections();
        // Runs after ClearSelections, so that no selection of the previous case decides for this
        // one.
        c.select();
        doc->SetModifiedFlag(false);
        uikit::PutOnClipboard(uikit::NewClipData(c.format, c.text, "1"));
        // Calls the handler directly, so the refusal comes from the paste itself and does not
        // depend on whether the menu entry is enabled.
        grid->OnEditPaste();
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].text, c.message);
        // A refused paste must change nothing at all: no event or field may have gone in before
        // the message.
        EXPECT_EQ(ev->GetEventCount(0), 8) << c.message;
        EXPECT_EQ(ev->GetFieldCount(0, 0), 6) << c.message;
    }
}

// Cut first copies all the selected rows and then deletes what it may, so the clipboard can hold
// an event that is still in the grid.
TEST_F(StatisticsEventsPageTest, CutRowsKeepAnEventTheCountersUse) {
    ASSERT_NE(FileNew(0), nullptr);
    CStatisticsEventCounter* counters = doc->GetSetupInterface()->GetEventCounter(0, 1);
    // Counter page 1 is emptied and then given one use of StatPCI3, which makes that event the
    // only one the delete has to refuse.
    for (int k = 0; k < counters->GetCounterCount(); ++k) counters->GetCounter(k)->SetEquation("");
    counters->GetCounter(0)->SetEquation("StatPCI3");
    grid->SelectRows(2, 4);
    ASSERT_TRUE(ChooseMenu({"Edit", "Cut"}));
    // All three are on the clipboard; StatPCI3 stays in the grid.
    const std::string rows = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).value_or("");
    // Each of the three names takes eight characters and a tab, 27 in all, and the line end makes
    // 28. The comparison thus covers the two heading lines and leaves the values out.
    EXPECT_EQ(rows.substr(0, kPciFields.size() + 28), kPciFields + "StatPCI2\tStatPCI3\tStatPCI4\t\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete event StatPCI3 because it is used by the counter event expressions!");
    const std::vector<std::string> left = {"StatPCI0", "StatPCI1", "StatPCI3", "StatPCI5", "StatPCI6", "StatPCI7"};
    EXPECT_EQ(Names(), left);
}

// Covers column data with a name that cannot be inserted, and then row data dropped on a heading,
// which replaces values instead of adding events.
TEST_F(StatisticsEventsPageTest, PastedColumnsAndDroppedRows) {
    ASSERT_NE(FileNew(0), nullptr);
    doc->GetSetup().SetExternalInputName(0, "Trig");
    // Column data naming the external input by its shown name: no column is
    // inserted for it, the following one still moves on.
    ASSERT_EQ(Column("Transfer"), 4);
    grid->ClearSelections();
    grid->GotoCell(0, 0);
    // Trig stands for column 0 and is passed over, so Transfer goes to column 1 and Address stays
    // at 0. The six fields become seven, and events 0 and 1 get "10" and "01".
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventColumn, "Trig\tTransfer\t\n1\t10\n0\t01", "1"));
    grid->OnEditPaste();
    ASSERT_EQ(ev->GetFieldCount(0, 0), 7);
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 0), "Address");
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 1), "Transfer");
    // The values went through the field's parser (a spare event parses them
    // the same way).
    ASSERT_EQ(ev->ParseFieldText(0, 7, 1, "10"), 0);
    EXPECT_EQ(ev->GetFieldText(0, 0, 1, 0), ev->GetFieldText(0, 7, 1, 0));
    ASSERT_EQ(ev->ParseFieldText(0, 7, 1, "01"), 0);
    EXPECT_EQ(ev->GetFieldText(0, 1, 1, 0), ev->GetFieldText(0, 7, 1, 0));
    // The two values have to differ, otherwise the comparisons above would also hold if neither
    // had been parsed.
    EXPECT_NE(ev->GetFieldText(0, 0, 1, 0), ev->GetFieldText(0, 1, 1, 0));

    // Row data dropped on a row heading overwrites the fields from that row
    // on and keeps the names.
    std::string fields;
    // Built from the present seven fields, because the drop needs names that match them.
    // kPciFields has only the original six, which is why the last drop in this test is refused.
    for (int c = 0; c < ev->GetFieldCount(0, 0); ++c) fields += ev->GetFieldDisplayName(0, 0, c) + "\t";
    const std::string rows = fields + "\nX\tY\t\n11\n22";
    // Dropped on row 3, the line "11" goes to event 3 and "22" to event 4. The names X and Y in
    // the data are not taken over.
    EXPECT_EQ(grid->OnDropText(-1, 3, grid::CGridDragRules::kDropRows, rows, 0), 1);
    EXPECT_EQ(grid->OnDropText(-1, 3, grid::CGridDragRules::kDropRows, rows, 1), 1);
    EXPECT_EQ(ev->GetFieldText(0, 3, 0, 0), "xxxxxx11");
    EXPECT_EQ(ev->GetFieldText(0, 4, 0, 0), "xxxxxx22");
    EXPECT_EQ(ev->GetEventName(0, 3), "StatPCI3");
    EXPECT_EQ(ev->GetEventName(0, 4), "StatPCI4");
    EXPECT_EQ(ev->GetEventCount(0), 8);
    // Rows of other fields are refused.
    EXPECT_EQ(grid->OnDropText(-1, 3, grid::CGridDragRules::kDropRows, kPciFields + "X\t\n5", 0), 0);
}

// Tries a paste above the limit, which must be refused as a whole, and then a smaller one with
// many equal names, which must go in completely.
TEST_F(StatisticsEventsPageTest, TenThousandPastedNamesEndInBoundedTime) {
    ASSERT_NE(FileNew(0), nullptr);
    std::string names, values;
    for (int n = 0; n < 10000; ++n) {
        names += "E" + std::to_string(n % 50) + "\t";
        // The z after the escape is no hex digit, so the string starts with the single character
        // 1. Neither this text nor the brackets and exclamation marks make a valid field value.
        values += "\x01zz-" + std::to_string(n) + "\t((((\t!!\n";
    }
    grid->GotoCell(0, 2);
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventRow, kPciFields + names + "\n" + values, "1"));
    grid->OnEditPaste();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The clipboard holds more than 4096 events");
    EXPECT_EQ(ev->GetEventCount(0), 8);
    // Fewer names: each repeated name gets its copy number, garbage values
    // are refused cell by cell.
    boxes.clear();
    names.clear();
    values.clear();
    for (int n = 0; n < 300; ++n) {
        names += "E" + std::to_string(n % 3) + "\t";
        values += "\x01zz-" + std::to_string(n) + "\t((((\t!!\n";
    }
    // Row 2 is still current, as the refused paste changed nothing, so the new events go in before
    // it.
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventRow, kPciFields + names + "\n" + values, "1"));
    grid->OnEditPaste();
    // The eight events and 300 pasted ones. The names repeat every three rows from index 2 on, so
    // E0 comes at 2, 5 and 8 and gets its copy names at 5 and 8.
    EXPECT_EQ(ev->GetEventCount(0), 308);
    EXPECT_EQ(ev->GetEventName(0, 2), "E0");
    EXPECT_EQ(ev->GetEventName(0, 5), "Copy_of_E0");
    EXPECT_EQ(ev->GetEventName(0, 8), "Copy2_of_E0");
}


// Checks each option while it is on, turns all of them off on the Customize page, and checks the
// same things again on the same open grid.
TEST_F(StatisticsEventsPageTest, TheStatisticsSetupOptionsTakeEffectAtOnce) {
    ASSERT_NE(FileNew(0), nullptr);
    view->window()->resize(1200, 800);
    view->show();
    QApplication::processEvents();
    QString hint;
    EXPECT_EQ(grid->OnTH_Hint(0, -1, 0, &hint), 1);
    EXPECT_FALSE(hint.isEmpty());
    EXPECT_TRUE(grid->GetShowGrid());
    EXPECT_TRUE(grid->GetFieldSwapping());

    // A heading dragged onto another moves the model's column in every event.
    const auto dragHeading = [&](int from, int to) {
        QRect a, b;
        grid->GetCellRect(from, -1, &a);
        grid->GetCellRect(to, -1, &b);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, a.center());
        // Built by hand so that the event reports the left button as held during the move, which
        // is what makes it a drag. The first button argument is NoButton, since the move itself
        // presses nothing.
        QMouseEvent move(QEvent::MouseMove, b.center(), grid->viewport()->mapToGlobal(b.center()), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, b.center());
    };
    doc->SetModifiedFlag(false);
    dragHeading(0, 1);
    // Looks at every event, because the swap has to move the field in all of them; a change of the
    // column order on the screen alone would not show here.
    for (int e = 0; e < ev->GetEventCount(0); ++e) {
        EXPECT_EQ(ev->GetFieldDisplayName(0, e, 0), "Data") << e;
        EXPECT_EQ(ev->GetFieldDisplayName(0, e, 1), "Address") << e;
    }
    EXPECT_TRUE(doc->IsModified());

    // Tools > Customize... on the "Statistics Setup" page: every switch off.
    ASSERT_TRUE(Popup("Customize..."));
    // The dialog is not handed to the test, so the page is searched among all top-level windows.
    // Only a visible one counts.
    CCustomizeStatisticsSetupPage* options = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* p : top->findChildren<CCustomizeStatisticsSetupPage*>())
            if (p->isVisible()) options = p;
    ASSERT_NE(options, nullptr);
    for (QCheckBox* box : options->findChildren<QCheckBox*>()) box->setChecked(false);
    // Applies the switches while the dialog stays open, so what is checked below cannot have
    // waited for its closing.
    options->ApplyStep();
    EXPECT_FALSE(grid->GetShowGrid());
    EXPECT_FALSE(grid->GetFieldSwapping());
    EXPECT_EQ(grid->OnTH_Hint(0, -1, 0, &hint), 0);
    EXPECT_EQ(grid->OnHint(0, 0, 0, &hint), 0);
    uikit::GridCell cell;
    grid->GetCell(0, 0, &cell);
    // A refused drag moves nothing.
    doc->SetModifiedFlag(false);
    // The same drag that worked before the switch was turned off. "Data" came to column 0 through
    // the first drag and must still be there.
    dragHeading(0, 1);
    EXPECT_EQ(ev->GetFieldDisplayName(0, 0, 0), "Data");
    EXPECT_EQ(ev->GetFieldDisplayName(0, 3, 0), "Data");
    EXPECT_FALSE(doc->IsModified());
    uikit::GridCell heading;
    grid->GetCell(0, -1, &heading);
    EXPECT_EQ(heading.GetText(), "Data");

    // Zoom and Wrap are the packet editor's only.
    for (unsigned id : {CEventView::kCmdZoomIn, CEventView::kCmdZoomOut, CEventView::kCmdWrap}) {
        uikit::CmdUI ui(id);
        view->OnUpdateCmdUI(ui);
        EXPECT_FALSE(ui.enabled) << id;
    }
}

// Opens page after page and checks that zoom and word wrap pass from one to the next through the
// stored profile values.
TEST_F(StatisticsEventsPageTest, PacketZoomAndWrapAreKeptForTheNextPage) {
    appbase::IFrameServices& services = appbase::FrameServices();
    struct Case { std::uint32_t stored; unsigned command; int to; };
    // Zooming goes to the next step and not by a fixed amount: out from 60 gives 40, and so does
    // out from 50, which is no step itself. A stored 0 is not taken as it is, because 40 would
    // then be the next step up and not 60.
    const Case cases[] = {{60, CEventView::kCmdZoomOut, 40}, {50, CEventView::kCmdZoomOut, 40},
                          {170, CEventView::kCmdZoomIn, 180}, {0, CEventView::kCmdZoomIn, 60}};
    for (const Case& c : cases) {
        // Written before FileNew, since the page takes its zoom from the profile when it is made.
        services.WriteProfileInt("StatisticsSetup", "ZoomFactor", c.stored);
        ASSERT_NE(FileNew(4), nullptr);
        ASSERT_NE(packet, nullptr);
        uikit::CmdUI ui(c.command);
        view->OnUpdateCmdUI(ui);
        EXPECT_TRUE(ui.enabled) << c.stored;
        ASSERT_TRUE(view->OnCmdMsg(c.command));
        EXPECT_EQ(page->GetZoom(), c.to) << c.stored;
        doc->OnCloseDocument();
        // Objects given to deleteLater live on until this event is delivered, and no event loop
        // runs here to do it. Without this line the profile would be read before the page had
        // written to it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the page goes, writing its zoom
        // The default 7 is none of the expected values, so an entry that was never written fails
        // the check.
        EXPECT_EQ(services.GetProfileInt("StatisticsSetup", "ZoomFactor", 7), static_cast<std::uint32_t>(c.to));
    }
    // Kept after reopening.
    ASSERT_NE(FileNew(4), nullptr);
    // 60 is what the last case of the loop left in the profile.
    EXPECT_EQ(page->GetZoom(), 60);
    // Wrap: toggled, written and taken by the next page.
    const bool wrap = page->GetWordWrap();
    uikit::CmdUI check(CEventView::kCmdWrap);
    view->OnUpdateCmdUI(check);
    EXPECT_TRUE(check.enabled);
    ASSERT_TRUE(view->OnCmdMsg(CEventView::kCmdWrap));
    EXPECT_EQ(packet->IsWrapMode(), !wrap);
    // The wrap setting is stored as soon as it is toggled, while the page is still open; the zoom
    // is stored only when the page goes.
    EXPECT_EQ(services.GetProfileInt("CustomizeEventPage", "Wordwrap", 7), wrap ? 0u : 1u);
    doc->OnCloseDocument();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(FileNew(4), nullptr);
    EXPECT_EQ(page->GetWordWrap(), !wrap);
    EXPECT_EQ(packet->IsWrapMode(), !wrap);
}



// File > Print follows the keyboard focus: with the focus inside the events page it must print the
// events. The output goes to a PDF file, whose text is read back.
TEST_F(StatisticsEventsPageTest, FilePrintWithTheFocusOnThePagePrintsTheEvents) {
    ASSERT_NE(FileNew(1), nullptr);
    view->window()->resize(1000, 700);
    view->window()->show();
    // A widget gets the keyboard focus only in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(view->window());
    // Eight digits fill the whole address, so no x is left; the print is searched for the same
    // value in capitals.
    Enter(Column("Address"), 2, "1234abcd");
    // The heading column widened for the new "*"; no heading is cut short,
    // also those scrolled out of the window.
    EXPECT_FALSE(grid->HeadingElided(-1, 2));
    const QFontMetricsF metrics(grid->font());
    // All columns are checked, not only the visible ones. Each must be wider than its heading plus
    // the cell margin on both sides.
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        uikit::GridCell h;
        grid->GetCell(c, -1, &h);
        EXPECT_GT(grid->GetColWidth(c), metrics.horizontalAdvance(h.GetText()) + 2 * uikit::GridCtrl::kCellMargin)
            << h.GetText().toStdString();
    }
    EXPECT_EQ(Cell(-1, 2), "StatPCIX2*");
    grid->setFocus();
    // The window's activation (and with it the focus) may come a moment later.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return page->isAncestorOf(QApplication::focusWidget()); },
                                  std::chrono::seconds(10)));
    QTemporaryDir dir;
    const QString file = dir.filePath("events.pdf");
    int asked = 0;
    // Takes the place of the print dialog: it directs the printer to the file and returns true to
    // go on. It refers to local variables, so it is taken out again right after the printing.
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    // Brings the commands up to date with the focus before the menu is used, since the focus
    // decides who handles Print.
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder({});
    EXPECT_EQ(asked, 1);
    const std::string text = qbtest::PdfText(file.toStdString(), 1);
    EXPECT_NE(text.find(doc->GetTitle() + " : Events"), std::string::npos) << text;
    std::string packed = text;   // the reader drops the footer's blanks
    // With the blanks gone, a footer such as "- 1 -" is found as "-1-" however the reader spaces
    // it.
    packed.erase(std::remove(packed.begin(), packed.end(), ' '), packed.end());
    EXPECT_NE(packed.find("-1-"), std::string::npos) << text;
    EXPECT_NE(text.find("StatPCIX2*"), std::string::npos) << text;
    EXPECT_NE(text.find("StatPCIX0"), std::string::npos) << text;
    EXPECT_NE(text.find("1234ABCD"), std::string::npos) << text;
    EXPECT_EQ(text.find("Counter Name"), std::string::npos) << text;   // not the counter page
}

TEST_F(StatisticsEventsPageTest, FilePrintWithTheFocusOnTheChartDefinitionsPrintsThem) {
    ASSERT_NE(FileNew(1), nullptr);
    view->window()->resize(1000, 700);
    view->window()->show();
    QApplication::setActiveWindow(view->window());
    // This local page is an index and hides the fixture's events page of the same name.
    // GetCurrentPage fills in both variables; only tab is used.
    int tab = 0, page = 0;
    view->GetCurrentPage(tab, page);
    CStatisticsControlView* charts = view->GetControlView(tab);
    ASSERT_NE(charts, nullptr);
    charts->GetGrid()->setFocus();
    // The window's activation (and with it the focus) may come a moment later.
    ASSERT_TRUE(qbtest::PumpUntil([&] { return charts->isAncestorOf(QApplication::focusWidget()); },
                                  std::chrono::seconds(10)));
    QTemporaryDir dir;
    const QString file = dir.filePath("charts.pdf");
    int asked = 0;
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    });
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder({});
    EXPECT_EQ(asked, 1);
    const std::string text = qbtest::PdfText(file.toStdString(), 1);
    // (The PDF reader gives "fi" as its ligature.)
    EXPECT_NE(text.find(doc->GetTitle() + " : Chart De"), std::string::npos) << text;
    EXPECT_NE(text.find("Event Counting"), std::string::npos) << text;
    // The last two checks make sure that neither the events nor the counter page was printed
    // instead.
    EXPECT_EQ(text.find(" : Events"), std::string::npos) << text;
    EXPECT_EQ(text.find("Counter Name"), std::string::npos) << text;
}

// ---- the PCI Express packet editor --------------------------------------------

class StatisticsPacketEditorTest : public StatisticsEventsPageTest {
protected:
    // Each test of this class starts with an open PCI Express setup, so grid is null here and only
    // packet may be used.
    void SetUp() override {
        StatisticsEventsPageTest::SetUp();
        ASSERT_NE(FileNew(4), nullptr);
        ASSERT_NE(packet, nullptr);
        // Counter page 1 counts nothing unless a test says so.
        CStatisticsEventCounter* counters = doc->GetSetupInterface()->GetEventCounter(0, 1);
        // An event used in these equations cannot be deleted, so they are emptied first. A setup
        // without this counter page is passed over.
        for (int k = 0; counters && k < counters->GetCounterCount(); ++k) counters->GetCounter(k)->SetEquation("");
    }
    // Looks the event up in the setup at each call, and at() throws for a row out of range. Ask
    // again after an insert or delete, because the same row number then means another event.
    CEventPattern* Event(int row) const { return doc->GetSetup().GetSubSetup(0)->GetEvents().at(static_cast<std::size_t>(row)); }
    // The search needs the row, because the rows hold packets of different types, each with its
    // own fields. Names are compared exactly, including blanks as in "  Dir  "; -1 means that this
    // row has no such field.
    int FieldIndex(int row, const std::string& name) const {
        for (int f = 0; f < Event(row)->GetFieldCount(); ++f)
            if (Event(row)->GetField(f)->GetName() == name) return f;
        return -1;
    }
    // Hands the value straight to the end of an edit, without opening an editor. True means that
    // the value was accepted.
    bool Edit(int col, int row, const std::string& value) {
        packet->MoveToCell(col, row);
        int cancel = 0;
        return packet->OnEndEdit(col, row, nullptr, value, &cancel) != 0;
    }
};

TEST_F(StatisticsPacketEditorTest, InsertEventKindsGiveTheirPacketTypes) {
    ASSERT_EQ(packet->GetRowCount(), 8);
    struct Kind { const char* name; int kind; int type; };
    // Each entry has the event name, the number of the dialog's type button and the packet type
    // the new event must get: button 2, for example, has to give type 21.
    const Kind kinds[] = {{"T", 0, 1}, {"D", 1, 16}, {"P", 2, 21}, {"S", 3, 25}, {"L", 4, 26}};
    for (const Kind& k : kinds) {
        modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
            auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
            if (!insert) return QDialog::Rejected;
            insert->show();
            insert->NameEdit()->setText(QString::fromLatin1(k.name));
            insert->PacketTypeButton(k.kind)->setChecked(true);
            insert->PositionButton(0)->setChecked(true);   // Before the first event: there is no fixed row
            insert->accept();
            return insert->result();
        };
        packet->MoveToCell(0, 0);
        ASSERT_TRUE(Popup("Insert Event..."));
        modalAnswer = {};
        ASSERT_EQ(Event(0)->GetName(), k.name);
        EXPECT_EQ(Event(0)->GetPacketType(), k.type) << k.name;
        // A row has as many columns as its own event has fields, so the check is made for each new
        // row and not once for the whole table.
        EXPECT_EQ(packet->GetRowColumnCount(0), Event(0)->GetFieldCount());
        // The label carries the "*" only if the new event already holds a pattern, so the expected
        // text is derived from the event itself.
        EXPECT_EQ(packet->GetCellLabelText(0, 0), std::string(k.name) + (Event(0)->IsDontCare() ? "" : "*"));
    }
    // The eight events of the new setup and the five inserted ones.
    EXPECT_EQ(packet->GetRowCount(), 13);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_TRUE(OneCounterPerEvent());
    // A taken name: the packet editor's wording.
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        // The first answer raises the message. When the dialog then comes again, boxes is no
        // longer empty and it is rejected, which ends the loop.
        if (!insert || !boxes.empty()) return QDialog::Rejected;
        insert->show();
        insert->NameEdit()->setText(QStringLiteral("T"));
        insert->accept();
        return insert->result();
    };
    ASSERT_TRUE(Popup("Insert Event..."));
    modalAnswer = {};
    ASSERT_EQ(boxes.size(), 1u);
    // The packet editor says "since" where the grid says "because", so the two texts cannot be
    // shared.
    EXPECT_EQ(boxes[0].text, "Cannot insert a new event named\n\nT,\n\nsince an event with the same name exists");
}

TEST_F(StatisticsPacketEditorTest, FieldsGoInAndOutOfEveryRowOfTheTypeRowZeroIncluded) {
    const int type = Event(0)->GetPacketType();
    std::vector<int> sameType;
    for (int r = 0; r < packet->GetRowCount(); ++r)
        if (Event(r)->GetPacketType() == type) sameType.push_back(r);
    // At least two rows of the type are needed, otherwise the test could not tell a change of one
    // row from a change of all of them.
    ASSERT_GE(sameType.size(), 2u);
    const CFieldDefinitionArray* defs = page->Model()->GetFieldDefinitions(0, 0, type);
    ASSERT_NE(defs, nullptr);
    CFieldDefinition* extra = nullptr;
    for (CFieldDefinition* d : *defs)
        if (FieldIndex(0, d->GetName()) < 0 && !(d->GetFlags() & 0x100)) extra = d;
    // The loop above chose the last definition that row 0 does not yet have and whose flags lack
    // 0x100.
    ASSERT_NE(extra, nullptr);
    packet->MoveToCell(1, 0);
    packet->InsertFields({extra});
    for (int r : sameType) {
        const int at = FieldIndex(r, extra->GetName());
        // The insert was made with column 1 current, so the new field must come after columns 0
        // and 1.
        EXPECT_GE(at, 2) << r;
        EXPECT_EQ(packet->GetRowColumnCount(r), Event(r)->GetFieldCount()) << r;
        // The EXPECT above does not stop the test, so this keeps -1 from being used as a column.
        if (at >= 0) {
            EXPECT_EQ(packet->GetCellLabelText(at, r), extra->GetName()) << r;
        }
    }
    EXPECT_TRUE(doc->IsModified());
    // Deleted again from every row of the type.
    const int at = FieldIndex(0, extra->GetName());
    packet->ClearSelection();
    packet->MoveToCell(at, 0);
    // A block of one cell in row 0 is enough: the delete takes the field out of the other rows of
    // the type as well.
    packet->SelectBlock(at, 0, at, 0);
    ASSERT_TRUE(Popup("Delete Field(s)"));
    for (int r : sameType) EXPECT_EQ(FieldIndex(r, extra->GetName()), -1) << r;
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    // A required field: reported once, for the current row.
    const int fmt = FieldIndex(0, "FmtType");
    ASSERT_GE(fmt, 0);
    packet->ClearSelection();
    packet->MoveToCell(fmt, 0);
    packet->SelectBlock(fmt, 0, fmt, 0);
    ASSERT_TRUE(Popup("Delete Field(s)"));
    // Several rows share this type, but the refusal must not be repeated for each of them.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete field FmtType since it is always required by the event!");
}

TEST_F(StatisticsPacketEditorTest, EventsDeletedByTheNameColumnUnlessTheCountersUseThem) {
    CStatisticsEventCounter* counters = doc->GetSetupInterface()->GetEventCounter(0, 1);
    // The names are copied before the delete, because the rows move up afterwards and Event(1) is
    // then another event.
    const std::string second = Event(1)->GetName();
    counters->GetCounter(0)->SetEquation(second);
    // Rows 0 to 2 with the name column: row 0 goes too (no fixed row), row 1
    // is used by counter page 1.
    const std::string third = Event(2)->GetName(), fourth = Event(3)->GetName();
    packet->MoveToCell(0, 0);
    packet->SetRowSelectionMode(true);
    packet->Selection()->StartBlock(0, 0);
    // The block covers columns 0 to 1 of rows 0 to 2. As it includes the name column, Delete
    // removes whole events rather than fields.
    packet->Selection()->ExtendBlock(1, 2);
    ASSERT_TRUE(ChooseMenu({"Edit", "Delete"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete event " + second + " because it is used by the counter event expressions!");
    ASSERT_EQ(packet->GetRowCount(), 6);
    // Of rows 0, 1 and 2 only row 1 was kept, so it moves up to row 0 and the former row 3 follows
    // at row 1. Eight rows less two leave six.
    EXPECT_EQ(Event(0)->GetName(), second);
    EXPECT_EQ(Event(1)->GetName(), fourth);
    EXPECT_NE(Event(1)->GetName(), third);
    EXPECT_TRUE(OneCounterPerEvent());
}

TEST_F(StatisticsPacketEditorTest, RetypedRowZeroAndTheRowClipboard) {
    // Row 0, a TLP, retyped by its packet-type field to an ordered set: the
    // row is rebuilt, the cursor on its last column.
    int plpRow = -1;
    // The row is found by its packet type 21; if several have it, the last one is used.
    for (int r = 0; r < packet->GetRowCount(); ++r)
        if (Event(r)->GetPacketType() == 21) plpRow = r;
    ASSERT_GE(plpRow, 0);
    const std::string name = Event(plpRow)->GetName();
    // The new value in column 2 changes the packet type, so the fields of the row are replaced.
    // The checks below want the name kept, the column count of the new type, and the cursor on the
    // last of the new columns.
    ASSERT_TRUE(Edit(2, plpRow, "4A"));
    EXPECT_EQ(Event(plpRow)->GetName(), name);
    EXPECT_GE(Event(plpRow)->GetPacketType(), 22);
    EXPECT_EQ(packet->GetCurrentCol(), packet->GetRowColumnCount(plpRow) - 1);
    EXPECT_EQ(packet->GetRowColumnCount(plpRow), Event(plpRow)->GetFieldCount());
    EXPECT_TRUE(OneCounterPerEvent());

    // A whole row copies as row data headed by "Packet".
    packet->ClearSelection();
    packet->MoveToCell(0, 0);
    // With the cursor in column 0 the selection becomes the whole row, so Copy produces row data
    // and not cell data.
    packet->SelectionFollowsColumn();
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    const std::string row = uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventRow).value_or("");
    // rfind with position 0 looks only at the very start, so this says that the text begins with
    // these headings.
    EXPECT_EQ(row.rfind("Packet\t  Dir  \t", 0), 0u) << row;
    // Onto a row of another type: the fields message.
    int dllp = -1;
    for (int r = 0; r < packet->GetRowCount(); ++r)
        if (Event(r)->GetPacketType() == 16) dllp = r;
    ASSERT_GE(dllp, 0);
    packet->ClearSelection();
    packet->MoveToCell(0, dllp);
    packet->SelectionFollowsColumn();
    // The clipboard still holds row 0. The target row is of type 16 and has other fields, so the
    // paste must be refused.
    ASSERT_TRUE(ChooseMenu({"Edit", "Paste"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The fields in current event are not the same as the fields in the clipboard");
}


TEST_F(StatisticsPacketEditorTest, DirectionSpinsCellCopiesAndRefusedColumnData) {
    // Row 0 is an event of its own: its direction spins up xx -> 01 -> 10 -> xx
    // and down the other way.
    ASSERT_EQ(Event(0)->GetField(1)->GetName(), "  Dir  ");
    std::string seen = Event(0)->GetField(1)->GetText(0);
    // Code 16 steps up and 17 steps down. Three steps each way bring the three values xx, 01 and
    // 10 round to the start, and the collected text shows every value on the way.
    for (int code : {16, 16, 16, 17, 17, 17}) {
        packet->MoveToCell(1, 0);
        packet->OnCellTypeEvent(3, 1, 0, code, 0);
        seen += " " + Event(0)->GetField(1)->GetText(0);
    }
    EXPECT_EQ(seen, "xx 01 10 xx 10 01 xx");
    EXPECT_TRUE(doc->IsModified());

    // Two neighbouring cells copy as cell data.
    packet->ClearSelection();
    packet->MoveToCell(1, 0);
    // One row, columns 1 and 2. The result has the two field names in its first line and the two
    // values in the next.
    packet->SelectBlock(1, 0, 2, 0);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    EXPECT_EQ(uikit::PrivateText(uikit::ClipboardData(), uikit::ClipFormat::EventCell).value_or("-"),
              "  Dir  \tFmtType\t\nxx\txx");
    // Column data is not the packet editor's: nothing changes.
    uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventColumn, "  Dir  \t\n01", "01"));
    doc->SetModifiedFlag(false);
    packet->ClearSelection();
    packet->MoveToCell(1, 0);
    uikit::CmdUI paste(res::ID_EDIT_PASTE);
    view->OnUpdateCmdUI(paste);
    EXPECT_FALSE(paste.enabled);
    // The command is disabled, as just checked, but the handler is called all the same: it must
    // ignore column data by itself, with no message and no change.
    packet->OnPaste();
    EXPECT_EQ(Event(0)->GetField(1)->GetText(0), "xx");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

} // namespace events_page
namespace events_page {

// The CmdDWORD cells of a PCI-X event table, read from their pixels: the
// spin arrows show on the current cell only, beside its value (no ink of the
// value under them); the other cells show their value alone.
void ExpectSpinArrowsBesideTheValue(uikit::GridCtrl* grid, int col)
{
    // Row 2 becomes the current cell, and rows 1 and 3 beside it serve as the cells that must show
    // no arrows.
    grid->GotoCell(col, 2);
    // Done before the picture is taken, because a selection's colours would upset the comparison
    // with the plain background.
    grid->ClearSelections();
    grid->repaint();
    const QImage image = grid->viewport()->grab().toImage();
    const QColor button = QApplication::palette().color(QPalette::Button);
    const QRgb white = grid->viewport()->palette().color(QPalette::Base).rgb();
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        QRect rect;
        grid->GetCellRect(col, row, &rect);
        // The pixels of each cell are read directly, so the cell has to lie fully inside the
        // picture; a column scrolled out of the window stops the test here.
        ASSERT_TRUE(image.rect().contains(rect));
        // The start values mean that nothing was found: a buttonLeft past the right edge says
        // there are no arrows, and an inkRight of -1 says no value was drawn.
        int buttonLeft = rect.right() + 1, inkLeft = rect.right() + 1, inkRight = -1;
        // The outermost pixels are left out on all four sides, so that grid lines are not taken
        // for buttons or ink. The leftmost pixel of the button colour marks where the arrows
        // begin.
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x = rect.left() + 1; x < rect.right(); ++x)
                if (image.pixel(x, y) == button.rgb())
                    buttonLeft = std::min(buttonLeft, x);
        // The value's ink: dark pixels left of the buttons (the arrows' own
        // black lies inside them).
        for (int y = rect.top() + 1; y < rect.bottom(); ++y)
            for (int x = rect.left() + 1; x < buttonLeft; ++x)
                if (image.pixel(x, y) != white && qGray(image.pixel(x, y)) < 128)
                    inkLeft = std::min(inkLeft, x), inkRight = std::max(inkRight, x);
        EXPECT_GE(inkRight, 0) << "no value drawn";
        // The value's text rectangle: from its first ink, as wide as the
        // text is in the cell's font.
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        const QFontMetrics metrics(cell.GetFont() ? *cell.GetFont() : grid->font());
        // The search for ink ended at the buttons, so inkRight could never show an overlap. The
        // right end is therefore worked out from the first ink and the measured text width, which
        // also counts what the arrows would cover.
        const int textRight = inkLeft + metrics.horizontalAdvance(cell.GetText());
        if (row == 2) {
            EXPECT_LE(buttonLeft, rect.right()) << "no arrows on the current cell";
            EXPECT_LT(textRight, buttonLeft) << "the value runs under the arrows";
        } else {
            EXPECT_GT(buttonLeft, rect.right()) << "arrows on a cell that is not current";
        }
    }
}

// Runs the same pixel check on two grids that draw this field: the one of the statistics setup and
// the one of the analyzer setup.
TEST_F(StatisticsEventsPageTest, SpinArrowsOfCmdDwordShowBesideTheValueOfTheCurrentCellOnly) {
    Frame()->resize(1600, 1000);
    Frame()->show();
    ASSERT_NE(FileNew(1), nullptr);   // PCI-X
    view->window()->show();
    QApplication::processEvents();
    {
        // The block limits this label to the first check, so a failure in the second one is
        // reported only under its own label.
        SCOPED_TRACE("statistics setup");
        const int dword = Column("CmdDWORD");
        ASSERT_GE(dword, 0);
        ExpectSpinArrowsBesideTheValue(grid, dword);
    }
    // The analyzer setup that the program opened for the PCI-X board.
    const std::vector<CSetupDoc*> setups = DocumentsOf<CSetupDoc>(res::IDR_SETUP);
    ASSERT_FALSE(setups.empty());
    CSetupView* setupView = setups.back()->GetSetupView();
    ASSERT_NE(setupView, nullptr);
    setupView->window()->show();
    // Brought to the front so that the grid about to be read is shown and laid out, not hidden
    // behind the statistics setup.
    setupView->window()->raise();
    QApplication::processEvents();
    CEventPatternInterface* fields = setups.back()->GetEventPatternInterface();
    // Searched again in the analyzer setup's own fields, because the column number found above
    // belongs to the statistics setup.
    int dword = -1;
    for (int c = 0; c < fields->GetFieldCount(0, 0); ++c)
        if (fields->GetFieldDisplayName(0, 0, c) == "CmdDWORD") dword = c;
    ASSERT_GE(dword, 0);
    SCOPED_TRACE("analyzer setup");
    ExpectSpinArrowsBesideTheValue(setupView->GetEventView(0)->GetGrid(), dword);
}

} // namespace events_page
