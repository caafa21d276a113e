// The chart definitions page of the statistics setup window, on Qt's
// offscreen platform: the counting mask controls per bus, the chart grid
// and its popup menu (insert, rename, delete, select), the customize chart
// dialog with the element clipboard and the display element dialog.
#include "app/ui/AppFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "grid/ErrorBeep.h"
#include "grid/ui/CLexEdit.h"
#include "resources/ResourceIds.h"
#include "setup/CLex.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "setup/ui/CRenameEventDlg.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"
#include "statistics/CStatisticsCounterDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/ui/CStatisticsControlGrid.h"
#include "statistics/ui/CStatisticsControlView.h"
#include "statistics/ui/CStatisticsCustomizeViewDlg.h"
#include "statistics/ui/CStatisticsCustomizeViewGrid.h"
#include "statistics/ui/CStatisticsDisplayElementDlg.h"
#include "statistics/ui/WidgetTextFit.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "model/CModelDefinition.h"
#include "support/BoardRecord.h"
#include "support/GridInView.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPdfWriter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <map>

namespace {

using qbtest::AppFixture;

// Counts the error beeps. It is global because the hook is a free function, and SetUp clears it so
// that no count carries over between tests.
int g_chartBeeps = 0;
void CountChartBeep(int) { ++g_chartBeeps; }

// Drives the real program windows without a user: a modal dialog is answered by the handler
// registered for its class, and message boxes are collected in boxes for the tests to read.
class ChartDefinitionsPageTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Fatal, because a failed SetUp makes the test framework skip the test body, which could
        // do nothing without the running program.
        ASSERT_TRUE(Start({}));
        g_chartBeeps = 0;
        grid::SetErrorBeepHook(&CountChartBeep);
        CStatisticsSetupView::ResetDefaultTemplateFailed();
        // Finds the handler by the dialog's class name. A dialog with no handler is rejected, so
        // an unexpected one cannot block the test. Otherwise the handler calls accept or reject,
        // and the result that the dialog then holds is handed back.
        modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
            auto it = handlers.find(dialog.metaObject()->className());
            if (it == handlers.end()) return QDialog::Rejected;
            it->second(dialog);
            return dialog.result();
        };
    }
    // The hooks and handlers can hold references to locals of the finished test, so they go before
    // the base class closes the program, which might still open dialogs.
    void TearDown() override {
        grid::SetErrorBeepHook(nullptr);
        CStatisticsControlView::SetMenuHook({});
        handlers.clear();
        AppFixture::TearDown();
    }
    // Registers f under the exact class name of D. That match is what makes the static_cast right.
    // A second call for the same D replaces the first, and a handler stays until replaced or until
    // TearDown.
    template <class D> void On(std::function<void(D&)> f) {
        handlers[D::staticMetaObject.className()] = [f](QDialog& d) { f(static_cast<D&>(d)); };
    }
    // Makes the program see a board of the given bus, then runs the New command and picks
    // "Statistics Setup" in its sheet. The result is null unless exactly one document was added,
    // so callers assert on it first.
    CStatisticsSetupDoc* FileNew(int bus, std::int32_t product = 6) {
        SendBoardRecord(qbtest::SimulatorBoardRecord(bus, product));
        const auto before = DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP).size();
        // The sheet needs an answer of its own, so the usual function is set aside and put back
        // once the command has returned. Without that, later dialogs would not reach the handlers.
        auto saved = modalAnswer;
        modalAnswer = [](QDialog& dialog) -> std::optional<int> {
            auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
            if (!sheet) return QDialog::Rejected;
            QListWidget* list = sheet->FilesPage().List();
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
            // Clicks the button instead of calling accept, so the sheet's own handling of OK runs.
            sheet->OkButton()->click();
            return dialog.result();
        };
        app->OnCmdMsg(res::ID_FILE_NEW_SHEET);
        modalAnswer = saved;
        const auto docs = DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP);
        return docs.size() == before + 1 ? docs.back() : nullptr;
    }
    static CStatisticsControlView* Page(CStatisticsSetupDoc* doc, int tab = 0) {
        return doc->GetSetupView()->GetControlView(tab);
    }
    // Does not scroll, so it suits cells already on view, such as the first rows; ClickEllipsis
    // goes through CellInView instead.
    static QRect CellRect(uikit::GridCtrl* grid, int col, int row) {
        QRect rect;
        grid->GetCellRect(col, row, &rect);
        return rect;
    }
    // The cell is brought into view first, as a user scrolls to it.
    static void ClickEllipsis(uikit::GridCtrl* grid, int col, int row) {
        const QRect cell = qbtest::CellInView(*grid, col, row);
        // An empty rectangle would send the click to a meaningless point, so the helper stops here
        // with the cell named.
        ASSERT_FALSE(cell.isEmpty()) << "cell " << col << "," << row << " not shown";
        // The button covers only a part of the cell, so its place is derived from the cell's
        // rectangle.
        const QPoint at = uikit::GridEllipsisType::ButtonRect(cell).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
    }
    // Chooses a caption of the page's popup menu, opened by a right click on
    // the grid's first cell.
    void Popup(CStatisticsControlView* view, const QString& caption) {
        bool chosen = false;
        // The action is triggered inside the hook, so a dialog it opens is answered by the
        // handlers before sendEvent returns. The hook refers to locals of this function and is
        // therefore emptied right after the event.
        CStatisticsControlView::SetMenuHook([&](QMenu& menu) {
            EXPECT_EQ(menu.objectName(), "PopupCustomizeChart");
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && Caption(a) == caption) { a->trigger(); chosen = true; }
        });
        CStatisticsControlGrid* grid = view->GetGrid();
        // The click falls on row 0 whatever the test is about. The menu commands work on the
        // current row, which the tests choose with GotoRow beforehand.
        const QPoint at = CellRect(grid, 1, 0).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->viewport(), &event);
        CStatisticsControlView::SetMenuHook({});
        // A caption missing from the menu fails here instead of passing as a command that did
        // nothing.
        ASSERT_TRUE(chosen) << caption.toStdString();
    }
    // Insert Chart answered with these names in turn (then Cancel).
    void Insert(CStatisticsControlView* view, std::vector<std::string> names, int mode = -1, int type = -1) {
        // Shared, because the handler is copied and outlives this call, and its copies must use up
        // one list. The page opens the dialog again after refusing a name: with {"Mine", "Yours"}
        // the first opening offers "Mine" and the second "Yours".
        auto left = std::make_shared<std::vector<std::string>>(std::move(names));
        On<CInsertSequencerDlg>([this, left, mode, type](CInsertSequencerDlg& d) {
            // Noted before the dialog is answered, so a test can tell afterwards whether the mode
            // choice was offered.
            insertModeEnabled = d.ModeButton(0)->isEnabled();
            if (left->empty()) { d.reject(); return; }
            d.NameEdit()->setText(QString::fromStdString(left->front()));
            left->erase(left->begin());
            // A mode or type of -1 keeps the dialog's default, and a choice whose button is
            // disabled is passed over.
            if (mode >= 0 && d.ModeButton(mode)->isEnabled()) d.ModeButton(mode)->setChecked(true);
            if (type >= 0 && d.TypeButton(type)->isEnabled()) d.TypeButton(type)->setChecked(true);
            d.accept();
        });
        Popup(view, QStringLiteral("Insert Chart..."));
    }
    static std::vector<std::string> Names(CStatisticsControlView* view) {
        std::vector<std::string> out;
        for (int i = 0; i < view->GetChartCount(); ++i) out.push_back(view->GetChart(i)->GetName());
        return out;
    }
    // Keyed by dialog class name; filled by On and read by modalAnswer.
    std::map<std::string, std::function<void(QDialog&)>> handlers;
    // State of the first mode button at the latest opening of the Insert Chart dialog.
    bool insertModeEnabled = true;
};

// ---- the counting mask --------------------------------------------------------------

TEST_F(ChartDefinitionsPageTest, PciGntRadiosAndTheGntBLineOfPmcBoards) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsControlView* page = Page(doc);
    ASSERT_NE(page, nullptr);
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    // PCI shows the GNT group only; no GNTB# on a board that is not a PMC.
    EXPECT_FALSE(page->GntButton(3)->isVisibleTo(page));
    // isVisibleTo asks whether the button would show if the page did, so the page need not be on
    // screen.
    EXPECT_TRUE(page->GntButton(0)->isVisibleTo(page));
    EXPECT_FALSE(page->RequesterEdit()->isVisibleTo(page));
    EXPECT_FALSE(page->AddressEdit()->isVisibleTo(page));
    EXPECT_FALSE(page->LevelBox(0)->isVisibleTo(page));
    // The GNT choice takes the bits 0x0C, with button n stored as n times 4. From 0x31, button 1
    // gives 0x35, button 0 gives 0x31 again and button 2 gives 0x39. The other bits must survive
    // each click.
    setup->SetSubSetupOption(0, 0x31);
    page->GntButton(1)->click();
    EXPECT_EQ(setup->GetSubSetupOption(0), 0x35u);
    EXPECT_TRUE(doc->IsModified());
    page->GntButton(0)->click();
    EXPECT_EQ(setup->GetSubSetupOption(0), 0x31u);
    page->GntButton(2)->click();
    EXPECT_EQ(setup->GetSubSetupOption(0), 0x39u);

    // A stored GNTB# shows as GNTa# on such a board, as GNTB# on a PMC.
    setup->SetSubSetupOption(1, 0x0C);
    CStatisticsControlView other(doc);
    other.SetSubSetupIndex(1);
    // The controls are filled from the stored option word here, so a view of its own is made after
    // the word has been set.
    other.OnInitialUpdate();
    EXPECT_TRUE(other.GntButton(2)->isChecked());
    // The board record now names another product, and it must arrive before the next view is
    // built, as the view decides from it whether to show GNTB#.
    SendBoardRecord(qbtest::SimulatorBoardRecord(0, 2));
    // Written again so that the PMC view starts from 0x0C whatever the first view did with the
    // word.
    setup->SetSubSetupOption(1, 0x0C);
    CStatisticsControlView pmc(doc);
    pmc.SetSubSetupIndex(1);
    pmc.OnInitialUpdate();
    EXPECT_TRUE(pmc.GntButton(3)->isVisibleTo(&pmc));
    EXPECT_TRUE(pmc.GntButton(3)->isChecked());
    // Clicking the button that is already checked must leave the stored value alone.
    pmc.GntButton(3)->click();
    EXPECT_EQ(setup->GetSubSetupOption(1), 0x0Cu);
}

TEST_F(ChartDefinitionsPageTest, VmeLevelsAndTheAddressRange) {
    // On this bus the mask has interrupt level boxes and an address range where PCI has the GNT
    // group. Views are made anew whenever the test changes the stored range directly.
    CStatisticsSetupDoc* doc = FileNew(2);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    CStatisticsControlView* page = Page(doc);
    EXPECT_TRUE(page->LevelBox(0)->isVisibleTo(page));
    EXPECT_TRUE(page->AddressEdit()->isVisibleTo(page));
    EXPECT_FALSE(page->GntButton(0)->isVisibleTo(page));
    // A new setup counts every address of 64 bits.
    EXPECT_EQ(page->AddressEdit()->text(), "0000000000000000-FFFFFFFFFFFFFFFF");
    EXPECT_TRUE(page->WideBox()->isChecked());
    // Bit 0x02 says that the address range filters; it is clear while the range covers everything.
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x02u, 0u);

    // Box n sets bit n of the filter value, so boxes 1 and 3 give 2 + 8 = 0xA. Bit 0x04 says that
    // the levels filter at all, and it goes off again with the last box.
    page->LevelBox(1)->click();
    page->LevelBox(3)->click();
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x04u, 0x04u);
    EXPECT_EQ(setup->GetFilterValue(0), 0xAu);
    page->LevelBox(1)->click();
    page->LevelBox(3)->click();
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x04u, 0u);
    EXPECT_EQ(setup->GetFilterValue(0), 0u);

    // "64 Bit" off with a high address above 32 bits keeps the low 32 bits.
    setup->SetAddressRangeStart(0, 0x1000);
    setup->SetAddressRangeEnd(0, 0x500002000ull);
    CStatisticsControlView wide(doc);
    wide.SetSubSetupIndex(0);
    wide.OnInitialUpdate();
    ASSERT_TRUE(wide.WideBox()->isChecked());
    EXPECT_EQ(wide.AddressEdit()->text(), "0000000000001000-0000000500002000");
    // 0x500002000 cut to its low 32 bits is 0x2000, and both the text and the stored end must
    // follow. The range is not a full one, so the filter comes on.
    wide.WideBox()->click();
    EXPECT_EQ(wide.AddressEdit()->text(), "00001000-00002000");
    EXPECT_EQ(setup->GetAddressRangeStart(0), 0x1000u);
    EXPECT_EQ(setup->GetAddressRangeEnd(0), 0x2000u);
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x02u, 0x02u);

    // Typed over in 32-bit form, the full 32-bit range still filters.
    wide.AddressEdit()->selectAll();
    // Setting the cursor drops the selection, so the digits are typed over the old ones from the
    // first place on.
    wide.AddressEdit()->setCursorPosition(0);
    // Only the sixteen digits are typed; the dash between the two addresses is part of the field
    // and stays where it is.
    QTest::keyClicks(wide.AddressEdit(), "00000000FFFFFFFF");
    EXPECT_EQ(wide.AddressEdit()->text(), "00000000-FFFFFFFF");
    EXPECT_EQ(setup->GetAddressRangeStart(0), 0u);
    EXPECT_EQ(setup->GetAddressRangeEnd(0), 0xFFFFFFFFu);
    // 0 to FFFFFFFF fills the 32-bit form but is still a limit among 64-bit addresses, so bit 0x02
    // stays set.
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x02u, 0x02u);
    // Back to 64 bits and the full range: the filter is off.
    wide.WideBox()->click();
    wide.AddressEdit()->setCursorPosition(0);
    QTest::keyClicks(wide.AddressEdit(), "0000000000000000FFFFFFFFFFFFFFFF");
    EXPECT_EQ(setup->GetAddressRangeEnd(0), ~0ull);
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x02u, 0u);
    // A high below the low takes the low when the width changes.
    wide.AddressEdit()->setCursorPosition(0);
    // Leaves the low address at 0x3000 and the high one at 0x1000, an order that the field accepts
    // while typing.
    QTest::keyClicks(wide.AddressEdit(), "00000000000030000000000000001000");
    wide.WideBox()->click();
    EXPECT_EQ(wide.AddressEdit()->text(), "00003000-00003000");
}

TEST_F(ChartDefinitionsPageTest, RequesterIdAndPcieDirection) {
    CStatisticsSetupDoc* doc = FileNew(4);
    ASSERT_NE(doc, nullptr);
    CStatisticsSetupInterface* setup = doc->GetSetupInterface();
    CStatisticsControlView* page = Page(doc);
    EXPECT_TRUE(page->RequesterEdit()->isVisibleTo(page));
    EXPECT_TRUE(page->DirectionButton(0)->isVisibleTo(page));
    // With no requester filter set, the field shows four x.
    EXPECT_EQ(page->RequesterEdit()->text(), "xxxx");
    // The first update stored Both.
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x30u, 0x30u);
    page->RequesterEdit()->clear();
    // Lower-case digits are taken, and a complete ID turns bit 0x01 on and is stored as a number,
    // 0x1A2B.
    QTest::keyClicks(page->RequesterEdit(), "1a2b");
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x01u, 0x01u);
    EXPECT_EQ(setup->GetFilterValue(0), 0x1A2Bu);
    page->RequesterEdit()->clear();
    // Four x mean any requester: the bit goes off and the stored value returns to 0 instead of
    // keeping the old ID.
    QTest::keyClicks(page->RequesterEdit(), "xxxx");
    EXPECT_EQ(setup->GetSubSetupOption(0) & 0x01u, 0u);
    EXPECT_EQ(setup->GetFilterValue(0), 0u);
    // Only hexadecimal digits and x are taken.
    page->RequesterEdit()->clear();
    QTest::keyClicks(page->RequesterEdit(), "g1z");
    // "g" and "z" are dropped one by one as typed, and the "1" between them remains.
    EXPECT_EQ(page->RequesterEdit()->text(), "1");
    // The direction takes two bits, one for each way, and the third button sets both: 0x10 + 0x20
    // = 0x30.
    const std::pair<int, std::uint32_t> directions[] = {{0, 0x10}, {1, 0x20}, {2, 0x30}};
    for (const auto& [button, bits] : directions) {
        page->DirectionButton(button)->click();
        EXPECT_EQ(setup->GetSubSetupOption(0) & 0x30u, bits);
    }
}

// At the default size of the program's windows (a 1600 x 1000 screen) the
// counting mask of every bus shows its fields and buttons whole: none narrower
// than its text, none cut by the row of the window that holds it.
TEST_F(ChartDefinitionsPageTest, TheCountingMaskShowsItsControlsWholeAtTheDefaultSize) {
    Frame()->resize(1600, 1000);
    Frame()->show();
    for (int bus : {0, 1, 2, 4}) {
        SCOPED_TRACE(bus);
        CStatisticsSetupDoc* doc = FileNew(bus);
        ASSERT_NE(doc, nullptr);
        doc->GetSetupView()->window()->show();
        // Lets the pending layout work run first; sizes read before it would not be those on
        // screen.
        QApplication::processEvents();
        CStatisticsControlView* page = Page(doc);
        ASSERT_TRUE(page->isVisible());
        // Each control found is a failure of its own, and the loop goes on, so one run lists them
        // for every bus.
        for (const std::string& c : qbtest::CutControls(page))
            ADD_FAILURE() << c << " (page " << page->width() << " x " << page->height() << ")";
    }
}

// ---- the chart list ------------------------------------------------------------------

TEST_F(ChartDefinitionsPageTest, InsertRenameAndDeleteByRow) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsControlView* page = Page(doc);
    CStatisticsControlGrid* grid = page->GetGrid();
    const int builtIn = page->GetBuiltInChartCount();
    // The test needs a predefined chart that is not the last one, and another at row 1 for the
    // delete.
    ASSERT_GE(builtIn, 2);
    const int count = page->GetChartCount();
    ASSERT_GE(count, builtIn);
    EXPECT_EQ(grid->GetNumberRows(), count);
    // Row -1 is the heading row of the grid.
    uikit::GridCell heading;
    grid->GetCell(0, -1, &heading);
    EXPECT_EQ(heading.GetText(), "Show");
    grid->GetCell(1, -1, &heading);
    EXPECT_EQ(heading.GetText(), "Statistics Function");

    // A predefined chart other than the last takes no insert.
    grid->GotoRow(0);
    // One name is offered, but the refusal comes as a message box and leaves both the chart count
    // and the document unmodified.
    Insert(page, {"Mine"});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not insert a new chart between the predefined charts");
    EXPECT_EQ(page->GetChartCount(), count);
    EXPECT_FALSE(doc->IsModified());

    // On the last predefined: a default chart right after it, no choices.
    boxes.clear();
    grid->GotoRow(builtIn - 1);
    // The blank name is refused with a message and the dialog opens again; " Mine " is then taken
    // without its blanks. Mode 0 and type 1 have no effect, since the choices are disabled on a
    // predefined chart.
    Insert(page, {"  ", " Mine "}, 0, 1);
    EXPECT_FALSE(insertModeEnabled);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "A chart name must at least contain one character");
    ASSERT_EQ(page->GetChartCount(), count + 1);
    // The chart lands at index builtIn, right behind the last predefined one and before any user
    // chart already there.
    CStatisticsChartDefinition* mine = page->GetChart(builtIn);
    EXPECT_EQ(mine->GetName(), "Mine");
    EXPECT_EQ(mine->GetElementCount(), 0u);
    EXPECT_EQ(mine->GetUnit(), "%");
    EXPECT_EQ(mine->GetShowFlag(), 0u);
    EXPECT_EQ(mine->GetOptionWord(), 2u);
    // The new chart becomes the current row, which the next insert starts from.
    EXPECT_EQ(grid->GetCurrentRow(), builtIn);
    EXPECT_TRUE(doc->IsModified());
    uikit::GridCell cell;
    grid->GetCell(1, builtIn, &cell);
    // A user chart's name cell carries the "..." button that opens the customize dialog.
    EXPECT_EQ(cell.GetCellType(), grid->EllipsisType());

    // A duplicate name is refused and the dialog comes again.
    boxes.clear();
    // The current row is now a user chart, so the choices are enabled. "Mine" is refused as taken,
    // and "Yours" goes in after the current row.
    Insert(page, {"Mine", "Yours"}, 1, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot insert a new chart named\n\nMine,\n\nbecause a chart with the same name exists");
    EXPECT_TRUE(insertModeEnabled);
    EXPECT_EQ(Names(page).at(static_cast<std::size_t>(builtIn + 1)), "Yours");
    EXPECT_EQ(page->GetChartCount(), count + 2);

    // A copy of a predefined chart with elements keeps them and its maximum.
    CStatisticsChartDefinition* source = nullptr;
    // Takes the first predefined chart with elements, as copying an empty one would not show
    // whether elements are carried over.
    for (int i = 0; i < builtIn && !source; ++i)
        if (page->GetChart(i)->GetElementCount() > 0) source = page->GetChart(i);
    ASSERT_NE(source, nullptr);
    // A value that a default chart would hardly have, so that finding it in the copy shows that
    // the maximum was copied.
    source->SetMaxValue(133.0);
    ASSERT_GT(source->GetElementCount(), 0u);
    const std::size_t elements = source->GetElementCount();
    // A copy is made of the current row: copy "Mine" after filling it.
    *page->GetChart(builtIn) = *source;
    // The assignment also brought over the source's name and option word. Both are put back, so
    // that the row is again the user chart "Mine".
    page->GetChart(builtIn)->SetName("Mine");
    page->GetChart(builtIn)->SetOptionWord(2);
    grid->GotoRow(builtIn);
    boxes.clear();
    // Mode 1 with type 1 puts a copy of the current chart right after it.
    Insert(page, {"Copy"}, 1, 1);
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(page->GetChart(builtIn + 1)->GetName(), "Copy");
    const CStatisticsChartDefinition* copy = page->GetChart(builtIn + 1);
    EXPECT_EQ(copy->GetElementCount(), elements);
    EXPECT_EQ(copy->GetMaxValue(), 133.0);
    EXPECT_EQ(copy->GetUnit(), "%");
    EXPECT_EQ(copy->GetShowFlag(), 0u);
    EXPECT_EQ(copy->GetOptionWord(), 2u);

    // Rename: predefined refused; duplicate refused with its two blanks.
    boxes.clear();
    grid->GotoRow(0);
    Popup(page, QStringLiteral("Rename Chart..."));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can no rename a predefined chart");
    boxes.clear();
    grid->GotoRow(builtIn + 1);
    // Two names that are refused and one that is taken; the page opens the dialog again after each
    // refusal, and the shared list moves on by one each time.
    auto renames = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"Mine", "   ", "Renamed"});
    std::string shownName;
    On<CRenameEventDlg>([renames, &shownName](CRenameEventDlg& d) {
        // Keeps the text of the first opening only, which must be the chart's present name.
        if (shownName.empty()) shownName = d.NameEdit()->text().toStdString();
        EXPECT_EQ(d.windowTitle(), "Rename Chart");
        if (renames->empty()) { d.reject(); return; }
        d.NameEdit()->setText(QString::fromStdString(renames->front()));
        renames->erase(renames->begin());
        d.accept();
    });
    Popup(page, QStringLiteral("Rename Chart..."));
    EXPECT_EQ(shownName, "Copy");
    // One message for each refused name, in the order in which they were offered.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Cannot rename chart to\n\nMine,\n\nsince a  chart with the same name exists");
    EXPECT_EQ(boxes[1].text, "A chart name must at least contain one character");
    EXPECT_EQ(page->GetChart(builtIn + 1)->GetName(), "Renamed");

    // Delete: predefined refused; a user chart goes without a question.
    boxes.clear();
    grid->GotoRow(1);
    Popup(page, QStringLiteral("Delete Chart"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can not delete a predefined chart");
    boxes.clear();
    grid->GotoRow(builtIn + 1);
    Popup(page, QStringLiteral("Delete Chart"));
    EXPECT_TRUE(boxes.empty());
    // "Mine", "Yours" and "Copy" had made three more than at the start, and removing the last one,
    // now "Renamed", leaves two.
    EXPECT_EQ(page->GetChartCount(), count + 2);
    EXPECT_EQ(grid->GetNumberRows(), count + 2);
}

TEST_F(ChartDefinitionsPageTest, ShowBoxesAndSelectionDoNotModifyTypingOnPredefinedBeeps) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsControlView* page = Page(doc);
    CStatisticsControlGrid* grid = page->GetGrid();
    // None comes before All, so the second command has to change every flag that the first one
    // cleared.
    Popup(page, QStringLiteral("Select None"));
    for (int i = 0; i < page->GetChartCount(); ++i) EXPECT_EQ(page->GetChart(i)->GetShowFlag(), 0u) << i;
    Popup(page, QStringLiteral("Select All"));
    for (int i = 0; i < page->GetChartCount(); ++i) EXPECT_EQ(page->GetChart(i)->GetShowFlag(), 1u) << i;
    // Aims at the box inside the cell of row 1, at the place the check box type works out for it.
    const QPoint box = uikit::GridCheckBoxType::BoxRect(CellRect(grid, 0, 1)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(page->GetChart(1)->GetShowFlag(), 0u);
    uikit::GridCell cell;
    grid->GetCell(0, 1, &cell);
    // The grid's cell has to agree with the chart's flag, since the click reaches the data through
    // the grid.
    EXPECT_EQ(cell.GetNumber(), 0);
    EXPECT_FALSE(doc->IsModified());

    // Typing on a predefined chart's name beeps; on a user chart it edits.
    grid->setFocus();
    grid->GotoCell(1, 0);
    const CStatisticsChartDefinition* first = page->GetChart(0);
    const std::string name = first->GetName();
    const bool firstIsUser = (first->GetOptionWord() & 2) != 0;
    // Option bit 2 marks a user chart. The beep below is only expected on a predefined one, so the
    // premise is checked first.
    ASSERT_FALSE(firstIsUser);
    QTest::keyClicks(grid, "z");
    // One refused key gives exactly one beep and opens no editor.
    EXPECT_EQ(g_chartBeeps, 1);
    EXPECT_FALSE(grid->IsEditing());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(page->GetChart(0)->GetName(), name);
    grid->GotoRow(page->GetBuiltInChartCount() - 1);
    Insert(page, {"Mine"});
    grid->GotoCell(1, page->GetBuiltInChartCount());
    // Clears the beep from the predefined chart, so that the count afterwards is about the user
    // chart alone.
    g_chartBeeps = 0;
    QTest::keyClicks(grid, "N");
    ASSERT_TRUE(grid->IsEditing());
    QLineEdit* edit = nullptr;
    // The grid may hold further line edits that are hidden; the visible one is the open editor.
    for (QLineEdit* e : grid->findChildren<QLineEdit*>())
        if (e->isVisible()) edit = e;
    ASSERT_NE(edit, nullptr);
    // The typed letter replaces the old name "Mine" instead of being added to it.
    EXPECT_EQ(edit->text(), "N");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(g_chartBeeps, 0);
    EXPECT_EQ(page->GetChart(page->GetBuiltInChartCount())->GetName(), "N");
}

TEST_F(ChartDefinitionsPageTest, PrintsHeadedChartDefinitions) {
    CStatisticsSetupDoc* doc = FileNew(0);
    ASSERT_NE(doc, nullptr);
    CStatisticsControlView* page = Page(doc);
    EXPECT_EQ(page->PrintHeading(), doc->GetTitle() + " : Chart Definitions");
    QTemporaryDir dir;
    // Painting into a PDF file in a temporary folder needs no printer, and the folder goes with
    // the test.
    QPdfWriter pdf(dir.filePath(QStringLiteral("charts.pdf")));
    EXPECT_EQ(page->Print(pdf), 1);
    // The printing state must be dropped again once Print has returned.
    EXPECT_FALSE(page->IsPrinting());
}

// ---- the customize chart dialog ------------------------------------------------------

class CustomizeChartTest : public ChartDefinitionsPageTest {
protected:
    // Prepares a PCI document with an empty user chart "Mine" right after the predefined ones; the
    // tests open the customize dialog on it. The chart page is current and the clipboard empty at
    // the start.
    void SetUp() override {
        ChartDefinitionsPageTest::SetUp();
        doc = FileNew(0);
        ASSERT_NE(doc, nullptr);
        page = Page(doc);
        // Only from the last predefined chart, or from a user chart, does the page accept an
        // insert.
        page->GetGrid()->GotoRow(page->GetBuiltInChartCount() - 1);
        Insert(page, {"Mine"});
        row = page->GetBuiltInChartCount();
        ASSERT_EQ(page->GetChart(row)->GetName(), "Mine");
        defs = doc->GetSetup().GetModelDefinition()->GetStatisticsCounterDefinitions();
        ASSERT_NE(defs, nullptr);
        // The tests look at counter definition 16, so the list must be longer than that.
        ASSERT_GT(defs->size(), 16u);
        // The clipboard outlives a test, and an element left on it would enable Paste where it is
        // expected to be disabled.
        uikit::ClearClipboard();
    }
    // The customize dialog from the chart's "..." button, run by f.
    void Customize(std::function<void(CStatisticsCustomizeViewDlg&)> f) {
        // The handler has to be in place before the click, because the dialog is opened and
        // finished within it. It also stays registered until the next call.
        On<CStatisticsCustomizeViewDlg>(std::move(f));
        ClickEllipsis(page->GetGrid(), 1, row);
    }
    static std::vector<std::string> ElementNames(const CStatisticsChartDefinition& c) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < c.GetElementCount(); ++i) out.push_back(c.GetElementAt(i)->GetName());
        return out;
    }
    CStatisticsSetupDoc* doc = nullptr;
    CStatisticsControlView* page = nullptr;
    // Row of the chart that Customize opens; a test may move it to another chart.
    int row = 0;
    // Belongs to the model definition and is only read here.
    const std::vector<CStatisticsCounterDefinition*>* defs = nullptr;
};

// With the "DialogToolTips" option the name, unit, maximum, visible-sample
// and element button controls carry their tips; without it none has one.
TEST_F(CustomizeChartTest, ToolTipsOnlyWithTheDialogToolTipsOption) {
    for (int on : {0, 1}) {
        // Set before the dialog is opened, so the new dialog sees the option in the state under
        // test.
        app->SetDialogToolTips(on);
        std::vector<std::string> tips;
        Customize([&](CStatisticsCustomizeViewDlg& d) {
            // The order matches the texts below, with the Paste button last because it has no tip
            // in either state.
            for (QWidget* w : std::initializer_list<QWidget*>{d.NameEdit(), d.UnitEdit(), d.MaxEdit(), d.VisibleSpin(),
                                                               d.AddNewButton(), d.DeleteButton(), d.CopyButton(),
                                                               d.UpButton(), d.DownButton(), d.PasteButton()})
                tips.push_back(w->toolTip().toStdString());
            d.reject();
        });
        // Also shows that the dialog really opened; otherwise the list would be empty.
        ASSERT_EQ(tips.size(), 10u);
        const char* texts[] = {"The name of the chart", "The unit of the chart's values",
                               "The maximum value of the chart", "The number of samples visible, 1 to 20",
                               "Add an element", "Delete the current element", "Copy the current element",
                               "Move the current element up", "Move the current element down"};
        for (std::size_t i = 0; i < 9; ++i) {
            // Looks for the text within the tip, so a tip may hold more than it.
            if (on)
                EXPECT_NE(tips[i].find(texts[i]), std::string::npos) << tips[i];
            else
                EXPECT_EQ(tips[i], "") << i;
        }
        EXPECT_EQ(tips[9], "") << "Paste has no tip";
    }
    app->SetDialogToolTips(0);
}

// The customize and display element dialogs at their first size: no label
// shows its "&", none is cut.
TEST_F(CustomizeChartTest, TheDialogsShowTheirControlsWhole) {
    bool ran = false;
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        // The dialog is answered from code and not shown by itself at this point, so it is shown
        // here to get a real layout to measure.
        d.show();
        QApplication::processEvents();
        for (const std::string& c : qbtest::CutControls(&d))
            ADD_FAILURE() << "Customize: " << c;
        d.AddNewButton()->click();
        // Registered from within the outer handler; the element dialog opens inside the customize
        // dialog and is answered before the click returns.
        On<CStatisticsDisplayElementDlg>([&](CStatisticsDisplayElementDlg& e) {
            e.show();
            QApplication::processEvents();
            ran = true;
            for (const std::string& c : qbtest::CutControls(&e))
                ADD_FAILURE() << "Display element: " << c;
            e.reject();
        });
        ClickEllipsis(d.GetGrid(), 1, 0);
        d.reject();
    });
    // Without this, a dialog that never opened would pass as one with nothing cut.
    EXPECT_TRUE(ran);
}

TEST_F(CustomizeChartTest, UnitMaximumAddNewDeleteAndOk) {
    bool ran = false;
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        ran = true;
        EXPECT_EQ(d.windowTitle(), "Customize Statistics View");
        EXPECT_EQ(d.NameEdit()->text(), "Mine");
        // Copy needs a current element and Paste an element on the clipboard; at this point there
        // is neither.
        EXPECT_FALSE(d.CopyButton()->isEnabled());
        EXPECT_FALSE(d.PasteButton()->isEnabled());
        EXPECT_FALSE(d.MaxEdit()->isEnabled());   // "%"
        d.UnitEdit()->setText(QStringLiteral("MB/s"));
        EXPECT_TRUE(d.MaxEdit()->isEnabled());
        d.MaxEdit()->setText(QStringLiteral("250"));
        // The unit is compared without its blanks, so " % " counts as per cent: the maximum is
        // fixed at 100 and locked. Going back to another unit unlocks it but does not bring back
        // the 250.
        d.UnitEdit()->setText(QStringLiteral(" % "));
        EXPECT_FALSE(d.MaxEdit()->isEnabled());
        EXPECT_EQ(d.MaxEdit()->text(), "100");
        d.UnitEdit()->setText(QStringLiteral("MB/s"));
        EXPECT_TRUE(d.MaxEdit()->isEnabled());
        EXPECT_EQ(d.MaxEdit()->text(), "100");
        d.MaxEdit()->setText(QStringLiteral("266"));
        d.AddNewButton()->click();
        d.AddNewButton()->click();
        // This is the dialog's own copy of the chart. The page's chart changes only when the
        // dialog is accepted, as the Cancel at the end shows.
        const CStatisticsChartDefinition& c = d.GetChart();
        ASSERT_EQ(c.GetElementCount(), 2u);
        EXPECT_EQ(c.GetElementAt(0)->GetName(), "NewChart1");
        EXPECT_EQ(c.GetElementAt(1)->GetName(), "NewChart2");
        ASSERT_EQ(c.GetElementAt(1)->GetEquation().size(), 1u);
        // The second new element starts with a one-item equation that names counter definition 16
        // both by text and by position.
        EXPECT_EQ(c.GetElementAt(1)->GetEquation()[0].GetText(), (*defs)[16]->GetName());
        EXPECT_EQ(c.GetElementAt(1)->GetEquation()[0].GetPosition(), 16u);
        EXPECT_TRUE(d.CopyButton()->isEnabled());
        uikit::GridCell cell;
        d.GetGrid()->GetCell(1, 1, &cell);
        EXPECT_EQ(cell.GetText().toStdString(), (*defs)[16]->GetName());
        // The element added last is current, so Up swaps it with the first, and the current row
        // moves along with it.
        d.UpButton()->click();
        EXPECT_EQ(ElementNames(c), (std::vector<std::string>{"NewChart2", "NewChart1"}));
        EXPECT_EQ(d.GetGrid()->GetCurrentRow(), 0);
        d.DownButton()->click();
        EXPECT_EQ(ElementNames(c), (std::vector<std::string>{"NewChart1", "NewChart2"}));
        // Removes the second element; one is left to be current, so Copy stays enabled until the
        // next delete empties the list.
        d.DeleteButton()->click();
        EXPECT_TRUE(d.CopyButton()->isEnabled());
        d.DeleteButton()->click();
        EXPECT_EQ(c.GetElementCount(), 0u);
        EXPECT_FALSE(d.CopyButton()->isEnabled());
        d.AddNewButton()->click();
        // A blank name keeps the dialog open.
        d.NameEdit()->setText(QStringLiteral("   "));
        d.accept();
        // Accept was refused, so the dialog is still open and the same handler can go on with a
        // valid name.
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "A chart name must at least contain one character");
        // The name is stored without its outer blanks, as "Mine2".
        d.NameEdit()->setText(QStringLiteral(" Mine2 "));
        d.VisibleSpin()->setValue(7);
        d.accept();
    });
    ASSERT_TRUE(ran);
    const CStatisticsChartDefinition* chart = page->GetChart(row);
    EXPECT_EQ(chart->GetName(), "Mine2");
    EXPECT_EQ(chart->GetUnit(), "MB/s");
    EXPECT_EQ(chart->GetMaxValue(), 266.0);
    EXPECT_EQ(chart->GetVisibleSamples(), 7u);
    // The chart was empty when the button was last used, so the numbering began at 1 again.
    EXPECT_EQ(ElementNames(*chart), (std::vector<std::string>{"NewChart1"}));
    uikit::GridCell cell;
    page->GetGrid()->GetCell(1, row, &cell);
    EXPECT_EQ(cell.GetText(), "Mine2");

    // Cancel leaves the chart as it was.
    Customize([](CStatisticsCustomizeViewDlg& d) {
        d.AddNewButton()->click();
        d.NameEdit()->setText(QStringLiteral("Other"));
        d.reject();
    });
    EXPECT_EQ(page->GetChart(row)->GetName(), "Mine2");
    EXPECT_EQ(page->GetChart(row)->GetElementCount(), 1u);
}

TEST_F(CustomizeChartTest, CopyAndPasteThroughTheClipboard) {
    std::string plain;
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        for (int i = 0; i < 3; ++i) d.AddNewButton()->click();
        // GetChart gives read access only; the cast lets the test set fields directly that it
        // later looks for in the pasted element.
        CStatisticsChartDefinition& c = const_cast<CStatisticsChartDefinition&>(d.GetChart());
        c.GetElementAt(0)->SetDescription("first one");
        c.GetElementAt(0)->SetFlags(0x1);
        c.GetElementAt(0)->SetCounterSlot(12);
        d.GetGrid()->GotoRow(0);
        d.CopyButton()->click();
        EXPECT_TRUE(d.PasteButton()->isEnabled());
        // The first of three rows current: the copy lands second, named "...3".
        d.PasteButton()->click();
        // The pasted name is the copied one plus the number of elements before the paste: three of
        // them make "NewChart1" into "NewChart13". Four then give "NewChart14", and an empty chart
        // gives "NewChart10".
        EXPECT_EQ(ElementNames(c), (std::vector<std::string>{"NewChart1", "NewChart13", "NewChart2", "NewChart3"}));
        EXPECT_EQ(d.GetGrid()->GetCurrentRow(), 1);
        EXPECT_EQ(c.GetElementAt(1)->GetDescription(), "first one");
        EXPECT_EQ(c.GetElementAt(1)->GetFlags(), 0x1u);
        EXPECT_EQ(c.GetElementAt(1)->GetCounterSlot(), 12u);
        EXPECT_EQ(c.GetElementAt(1)->GetEquation().size(), 1u);
        // The last row current: appended.
        d.GetGrid()->GotoRow(3);
        d.PasteButton()->click();
        EXPECT_EQ(c.GetElementAt(4)->GetName(), "NewChart14");
        d.reject();
    });
    const QMimeData* data = uikit::ClipboardData();
    ASSERT_NE(data, nullptr);
    // The plain text is the element's name followed directly by its equation, with nothing between
    // them.
    EXPECT_EQ(data->text().toStdString(), "NewChart1" + (*defs)[16]->GetName());
    ASSERT_TRUE(data->hasFormat(CStatisticsCustomizeViewGrid::ElementMime()));
    // Counter slot 12 as four bytes, lowest first. The length is given because the text holds zero
    // bytes, at which a plain string would end.
    EXPECT_EQ(data->data(CStatisticsCustomizeViewGrid::SlotMime()), QByteArray("\x0c\0\0\0", 4));
    // After Cancel, another chart's dialog still offers the element.
    page->GetGrid()->GotoRow(row);
    Insert(page, {"Second"});
    // Moves on to the inserted chart, so the next dialog belongs to a chart other than the one the
    // element came from.
    row = row + 1;
    bool offered = false;
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        offered = d.PasteButton()->isEnabled();
        d.PasteButton()->click();
        EXPECT_EQ(ElementNames(d.GetChart()), (std::vector<std::string>{"NewChart10"}));
        d.reject();
    });
    EXPECT_TRUE(offered);
    // A block cut short is not offered.
    QByteArray block = data->data(CStatisticsCustomizeViewGrid::ElementMime());
    auto* cut = new QMimeData;
    cut->setData(CStatisticsCustomizeViewGrid::ElementMime(), block.left(block.size() - 2));
    // The clipboard takes over the new data and may free the old, so data must not be used from
    // here on; block is a copy of its own.
    uikit::PutOnClipboard(cut);
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        offered = d.PasteButton()->isEnabled();
        CStatisticsChartElementDefinition scratch;
        // Reading has to fail by itself as well, since the disabled button is only one way to get
        // there.
        EXPECT_FALSE(d.GetGrid()->ReadClipboardElement(&scratch));
        d.reject();
    });
    EXPECT_FALSE(offered);
}

// ---- the display element dialog ------------------------------------------------------

// The display element dialog's tips, only with the "DialogToolTips" option.
TEST_F(CustomizeChartTest, DisplayElementToolTipsOnlyWithTheDialogToolTipsOption) {
    for (int on : {0, 1}) {
        app->SetDialogToolTips(on);
        std::vector<std::string> tips;
        Customize([&](CStatisticsCustomizeViewDlg& d) {
            // The element dialog opens from an element's row, and the chart has none yet.
            d.AddNewButton()->click();
            On<CStatisticsDisplayElementDlg>([&](CStatisticsDisplayElementDlg& e) {
                e.show();
                // The order matches the texts below: operator button 0 is the left bracket, 6 is
                // "^", and edit button 4 deletes the selection.
                for (QWidget* w : std::initializer_list<QWidget*>{
                         e.CounterList(), e.EquationEdit(), e.OperatorButton(0), e.OperatorButton(6),
                         e.NumberEdit(), e.AddNumberButton(), e.NameEdit(), e.EditButton(4)})
                    tips.push_back(w->toolTip().toStdString());
                e.reject();
            });
            ClickEllipsis(d.GetGrid(), 1, 0);
            d.reject();
        });
        const char* texts[] = {"List of all available counters. Double click to add it to the equation.",
                               "The Equation", "Add left bracket", "Add ^ operator",
                               "Type a number to add to the equation", "Add the number to the left to the equation",
                               "The name of the equation", "Delete selected equation elements"};
        ASSERT_EQ(tips.size(), std::size(texts));
        for (std::size_t i = 0; i < tips.size(); ++i) {
            if (on)
                EXPECT_NE(tips[i].find(texts[i]), std::string::npos) << tips[i];
            else
                EXPECT_EQ(tips[i], "") << i;
        }
    }
    app->SetDialogToolTips(0);
}

// Follows one equation through two openings of the element dialog: the first builds it and ends
// with OK, the second spoils it and is closed without keeping the change.
TEST_F(CustomizeChartTest, DisplayElementDialogBuildsAndChecksTheEquation) {
    // A page counter named at index 1 shows at entry 5.
    int tab = 0, pageIndex = 0;
    doc->GetSetupView()->GetCurrentPage(tab, pageIndex);
    CStatisticsEventCounter* counters = doc->GetSetupInterface()->GetEventCounter(0, pageIndex);
    ASSERT_NE(counters, nullptr);
    ASSERT_GT(counters->GetCounterCount(), 1);
    counters->GetCounter(1)->SetName("PageOne");
    const std::string pageName1 = "PageOne";
    // If both names were the same, entry 5 would look right even with the page's counter ignored.
    ASSERT_NE((*defs)[5]->GetName(), pageName1);
    bool ran = false;
    std::string note, savedNote;
    Customize([&](CStatisticsCustomizeViewDlg& d) {
        d.AddNewButton()->click();
        On<CStatisticsDisplayElementDlg>([&](CStatisticsDisplayElementDlg& e) {
            ran = true;
            EXPECT_EQ(e.windowTitle(), "Statistics Display Element");
            EXPECT_EQ(e.NameEdit()->text(), "NewChart1");
            EXPECT_TRUE(e.Note()->text().isEmpty());
            ASSERT_EQ(e.CounterList()->count(), static_cast<int>(defs->size()));
            // The list holds one entry per counter definition, but entries from 4 on can take the
            // name of a page counter: index 1 + 4 = entry 5.
            EXPECT_EQ(e.CounterList()->item(5)->text().toStdString(), pageName1);
            EXPECT_EQ(e.CounterList()->item(0)->text().toStdString(), (*defs)[0]->GetName());
            e.CounterList()->setCurrentRow(5);
            // The name comes from the page's counter, but the description still comes from the
            // definition at the same entry.
            EXPECT_EQ(e.CounterDescription()->text().toStdString(), (*defs)[5]->GetDescription());
            // "x" inserts "*", a trailing operator is noted in red.
            e.OperatorButton(3)->click();
            EXPECT_EQ(e.EquationEdit()->GetLexArray().back().GetText(), "*");
            EXPECT_EQ(e.EquationEdit()->GetLexArray().back().GetType(), 4u);
            EXPECT_EQ(e.Note()->text(), "Note: '*' not allowed at end of equation.");
            EXPECT_TRUE(e.EquationMarked());
            e.NumberEdit()->setText(QStringLiteral("1e3"));
            e.AddNumberButton()->click();
            EXPECT_EQ(e.EquationEdit()->GetLexArray().back().GetText(), "1e3");
            // The item types seen here are 0 for a counter, 1 for a number and 4 for an operator.
            // A number keeps its text as typed, "1e3" and not 1000.
            EXPECT_EQ(e.EquationEdit()->GetLexArray().back().GetType(), 1u);
            EXPECT_TRUE(e.Note()->text().isEmpty());
            EXPECT_FALSE(e.EquationMarked());
            e.OperatorButton(2)->click();
            // Saved for the comparison after the dialogs have closed; the "<-" button then takes
            // the "+" off again and the note goes with it.
            note = e.Note()->text().toStdString();
            e.EditButton(0)->click();   // "<-"
            EXPECT_TRUE(e.Note()->text().isEmpty());
            e.OperatorButton(2)->click();
            // Sends the list's signal directly, which runs the same code as a double click without
            // needing the item's place on screen.
            emit e.CounterList()->itemDoubleClicked(e.CounterList()->item(5));
            const CLex& last = e.EquationEdit()->GetLexArray().back();
            // The item keeps the entry's position along with its text.
            EXPECT_EQ(last.GetPosition(), 5u);
            EXPECT_EQ(last.GetType(), 0u);
            EXPECT_EQ(last.GetText(), e.CounterList()->item(5)->text().toStdString());
            // A number field that is no number inserts nothing.
            const std::size_t count = e.EquationEdit()->GetLexArray().size();
            e.NumberEdit()->setText(QStringLiteral("1e"));
            boxes.clear();
            e.AddNumberButton()->click();
            EXPECT_EQ(e.EquationEdit()->GetLexArray().size(), count);
            // One message box reports the bad number, and the equation keeps its length.
            EXPECT_EQ(boxes.size(), 1u);
            // OK with an invalid equation: Yes keeps editing at the error.
            e.OperatorButton(4)->click();
            boxes.clear();
            // Sets what the next message box returns; Yes means go on editing.
            answer = uikit::IDYES;
            e.accept();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].text, "'-' not allowed at end of equation.\nDo you want to continue to edit?");
            EXPECT_TRUE(e.isVisible());
            // The error is the trailing "-", so the cursor is put at the end of the text.
            EXPECT_EQ(e.EquationEdit()->cursorPosition(), e.EquationEdit()->text().size());
            e.EditButton(0)->click();
            e.DescriptionEdit()->setText(QStringLiteral("described"));
            // Back to the usual answer, and with the "-" removed the equation is valid, so this
            // accept closes the dialog.
            answer = uikit::IDOK;
            e.accept();
        });
        ClickEllipsis(d.GetGrid(), 1, 0);
        const CStatisticsChartElementDefinition* el = d.GetChart().GetElementAt(0);
        // The starting counter, "*", "1e3", "+" and the counter from entry 5 make five items; the
        // "-" was taken off before OK.
        ASSERT_EQ(el->GetEquation().size(), 5u);
        EXPECT_EQ(el->GetEquation()[1].GetText(), "*");
        EXPECT_EQ(el->GetDescription(), "described");
        // Invalid + No: the element stays as it was.
        On<CStatisticsDisplayElementDlg>([&](CStatisticsDisplayElementDlg& e) {
            // An opened bracket that is never closed makes the equation invalid. Answering No then
            // gives up the edit, and the element keeps its five items.
            e.OperatorButton(0)->click();
            answer = uikit::IDNO;
            e.accept();
            answer = uikit::IDOK;
        });
        ClickEllipsis(d.GetGrid(), 1, 0);
        EXPECT_EQ(d.GetChart().GetElementAt(0)->GetEquation().size(), 5u);
        // Only this accept carries the edited element from the dialog's copy into the page's
        // chart, where the last check reads it.
        d.accept();
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(note, "Note: '+' not allowed at end of equation.");
    EXPECT_EQ(page->GetChart(row)->GetElementAt(0)->GetDescription(), "described");
}

} // namespace

