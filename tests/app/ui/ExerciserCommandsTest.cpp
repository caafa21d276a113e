// The exerciser commands of the main frame: the script commands' reasons
// shown after "Disabled: ", F10 without an exerciser window, Activate on a
// board without an exerciser, the rules of Retrain and Interrupt(s), and
// Halt All without a script.
#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"
#include "app/ui/QuestionAnswerer.h"

#include "comm/DeviceCommands.h"
#include "comm/DeviceMessageConsumer.h"
#include "comm/Message.h"
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CCommandExecuterGrid.h"
#include "panes/options/ui/CColorButton.h"
#include "panes/options/ui/CCustomizeExerciserPage.h"
#include "panes/options/ui/CCustomizeManager.h"
#include "support/BoardRecord.h"
#include "uikit/StatusBar.h"
#include "uikit/ToolBar.h"

#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "support/ClippedTexts.h"

#include <QTreeWidget>

#include <cstring>
#include <map>

namespace {

using qbtest::AppFixture;

class ExerciserCommandsTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        peer = std::make_unique<CMainFrameTestPeer>(*Frame());
        Frame()->SetSendObserver([this](const CMessage& m) {
            const std::uint8_t* p = m.GetPayload();
            sent.push_back({m.GetCommand(), std::vector<std::uint8_t>(p, p + m.GetPayloadLength())});
        });
    }
    void TearDown() override {
        peer.reset();
        AppFixture::TearDown();
    }
    // A board of a product type with an exerciser mode (3 to 6, or 0: none).
    void Board(std::int32_t product, std::int32_t mode, std::uint32_t flags = 0, bool connected = true) {
        HwInfo_T r = qbtest::BoardRecord({.kind = kHwInfoKind, .product = product, .bus = 0, .capabilities = flags,
                                          .fpgasLoaded = true});
        r.carrierImageIdentity = mode;
        peer->SetHwInfo(r);
        peer->SetConnectionState(connected ? 1 : 0);
    }
    bool Enabled(res::Id id) {
        Frame()->UpdateCommandUI();
        return Frame()->CommandAction(id)->isEnabled();
    }
    // The message pane while the mouse rests on the Run toolbar's button.
    std::string Hover(res::Id id) {
        Frame()->UpdateCommandUI();
        uikit::ToolBar* runBar = nullptr;
        for (uikit::ToolBar* bar : Frame()->ToolBars())
            if (bar->ResourceId() == res::IDR_TB_RUN) runBar = bar;
        Frame()->ShowCommandPrompt(id, runBar);
        return Frame()->GetStatusBar()->MessageText().toStdString();
    }
    struct Sent {
        std::uint16_t command;
        std::vector<std::uint8_t> payload;
    };
    std::unique_ptr<CMainFrameTestPeer> peer;
    std::vector<Sent> sent;
};

TEST_F(ExerciserCommandsTest, ScriptCommandReasons) {
    const std::string prefix = "Disabled: ";
    Board(0, 3, 0, false);
    EXPECT_FALSE(Enabled(34047));
    EXPECT_EQ(Hover(34047), prefix + "No hardware connected to Quorbit");
    Board(0, 3);
    EXPECT_EQ(Hover(34047), prefix + "Cannot do Exerciser Script commands when no Exerciser is active!");
    Board(0, 0);   // no exerciser mode
    EXPECT_EQ(Hover(34047),
              prefix + "Exerciser Function not enabled! Enable in 'Tools\\Hardware\\Options' page 'Exerciser Function / Bus Mode'");
    Board(6, 3);
    EXPECT_EQ(Hover(34047), prefix + "No exerciser functionallity is supported for PCIe");
    Board(7, 3);
    EXPECT_EQ(Hover(34047), prefix + "No exerciser functionallity is supported for PCIe");
    Board(3, 6, kHwCapNoExerciser);   // VME without the exerciser board
    EXPECT_EQ(Hover(34047),
              prefix + "Exerciser Function not enabled! Enable in 'Tools\\Hardware\\Options' page 'Exerciser Function / Bus Mode'");
}

TEST_F(ExerciserCommandsTest, F10WithoutAWindowDoesNothing) {
    Board(0, 3);
    sent.clear();
    const std::size_t boxesBefore = boxes.size();
    Frame()->ExecuteCommand(34047);
    Frame()->ExecuteCommand(34182);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes.size(), boxesBefore);
    EXPECT_EQ(Frame()->GetExerciserFrame(), nullptr);
    EXPECT_FALSE(Enabled(34182));
    EXPECT_FALSE(Enabled(34058));
}

TEST_F(ExerciserCommandsTest, ActivateOnBoardsWithoutAnExerciser) {
    Board(6, 3);
    EXPECT_FALSE(Enabled(34200));
    ASSERT_FALSE(ChooseMenu({"Control", "Exerciser", "Activate"}));   // disabled
    boxes.clear();
    Frame()->OnActivateExerciser();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No exerciser functionallity is supported for PCIe");
    EXPECT_EQ(boxes[0].caption, "Exerciser Activate");
    Board(0, 0);
    boxes.clear();
    EXPECT_TRUE(Enabled(34200));   // without the mode check
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "You must enable the exerciser function from the\n"
                             "'Tools\\Hardware\\Options' page 'Exerciser Function / Bus Mode'\n"
                             "before you can activate the exerciser.");
    EXPECT_EQ(Frame()->GetExerciserFrame(), nullptr);
}

// The exerciser window as it opens on a 1600 x 1000 screen: the command
// input pane's rows do not overlap and none of its texts is cut.
TEST_F(ExerciserCommandsTest, TheCommandInputPaneFitsAtItsOpeningSize) {
    Frame()->resize(1600, 1000);
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* w = Frame()->GetExerciserFrame();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    QWidget* pane = w->Pane();
    ASSERT_NE(pane, nullptr);
    std::vector<QWidget*> shown;
    for (QWidget* c : pane->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c->isVisibleTo(pane)) shown.push_back(c);
    ASSERT_GT(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_TRUE(pane->rect().contains(shown[i]->geometry())) << shown[i]->objectName().toStdString();
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                << shown[i]->objectName().toStdString() << " / " << shown[j]->objectName().toStdString();
    }
    const std::vector<std::string> cut = qbtest::ClippedTexts(*pane);
    EXPECT_TRUE(cut.empty()) << cut.front();
    // The list of matching commands shows a few of them, not a sliver.
    auto* list = pane->findChild<QTreeWidget*>(QStringLiteral("CommandList"));
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->viewport()->height(), 3 * list->fontMetrics().height()) << pane->height();
}

TEST_F(ExerciserCommandsTest, ActivateOpensTheWindowAndRulesFollowTheBoard) {
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* w = Frame()->GetExerciserFrame();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Enabled(34058));
    EXPECT_TRUE(Enabled(34061));
    EXPECT_FALSE(Enabled(34333));   // Retrain: only the host exerciser
    EXPECT_FALSE(Enabled(res::ID_WINDOW_NEW));   // one window per exerciser
    // Activate again brings the same window forward.
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    EXPECT_EQ(Frame()->GetExerciserFrame(), w);
    EXPECT_EQ(Frame()->MdiArea()->activeSubWindow(), w);
    // The window's context menu clears the log.
    w->Output()->WriteText("a line");
    ASSERT_GT(w->Output()->GetCount(), 0);
    std::unique_ptr<QMenu> menu(w->MakeContextMenu());
    ASSERT_TRUE(ChooseFromMenu(menu.get(), "Clear Log Buffer"));
    EXPECT_EQ(w->Output()->GetCount(), 0);
    Board(0, 3, kHwCapHostExerciser);
    EXPECT_FALSE(Enabled(34061));   // Interrupt(s): not on the host exerciser
    EXPECT_FALSE(Enabled(34333));   // the host exerciser, but not ready
    Frame()->CloseExerciserWindow();
    QApplication::processEvents();
    EXPECT_EQ(Frame()->GetExerciserFrame(), nullptr);
    EXPECT_EQ(Frame()->GetDataConsumer(1), nullptr);
}

TEST_F(ExerciserCommandsTest, HaltAllWithoutAScriptSendsTheModuleStopOnly) {
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    Frame()->SetAnalyzerState(1);   // sampling: Halt All is on
    sent.clear();
    Frame()->ExecuteCommand(res::ID_HALT_ALL);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_HALT);
    std::uint32_t mask = 0;
    ASSERT_GE(sent[0].payload.size(), 4u);
    std::memcpy(&mask, sent[0].payload.data(), 4);
    EXPECT_EQ(mask, 31u);
}

// The exerciser's first answer can ask whether to enable it for commands.
// A board record that closes the exerciser window while the question is up
// (the host exerciser connected in the simulator's place) takes the window
// and its document; the answer then touches neither.
TEST_F(ExerciserCommandsTest, TheWindowClosedWhileTheExercisersQuestionIsUp) {
    const HwInfo_T hostExerciser = qbtest::BoardRecord(
        {.kind = kHwInfoKind, .product = 0, .bus = 0, .capabilities = kHwCapHostExerciser, .fpgasLoaded = true});
    const qbtest::BoardRecordReplies replies([this](const HwInfo_T& r) { EXPECT_TRUE(SendBoardRecord(r)); });
    for (const QMessageBox::StandardButton button : {QMessageBox::Yes, QMessageBox::No}) {
        Board(0, 3);
        if (!Frame()->GetExerciserFrame()) ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
        const QPointer<CExerciserFrame> window = Frame()->GetExerciserFrame();
        IDeviceMessageConsumer* exerciser = Frame()->GetDataConsumer(1);
        ASSERT_TRUE(window && exerciser);
        std::vector<std::uint8_t> state(kExerStateBlockSize, 0);   // the initialisation result 0: the question
        uikit::SetMessageBoxResponder({});
        std::vector<plat::BusMessage> inside;
        inside.push_back(qbtest::BoardRecordMessage(hostExerciser));
        qbtest::QuestionAnswerer answerer("The exerciser could not do config cycles", std::move(inside), button);
        EXPECT_TRUE(exerciser->OnDeviceMessage(
            new CMessage(511, 0, static_cast<std::uint32_t>(state.size()), state.data())));
        AnswerMessageBoxes();
        EXPECT_TRUE(answerer.insideHandled()) << button;
        EXPECT_EQ(answerer.Questions().size(), 1u) << button;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << button;
    }
}

// The window's own dialogs run on the stack; a board record that closes
// the window while one is open (the host exerciser connected in the
// simulator's place) takes the window, not the dialog, and the answer
// touches nothing that went.
TEST_F(ExerciserCommandsTest, TheWindowClosedWhileOneOfItsDialogsIsOpen) {
    const HwInfo_T hostExerciser = qbtest::BoardRecord(
        {.kind = kHwInfoKind, .product = 0, .bus = 0, .capabilities = kHwCapHostExerciser, .fpgasLoaded = true});
    const std::vector<std::vector<std::string>> commands = {
        {"Tools", "Options..."},
    };
    for (const auto& path : commands) {
        SCOPED_TRACE(path.back());
        for (const int answer : {QDialog::Accepted, QDialog::Rejected}) {
            Board(0, 3);
            if (!Frame()->GetExerciserFrame()) ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
            const QPointer<CExerciserFrame> window = Frame()->GetExerciserFrame();
            ASSERT_TRUE(window);
            Frame()->MdiArea()->setActiveSubWindow(window);
            QApplication::processEvents();
            std::string shown;
            modalAnswer = [&](QDialog& dialog) -> std::optional<int> {
                shown = dialog.metaObject()->className();
                EXPECT_TRUE(SendBoardRecord(hostExerciser));
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                EXPECT_TRUE(window.isNull());
                return answer;
            };
            ASSERT_TRUE(ChooseMenu(path)) << answer;
            modalAnswer = {};
            EXPECT_FALSE(shown.empty()) << answer;
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull()) << answer;
        }
    }
}

// Tools > Customize > Exerciser: the swatches' colours reach the open
// exerciser window's log on Apply, each by its name.
TEST_F(ExerciserCommandsTest, CustomizedColoursReachTheOpenExerciserLog) {
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* w = Frame()->GetExerciserFrame();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(ChooseMenu({"Tools", "Customize..."}));
    CCustomizeManager* dialog = Frame()->GetCustomizeManager();
    ASSERT_TRUE(dialog->ActivatePage(dialog->GetExerciserPage()));
    // Colours as 0x00BBGGRR: Commands, Output, Error.
    const std::uint32_t chosen[3] = {0x00112233, 0x00445566, 0x00778899};
    const QColor expected[3] = {QColor(0x33, 0x22, 0x11), QColor(0x66, 0x55, 0x44), QColor(0x99, 0x88, 0x77)};
    for (int i = 0; i < 3; ++i) {
        CColorButton::SetColorDialogResponder([&, i](CColorButton&) { return std::optional<std::uint32_t>(chosen[i]); });
        CColorButton* swatch = dialog->GetExerciserPage()->Swatch(i);
        QTest::mouseClick(swatch, Qt::LeftButton, Qt::NoModifier, swatch->rect().center());
    }
    CColorButton::SetColorDialogResponder({});
    EXPECT_EQ(dialog->GetExerciserPage()->Swatch(0)->text(), "Commands");
    EXPECT_EQ(dialog->GetExerciserPage()->Swatch(1)->text(), "Output");
    dialog->ApplyButton()->click();
    EXPECT_EQ(w->Output()->CommandColor(), expected[0]);
    EXPECT_EQ(w->Output()->TextColor(), expected[1]);
    // The lines written from now on carry them.
    const int before = w->Output()->GetCount();
    w->Output()->WriteCommand("scan");
    w->Output()->WriteText("an answer");
    const auto& lines = w->Output()->Lines();
    ASSERT_EQ(w->Output()->GetCount(), before + 3);
    EXPECT_EQ(lines.LineText(before + 1), "->scan");
    const auto entries = lines.Lines(before, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].textColor, chosen[0]);
    EXPECT_EQ(entries[2].textColor, chosen[1]);
    dialog->CancelButton()->click();
}

// The command list executer inside the program's window: keys typed into
// its grid, Ctrl+C and Ctrl+V, as a user does them.
TEST_F(ExerciserCommandsTest, CommandExecuterGridTakesTypedKeysAndCtrlV) {
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* w = Frame()->GetExerciserFrame();
    ASSERT_NE(w, nullptr);
    Frame()->show();
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Command Executer..."}));
    CCommandExecuterDlg* dlg = w->CommandExecuter();
    ASSERT_NE(dlg, nullptr);
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    CCommandExecuterGrid* grid = dlg->Grid();
    const auto typeIntoFocus = [&](const QString& text) {
        for (QChar ch : text) {
            QWidget* f = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
            QTest::keyClick(f, ch.toLatin1());
            QApplication::processEvents();
        }
    };
    const auto clickCell = [&](int col, std::int32_t row) {
        QRect r;
        ASSERT_EQ(grid->GetCellRect(col, row, &r), 0);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QApplication::processEvents();
    };
    ASSERT_EQ(grid->CellText(1, 0), "0");
    clickCell(1, 0);
    typeIntoFocus(QStringLiteral("30FF"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->CellText(1, 0), "30FF");
    // Copy the row from its heading, paste it over a cell with Ctrl+V.
    clickCell(-1, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    clickCell(0, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetNumberRows(), 2);
}

// The Script menus name the keys of Run, Run Loop and Halt; the keys stay
// with the Run and Halt menus' script commands, one command per key.
TEST_F(ExerciserCommandsTest, ScriptMenusShowTheirKeys) {
    Board(0, 3);
    ASSERT_TRUE(ChooseMenu({"Control", "Exerciser", "Activate"}));
    CExerciserFrame* w = Frame()->GetExerciserFrame();
    ASSERT_NE(w, nullptr);
    // What a menu shows for an action: its text after the tab, else its key.
    const auto keyShown = [](const QAction* a) {
        const QString text = a->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        return tab >= 0 ? text.mid(tab + 1) : a->shortcut().toString(QKeySequence::PortableText);
    };
    const auto scriptMenuKeys = [&](QMenu* script) {
        std::map<std::string, std::string> keys;
        for (const QAction* a : script->actions()) {
            QString label = a->text();
            label.truncate(label.indexOf(QLatin1Char('\t')) >= 0 ? label.indexOf(QLatin1Char('\t')) : label.size());
            keys[label.trimmed().toStdString()] = keyShown(a).toStdString();
        }
        return keys;
    };
    const auto findSub = [](QMenu* in, const QString& title) -> QMenu* {
        for (QAction* a : in->actions())
            if (a->menu() && a->text() == title) return a->menu();
        return nullptr;
    };
    std::unique_ptr<QMenu> context(w->MakeContextMenu());
    QMenu* script = findSub(context.get(), QStringLiteral("&Script"));
    ASSERT_NE(script, nullptr);
    // The main menu's Script submenu holds the same commands.
    QMenu* mainScript = nullptr;
    for (QMenu* m : Frame()->menuBar()->findChildren<QMenu*>())
        if (m->actions().contains(Frame()->CommandAction(34182))) mainScript = m;
    ASSERT_NE(mainScript, nullptr);
    for (QMenu* menu : {script, mainScript}) {
        const auto keys = scriptMenuKeys(menu);
        EXPECT_EQ(keys.at("&Run"), "F10");
        EXPECT_EQ(keys.at("R&un Loop"), "Ctrl+F10");
        EXPECT_EQ(keys.at("&Halt..."), "Alt+F10");
    }
    // One action per key in the window.
    std::map<QString, int> owners;
    for (QAction* a : Frame()->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) ++owners[k.toString(QKeySequence::PortableText)];
    for (const char* key : {"F10", "Ctrl+F10", "Alt+F10"}) EXPECT_EQ(owners[QString::fromLatin1(key)], 1) << key;
}

} // namespace
