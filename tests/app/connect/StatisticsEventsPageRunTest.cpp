// The statistics events page end to end with the 25x simulator library: a
// value typed into an event of a new PCI statistics setup, an event inserted
// and used by a counter of a new counter page, its deletion refused, its row
// copied and pasted; saved and reopened with all of it; F11 then sends the
// page's event block 604 carrying the typed value.
#include "SimulatorSessionFixture.h"

#include "app/ui/FileNewFilesPropPg.h"
#include "app/ui/FileNewPropSheet.h"
#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "resources/ResourceIds.h"
#include "setup/CEventPattern.h"
#include "setup/ui/CInsertEventDlg.h"
#include "setup/ui/CInsertSequencerDlg.h"
#include "grid/ui/CMaskedEdit.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/CStatisticsEventExpression.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsEventGrid.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "statistics/ui/CStatisticsPacketCtrl.h"
#include "comm/ui/SimulatorSettingsDialog.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "statistics/ui/CStatisticsSetupView.h"
#include "uikit/GridCell.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <map>

namespace {

// Drives the statistics setup window as a user would, through key presses, menus and dialogs, and
// checks the outcome at three points: in the open document, after saving and reopening, and in the
// bytes sent to the simulated board. The helper methods find a log text, a menu caption or an
// event row, and the two tests run the same sequence on PCI and on PCI Express. Dialogs are
// answered by whichever modalAnswer is set at that moment, so each test replaces it before a step
// that opens a different dialog. Message boxes collect in boxes and captured messages in sent;
// boxes is cleared before a check that counts them.
class StatisticsEventsPageRunTest : public qbtest::SimulatorSessionFixture {
protected:
    std::vector<CStatisticsSetupDoc*> Docs() const { return DocumentsOf<CStatisticsSetupDoc>(res::IDR_STATISTICS_SETUP); }
    // Counts the places where the text starts in the whole log so far, so the number grows during
    // a session. Callers pass a non-empty text and wait for an exact count.
    std::size_t Count(const std::string& text) const {
        const std::string log = Log();
        std::size_t n = 0;
        // The search resumes one character after the last hit, so overlapping hits count too: "aa"
        // is found twice in "aaa".
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    // Runs a caption of a pane's context menu.
    static bool EventsPopup(CStatisticsEventView* page, const QString& caption, int area) {
        // Set by the hook while ShowContextMenu runs. It stays false when the caption is absent or
        // its action is disabled, so a true result also says that the command was available.
        bool chosen = false;
        CEventView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (Caption(a) == caption && a->isEnabled()) { a->trigger(); chosen = true; }
        });
        page->ShowContextMenu(QPoint(4, 4), area);
        // The hook refers to this function's locals, so it has to be removed before they go out of
        // scope; a later menu would otherwise write to a dead variable.
        CEventView::SetMenuHook({});
        return chosen;
    }
    // Reaches the menu by a real context menu event on the grid instead of a direct call. The
    // result tells that the caption was in the menu; unlike EventsPopup it does not look at the
    // enabled state.
    static bool CountersPopup(CStatisticsEventCounterCtrlView* pane, const QString& caption) {
        bool chosen = false;
        CStatisticsEventCounterCtrlView::SetMenuHook([&](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (Caption(a) == caption) { a->trigger(); chosen = true; }
        });
        CStatisticsEventCounterGrid* grid = pane->GetGrid();
        QRect rect;
        grid->GetCellRect(1, 0, &rect);
        // The event carries the same point twice, in viewport and in screen coordinates. sendEvent
        // delivers it before returning, so the hook is still set when the menu comes up and the
        // event can live on the stack.
        QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), grid->viewport()->mapToGlobal(rect.center()));
        QApplication::sendEvent(grid->viewport(), &event);
        CStatisticsEventCounterCtrlView::SetMenuHook({});
        return chosen;
    }
    // Gives the index of the first event with this name, or -1. The tests use it to check both
    // that an event exists and where an insertion put it.
    static int Row(CStatisticsEventView* page, const std::string& name) {
        for (int e = 0; e < page->GetEventCount(); ++e)
            if (page->GetEventName(e) == name) return e;
        return -1;
    }
};

TEST_F(StatisticsEventsPageRunTest, TypedInsertedUsedCopiedSavedReopenedAndRun) {
    ASSERT_TRUE(StartConnected()) << Log();
    // Waits for the board's first halted report, so that the connection has settled before a
    // document is made.
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* sheet = qobject_cast<CFileNewPropSheet*>(&dialog);
        // Dialogs other than the one expected go to the fixture's usual answers, so a connection
        // dialog that appears in between is still handled.
        if (!sheet) return AnswerConnectDialogs(dialog);
        QListWidget* list = sheet->FilesPage().List();
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == QStringLiteral("Statistics Setup")) list->setCurrentRow(i);
        // The click lets the sheet close itself through its own OK handling; the result it then
        // holds is passed on.
        sheet->OkButton()->click();
        return dialog.result();
    };
    ASSERT_TRUE(app->OnCmdMsg(res::ID_FILE_NEW_SHEET));
    ASSERT_EQ(Docs().size(), 1u);
    CStatisticsSetupDoc* doc = Docs()[0];
    CStatisticsSetupView* view = doc->GetSetupView();
    view->window()->resize(1200, 900);
    view->window()->show();
    view->GetTabs()->setCurrentIndex(0);
    CStatisticsEventView* page = view->GetEventView(0);
    CStatisticsEventGrid* grid = page->GetStatisticsGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(page->GetEventName(0), "StatPCI0");
    uikit::GridCell heading;

    // A value typed into StatPCI0's Address.
    int address = -1;
    // Row -1 holds the column headings and column -1 the event names. The column found here also
    // serves as the field index in the GetFieldText calls, before and after reopening.
    for (int c = 0; c < grid->GetNumberCols(); ++c) {
        grid->GetCell(c, -1, &heading);
        if (heading.GetText() == QStringLiteral("Address")) address = c;
    }
    ASSERT_EQ(address, 0);
    grid->GotoCell(address, 0);
    grid->setFocus();
    QTest::keyClick(grid, '1');   // the first key starts the edit
    ASSERT_TRUE(grid->IsEditing());
    // The remaining keys go to the edit control, not to the grid. With the first key they make
    // 1234abcd, which the model gives back in capitals.
    QTest::keyClicks(grid->Edit(), QStringLiteral("234abcd"));
    QTest::keyClick(grid->Edit(), Qt::Key_Tab);   // on to the next cell
    // Tab may open an edit in the next cell. Escape leaves that field untouched, which matters
    // because the block check at the end expects nothing but Address to be set.
    if (grid->IsEditing()) QTest::keyClick(grid->Edit(), Qt::Key_Escape);
    CStatisticsEventPatternInterface* ev = doc->GetEventPatternInterface();
    ASSERT_EQ(ev->GetFieldText(0, 0, address, 0), "1234ABCD");
    grid->GetCell(-1, 0, &heading);
    EXPECT_EQ(heading.GetText(), "StatPCI0*");

    // Insert Event "Rd" after StatPCI0.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        if (!insert) return AnswerConnectDialogs(dialog);
        insert->show();
        insert->PositionButton(1)->setChecked(true);
        insert->NameEdit()->setText(QStringLiteral("Rd"));
        insert->accept();
        return insert->result();
    };
    // The insertion is relative to the current event: with row 0 current and the "after" position
    // chosen, Rd gets index 1.
    grid->GotoCell(0, 0);
    ASSERT_TRUE(EventsPopup(page, "Insert Event...", 0));
    ASSERT_EQ(Row(page, "Rd"), 1);

    // A new counter page "Mine" whose first counter counts StatPCI0 and Rd.
    CStatisticsEventCounterCtrlView* pane = view->GetCounterPageView(0);
    pane->GetTabBar()->setCurrentIndex(0);
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertSequencerDlg*>(&dialog);
        if (!insert) return AnswerConnectDialogs(dialog);
        insert->NameEdit()->setText(QStringLiteral("Mine"));
        insert->accept();
        return insert->result();
    };
    ASSERT_TRUE(CountersPopup(pane, "Insert Event Counter Page..."));
    ASSERT_EQ(pane->GetSelectedPage(), 1);
    // Comes before counter 0 is enabled below, so that counter 0 is left as the one enabled
    // counter and the block carries counter mask 1.
    ASSERT_TRUE(CountersPopup(pane, "Select None"));
    CStatisticsEventCounter* mine = doc->GetSetupInterface()->GetEventCounter(0, 1);
    ASSERT_EQ(mine->GetName(), "Mine");
    mine->GetCounter(0)->SetName("Both");
    mine->GetCounter(0)->SetEquation("StatPCI0*Rd");
    mine->GetCounter(0)->SetEnabled(true);
    // Starts at 1 to keep the equation just set. With the others empty, StatPCI0 and Rd are the
    // only events the page uses, and the truth table holds nothing but counter 0's result.
    for (int k = 1; k < mine->GetCounterCount(); ++k) mine->GetCounter(k)->SetEquation("");
    // The counters were changed directly in the model, so the pane has to be filled again to show
    // them.
    pane->FillGrid(true);

    // Rd cannot be deleted now.
    boxes.clear();
    grid->SelectRows(1, 1);
    // The command is enabled and runs; the refusal is a message box. Both events are used by the
    // equation, so the name in the text also proves that the selected row was the one tried.
    ASSERT_TRUE(EventsPopup(page, "Delete Event(s)", 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete event Rd because it is used by the counter event expressions!");
    ASSERT_EQ(Row(page, "Rd"), 1);

    // Its row copied and pasted before it: "Copy_of_Rd".
    grid->SelectRows(1, 1);
    ASSERT_TRUE(ChooseMenu({"Edit", "Copy"}));
    grid->ClearSelections();
    // The current cell decides where the paste goes: with row 1 current the copy takes index 1 and
    // Rd moves to 2.
    grid->GotoCell(0, 1);
    ASSERT_TRUE(ChooseMenu({"Edit", "Paste"}));
    EXPECT_EQ(Row(page, "Copy_of_Rd"), 1);
    EXPECT_EQ(Row(page, "Rd"), 2);
    EXPECT_TRUE(doc->IsModified());
    boxes.clear();

    // Save As, close, reopen.
    const std::string path = env.Path("events.ssp");
    // The path is captured by value because the responder stays installed after this statement.
    // The answer means accepted, this path, file filter 1.
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{true, path, 1}; });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    // From here on doc, view, page, grid, ev, pane and mine point into a closed document. Those
    // needed later are fetched again from the reopened one.
    doc->OnCloseDocument();
    ASSERT_TRUE(Docs().empty());
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u) << (boxes.empty() ? std::string() : boxes.back().text);
    doc = Docs()[0];
    view = doc->GetSetupView();
    page = view->GetEventView(0);
    grid = page->GetStatisticsGrid();
    ev = doc->GetEventPatternInterface();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(page->GetEventName(0), "StatPCI0");
    EXPECT_EQ(page->GetEventName(1), "Copy_of_Rd");
    EXPECT_EQ(page->GetEventName(2), "Rd");
    EXPECT_EQ(ev->GetFieldText(0, 0, address, 0), "1234ABCD");
    grid->GetCell(-1, 0, &heading);
    EXPECT_EQ(heading.GetText(), "StatPCI0*");
    // Rd had no field typed and carries no star, while StatPCI0 keeps its star after reopening.
    // The star therefore goes with the typed value, not with unsaved changes.
    grid->GetCell(-1, 2, &heading);
    EXPECT_EQ(heading.GetText(), "Rd");
    int tab = -1, counterPage = -1;
    // The file also has to bring back the chosen counter page, since F11 below runs that page and
    // the expected block is the one of "Mine".
    view->GetCurrentPage(tab, counterPage);
    EXPECT_EQ(counterPage, 1);
    mine = doc->GetSetupInterface()->GetEventCounter(0, 1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetCounter(0)->GetEquation(), "StatPCI0*Rd");

    // F11: the event block of "Mine" first.
    Frame()->SetSendObserver([this](const CMessage& m) {
        const std::uint16_t c = m.GetCommand();
        // Other traffic, such as the run command, is left out, so a run gives exactly two entries:
        // the event block and the setup message.
        if (c != HOST_CMD_STATISTICS_SETUP && c != HOST_CMD_STATISTICS_604) return;
        // The payload is copied because it is examined after the message has been sent.
        sent.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    ASSERT_EQ(sent.size(), 2u) << (boxes.empty() ? std::string() : boxes.back().text);
    ASSERT_EQ(sent[0].command, HOST_CMD_STATISTICS_604);
    const std::vector<std::uint8_t>& block = sent[0].payload;
    // 268 is the fixed part: 256 truth table bytes and three 4-byte words at 256, 260 and 264. The
    // check also keeps the table loop within the block. In the table, 0xC0 to 0xFF give 1, while
    // 0x80, with one event alone, gives 0.
    ASSERT_GT(block.size(), 268u);
    // Both = StatPCI0 and Rd: combinations with bits 7 and 6 set count.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(block[static_cast<std::size_t>(c)], (c & 0xC0) == 0xC0 ? 1 : 0) << c;
    // After the truth table: counter mask 1, cycle mask 0x7F, two events of
    // 400 bytes each. StatPCI0's record starts with its all-ones word and
    // holds the typed Address 0x1234ABCD in two planes; Rd's is all zero
    // (don't care). Every other byte is 0.
    ASSERT_EQ(block.size(), 268u + 2 * 400u);
    // Words are stored low byte first, so 0x1234ABCD reads CD AB 34 12. StatPCI0's record starts
    // at 268 and its two planes lie 80 and 160 bytes into it, at 348 and 428. Rd's record starts
    // at 668 and has no entry here. Copy_of_Rd is in the setup but not in the equation, so the
    // event count stays 2.
    std::map<std::size_t, std::uint8_t> golden = {{256, 0x01}, {260, 0x7F}, {264, 0x02},
                                                  {268, 0xFF}, {269, 0xFF}, {270, 0xFF}, {271, 0xFF},
                                                  {348, 0xCD}, {349, 0xAB}, {350, 0x34}, {351, 0x12},
                                                  {428, 0xCD}, {429, 0xAB}, {430, 0x34}, {431, 0x12}};
    // An offset missing from the map must be 0. count is asked first because the index operator
    // would add the missing key.
    for (std::size_t i = 256; i < block.size(); ++i)
        EXPECT_EQ(block[i], golden.count(i) ? golden[i] : 0) << "byte " << i;
    // boxes was last cleared before Save As, so this covers saving, reopening and the run. The
    // streamed text is evaluated only on failure, when there is a first box to read.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}


// The same on PCI Express with the 27x simulator library: the packet
// editor's first event typed, a DLLP event inserted and used by a counter of
// a new page, its deletion refused; saved, reopened and sent.
TEST_F(StatisticsEventsPageRunTest, PacketEditorEventsSavedReopenedAndRun) {
    // Has to be set before StartConnected, which makes the connection this choice is for.
    busChoice = CSimulatorSettingsDialog::kPcie;
    ASSERT_TRUE(StartConnected()) << Log();
    ASSERT_TRUE(WaitFor([this] { return Count("Statistics sampling halted") == 1; })) << Log();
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
    view->window()->resize(1200, 900);
    view->window()->show();
    CStatisticsEventView* page = view->GetEventView(0);
    CStatisticsPacketCtrl* packet = page->GetStatisticsPacketCtrl();
    ASSERT_NE(packet, nullptr);
    CStatisticsEventPatternInterface* ev = doc->GetEventPatternInterface();
    ASSERT_EQ(ev->GetEventPacketType(0, 0), 1);   // a TLP

    // The direction of the first event typed: "01".
    packet->MoveToCell(1, 0);
    ASSERT_EQ(packet->OnCellTypeEvent(3, 1, 0, 16, 0), 0);   // the direction cell's spin up
    // Field 1 is the direction here; one spin step is enough to reach "01".
    ASSERT_EQ(ev->GetFieldText(0, 0, 1, 0), "01");
    EXPECT_EQ(packet->GetCellLabelText(0, 0), page->GetEventName(0) + "*");

    // Insert Event "Ack", a DLLP, after the first.
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertEventDlg*>(&dialog);
        if (!insert) return AnswerConnectDialogs(dialog);
        insert->show();
        insert->PositionButton(1)->setChecked(true);
        // Makes the new event a DLLP, which the model reports as packet type 16, against 1 for the
        // TLP before it.
        insert->PacketTypeButton(1)->setChecked(true);
        insert->NameEdit()->setText(QStringLiteral("Ack"));
        insert->accept();
        return insert->result();
    };
    packet->MoveToCell(0, 0);
    ASSERT_TRUE(EventsPopup(page, "Insert Event...", 0));
    ASSERT_EQ(Row(page, "Ack"), 1);
    EXPECT_EQ(ev->GetEventPacketType(0, 1), 16);

    // A new counter page "Mine" counting the first event and Ack.
    CStatisticsEventCounterCtrlView* pane = view->GetCounterPageView(0);
    pane->GetTabBar()->setCurrentIndex(0);
    modalAnswer = [this](QDialog& dialog) -> std::optional<int> {
        auto* insert = qobject_cast<CInsertSequencerDlg*>(&dialog);
        if (!insert) return AnswerConnectDialogs(dialog);
        insert->NameEdit()->setText(QStringLiteral("Mine"));
        insert->accept();
        return insert->result();
    };
    ASSERT_TRUE(CountersPopup(pane, "Insert Event Counter Page..."));
    ASSERT_TRUE(CountersPopup(pane, "Select None"));
    CStatisticsEventCounter* mine = doc->GetSetupInterface()->GetEventCounter(0, 1);
    // Kept as a copy, since it is needed for the equation now and for the label check after this
    // document has been closed.
    const std::string first = page->GetEventName(0);
    for (int k = 1; k < mine->GetCounterCount(); ++k) mine->GetCounter(k)->SetEquation("");
    mine->GetCounter(0)->SetName("Both");
    mine->GetCounter(0)->SetEquation(first + "*Ack");
    mine->GetCounter(0)->SetEnabled(true);
    pane->FillGrid(true);

    // Ack cannot be deleted now.
    boxes.clear();
    packet->MoveToCell(0, 1);
    // Moving the cell is followed by an explicit update of the selection, so that Edit Delete acts
    // on Ack. The first event is in use as well, so only the name in the box shows which one was
    // tried.
    packet->SelectionFollowsColumn();
    ASSERT_TRUE(ChooseMenu({"Edit", "Delete"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot delete event Ack because it is used by the counter event expressions!");
    ASSERT_EQ(Row(page, "Ack"), 1);
    boxes.clear();

    const std::string path = env.Path("packets.ssp");
    uikit::SetFileDialogResponder([path](const uikit::FileDialogRequest&) { return uikit::FileDialogResult{true, path, 1}; });
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_FILE_SAVE_AS));
    doc->OnCloseDocument();
    ASSERT_TRUE(Docs().empty());
    modalAnswer = [this](QDialog& dialog) { return AnswerConnectDialogs(dialog); };
    ASSERT_TRUE(OpenByFileMenu(path));
    ASSERT_EQ(Docs().size(), 1u) << (boxes.empty() ? std::string() : boxes.back().text);
    doc = Docs()[0];
    view = doc->GetSetupView();
    page = view->GetEventView(0);
    packet = page->GetStatisticsPacketCtrl();
    ev = doc->GetEventPatternInterface();
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(page->GetEventName(1), "Ack");
    EXPECT_EQ(ev->GetEventPacketType(0, 1), 16);
    EXPECT_EQ(ev->GetFieldText(0, 0, 1, 0), "01");
    EXPECT_EQ(packet->GetCellLabelText(0, 0), first + "*");
    // Rows of the packet editor have their own column counts. Ack's row must match the fields of
    // its own packet type after loading.
    EXPECT_EQ(packet->GetRowColumnCount(1), ev->GetFieldCount(0, 1));

    Frame()->SetSendObserver([this](const CMessage& m) {
        const std::uint16_t c = m.GetCommand();
        if (c != HOST_CMD_STATISTICS_SETUP && c != HOST_CMD_STATISTICS_604) return;
        sent.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    Frame()->UpdateCommandUI();
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_RUN_STATISTICS)) << Frame()->DisabledReason(res::ID_RUN_STATISTICS);
    // As on PCI, the observer records two kinds of message, and the event block must be the first
    // of the two.
    ASSERT_EQ(sent.size(), 2u) << (boxes.empty() ? std::string() : boxes.back().text);
    ASSERT_EQ(sent[0].command, HOST_CMD_STATISTICS_604);
    const std::vector<std::uint8_t>& block = sent[0].payload;
    ASSERT_GT(block.size(), 268u);
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(block[static_cast<std::size_t>(c)], (c & 0xC0) == 0xC0 ? 1 : 0) << c;
    // Counter mask 1, cycle mask 0x40, two events of 120 bytes. Each record
    // starts with the packet class for the two directions: the first event
    // (a TLP, class 1) only in the typed direction "01", Ack (a DLLP, class
    // 2) in both. Every other byte is 0 (don't care).
    ASSERT_EQ(block.size(), 268u + 2 * 120u);
    // The records start at 268 and at 268 + 120 = 388, each with one 4-byte word per direction.
    // The first event has class 1 at 268 and 0 at 272, because "01" leaves the other direction
    // out; Ack has class 2 at both 388 and 392. The model's packet type 16 thus appears in the
    // block as class 2.
    std::map<std::size_t, std::uint8_t> golden = {{256, 0x01}, {260, 0x40}, {264, 0x02},
                                                  {268, 0x01}, {388, 0x02}, {392, 0x02}};
    for (std::size_t i = 256; i < block.size(); ++i)
        EXPECT_EQ(block[i], golden.count(i) ? golden[i] : 0) << "byte " << i;
    // Covers everything since the refused deletion, after which boxes was cleared.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

} // namespace
