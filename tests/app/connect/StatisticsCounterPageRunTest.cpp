// A counter page made in the statistics setup window, end to end with the
// 25x simulator library: a new page in TRANSFER, its first counter named
// and given an equation over two events with the equation editor and
// ticked; saved and reopened with the page, the counter, the tab and the
// page selected; F11 then sends the page's event block 604 (the truth table
// of that one counter over its two events) and the header 602.
#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "grid/ui/CLexEdit.h"
#include "resources/ResourceIds.h"
#include "setup/CEventPattern.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/ui/CEventExpressionEditDlg.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/GridCell.h"
#include "uikit/GridCheckBoxType.h"
#include "uikit/GridEllipsisType.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Drives the counter page through its popup menu, its grid and the modal dialogs, and follows one
// counter from the editor into the saved file and on to the payload sent to the board. modalAnswer
// is replaced before each stage with a lambda for the one dialog expected there, which passes
// other dialogs to AnswerConnectDialogs. Closing the document ends the life of the objects fetched
// from it, so the test fetches them again after reopening. The recorded messages land in the
// fixture's sent list.
class StatisticsCounterPageRunTest : public qbtest::SimulatorSessionFixture {
protected:
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    std::size_t Count(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Runs a caption of the counter page view's popup menu (a right click on a name).
    static bool Popup(CStatisticsEventCounterCtrlView* pane, const QString& caption) {
        bool chosen = false;
        // The hook refers to the locals chosen and caption, so it is cleared again before the
        // return.
        CStatisticsEventCounterCtrlView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions()) {
                QString text = a->text();
                // Menu texts carry an ampersand before their shortcut letter; without it they
                // compare equal to the plain caption.
                text.remove(QLatin1Char('&'));
                if (text == caption) { a->trigger(); chosen = true; }
            }
        });
        CStatisticsEventCounterGrid* grid = pane->GetGrid();
        QRect rect;
        grid->GetCellRect(1, 0, &rect);
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid->viewport(), &event);
        CStatisticsEventCounterCtrlView::SetMenuHook({});
        return chosen;
    }
    static QRect CellRect(CStatisticsEventCounterGrid* grid, int col, int row) {
        QRect rect;
        grid->GetCellRect(col, row, &rect);
        return rect;
    }
};

TEST_F(StatisticsCounterPageRunTest, ANewPageWithOneCounterIsSavedReopenedAndRun) {
    ASSERT_TRUE(StartConnected()) << Log();
    // The count has to be exactly 1: a second such line would keep the wait from succeeding.
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();

    // File New: "Statistics Setup".
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        if (!sheet) return AnswerConnectDialogs(dialog);
        QListWidget* list = sheet->FilesPage().List();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsSetupDoc* doc = Docs()[0];
    CStatisticsSetupView* view = doc->GetSetupView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->GetTabs()->tabText(0), "TRANSFER");
    view->GetTabs()->setCurrentIndex(0);
    CStatisticsEventCounterCtrlView* pane = view->GetCounterPageView(0);
    // The new page goes behind the selected one, so page 0 is selected to make the new page number
    // 1.
    pane->GetTabBar()->setCurrentIndex(0);
    const auto& events = doc->GetSetup().GetSubSetup(0)->GetEvents();
    // The rows double-clicked in the editor and the bits of the truth table below both rest on
    // these two events being first and in this order.
    ASSERT_GE(events.size(), 2u);
    ASSERT_EQ(events[0]->GetName(), "StatPCI0");
    ASSERT_EQ(events[1]->GetName(), "StatPCI1");

    // Insert "Mine" after "One To One" (a copy of it).
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertSequencerDlg*>(&dialog);
        if (!insert) return AnswerConnectDialogs(dialog);
        insert->NameEdit()->setText(QStringLiteral("Mine"));
        insert->accept();
        return insert->result();
    };
    ASSERT_TRUE(Popup(pane, "Insert Event Counter Page..."));
    ASSERT_EQ(pane->GetTabBar()->tabText(1), "Mine");
    // The inserted page has to be the selected one, because the popup and grid steps that follow
    // work on the page shown.
    ASSERT_EQ(pane->GetSelectedPage(), 1);
    // The page is a copy and may bring ticked counters along. With all of them off, counter 0
    // alone decides the table and the counter mask checked at the end.
    ASSERT_TRUE(Popup(pane, "Select None"));
    CStatisticsEventCounter* mine = doc->GetSetupInterface()->GetEventCounter(0, 1);
    for (int k = 0; k < mine->GetCounterCount(); ++k) ASSERT_FALSE(mine->GetCounter(k)->IsEnabled()) << k;

    // Counter 0 by the "..." button: named "Both", StatPCI0*StatPCI1 from the
    // event list and the "x" button.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* d = qobject_cast<CEventExpressionEditDlg*>(&dialog);
        if (!d) return AnswerConnectDialogs(dialog);
        // The list has to be shown and laid out before visualItemRect can give usable positions
        // for the clicks.
        d->show();
        d->NameEdit()->setText(QStringLiteral("Both"));
        d->EquationEdit()->selectAll();
        // The copied counter may already have an equation; it is removed so that the text built
        // below stands alone.
        d->EquationEdit()->DeleteLex(false);
        // A plain click goes first, as in a real double click, so the row is current when the
        // double click arrives.
        const auto doubleClick = [d](int row) {
            const QPoint at = d->EventList()->visualItemRect(d->EventList()->item(row)).center();
            QTest::mouseClick(d->EventList()->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(d->EventList()->viewport(), Qt::LeftButton, {}, at);
        };
        doubleClick(0);
        d->EditButton(CEventExpressionEditDlg::And)->click();
        doubleClick(1);
        EXPECT_EQ(d->EquationEdit()->text(), "StatPCI0*StatPCI1");
        d->accept();
        return d->result();
    };
    CStatisticsEventCounterGrid* grid = pane->GetGrid();
    // Column 2 holds the equation with its "..." button. The editor has run and closed by the time
    // the release returns, so the name and equation can be checked at once.
    const QPoint button = uikit::GridEllipsisType::ButtonRect(CellRect(grid, 2, 0)).center();
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, button);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, button);
    ASSERT_EQ(mine->GetCounter(0)->GetName(), "Both");
    ASSERT_EQ(mine->GetCounter(0)->GetEquation(), "StatPCI0*StatPCI1");
    // Tick it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      uikit::GridCheckBoxType::BoxRect(CellRect(grid, 0, 0)).center());
    ASSERT_TRUE(mine->GetCounter(0)->IsEnabled());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;

    // Save As, close, reopen.
    const std::string path = env.Path("mine.ssp");
    // The path is captured by value, so the responder does not depend on this test's local
    // variable.
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{true, path, 1}; });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    // After this, doc, view, pane, grid, mine and events refer to a closed document; those needed
    // later are assigned again below.
    doc->OnCloseDocument();
    ASSERT_TRUE(Docs().empty());
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u) << (boxes.empty() ? std::string() : boxes.back().text);
    doc = Docs()[0];
    view = doc->GetSetupView();
    // Starting at -1 makes the checks fail if GetCurrentPage leaves a value unset. Page 1 can only
    // be right if the selection was kept, as 0 is the other page used here.
    int tab = -1, page = -1;
    view->GetCurrentPage(tab, page);
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(page, 1);
    pane = view->GetCounterPageView(0);
    EXPECT_EQ(pane->GetTabBar()->tabText(1), "Mine");
    mine = doc->GetSetupInterface()->GetEventCounter(0, 1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetCounter(0)->GetName(), "Both");
    EXPECT_EQ(mine->GetCounter(0)->GetEquation(), "StatPCI0*StatPCI1");
    EXPECT_TRUE(mine->GetCounter(0)->IsEnabled());
    for (int k = 1; k < mine->GetCounterCount(); ++k) EXPECT_FALSE(mine->GetCounter(k)->IsEnabled()) << k;
    uikit::GridCell cell;
    pane->GetGrid()->GetCell(1, 0, &cell);
    EXPECT_EQ(cell.GetText(), "Both");

    // F11: the event block of "Mine", then the header.
    Frame()->SetSendObserver([this](const CMessage& m) {
        const std::uint16_t c = m.GetCommand();
        if (c != HOST_CMD_STATISTICS_SETUP && c != HOST_CMD_STATISTICS_604) return;
        sent.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    // There is no wait here: both messages have to be sent before ExecuteCommand returns.
    ASSERT_EQ(sent.size(), 2u) << (boxes.empty() ? std::string() : boxes.back().text);
    EXPECT_EQ(sent[0].command, HOST_CMD_STATISTICS_604);
    EXPECT_EQ(sent[1].command, HOST_CMD_STATISTICS_SETUP);
    EXPECT_EQ(sent[1].payload.size(), 76u);
    const std::vector<std::uint8_t>& block = sent[0].payload;
    // The block is read as 256 table bytes, three 32-bit words at 256, 260 and 264, and the events
    // from 268 on. This check keeps the reads below in range and requires at least one byte of
    // events.
    ASSERT_GT(block.size(), 268u);
    // Both = StatPCI0 and StatPCI1, the page's used events 0 and 1, present
    // in combination c when bits 7 and 6 of c are set; counter 0 is bit 0.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(block[static_cast<std::size_t>(c)], (c & 0xC0) == 0xC0 ? 1 : 0) << c;
    // Puts a word together with its lowest byte first: 2, 0, 0, 0 reads as 2.
    const auto word = [&block](std::size_t at) {
        return static_cast<std::uint32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 | block[at + 3] << 24);
    };
    EXPECT_EQ(word(256), 1u);                                   // the counter mask
    // The cycle mask is compared with the reopened document's own value, so the test fixes no
    // number for it.
    EXPECT_EQ(word(260), doc->GetSetupInterface()->GetCycleMask());
    EXPECT_EQ(word(264), 2u);                                   // the events
    // What follows the three words must be a whole number of two-byte units.
    EXPECT_EQ((block.size() - 268) % 2, 0u);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

} // namespace
