// The statistics setup window in the program, on Qt's offscreen platform:
// its tabs and panes, the counter page view's grid (check boxes, names, the
// "..." button, hints, Select All and None from its popup menu), the event
// counter equation editor, the Run page of the options and the printed
// counter page.
#include "app/ui/AppFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CLexEdit.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "statistics/ui/CEventExpressionEditDlg.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupOptionRunPropPg.h"
#include "statistics/ui/CStatisticsSetupOptionSheet.h"
#include "statistics/ui/CStatisticsSetupOptionsGeneralPropPg.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "statistics/ui/StatisticsRunWorkspace.h"
#include "panes/options/ui/CCustomizeStatisticsSetupPage.h"
#include "support/BoardRecord.h"
#include "support/GridInView.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"
#include "uikit/PropertyPage.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPdfWriter>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cstring>
#include <functional>

namespace {

using qbtest::AppFixture;

// Counts the beeps since the last reset. It has file scope because the hook is a plain function
// pointer, which cannot carry a reference to the fixture. Tests compare running totals, so a step
// that adds a beep shifts the later numbers in the same test.
int g_beeps = 0;
// Stands in for the real beep. The argument is ignored, so tests can tell how often the grid or
// the editor beeped but not with which sound.
void CountBeep(int) { ++g_beeps; }

// A page record as a .ssp file holds it, written here byte by byte:
// u32 version 1, name, u32 mode, u32 kind, u32 reserved, u32 count, then per
// counter u32 version 1, name, equation, u32 position, description, u32 enabled.
struct Bytes {
    // The record built so far. LoadThreeCounterPage streams from it directly, so the object has to
    // outlive the archive that reads it.
    std::vector<std::uint8_t> b;
    Bytes& u32(std::uint32_t v) {
        // Writes the low byte first, whatever the byte order of the machine: 0x0102 becomes 02 01
        // 00 00. Returning the object lets a whole record be written as one chain of calls in file
        // order.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& str(const std::string& s) {
        // The length goes in front as a single byte, with no terminator after the text, so "Three"
        // becomes 05 and five letters. Keep strings at 255 bytes or fewer, or the length no longer
        // matches the text.
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// Runs the whole program for each test and drives it through real events. Modal dialogs are
// answered by modalAnswer, message boxes by answer, and what was shown is collected in boxes and
// dialogs. Install the answer before the click or command that opens the dialog, since the dialog
// runs inside that call. FileNew clears modalAnswer, so a test sets its own after creating the
// document.
class StatisticsSetupWindowTest : public AppFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because Start needs it. If Start fails, the fatal assertion
        // ends SetUp and GoogleTest skips the test body, but TearDown still runs.
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        g_beeps = 0;
        grid::SetErrorBeepHook(&CountBeep);
        // The record of an unreadable default template is kept in static state, beyond the life of
        // a window. Without this reset, a test that ran earlier in the same process could silence
        // the message another test waits for.
        CStatisticsSetupView::ResetDefaultTemplateFailed();
    }
    void TearDown() override {
        // The hooks are process-wide, so they are taken out here, before the base class closes the
        // program. The installed workspace can be a local of the test body that no longer exists
        // by now, and nothing may reach it during the shutdown.
        grid::SetErrorBeepHook(nullptr);
        CStatisticsEventCounterCtrlView::SetMenuHook({});
        stats_ui::IStatisticsRunWorkspace::Install(nullptr);
        AppFixture::TearDown();
    }
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // File > New, the sheet answered with "Statistics Setup".
    CStatisticsSetupDoc* FileNew(int board) {
        // The board decides which setup File New creates. In these tests board 0 gives the tabbed
        // window with three sub-setups and board 4 the window with a single one.
        SendBoardRecord(qbtest::SimulatorBoardRecord(board));
        // Taken before the command runs, so that success can be recognised below as exactly one
        // document more.
        const std::size_t before = Docs().size();
        modalAnswer = [](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            // A dialog other than the expected sheet is rejected, so an unexpected one cannot
            // block the test. It shows up as a missing document instead.
            if (!sheet) return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
            // Goes through the real button, so the sheet's own OK handling runs and sets the
            // result returned below.
            sheet->OkButton()->click();
            return dialog.result();
        };
        app->OnCmdMsg(res::ID_FILE_NEW_SHEET);
        // Removes the sheet's answer so that it cannot reply to a later dialog. This also drops
        // any answer the caller had set before the call.
        modalAnswer = {};
        const std::vector<CStatisticsSetupDoc*> docs = Docs();
        // A null return means that no document, or more than one, was added. Callers assert on it
        // before using the pointer.
        return docs.size() == before + 1 ? docs.back() : nullptr;
    }
    static CStatisticsEventCounterGrid* Grid(CStatisticsSetupView* view, int tab) {
        // The tab has to exist: GetCounterPageView gives null for an index outside the tabs, and
        // the result is used here without a check.
        return view->GetCounterPageView(tab)->GetGrid();
    }
    static uikit::GridCell Cell(CStatisticsEventCounterGrid* grid, int col, int row) {
        // Reads what the grid holds for display, not the model, so comparing both shows whether
        // the view was refreshed. Row -1 is the heading line and column -1 the side heading.
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell;
    }
    static QPoint Centre(CStatisticsEventCounterGrid* grid, int col, int row) {
        // The point is in viewport coordinates, so the mouse events that use it must be sent to
        // the grid's viewport and not to the grid itself.
        return qbtest::CellInView(*grid, col, row).center();
    }
    static void ClickUse(CStatisticsEventCounterGrid* grid, int row) {
        // Aims at the box inside column 0, not at the middle of the cell, using the same geometry
        // class the cell type provides. On a row without a box the click still lands where the box
        // would be. The assertion for an empty rectangle ends this helper but not the calling
        // test.
        const QRect rect = qbtest::CellInView(*grid, 0, row);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, uikit::GridCheckBoxType::BoxRect(rect).center());
    }
    static void ClickEllipsis(CStatisticsEventCounterGrid* grid, int row) {
        // Presses and releases on the button drawn in column 2. The editor runs modally inside
        // this call, so modalAnswer has to be ready, and when the call returns the editor has been
        // answered.
        const QRect rect = qbtest::CellInView(*grid, 2, row);
        ASSERT_FALSE(rect.isEmpty());
        const QPoint at = uikit::GridEllipsisType::ButtonRect(rect).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // The event counter equation editor, when the program runs it: shown
    // (which fills it), then handed to f; cancelled unless f ends it.
    void OnEditor(std::function<void(CEventExpressionEditDlg&)> f) {
        // Takes f by value, so the function object lives as long as the answer does. Variables
        // that f captures by reference must outlive it too, which is why callers clear modalAnswer
        // when they are done.
        modalAnswer = [f](QDialog& dialog) -> std::optional<int> {
            auto* d = qobject_cast<CEventExpressionEditDlg*>(&dialog);
            if (!d) return QDialog::Rejected;
            d->show();
            f(*d);
            // A dialog that f left open counts as cancelled. If f closed it with accept() or
            // reject(), the dialog's own result is passed on, so an OK that was refused does not
            // count as accepted.
            return d->isVisible() ? QDialog::Rejected : d->result();
        };
    }
    // Chooses a caption of the counter page view's popup menu, opened by a
    // right click on a cell.
    void Popup(CStatisticsEventCounterCtrlView* view, const QString& caption) {
        bool chosen = false;
        // The hook receives the menu in place of a user and runs while the event below is being
        // sent. It captures locals by reference and is therefore removed again before this
        // function returns.
        CStatisticsEventCounterCtrlView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (Caption(a) == caption) { a->trigger(); chosen = true; }
        });
        CStatisticsEventCounterGrid* grid = view->GetGrid();
        // Opens the menu from the name cell of the first row. The event carries both the viewport
        // position and the matching global one, as a real right click does.
        const QPoint at = Centre(grid, 1, 0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        CStatisticsEventCounterCtrlView::SetMenuHook({});
        // Catches a caption that is missing from the menu. Otherwise the test would carry on as if
        // the command had run.
        ASSERT_TRUE(chosen) << caption.toStdString();
    }
    // A counter page "Three" of three counters at page 1 of sub-setup 0:
    // "A" (StatPCI0, enabled, described), "B" (disabled), one without name.
    void LoadThreeCounterPage(CStatisticsSetupDoc* doc, const std::string& e0, const std::string& e1) {
        // Loads through the page's own Serialize, so names, equations, ticks and descriptions
        // arrive together as they would from a file. The page at index 1 must already exist, and
        // e0 and e1 must be names of events in sub-setup 0. The view is not told, so callers use
        // ShowCounterPage(1) afterwards to fill the grid.
        Bytes r;
        // The page header: version 1, the name, three zero words and the count. The count of 3
        // must match the number of counter records that follow.
        r.u32(1).str("Three").u32(0).u32(0).u32(0).u32(3);
        // The equation is simply the name of one event, so enabling this counter uses one event.
        // The last word, 1, makes it enabled; the two counters below end in 0.
        r.u32(1).str("A").str(e0).u32(0).str("counts " + e0).u32(1);
        r.u32(1).str("B").str(e1).u32(0).str("").u32(0);
        r.u32(1).str("").str("").u32(0).str("").u32(0);
        plat::MemoryStream stream(r.b);
        plat::Archive ar(stream, plat::Archive::Mode::Load);
        doc->GetSetupInterface()->GetEventCounter(0, 1)->Serialize(ar);
    }
    static std::string EventName(CStatisticsSetupDoc* doc, int sub, int index) {
        // at() throws for an index past the last event, so a setup with fewer events than a test
        // expects fails here and does not return a wrong name.
        return doc->GetSetup().GetSubSetup(sub)->GetEvents().at(static_cast<std::size_t>(index))->GetName();
    }
};

// ---- the window -----------------------------------------------------------------

TEST_F(StatisticsSetupWindowTest, TabsAndPanesOfOneAndOfThreeSubSetups) {
    // PCI: three tabs, each a splitter of the three panes at a third each.
    CStatisticsSetupDoc* pci = FileNew(0);
    ASSERT_NE(pci, nullptr);
    CStatisticsSetupView* view = pci->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->IsTabbed());
    ASSERT_EQ(view->GetTabCount(), 3);
    const char* names[] = {"TRANSFER", "STANDARD", "CLOCK"};
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(view->GetTabs()->tabText(tab), names[tab]);
        QSplitter* splitter = view->GetSplitter(tab);
        ASSERT_NE(splitter, nullptr);
        ASSERT_EQ(splitter->count(), 3);
        // The order of the panes is part of what is checked: events first, the counter page in the
        // middle, the control pane last.
        EXPECT_EQ(splitter->widget(0), view->GetEventView(tab));
        EXPECT_EQ(splitter->widget(1), view->GetCounterPageView(tab));
        EXPECT_EQ(splitter->widget(2), view->GetControlView(tab));
        EXPECT_EQ(view->GetCounterPageView(tab)->GetSubSetupIndex(), tab);
        EXPECT_EQ(Grid(view, tab)->property("controlId").toInt(), 2345);
        // Starts from the viewport, the innermost widget, because that is the one that receives
        // mouse events. The search has to climb through grid, pane, splitter and tabs to reach the
        // view.
        EXPECT_EQ(CStatisticsSetupView::FindFromChild(Grid(view, tab)->viewport()), view);
    }
    // Indexes on both sides of the valid range 0 to 2 give null and do not fall back to a
    // neighbouring tab.
    EXPECT_EQ(view->GetCounterPageView(3), nullptr);
    EXPECT_EQ(view->GetCounterPageView(-1), nullptr);
    view->resize(900, 600);
    // The tab widget is larger than the 900 by 600 window by 6 pixels on the left, right and
    // bottom: it runs from -6 to 906 across and from 0 to 606 down. The top edge stays in line
    // with the window.
    EXPECT_EQ(view->GetTabs()->geometry(), QRect(-6, 0, 912, 606));
    // Tab 1 is brought to the front and pending events are handled before measuring, because a
    // page that has not been laid out yet has no meaningful pane sizes.
    view->GetTabs()->setCurrentIndex(1);
    QApplication::processEvents();
    const QList<int> sizes = view->GetSplitter(1)->sizes();
    ASSERT_EQ(sizes.size(), 3);
    // Two pixels of difference are allowed, since the handles take some of the width and the rest
    // need not divide by three.
    EXPECT_LE(std::abs(sizes[0] - sizes[1]), 2) << sizes[0] << " " << sizes[1];
    EXPECT_LE(std::abs(sizes[1] - sizes[2]), 2) << sizes[1] << " " << sizes[2];
    EXPECT_GT(sizes[1], 100);
    // Starts at values that are no valid index, so the checks also prove that both arguments were
    // written.
    int tab = -1, page = -1;
    view->GetCurrentPage(tab, page);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(page, 0);

    // PCI Express: one sub-setup, one splitter over the whole window; the
    // view state is 1, 0, 1, the page.
    CStatisticsSetupDoc* pcie = FileNew(4);
    ASSERT_NE(pcie, nullptr);
    CStatisticsSetupView* single = pcie->GetSetupView();
    ASSERT_FALSE(single->IsTabbed());
    EXPECT_EQ(single->GetTabs(), nullptr);
    EXPECT_EQ(single->GetTabCount(), 1);
    single->resize(700, 500);
    // Without tabs the splitter takes the client area exactly, with none of the 6-pixel overhang
    // that the tabbed window has.
    EXPECT_EQ(single->GetSplitter(0)->geometry(), QRect(0, 0, 700, 500));
    // Page 1 is chosen so that the stored page differs from 0. A state that was left out or zeroed
    // would otherwise look right.
    single->GetCounterPageView(0)->GetTabBar()->setCurrentIndex(1);
    const CStatisticsViewState state = single->GetViewState();
    EXPECT_EQ(state.activeTab, 0u);
    EXPECT_EQ(state.pages, std::vector<std::uint32_t>{1u});
    // Answers the Save As dialog with a path in the test's own environment. The responder stays
    // installed after this command, so a later file dialog would get the same path until it is
    // replaced.
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, env.Path("single.ssp"), 1};
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    const std::vector<std::uint8_t> file = plat::ReadFileBytes(env.Path("single.ssp")).value_or(std::vector<std::uint8_t>{});
    // After the header text and the file version 1.0: the view state words.
    const std::size_t at = 1 + std::strlen("Quorbit Statistics Setup File") + 8;
    // The header is one length byte, 29 characters and 8 bytes of version, so the view state
    // begins at offset 38. Its four words take 16 bytes, and the size is checked first so that the
    // iterators below stay inside the file.
    ASSERT_GE(file.size(), at + 16);
    Bytes expected;
    // In order: version 1, active tab 0, one tab, page 1 of that tab.
    expected.u32(1).u32(0).u32(1).u32(1);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + 16)),
              expected.b);
    // boxes.front() is safe to write here although the list should be empty, because GoogleTest
    // evaluates the streamed message just when the check fails.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupWindowTest, AStoredPageBeyondTheTabsPagesSelectsItsLastPage) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    // The new setup has two counter pages in this sub-setup. The copy goes in at index 2, behind
    // them, which makes 2 the last valid page.
    ASSERT_TRUE(doc->GetSetupInterface()->InsertEventCounterCopy(0, 2, "Third", 0));
    ASSERT_EQ(doc->GetSetupInterface()->GetEventCounterCount(0), 3);
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, env.Path("three.ssp"), 1};
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    // Closed before the file is altered and opened again, so the count of one document inside the
    // loop refers to the reopened file.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_CLOSE));
    std::vector<std::uint8_t> file = plat::ReadFileBytes(env.Path("three.ssp")).value_or(std::vector<std::uint8_t>{});
    // Words: version, active tab, tab count, then tab 0's page.
    const std::size_t tab0 = 1 + std::strlen("Quorbit Statistics Setup File") + 8 + 12;
    // The page of tab 0 starts at 1 + 29 + 8 + 12 = 50. The 12 bytes required from there are the
    // page words of the three tabs, 4 bytes each.
    ASSERT_GE(file.size(), tab0 + 12);
    // Covers a page far past the end, the first one past it, the last valid one and one in the
    // middle. With three pages, 7 and 3 fall back to 2, while 2 and 1 are kept.
    struct Case { std::uint32_t stored; int selected; } cases[] = {{7, 2}, {3, 2}, {2, 2}, {1, 1}};
    for (const Case& c : cases) {
        // Overwrites the same four bytes in each round, low byte first, so 7 becomes 07 00 00 00.
        // The rest of the file stays as the program saved it, and a failure can be put down to the
        // page word.
        for (int b = 0; b < 4; ++b) file[tab0 + static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(c.stored >> (8 * b));
        const std::string path = env.Path("stored" + std::to_string(c.stored) + ".ssp");
        ASSERT_TRUE(plat::WriteFileAtomic(path, std::string(file.begin(), file.end())));
        ASSERT_TRUE(OpenByFileMenu(path));
        ASSERT_EQ(Docs().size(), 1u) << (boxes.empty() ? std::string() : boxes.back().text);
        CStatisticsSetupView* view = Docs()[0]->GetSetupView();
        EXPECT_EQ(view->GetCounterPageView(0)->GetSelectedPage(), c.selected) << c.stored;
        EXPECT_EQ(view->GetCounterPageView(0)->GetTabBar()->count(), 3);
        // Closes the file again so that the next round starts without documents and Docs()[0] is
        // the one just opened.
        Docs()[0]->OnCloseDocument();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupWindowTest, ADefaultTemplateThatCannotBeReadIsReportedOnce) {
    // The board record is sent before the path is worked out, and FileNew sends the same record
    // again. The broken file has to be in place before the first File New reads the template.
    SendBoardRecord(qbtest::SimulatorBoardRecord(0));
    const std::string path = stats::DefaultTemplatePath(app->GetTemplatesFolder(true), "PCI");
    ASSERT_TRUE(plat::WriteFileAtomic(path, std::string("not a template at all")));
    // An unreadable template does not stop File New: a document is still created, and the one
    // message names the file concerned.
    ASSERT_NE(FileNew(0), nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    boxes.clear();
    // Two further documents stay silent because the failure was noted with the first. The broken
    // file is still there, so the silence comes from that note.
    ASSERT_NE(FileNew(0), nullptr);
    ASSERT_NE(FileNew(0), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(Docs().size(), 3u);
}

// ---- the counter grid -------------------------------------------------------------

TEST_F(StatisticsSetupWindowTest, CounterGridShowsThePageAndItsCheckBoxes) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    // The event names are read from the new document and not written into the test, so the
    // expected cells follow whatever names the setup supplies.
    const std::string e0 = EventName(doc, 0, 0), e1 = EventName(doc, 0, 1);
    LoadThreeCounterPage(doc, e0, e1);
    // The page was replaced in the model behind the view's back. Showing it selects page 1 and
    // writes the grid from the new counters.
    view->ShowCounterPage(1);
    CStatisticsEventCounterCtrlView* pane = view->GetCounterPageView(0);
    CStatisticsEventCounterGrid* grid = pane->GetGrid();
    ASSERT_EQ(pane->GetSelectedPage(), 1);
    EXPECT_EQ(pane->GetTabBar()->tabText(1), "Three");
    EXPECT_EQ(pane->GetTabBar()->tabRect(0).width(), 200);
    EXPECT_EQ(grid->GetNumberCols(), 3);
    // The grid keeps eight rows even though this page has three counters. The rows left over stay
    // blank, as checked further down.
    EXPECT_EQ(grid->GetNumberRows(), 8);
    EXPECT_EQ(Cell(grid, -1, -1).GetText(), "#");
    EXPECT_EQ(Cell(grid, 0, -1).GetText(), "Use");
    EXPECT_EQ(Cell(grid, 1, -1).GetText(), "Counter Name");
    EXPECT_EQ(Cell(grid, 2, -1).GetText(), "Event Expression");
    // The columns fit their headings and texts: none is cut short.
    for (int col = -1; col < 3; ++col) EXPECT_FALSE(grid->HeadingElided(col, -1)) << col << " " << grid->GetColWidth(col);
    // Rows 0-2 are the counters, 3-7 empty.
    struct Row { const char* side; int type; int ticked; std::string name, equation; } rows[] = {
        {"0", uikit::GridCtrl::kTypeCheckBox, 1, "A", e0},
        {"1", uikit::GridCtrl::kTypeCheckBox, 0, "B", e1},
        {"2", uikit::GridCtrl::kTypeNormal, 0, "", ""},
    };
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Cell(grid, -1, r).GetText().toStdString(), rows[r].side);
        const uikit::GridCell use = Cell(grid, 0, r);
        EXPECT_EQ(use.GetCellType(), rows[r].type) << r;
        // A row gets its check box by having a name, not by being enabled: B is disabled and has
        // an empty box, while the unnamed counter has a plain cell.
        if (rows[r].type == uikit::GridCtrl::kTypeCheckBox) {
            EXPECT_EQ(use.GetCellTypeEx(), 0x1000u);
            EXPECT_EQ(static_cast<int>(use.GetNumber()), rows[r].ticked) << r;
        } else {
            EXPECT_EQ(use.GetText(), "");
        }
        EXPECT_EQ(Cell(grid, 1, r).GetText().toStdString(), rows[r].name);
        EXPECT_EQ(Cell(grid, 2, r).GetText().toStdString(), rows[r].equation);
        // The unnamed counter has the "..." button too, so an empty row can still be filled in
        // through the editor.
        EXPECT_EQ(Cell(grid, 2, r).GetCellType(), grid->EllipsisType()) << r;
    }
    for (int r = 3; r < 8; ++r) {
        EXPECT_EQ(Cell(grid, -1, r).GetText(), "") << r;
        EXPECT_EQ(Cell(grid, 0, r).GetCellType(), uikit::GridCtrl::kTypeNormal) << r;
        EXPECT_EQ(Cell(grid, 1, r).GetText(), "") << r;
    }
    // The hint: the description, none without one.
    QString hint;
    // Returns 1 and fills the text when there is something to show, and 0 otherwise. Counter A has
    // a description from the loaded record, B has an empty one.
    EXPECT_EQ(grid->OnHint(1, 0, 0, &hint), 1);
    EXPECT_TRUE(hint.contains(QString::fromStdString("counts " + e0))) << hint.toStdString();
    EXPECT_TRUE(hint.contains(QStringLiteral("300px")));
    hint.clear();
    EXPECT_EQ(grid->OnHint(1, 1, 0, &hint), 0);

    // Ticking B by its box: enabled in the model, not a modification.
    doc->SetModifiedFlag(false);
    ClickUse(grid, 1);
    CStatisticsEventCounter* page = doc->GetSetupInterface()->GetEventCounter(0, 1);
    EXPECT_TRUE(page->GetCounter(1)->IsEnabled());
    EXPECT_EQ(static_cast<int>(Cell(grid, 0, 1).GetNumber()), 1);
    // A uses event e0 and B uses e1, so ticking B raises the count from one to two. The count
    // covers the enabled counters.
    EXPECT_EQ(page->GetUsedEventCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    // The unnamed row has no box: a click there changes nothing.
    ClickUse(grid, 2);
    EXPECT_FALSE(page->GetCounter(2)->IsEnabled());

    // Select None clears every box; Select All ticks the named ones only.
    Popup(pane, "Select None");
    // Checks the model first and then a cell of the grid, because the command has to change both.
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(page->GetCounter(k)->IsEnabled()) << k;
    EXPECT_EQ(static_cast<int>(Cell(grid, 0, 0).GetNumber()), 0);
    Popup(pane, "Select All");
    EXPECT_TRUE(page->GetCounter(0)->IsEnabled());
    EXPECT_TRUE(page->GetCounter(1)->IsEnabled());
    EXPECT_FALSE(page->GetCounter(2)->IsEnabled());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // "Customize..." opens the options dialog on its Statistics Setup page.
    Popup(pane, "Customize...");
    // This dialog is still open after the menu call returns, so it is looked up among the
    // top-level windows and not answered through modalAnswer.
    bool customizeShown = false;
    for (QWidget* top : QApplication::topLevelWidgets())
        for (auto* page : top->findChildren<CCustomizeStatisticsSetupPage*>())
            customizeShown = customizeShown || page->isVisible();
    EXPECT_TRUE(customizeShown);

    // Switching pages by the tabs rewrites the grid from the model.
    pane->GetTabBar()->setCurrentIndex(0);
    // The first page lists the events themselves, so the name in its first row is the name of
    // event 0.
    EXPECT_EQ(Cell(grid, 1, 0).GetText().toStdString(), e0);
    EXPECT_EQ(Cell(grid, 2, 0).GetCellType(), uikit::GridCtrl::kTypeNormal);   // no "..." on "One To One"
}

TEST_F(StatisticsSetupWindowTest, NamesEditOnlyPastTheFirstPageAndMarkTheDocument) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    view->show();
    CStatisticsEventCounterCtrlView* pane = view->GetCounterPageView(0);
    CStatisticsEventCounterGrid* grid = pane->GetGrid();
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();

    // "One To One": a double click or a typed character on a name beeps.
    pane->GetTabBar()->setCurrentIndex(0);
    // Kept so that the refused edits below can be shown to have left the name alone, besides
    // making no line edit appear.
    const std::string before = setup->GetEventCounter(0, 0)->GetCounter(0)->GetName();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Centre(grid, 1, 0));
    EXPECT_EQ(g_beeps, 1);
    EXPECT_FALSE(grid->IsEditing());
    grid->setFocus();
    // Makes the name cell current first, because a typed character acts on the current cell.
    grid->GotoCell(1, 0);
    QTest::keyClick(grid, Qt::Key_Z);
    EXPECT_EQ(g_beeps, 2);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(setup->GetEventCounter(0, 0)->GetCounter(0)->GetName(), before);
    EXPECT_FALSE(doc->IsModified());

    // Page 1: typing starts the edit with the character; Enter stores it.
    pane->GetTabBar()->setCurrentIndex(1);
    grid->setFocus();
    grid->GotoCell(1, 0);
    // The key that opens the edit must not be lost: "N" starts it and "ew" follows, which gives
    // "New". An edit that dropped the first key would store "ew".
    QTest::keyClick(grid, 'N');
    ASSERT_TRUE(grid->IsEditing());
    // The editor exists as a child of the viewport while a cell is being edited, so it is looked
    // up after IsEditing has been confirmed.
    QLineEdit* edit = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "ew");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(setup->GetEventCounter(0, 1)->GetCounter(0)->GetName(), "New");
    EXPECT_TRUE(doc->IsModified());
    // Still two: the allowed edit added no beep to the two from the first page.
    EXPECT_EQ(g_beeps, 2);
    // A double click on the equation column of page 1 beeps as well.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, Centre(grid, 0, 1));
    EXPECT_EQ(g_beeps, 3);
}

// The PCI TRANSFER page 1 made to use eight events: counters 0..7 named
// C0..C7 count events 0..7; a ninth event exists.
void UseEightEvents(CStatisticsSetupDoc* doc) {
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    CStatisticsEventPatternInterface* events = doc->GetEventPatternInterface();
    // Adds events at the end until there are nine. A setup that already has as many keeps its own
    // events, so the loop may do nothing.
    while (events->GetEventCount(0) < 9)
        ASSERT_TRUE(events->InsertEvent(0, events->GetEventCount(0), "Extra" + std::to_string(events->GetEventCount(0)), 0));
    CStatisticsEventCounter* page = setup->GetEventCounter(0, 1);
    for (int k = 0; k < 8; ++k) {
        CStatisticsEventExpression* c = page->GetCounter(k);
        c->SetName("C" + std::to_string(k));
        c->SetEquation(doc->GetSetup().GetSubSetup(0)->GetEvents()[static_cast<std::size_t>(k)]->GetName());
        // Seven counters are enabled and use events 0 to 6. Counter 7 is named and has an equation
        // but stays off, which leaves room for one more event and lets a test decide whether the
        // limit of eight is passed.
        c->SetEnabled(k != 7);
    }
    // The counters were set directly, so the page has to work out its table again. This must
    // succeed, as seven events are within the limit. Tests that enable counter 7 afterwards build
    // the table once more.
    ASSERT_TRUE(page->BuildTruthTable(true));
}

TEST_F(StatisticsSetupWindowTest, TickingACounterThatNeedsANinthEventAsksToEditIt) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    // Done before the page is shown, so the grid is filled with the prepared counters.
    UseEightEvents(doc);
    CStatisticsEventCounter* page = doc->GetSetupInterface()->GetEventCounter(0, 1);
    const std::string e6 = EventName(doc, 0, 6), e7 = EventName(doc, 0, 7), e8 = EventName(doc, 0, 8);
    page->GetCounter(7)->SetEquation(e7 + "+" + e8);   // events 0..6 in use by 0..6, 7 and 8 more
    view->ShowCounterPage(1);
    CStatisticsEventCounterGrid* grid = Grid(view, 0);
    const std::string question =
        "Can not enable this counter, because more than 8 events are used!\nDo you want to edit the event expression?";
    doc->SetModifiedFlag(false);

    // No: the box stays clear.
    answer = uikit::IDNO;
    // Ticking would need 7 + 2 = 9 events. The program asks first, and with No neither the model
    // nor the box may change.
    ClickUse(grid, 7);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, question);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type, uikit::MB_YESNO | uikit::MB_ICONERROR);
    EXPECT_FALSE(page->GetCounter(7)->IsEnabled());
    EXPECT_EQ(static_cast<int>(Cell(grid, 0, 7).GetNumber()), 0);
    // dialogs lists the class names of the dialogs that ran, so this shows that the editor was not
    // opened.
    EXPECT_TRUE(dialogs.empty() || dialogs.back() != "CEventExpressionEditDlg");

    // Yes: the editor; its OK with an equation that fits enables the counter.
    boxes.clear();
    answer = uikit::IDYES;
    int shown = 0;
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* editor = qobject_cast<CEventExpressionEditDlg*>(&dialog);
        if (!editor) return QDialog::Rejected;
        ++shown;
        // The editor starts with the refused equation although the counter is still disabled, so
        // the user goes on from what was there.
        EXPECT_EQ(editor->EquationEdit()->text().toStdString(), e7 + "+" + e8);
        // First OK: still nine events, refused; Yes goes on editing.
        editor->accept();
        // A result of 0 together with the answer Yes means that accept() was refused and the
        // dialog is still being edited.
        EXPECT_EQ(editor->result(), 0);
        // Event 6 is already used by counter 6, so only event 7 is new and the total is 7 + 1 = 8,
        // exactly the limit.
        editor->EquationEdit()->SetLexText(QString::fromStdString(e6 + "+" + e7));
        editor->accept();
        return editor->result();
    };
    ClickUse(grid, 7);
    EXPECT_EQ(shown, 1);
    // One box comes from the click, offering to edit, and the second from the first OK inside the
    // editor.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Maximum 8 events can be used.\nDo you want to continue to edit?");
    EXPECT_TRUE(page->GetCounter(7)->IsEnabled());
    EXPECT_EQ(page->GetCounter(7)->GetEquation(), e6 + "+" + e7);
    EXPECT_EQ(static_cast<int>(Cell(grid, 0, 7).GetNumber()), 1);
    EXPECT_EQ(page->GetUsedEventCount(), 8);

    // Cancelled: the box is cleared and the counter as it was.
    ASSERT_TRUE(page->GetCounter(7)->IsEnabled());
    // Sets the starting point up again: all boxes off, the nine-event equation back on counter 7,
    // then counters 0 to 6 ticked one by one so that seven events are in use.
    Popup(view->GetCounterPageView(0), "Select None");
    page->GetCounter(7)->SetEquation(e7 + "+" + e8);
    for (int k = 0; k < 7; ++k) ClickUse(grid, k);
    boxes.clear();
    // The question is still answered with Yes here, so the editor opens and is then cancelled.
    // That is a different path from answering No.
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    ClickUse(grid, 7);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(page->GetCounter(7)->IsEnabled());
    EXPECT_EQ(page->GetCounter(7)->GetEquation(), e7 + "+" + e8);
    // Select All asks once for the counter that cannot be enabled.
    Popup(view->GetCounterPageView(0), "Select None");
    boxes.clear();
    answer = uikit::IDNO;
    Popup(view->GetCounterPageView(0), "Select All");
    // A single question for the whole command. Refusing it skips counter 7 but does not undo the
    // seven counters that fit.
    EXPECT_EQ(boxes.size(), 1u);
    for (int k = 0; k < 7; ++k) EXPECT_TRUE(page->GetCounter(k)->IsEnabled()) << k;
    EXPECT_FALSE(page->GetCounter(7)->IsEnabled());
}

// ---- the equation editor -------------------------------------------------------------

// A double click on an event of the list, as the mouse makes it (a click first).
void DoubleClickEvent(CEventExpressionEditDlg& d, int row) {
    // The item's rectangle is in viewport coordinates, so the events go to the list's viewport.
    // The dialog has to be shown already, because the list is filled and laid out then.
    const QPoint at = d.EventList()->visualItemRect(d.EventList()->item(row)).center();
    QTest::mouseClick(d.EventList()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(d.EventList()->viewport(), Qt::LeftButton, {}, at);
}

TEST_F(StatisticsSetupWindowTest, EquationEditorFromTheEllipsisButton) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    view->ShowCounterPage(1);
    CStatisticsEventCounterGrid* grid = Grid(view, 0);
    CStatisticsEventCounter* page = doc->GetSetupInterface()->GetEventCounter(0, 1);
    const std::string e0 = EventName(doc, 0, 0), e1 = EventName(doc, 0, 1);
    // A copy and not a reference, so that the later comparisons are made against the state before
    // the editor ran.
    const CStatisticsEventExpression original = *page->GetCounter(0);
    // The answer below holds this variable by reference. Assigning a new function to it changes
    // what the next dialog does, without installing the answer again. It must hold a function
    // before the editor opens, as calling an empty one throws.
    std::function<void(CEventExpressionEditDlg&)> edit;
    modalAnswer = [&edit](QDialog& dialog) -> std::optional<int> {
        auto* editor = qobject_cast<CEventExpressionEditDlg*>(&dialog);
        if (!editor) return QDialog::Rejected;
        editor->show();   // the first show fills it, as a modal run does
        edit(*editor);
        return editor->result();
    };

    // Name filter, live check, token insertion; then Cancel: the page as it was.
    doc->SetModifiedFlag(false);
    // Set inside the editor's function and checked after the click. Without it, an editor that did
    // not open would leave all the checks inside unrun and the test would pass.
    bool checked = false;
    edit = [&](CEventExpressionEditDlg& d) {
        checked = true;
        EXPECT_EQ(d.windowTitle(), "Event Counter Equation");
        ASSERT_EQ(d.EventList()->count(), static_cast<int>(doc->GetSetup().GetSubSetup(0)->GetEvents().size()));
        EXPECT_EQ(d.EventList()->item(0)->text().toStdString(), e0);
        d.NameEdit()->clear();
        // Starts the count again so that it covers the typing below and nothing before it.
        g_beeps = 0;
        // The blank is refused with one beep and the two letters stay, which leaves the caret at 2
        // behind "ab".
        QTest::keyClicks(d.NameEdit(), "a b");
        EXPECT_EQ(d.NameEdit()->text(), "ab");
        EXPECT_EQ(d.NameEdit()->cursorPosition(), 2);
        EXPECT_EQ(g_beeps, 1);
        // "(" then the event A: the bracket note in red while typing.
        d.EquationEdit()->SetLexText(QString());
        d.EditButton(CEventExpressionEditDlg::Open)->click();
        DoubleClickEvent(d, 0);
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), "(" + e0);
        EXPECT_EQ(d.NoteLine()->text(), "Note: Missing right bracket at end of expression.");
        // The colour is checked on both the equation and the note line, since the two are set
        // separately from the same syntax check.
        EXPECT_EQ(d.EquationColor(), QColor(255, 0, 0));
        EXPECT_EQ(d.NoteLine()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // ")" mends it; "x" inserts "*".
        d.EditButton(CEventExpressionEditDlg::Close)->click();
        EXPECT_EQ(d.NoteLine()->text(), "");
        EXPECT_NE(d.EquationColor(), QColor(255, 0, 0));
        d.EditButton(CEventExpressionEditDlg::And)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), "(" + e0 + ")*");
        // A double click on an event replaces the selection.
        d.EquationEdit()->SetLexText(QString::fromStdString(e0 + "+" + e0));
        // Selects the first event name and leaves "+" and the second one, so the double click must
        // replace the selected part and keep the rest.
        d.EquationEdit()->setSelection(0, static_cast<int>(e0.size()));
        DoubleClickEvent(d, 1);
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), e1 + "+" + e0);
        // "<-" takes the token before the caret.
        d.EquationEdit()->end(false);
        // One click removes a whole event name of several letters, because the editor works in
        // tokens and not in characters.
        d.EditButton(CEventExpressionEditDlg::Back)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), e1 + "+");
        // "Cut" takes the selected tokens to the clipboard, "Pa" puts them
        // back at the caret, "Co" copies, "De" deletes the selection.
        d.EquationEdit()->setSelection(0, static_cast<int>(e1.size()));
        // From here the text goes from "e1+" to "+" by Cut, to "+e1" by Paste at the end, to
        // "e1+e1" by Copy and Paste at the start, and to "e1" by Delete, where e1 stands for the
        // event's name.
        d.EditButton(CEventExpressionEditDlg::Cut)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), "+");
        EXPECT_EQ(d.NoteLine()->text(), "Note: '+' not allowed at start of event expression.");
        d.EquationEdit()->end(false);
        d.EditButton(CEventExpressionEditDlg::Paste)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), "+" + e1);
        d.EquationEdit()->setSelection(1, static_cast<int>(e1.size()));
        d.EditButton(CEventExpressionEditDlg::Copy)->click();
        // Moving the caret also drops the selection. Otherwise Paste would replace the copied
        // token and not insert in front of the "+".
        d.EquationEdit()->setCursorPosition(0);
        d.EditButton(CEventExpressionEditDlg::Paste)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), e1 + "+" + e1);
        EXPECT_EQ(d.NoteLine()->text(), "");
        // The extra 1 takes in the "+" after the name, so that a complete equation remains.
        d.EquationEdit()->setSelection(0, static_cast<int>(e1.size()) + 1);
        d.EditButton(CEventExpressionEditDlg::Delete)->click();
        EXPECT_EQ(d.EquationEdit()->text().toStdString(), e1);
        // The text in the editor differs from the page by now, so cancelling shows that edits stay
        // in the dialog until OK.
        d.reject();
    };
    ClickEllipsis(grid, 0);
    ASSERT_TRUE(checked);
    EXPECT_EQ(page->GetCounter(0)->GetName(), original.GetName());
    EXPECT_EQ(page->GetCounter(0)->GetEquation(), original.GetEquation());
    EXPECT_FALSE(doc->IsModified());

    // OK's refusals: a blank name (No cancels), an empty equation, "(A".
    struct Case { std::string name, equation; int answer; std::string text; } cases[] = {
        {"   ", e0, uikit::IDNO, "You must give the event counter a name!\nDo you want to continue to edit?"},
        {"N", "", uikit::IDNO, "You must put somthing into the event counter equation!\nDo you want to continue to edit?"},
        {"N", "(" + e0, uikit::IDNO, "Missing right bracket at end of expression.\nDo you want to continue to edit?"},
    };
    // In these cases the answer is No, so accept() puts up its message and the dialog ends as
    // cancelled. The page has to keep its equation even though the dialog held another one.
    for (const Case& c : cases) {
        boxes.clear();
        answer = c.answer;
        edit = [&c](CEventExpressionEditDlg& d) {
            d.NameEdit()->setText(QString::fromStdString(c.name));
            d.EquationEdit()->SetLexText(QString::fromStdString(c.equation));
            d.accept();
        };
        ClickEllipsis(grid, 0);
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(page->GetCounter(0)->GetEquation(), original.GetEquation()) << c.text;
    }
    // Yes on a blank name keeps the dialog open with the focus on the name.
    answer = uikit::IDYES;
    edit = [](CEventExpressionEditDlg& d) {
        d.NameEdit()->setText(QStringLiteral("  "));
        d.accept();
        // Yes means the user wants to correct the entry, so accept() returns with the dialog still
        // open and it has to be ended by reject() here.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.focusWidget(), d.NameEdit());
        d.reject();
    };
    ClickEllipsis(grid, 0);

    // OK: name, equation and description go to the page; the document is modified.
    boxes.clear();
    edit = [&](CEventExpressionEditDlg& d) {
        // The blanks around the name are there to be trimmed: the page and the grid both show
        // "Both" afterwards.
        d.NameEdit()->setText(QStringLiteral(" Both "));
        d.EquationEdit()->SetLexText(QString::fromStdString(e0 + "*" + e1));
        d.DescriptionEdit()->setText(QStringLiteral("both at once"));
        d.accept();
    };
    ClickEllipsis(grid, 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(page->GetCounter(0)->GetName(), "Both");
    EXPECT_EQ(page->GetCounter(0)->GetEquation(), e0 + "*" + e1);
    EXPECT_EQ(page->GetCounter(0)->GetDescription(), "both at once");
    EXPECT_EQ(Cell(grid, 1, 0).GetText(), "Both");
    EXPECT_EQ(Cell(grid, 2, 0).GetText().toStdString(), e0 + "*" + e1);
    EXPECT_TRUE(doc->IsModified());
}

// The 8th counter row shown but for its last 2 pixels (as with a wider
// font): a click on its "..." button brings the row into view and still
// opens the editor on that counter, and the grid scrolled by the row's cut.
TEST_F(StatisticsSetupWindowTest, AClickOnAPartlyShownRowActsOnThatRow) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    view->show();
    view->ShowCounterPage(1);
    CStatisticsEventCounterGrid* grid = Grid(view, 0);
    CStatisticsEventCounter* page = doc->GetSetupInterface()->GetEventCounter(0, 1);
    // Puts the first row at the top, so the position of row 7 depends on the grid's height alone.
    grid->SetTopRow(0);
    QRect rect;
    ASSERT_EQ(grid->GetCellRect(2, 7, &rect), 0);
    // The grid's height such that the row's bottom 2 pixels lie below the view.
    const int cut = rect.bottom() + 1 - grid->viewport()->height();
    // Changes the height by the amount that is hidden less 2. If the row ends at 300 and the
    // viewport is 280 high, cut is 20, the grid grows by 18 and the viewport reaches 298. A row
    // that was fully visible gives a negative cut and the grid shrinks.
    grid->setFixedHeight(grid->height() + cut - 2);
    QApplication::processEvents();
    // Confirms the situation the test depends on: nothing scrolled during the resize and exactly 2
    // pixels of row 7 are hidden.
    ASSERT_EQ(grid->GetTopRow(), 0);
    ASSERT_EQ(grid->GetCellRect(2, 7, &rect), 0);
    ASSERT_EQ(rect.bottom() + 1 - grid->viewport()->height(), 2);
    std::vector<std::string> edited;
    // Records which counter was opened and does nothing more, so OnEditor cancels the dialog and
    // the page is not changed.
    OnEditor([&](CEventExpressionEditDlg& d) { edited.push_back(d.NameEdit()->text().toStdString()); });
    // The point is worked out before the click and used for both press and release. If the grid
    // scrolls in between, the release is over another part of the grid, yet the action must stay
    // with the row that was pressed.
    const QPoint at = uikit::GridEllipsisType::ButtonRect(rect).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    modalAnswer = {};
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0], page->GetCounter(7)->GetName());
    QRect shown;
    ASSERT_EQ(grid->GetCellRect(2, 7, &shown), 0);
    // The whole cell has to be inside the viewport now, so the 2 hidden pixels were scrolled in.
    EXPECT_TRUE(grid->viewport()->rect().contains(shown));
    EXPECT_EQ(grid->GetCurrentRow(), 7);
}

// Typing into the equation: the operators go in, a letter does not and the
// note line says where event names come from.
TEST_F(StatisticsSetupWindowTest, TypingIntoTheEquationTakesOperatorsAndSaysWhereNamesComeFrom) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->ShowCounterPage(1);
    const std::string e0 = EventName(doc, 0, 0);
    bool ran = false;
    OnEditor([&](CEventExpressionEditDlg& d) {
        ran = true;
        grid::CLexEdit* edit = d.EquationEdit();
        edit->setFocus();
        // The caret goes behind the event name, so that the operator typed later is appended and
        // does not replace or split the name.
        edit->end(false);
        const QString before = edit->text();
        EXPECT_EQ(before.toStdString(), e0);
        QTest::keyClicks(edit, "s");
        EXPECT_EQ(edit->text(), before);
        EXPECT_EQ(d.NoteLine()->text(), CEventExpressionEditDlg::kTypingHint);
        QTest::keyClicks(edit, "*");
        EXPECT_EQ(edit->text().toStdString(), e0 + "*");
        // The hint belongs to the refused key, so an accepted operator has to take it away again.
        EXPECT_NE(d.NoteLine()->text(), CEventExpressionEditDlg::kTypingHint);
    });
    ClickEllipsis(Grid(view, 0), 0);
    modalAnswer = {};
    // Shows that the checks inside the editor's function were reached at all.
    EXPECT_TRUE(ran);
}

TEST_F(StatisticsSetupWindowTest, ANinthEventOnOkPutsTheCaretWhereTheCheckerSays) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    UseEightEvents(doc);
    CStatisticsEventCounter* page = doc->GetSetupInterface()->GetEventCounter(0, 1);
    // Counter 7 is enabled here, so all eight events are in use before the editor opens and the
    // page is already at its limit.
    page->GetCounter(7)->SetEnabled(true);
    ASSERT_TRUE(page->BuildTruthTable(true));
    const std::string e7 = EventName(doc, 0, 7), e8 = EventName(doc, 0, 8);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    view->ShowCounterPage(1);
    modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
        auto* d = qobject_cast<CEventExpressionEditDlg*>(&dialog);
        if (!d) return QDialog::Rejected;
        d->show();
        // Counters 0 to 6 keep their seven events and this equation needs two, which makes nine.
        // The syntax is correct, so there is nothing to complain about until OK.
        d->EquationEdit()->SetLexText(QString::fromStdString(e7 + "+" + e8));
        // While typing the limit is not checked.
        EXPECT_EQ(d->NoteLine()->text(), "");
        // The answer to the message box can change while the dialog is running. Yes keeps it open
        // for the checks on focus and caret, and the No further down ends it.
        answer = uikit::IDYES;
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), d->EquationEdit());
        EXPECT_EQ(d->EquationEdit()->cursorPosition(), 0);
        answer = uikit::IDNO;
        d->accept();
        return d->result();
    };
    ClickEllipsis(Grid(view, 0), 7);
    // One box for each of the two calls of accept().
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Maximum 8 events can be used.\nDo you want to continue to edit?");
    // No: the page untouched.
    EXPECT_EQ(page->GetCounter(7)->GetEquation(), e7);
    EXPECT_EQ(page->GetUsedEventCount(), 8);
}

TEST_F(StatisticsSetupWindowTest, EditorToolTipsOnlyWithTheDialogToolTipsOption) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupView* view = doc->GetSetupView();
    view->resize(900, 700);
    view->ShowCounterPage(1);
    // Filled anew each time the editor runs and read after the click, since the dialog is no
    // longer available then.
    std::vector<std::string> tips;
    modalAnswer = [&tips](QDialog& dialog) -> std::optional<int> {
        auto* d = qobject_cast<CEventExpressionEditDlg*>(&dialog);
        if (!d) return QDialog::Rejected;
        d->show();
        tips = {d->EventList()->toolTip().toStdString(), d->NameEdit()->toolTip().toStdString(),
                d->EquationEdit()->toolTip().toStdString(), d->DescriptionEdit()->toolTip().toStdString(),
                d->EditButton(CEventExpressionEditDlg::And)->toolTip().toStdString(),
                d->EditButton(CEventExpressionEditDlg::Paste)->toolTip().toStdString()};
        d->reject();
        return d->result();
    };
    // The option is switched between two runs of the editor, with a new click each time. Off comes
    // first and must give empty texts; on must give texts that contain the expected wording.
    for (int on : {0, 1}) {
        app->SetDialogToolTips(on);
        ClickEllipsis(Grid(view, 0), 0);
        ASSERT_EQ(tips.size(), 6u);
        const char* texts[] = {"List of all available events. Double click to add it to the equation.",
                               "The name of the equation", "The event expression equation",
                               "Add a description of the equation here", "Add * operator",
                               "Paste equation elements from clipboard"};
        for (std::size_t i = 0; i < tips.size(); ++i) {
            if (on)
                EXPECT_NE(tips[i].find(texts[i]), std::string::npos) << tips[i];
            else
                EXPECT_EQ(tips[i], "") << i;
        }
    }
    // Leaves the option off, as it was in the first round.
    app->SetDialogToolTips(0);
}

// ---- the options' Run page ------------------------------------------------------------

class FakeWorkspace : public stats_ui::IStatisticsRunWorkspace {
public:
    int GetStatisticsRunType() const override { return runType; }
    // Marks the workspace as modified even when the type is unchanged. That lets the test notice
    // any write at all, including one after Cancel.
    void SetStatisticsRunType(int type) override { runType = type; modified = true; }
    std::vector<stats_ui::RunSetupItem> GetFolderItems(const std::string& folder) const override {
        // Answers to one folder name. Another name gives an empty list, so a page asking for the
        // wrong folder shows no setups and fails the test.
        return folder == "Statistics Setup" ? items : std::vector<stats_ui::RunSetupItem>{};
    }
    bool SetFolderItemImages(const std::string& folder, int index, int image, int selected) override {
        // Refuses a wrong folder and an index outside the list before anything is written. Note
        // that storing images does not set modified; the run type does.
        if (folder != "Statistics Setup" || index < 0 || index >= static_cast<int>(items.size())) return false;
        items[static_cast<std::size_t>(index)].image = image;
        items[static_cast<std::size_t>(index)].selectedImage = selected;
        return true;
    }
    int runType = 0;
    bool modified = false;
    // Name, id, image and selected image. Image 12 marks the setup that will run and 11 the
    // others, so "first.ssp" is the one chosen at the start.
    std::vector<stats_ui::RunSetupItem> items = {{"first.ssp", 11, 12, 12}, {"second.ssp", 22, 11, 11}, {"third.ssp", 33, 11, 11}};
};

TEST_F(StatisticsSetupWindowTest, RunPageSelectsTheSetupToRunInTheWorkspace) {
    FakeWorkspace workspace;
    // Installed as a pointer to a local, so it must not be used after the test body ends. TearDown
    // removes it.
    stats_ui::IStatisticsRunWorkspace::Install(&workspace);
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    std::function<int(CStatisticsSetupOptionSheet&)> act;
    // Shows the sheet and then hands it to whatever act holds at that moment, so the same answer
    // serves both the Cancel and the OK run.
    modalAnswer = [&act](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        sheet->show();
        return act(*sheet);
    };
    // Finds the page by its pointer and not by a fixed index, so the order of the pages in the
    // sheet may change. It is made active before the test works with its controls.
    const auto openRunPage = [](CStatisticsSetupOptionSheet& s) {
        for (int i = 0; i < s.PageCount(); ++i)
            if (s.Page(i) == s.RunPage()) s.SetActivePage(i);
        return s.RunPage();
    };
    // What the page shows; "&Select Setup" on the second moves image 12; Cancel.
    act = [&](CStatisticsSetupOptionSheet& s) {
        CStatisticsSetupOptionRunPropPg* run = openRunPage(s);
        EXPECT_EQ(run->Title(), "Run");
        EXPECT_TRUE(run->RunChoices().buttons->button(0)->isChecked());
        EXPECT_EQ(run->RunChoices().buttons->button(1)->text(), "As&k which setup to run");
        QTreeWidget* tree = run->Tree();
        EXPECT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0), "Statistics Setup");
        EXPECT_EQ(CStatisticsSetupOptionRunPropPg::ItemImage(root), 1);
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(root->childCount(), 3);
        EXPECT_EQ(root->child(1)->text(0), "second.ssp");
        // The tree item carries the workspace's id for the setup, here 22, beside the visible
        // name.
        EXPECT_EQ(root->child(1)->data(0, Qt::UserRole).toULongLong(), 22u);
        const std::vector<int> before = {12, 11, 11};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(CStatisticsSetupOptionRunPropPg::ItemImage(root->child(i)), before[i]);
        tree->setCurrentItem(root->child(1));
        // The mark moves: the second item gets 12 and the first goes back to 11, so that one setup
        // stays marked. Both the normal and the selected image have to follow.
        run->SelectButton()->click();
        const std::vector<int> after = {11, 12, 11};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(CStatisticsSetupOptionRunPropPg::ItemImage(root->child(i)), after[i]) << i;
            EXPECT_EQ(CStatisticsSetupOptionRunPropPg::ItemSelectedImage(root->child(i)), after[i]) << i;
        }
        // The root is no setup: selecting it changes nothing.
        tree->setCurrentItem(root);
        run->SelectButton()->click();
        EXPECT_EQ(CStatisticsSetupOptionRunPropPg::ItemImage(root), 1);
        // A further change just before the cancel, so that the checks after the command cover the
        // run type as well as the images.
        run->RunChoices().buttons->button(2)->setChecked(true);
        s.reject();
        return s.result();
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
    // The page worked on its own tree and buttons. After Cancel the workspace has to hold the
    // values it started with.
    EXPECT_EQ(workspace.runType, 0);
    EXPECT_FALSE(workspace.modified);
    EXPECT_EQ(workspace.items[0].image, 12);
    EXPECT_EQ(workspace.items[1].image, 11);

    // OK: the run type and the images go back; the workspace is modified.
    act = [&](CStatisticsSetupOptionSheet& s) {
        CStatisticsSetupOptionRunPropPg* run = openRunPage(s);
        QTreeWidgetItem* root = run->Tree()->topLevelItem(0);
        // Chooses the third setup because neither the stored state nor the cancelled run had it
        // marked. The expected images are therefore 11, 11, 12.
        run->Tree()->setCurrentItem(root->child(2));
        run->SelectButton()->click();
        run->RunChoices().buttons->button(2)->setChecked(true);
        s.OkButton()->click();
        return s.result();
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
    EXPECT_EQ(workspace.runType, 2);
    EXPECT_TRUE(workspace.modified);
    const std::vector<int> stored = {11, 11, 12};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(workspace.items[static_cast<std::size_t>(i)].image, stored[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(workspace.items[static_cast<std::size_t>(i)].selectedImage, stored[static_cast<std::size_t>(i)]) << i;
    }
    // The options alone do not mark the setup.
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

TEST_F(StatisticsSetupWindowTest, RunPageWithoutAWorkspaceShowsNoSetups) {
    ASSERT_NE(FileNew(0), nullptr);
    // The frame's workspace bar answers the page; here there is none.
    stats_ui::IStatisticsRunWorkspace* bar = stats_ui::IStatisticsRunWorkspace::Get();
    // The current workspace was saved in bar just before. The page is opened without one, and the
    // saved pointer is put back at the end so that the frame works as before when the program
    // closes.
    stats_ui::IStatisticsRunWorkspace::Install(nullptr);
    bool seen = false;
    modalAnswer = [&seen](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CStatisticsSetupOptionSheet*>(&dialog);
        if (!sheet) return QDialog::Rejected;
        sheet->show();
        seen = true;
        // "&Sample Rate" marks its key (the label's buddy is the list).
        bool labelled = false;
        // In Qt the "&" of a label moves the focus to the label's buddy, so the text alone is not
        // enough: the label must also be tied to the sample rate list.
        for (QLabel* label : sheet->GeneralPage()->findChildren<QLabel*>())
            if (label->text() == "&Sample Rate") labelled = label->buddy() == sheet->GeneralPage()->SampleRates();
        EXPECT_TRUE(labelled);
        // The root item is still there, with nothing under it, so the page can be shown without a
        // special case.
        EXPECT_EQ(sheet->RunPage()->Tree()->topLevelItem(0)->childCount(), 0);
        // QButtonGroup gives -1 when no button is checked. Without a workspace there is no run
        // type to show.
        EXPECT_EQ(sheet->RunPage()->RunChoices().buttons->checkedId(), -1);
        // OK is used and not Cancel, so the path that would store the choices also runs without a
        // workspace.
        sheet->OkButton()->click();
        return sheet->result();
    };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::Id(CStatisticsSetupView::kCmdOptions)));
    EXPECT_TRUE(seen);
    stats_ui::IStatisticsRunWorkspace::Install(bar);
}

// ---- printing ---------------------------------------------------------------------

TEST_F(StatisticsSetupWindowTest, PrintsTheSelectedPageToPdf) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsEventCounterCtrlView* pane = doc->GetSetupView()->GetCounterPageView(0);
    ASSERT_FALSE(doc->GetTitle().empty());
    // The document has not been saved yet, so the heading starts with its title. The end of the
    // test shows the other form.
    EXPECT_EQ(pane->PrintHeading(), doc->GetTitle() + " : Event Counter Expressions");
    EXPECT_EQ(CStatisticsEventCounterCtrlView::PrintFooter(1), "- 1 -");
    EXPECT_EQ(CStatisticsEventCounterCtrlView::PrintFooter(12), "- 12 -");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("counters.pdf");
    {
        // The writer lives in a block of its own because the PDF file is completed when the writer
        // is destroyed. It has to be gone before the file is opened for reading.
        QPdfWriter writer(file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        EXPECT_EQ(pane->Print(writer), 1);
    }
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray data = pdf.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    // Counts the page objects in the file. The character after "Page" is part of the pattern
    // because a PDF also has "/Type /Pages" for its page tree, which must not be counted.
    EXPECT_EQ(data.count("/Type /Page\n") + data.count("/Type /Page\r") + data.count("/Type /Page "), 1);

    // File > Print: the print dialog, then the counter page of the tab shown.
    const QString chosen = dir.filePath("menu.pdf");
    int asked = 0;
    // Takes the place of the print dialog: it redirects the printer to a PDF file and returns
    // true, as if the user had accepted. It refers to locals of this test and is removed right
    // after the command.
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chosen);
        return true;
    });
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(ChooseMenu({"File", "Print..."}));
    CStatisticsEventCounterCtrlView::SetPrintDialogResponder({});
    // One question for one command, which also proves that printing went through the dialog step.
    EXPECT_EQ(asked, 1);
    QFile printed(chosen);
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printed.readAll().startsWith("%PDF"));

    // A saved document heads its pages with its path.
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, env.Path("printed.ssp"), 1};
    });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    // The same pane is asked again after saving, so the heading is made from the document's
    // current state and not kept from the first call.
    EXPECT_EQ(pane->PrintHeading(), env.Path("printed.ssp") + " : Event Counter Expressions");
}

} // namespace
