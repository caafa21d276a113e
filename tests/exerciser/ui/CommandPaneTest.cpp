// The command input pane through its widgets: queued lines, the history,
// pasting, refused blanks, Enter on an empty line, answer keys and the
// hexadecimal answer fields.
#include "ExerciserWindowTestSupport.h"

#include "exerciser/ui/CExerciserHexEdit.h"

#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace exerui {
namespace {

using CommandPane = ExerciserWindowFixture;

// Types into the command pane, or passes lines to the frame, and compares the messages recorded by
// the fake services with what the widgets show. A sent command keeps the core busy until a 523
// status is delivered; lines handed over meanwhile wait in the pane's queue and go out one per
// finished command. The tests call Pump() after an action or a delivery before they look at the
// result. Beeps are counted in two separate slots: the first counts refused characters, the second
// refused actions.
TEST_F(CommandPane, LinesFromElsewhereWhileBusyRunAfterTheCommandInOrder) {
    fake.answerTests = true;
    services.device = {};   // the dump stays open until the test answers
    Open();
    Type("d 1000");
    Enter(Edit());
    Pump();
    ASSERT_EQ(services.Codes(), std::vector<std::uint16_t>{503});
    EXPECT_FALSE(doc->Core().IsReady());
    EXPECT_TRUE(frame->ExecuteCommandLine("lf 0 ff 1"));
    EXPECT_TRUE(frame->ExecuteCommandLine("scan"));
    EXPECT_EQ(Pane()->Queue().size(), 2u);
    EXPECT_EQ(services.sent.size(), 1u);   // nothing sent while busy
    Deliver(523, exertest::Le::Status(0).b);   // the command ends
    Pump();
    ASSERT_EQ(services.sent.size(), 2u);
    EXPECT_EQ(services.sent[1].code, CodeOf("lf 0 ff 1"));
    Deliver(523, exertest::Le::Status(0).b);
    Pump();
    ASSERT_EQ(services.sent.size(), 3u);
    EXPECT_EQ(services.sent[2].code, CodeOf("scan"));
    // A line leaves the queue when it is sent, not when it finishes: scan has no answer yet, but
    // the queue is already empty.
    EXPECT_TRUE(Pane()->Queue().empty());
}

TEST_F(CommandPane, QueuedLinesAreDroppedWithoutAnExerciser) {
    services.device = {};
    Open();
    Type("d 1000");
    Enter(Edit());
    Pump();
    // Accepted because a command is still open and the line can wait. The same call returns false
    // once the connection is gone.
    EXPECT_TRUE(frame->ExecuteCommandLine("scan"));
    doc->Core().SetConnected(false);
    Pump();
    EXPECT_TRUE(Pane()->Queue().empty());
    EXPECT_FALSE(frame->ExecuteCommandLine("scan"));
}

TEST_F(CommandPane, InvalidLineFromElsewhereIsReported) {
    Open();
    // The line is rejected at once with false, and the log gets the message with the whole line in
    // it.
    EXPECT_FALSE(frame->ExecuteCommandLine("nonsense 12"));
    const std::vector<std::string> log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(), "Invalid Command: nonsense 12"), log.end());
}

TEST_F(CommandPane, HistoryHoldsTenAndARepeatMovesToTheTop) {
    Open();
    // Eleven different lines for ten places: the oldest, ending in 1, drops out, so the list runs
    // from 11 at the front to 2 at the back.
    for (int i = 1; i <= 11; ++i) {
        Type("lf 0 ff " + std::to_string(i));
        Enter(Edit());
        Pump();
        // Ends the command, so that the next line finds the core ready instead of busy.
        Deliver(523, exertest::Le::Status(0).b);
        Pump();
        ASSERT_TRUE(Edit()->text().isEmpty()) << i;
    }
    std::vector<std::string> lines = Edit()->History().Lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "lf 0 ff 11");
    EXPECT_EQ(lines.back(), "lf 0 ff 2");
    ASSERT_EQ(Edit()->HistoryMenu()->actions().size(), 10);
    // Menu items carry consecutive ids in list order, newest first: 381 for index 0 up to 390 for
    // index 9.
    EXPECT_EQ(Edit()->HistoryMenu()->actions()[0]->data().toUInt(), 381u);
    EXPECT_EQ(Edit()->HistoryMenu()->actions()[9]->data().toUInt(), 390u);
    EXPECT_FALSE(Edit()->HistoryButton()->isHidden());
    // This line is already in the history, so it has to move to the front and leave the length at
    // ten, without a second copy.
    Type("lf 0 ff 5");
    Enter(Edit());
    Pump();
    lines = Edit()->History().Lines();
    EXPECT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "lf 0 ff 5");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "lf 0 ff 5"), 1);
    // Up walks to the newest line, the menu's item puts its line in the edit.
    Deliver(523, exertest::Le::Status(0).b);
    Pump();
    QTest::keyClick(Edit(), Qt::Key_Up);
    EXPECT_EQ(Edit()->text(), QStringLiteral("lf 0 ff 5"));
    // Index 1 is the second newest line. Since the repeated line moved to the front, that is the
    // one ending in 11.
    Edit()->HistoryMenu()->actions()[1]->trigger();
    EXPECT_EQ(Edit()->text(), QStringLiteral("lf 0 ff 11"));
}

TEST_F(CommandPane, NoHistoryButtonWithoutLines) {
    Open();
    EXPECT_TRUE(Edit()->HistoryButton()->isHidden());
}

TEST_F(CommandPane, PasteInsertsTheFirstLine) {
    Open();
    QApplication::clipboard()->setText(QStringLiteral("d 1000\nd 2000"));
    Edit()->setFocus();
    QTest::keyClick(Edit(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Edit()->text(), QStringLiteral("d 1000"));
    // The caret ends up behind the six pasted characters; the second clipboard line is dropped,
    // not joined on.
    EXPECT_EQ(Edit()->cursorPosition(), 6);
}

TEST_F(CommandPane, DeleteAndOverwrite) {
    Open();
    Type("d 1000");
    Edit()->setCursorPosition(2);
    // Deletes the character behind the caret: position 2 of "d 1000" is the 1, which leaves "d
    // 000".
    ASSERT_TRUE(Pane()->OnCmdMsg(34009));
    EXPECT_EQ(Edit()->text(), QStringLiteral("d 000"));
    ASSERT_TRUE(Pane()->OnCmdMsg(34010));
    EXPECT_TRUE(Edit()->IsOverwrite());
    Edit()->setCursorPosition(2);
    // In overwrite mode the 2 replaces the first 0 instead of pushing it along, so the length
    // stays at five.
    QTest::keyClicks(Edit(), QStringLiteral("2"));
    EXPECT_EQ(Edit()->text(), QStringLiteral("d 200"));
    Edit()->setCursorPosition(Edit()->text().size());
    QTest::keyClicks(Edit(), QStringLiteral("0"));   // at the end: inserted
    EXPECT_EQ(Edit()->text(), QStringLiteral("d 2000"));
    // With the focus in the output there is no edit to delete from, so the same command has to end
    // in a beep of the second kind.
    frame->Output()->setFocus();
    Pane()->OnCmdMsg(34009);
    EXPECT_EQ(Beeps()[1], 1);   // not in an edit
}

TEST_F(CommandPane, SecondBlankIsRefusedWithOneBeep) {
    Open();
    // Of the two blanks the second is swallowed with a beep, and the typing goes on normally with
    // the 1.
    Type("d  1");
    EXPECT_EQ(Edit()->text(), QStringLiteral("d 1"));
    EXPECT_EQ(Beeps()[0], 1);
    EXPECT_EQ(Beeps()[1], 0);
}

TEST_F(CommandPane, InvalidLineShowsTheParserMessageInRed) {
    Open();
    Type("zzz");
    EXPECT_FALSE(Pane()->IsValid());
    EXPECT_FALSE(Pane()->SyntaxLabel()->text().isEmpty());
    EXPECT_EQ(Pane()->SyntaxLabel()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_FALSE(Pane()->Button("Execute")->isEnabled());
    Enter(Edit());
    // The refused Enter counts in the second slot, and the check after it makes sure nothing was
    // sent.
    EXPECT_EQ(Beeps()[1], 1);   // Enter on an invalid line
    EXPECT_TRUE(services.sent.empty());
    Edit()->clear();
    Type("d 1000");
    EXPECT_TRUE(Pane()->IsValid());
    EXPECT_TRUE(Pane()->SyntaxLabel()->text().isEmpty());
    EXPECT_TRUE(Pane()->Button("Execute")->isEnabled());
    // The command list shows the commands that begin with the word.
    ASSERT_GT(Pane()->CommandList()->topLevelItemCount(), 0);
    for (int i = 0; i < Pane()->CommandList()->topLevelItemCount(); ++i)
        EXPECT_TRUE(Pane()->CommandList()->topLevelItem(i)->text(0).startsWith(QLatin1Char('d')));
}

TEST_F(CommandPane, EnterOnAnEmptyLineTerminates) {
    Open();
    Edit()->setFocus();
    Enter(Edit());
    Pump();
    ASSERT_EQ(services.Codes(), std::vector<std::uint16_t>{523});
    const std::vector<std::string> log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Exerciser Ready"), 2) << testing::PrintToString(log);
}

// Where the focus goes after a prompting command decides what Enter does:
// a dump ends, a modify takes the value.
TEST_F(CommandPane, EnterAfterAPromptingCommand) {
    struct Case {
        const char* line;
        std::uint16_t firstAnswer;
        bool readyAfter;
    } cases[] = {
        {"d 1000", 527, true},    // quit, then the end of the command
        {"m 1000", 529, false},   // the value answer; the modify goes on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case needs a fresh window, so the fixture is torn down and set up by hand at the
        // end of the loop body. The last SetUp() is balanced by the TearDown() that the test
        // framework calls itself.
        Open();
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
        Type(c.line);
        Enter(Edit());
        Pump();
        ASSERT_FALSE(doc->Core().IsReady());
        // Drops the command itself, so that the first entry left is the answer caused by Enter.
        services.sent.clear();
        // Return goes to whichever widget has the focus, not to a chosen edit, because the pane's
        // own choice of focus is what is being tested.
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Return);
        Pump();
        ASSERT_FALSE(services.sent.empty());
        EXPECT_EQ(services.sent.front().code, c.firstAnswer) << testing::PrintToString(services.Codes());
        EXPECT_EQ(doc->Core().IsReady(), c.readyAfter);
        TearDown();
        frame = nullptr;
        SetUp();
    }
}

TEST_F(CommandPane, AnswerKeysInTheLogAndThePrompt) {
    Open();
    Type("d 1000");
    Enter(Edit());
    Pump();
    EXPECT_TRUE(Pane()->Button("Next")->isEnabled());
    EXPECT_TRUE(Pane()->AddressEdit()->isEnabled());
    services.sent.clear();
    frame->Output()->setFocus();
    QTest::keyClick(frame->Output(), Qt::Key_N);
    Pump();
    ASSERT_EQ(services.Codes(), std::vector<std::uint16_t>{525});
    QTest::keyClick(frame->Output(), Qt::Key_P);
    QTest::keyClick(frame->Output(), Qt::Key_S);
    Pump();
    // The list was not cleared after the first key, so 525 from N still stands before the codes
    // for P and S.
    EXPECT_EQ(services.Codes(), (std::vector<std::uint16_t>{525, 526, 524}));
    // The new address answer.
    Pane()->AddressEdit()->setFocus();
    Pane()->AddressEdit()->setText(QStringLiteral("2000"));
    Enter(Pane()->AddressEdit());
    Pump();
    ASSERT_EQ(services.sent.back().code, 528);
    // The typed text is read as hexadecimal and sent as a 64-bit number at the start of the
    // payload.
    EXPECT_EQ(exertest::RdU64(services.sent.back().payload, 0), 0x2000u);
    services.sent.clear();
    QTest::keyClick(frame->Output(), Qt::Key_Escape);
    Pump();
    EXPECT_EQ(services.Codes(), (std::vector<std::uint16_t>{527, 523}));   // quit, then the end of the command
    EXPECT_TRUE(doc->Core().IsReady());
    // Not prompting: the keys are taken but send nothing.
    services.sent.clear();
    // The return value tells whether the key is an answer key, not whether anything was sent: n is
    // taken even at rest, x is left to others.
    EXPECT_TRUE(Pane()->HandleAnswerKey(U'n'));
    EXPECT_FALSE(Pane()->HandleAnswerKey(U'x'));
    EXPECT_TRUE(services.sent.empty());
}

TEST_F(CommandPane, HexEditUpperCasesAndRefusesOtherCharacters) {
    Open();
    CExerciserHexEdit edit;
    QTest::keyClicks(&edit, QStringLiteral("1a2g"));
    EXPECT_EQ(edit.text(), QStringLiteral("1A2"));
    // Only the g beeps; the lower-case a is accepted and turned into A.
    EXPECT_EQ(Beeps()[0], 1);
    edit.clear();
    QApplication::clipboard()->setText(QStringLiteral("ff"));
    edit.paste();
    EXPECT_EQ(edit.text(), QStringLiteral("FF"));
    // Still the one beep from the typing, as pasted lower-case digits are converted without
    // complaint.
    EXPECT_EQ(Beeps()[0], 1);
    // A selection behind a removed character stays on its characters.
    edit.setText(QStringLiteral("A"));
    edit.insert(QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("A"));
}

TEST_F(CommandPane, HexEditOffersAnswerKeysToThePane) {
    Open();
    CExerciserHexEdit* edit = Pane()->ValueEdit();
    // Enabled by hand, since no command is waiting for a value here.
    edit->setEnabled(true);
    edit->clear();
    for (Qt::Key k : {Qt::Key_Q, Qt::Key_N, Qt::Key_P, Qt::Key_S, Qt::Key_Escape, Qt::Key_Period})
        QTest::keyClick(edit, k);
    EXPECT_TRUE(edit->text().isEmpty());
    // A is a hexadecimal digit and not an answer key, so it shows that the edit still accepts
    // input after the keys above.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
}

TEST_F(CommandPane, PromptsPerBus) {
    const struct {
        int bus;
        bool host;
        const char* prompt;
    } rows[] = {{0, false, "PCI: "}, {1, false, "PCI-X: "}, {2, false, "VME: "}, {0, true, "HOST: "}, {5, false, "Undefined"}};
    for (const auto& r : rows) {
        if (frame) {
            // The frame goes before the document it was opened on. On the first pass there is none
            // yet, hence the check.
            delete frame;
            frame = nullptr;
        }
        doc.reset();
        // The rows with bus 0 differ only in the host flag, which has to win over the bus name.
        // Bus 5 has no name and gives the fallback text.
        Open(r.bus, 0, r.host, false);
        EXPECT_EQ(Edit()->Prompt(), QString::fromLatin1(r.prompt)) << r.prompt;
        EXPECT_EQ(Edit()->isReadOnly(), true);   // not initialised yet
    }
    EXPECT_EQ(Edit()->toolTip(), QStringLiteral("Exerciser command line"));
    EXPECT_EQ(Edit()->maxLength(), 300);
}

} // namespace
} // namespace exerui
