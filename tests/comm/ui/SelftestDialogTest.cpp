// The memory self-test dialog offscreen: its start message, results, the
// answers to failures, progress, Cancel and the connection loss.
#include "DialogTestSupport.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/DialogSettings.h"
#include "comm/ui/SelftestDlg.h"
#include "comm/ui/SelftestMesageBox.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "uikit/ModalDialog.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

#include <cstring>

namespace {

// Runs the self-test dialog against a simulated board. Context supplies the callbacks: outgoing
// messages are copied into Sent records and freed, while log lines, progress texts and hide calls
// collect in the fixture. Result and Progress build the board's messages and Deliver hands them to
// the dialog. Debug choices go into the settings store before a dialog is constructed, and error
// boxes are answered through the modal responder. The callbacks point into the fixture, so each
// dialog is a local of its test and ends first.
struct Sent {
    std::uint16_t command;
    std::vector<std::uint32_t> words;
};

// Responders set here capture locals of the test by reference, so TearDown removes whatever a test
// left installed.
class SelftestDialogTest : public qbtest::DialogTest {
protected:
    void TearDown() override {
        uikit::SetModalResponder({});
        DialogTest::TearDown();
    }
    // Product, bus and clock period are parameters because the set of tests the dialog starts
    // depends on them; the rest of the record stays fixed.
    DeviceDialogContext Context(std::int32_t product, std::int32_t bus, std::uint32_t period) {
        DeviceDialogContext c;
        c.record = MakeInitialHwInfo();
        c.record.productType = product;
        c.record.busType = bus;
        c.record.clockPeriodPs = period;
        c.record.capabilityFlags = 0;
        c.record.carrierImageIdentity = 3;
        c.exerciserEnabled = true;
        c.connectionState = [] { return 1; };
        c.send = [this](CMessage** m) {
            Sent s{(*m)->GetCommand(), {}};
            // The payload length is in bytes and the record holds 32-bit words. An empty payload
            // skips the copy, as there is nothing to point at.
            s.words.resize((*m)->GetPayloadLength() / 4);
            if (!s.words.empty()) std::memcpy(s.words.data(), (*m)->GetPayload(), s.words.size() * 4);
            sent.push_back(s);
            delete *m;
            *m = nullptr;
            return true;
        };
        c.statusLog = [this](int kind, const std::string& text) { log.emplace_back(kind, text); };
        c.showProgress = [this](int percent, const std::string& text) { progress.emplace_back(percent, text); };
        c.hideProgress = [this] { ++hides; };
        return c;
    }
    static CMessage* Result(std::uint32_t kind, std::uint32_t sub, std::uint32_t code, std::uint32_t result,
                            std::uint32_t length = 32) {
        // The sixth word, 0x100, is the address the error box prints as 00000100. The array fills
        // the default 32 bytes; a smaller length makes a message that is too short.
        const std::uint32_t w[8] = {kind, sub, code, result, 2, 0x100, 0xFF, 0xAA};
        return new CMessage(HOST_CMD_MEM_SELF_TEST_RESULT, 0, length, w);
    }
    static CMessage* Progress(std::uint32_t kind, std::uint32_t done, std::uint32_t total, std::uint32_t length = 12) {
        const std::uint32_t w[3] = {kind, done, total};
        return new CMessage(HOST_CMD_PROGRESS, 0, length, w);
    }
    void Deliver(CSelftestDlg& d, CMessage* m) {
        // True means the dialog took the message over; on false it still belongs to the caller and
        // is freed here.
        if (!d.OnDeviceMessage(m)) delete m;
    }
    // Debug mode with one test checked and this error handling stored.
    void StoreDebugChoice(int handling) {
        // The section key and value names have to match those the dialog itself uses, letter for
        // letter, or the stored choice is not found.
        const std::string key = commui::DialogSettingsKey(CSelftestDlg::kSettingsSection);
        plat::SettingsStore::User().SetDword(key, "ErorHandling", static_cast<std::uint32_t>(handling));
        plat::SettingsStore::User().SetDword(key, "Test_1_3_2", 1);
    }
    qbtest::TestEnv env;
    std::vector<Sent> sent;
    std::vector<std::pair<int, std::string>> log;
    std::vector<std::pair<int, std::string>> progress;
    int hides = 0;
};

TEST_F(SelftestDialogTest, NormalModeRunSendsTheBoardsTests) {
    struct Case { std::int32_t product, bus; std::uint32_t period; std::vector<std::uint32_t> entries; };
    // Entries are triples, so the 21 words of the first row are seven tests. The third row differs
    // from it only in a period of 0 instead of 30000, and the first three tests drop out.
    const Case cases[] = {
        {0, 0, 30000, {3, 6, 3, 8, 0, 3, 3, 7, 3, 6, 4, 3, 6, 2, 3, 6, 3, 3, 6, 1, 3}},
        {6, 4, 4000, {6, 4, 3, 6, 5, 3, 6, 2, 3, 6, 1, 3}},
        {0, 0, 0, {6, 4, 3, 6, 2, 3, 6, 3, 3, 6, 1, 3}},
    };
    for (const Case& c : cases) {
        sent.clear();
        CSelftestDlg dialog(Context(c.product, c.bus, c.period), nullptr, false);
        dialog.show();
        EXPECT_FALSE(dialog.Tree()->isVisible());
        EXPECT_FALSE(dialog.VerifyOnly()->isVisible());
        dialog.Run();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, HOST_CMD_MEM_SELF_TEST_START);
        // The message starts with the number of tests and the repeat count, followed by 1 and 0.
        // The first row therefore begins 7, 1, 1, 0.
        std::vector<std::uint32_t> expected = {static_cast<std::uint32_t>(c.entries.size() / 3), 1, 1, 0};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(sent[0].words, expected) << c.product;
        // Run stays disabled while the test is going, so a second start cannot be clicked.
        EXPECT_FALSE(dialog.RunButton()->isEnabled());
    }
}

TEST_F(SelftestDialogTest, DebugModeGreysAreasAndKeepsTheChoices) {
    const std::string key = commui::DialogSettingsKey(CSelftestDlg::kSettingsSection);
    plat::SettingsStore::User().SetDword(key, "Test_1_4_0", 1);   // Analyzer Trace 2: greyed off PCIe
    plat::SettingsStore::User().SetDword(key, "Test_1_5_1", 1);
    CSelftestDlg dialog(Context(0, 0, 30000), nullptr, true);
    dialog.show();
    EXPECT_TRUE(dialog.Tree()->isVisible());
    EXPECT_TRUE(dialog.TestItem(1, 4, 0)->isDisabled());
    EXPECT_FALSE(dialog.TestItem(1, 5, 1)->isDisabled());
    // Both stored choices were set, but the greyed one is left out. The tree position 1, 5, 1 is
    // translated to the board's numbers 6, 2, 2.
    EXPECT_EQ(dialog.CheckedEntries(), (std::vector<selftest::Entry>{{6, 2, 2}}));
    dialog.TestItem(0, 1, 4)->setCheckState(0, Qt::Checked);
    dialog.ErrorHandlingButton(2)->setChecked(true);
    dialog.RepeatEdit()->setText("3");
    dialog.Run();
    // Run is what writes the choices to the store; nothing else in this test saves them.
    EXPECT_EQ(plat::SettingsStore::User().GetDword(key, "Test_0_1_4", 0), 1u);
    EXPECT_EQ(plat::SettingsStore::User().GetDword(key, "ErorHandling", 0), 2u);
    EXPECT_EQ(plat::SettingsStore::User().GetDword(key, "Repeat", 0), 3u);
    ASSERT_EQ(sent.size(), 1u);
    // Two tests, three repeats, then the triples in tree order: 5, 0, 5 comes first although it
    // was ticked after the stored 6, 2, 2.
    EXPECT_EQ(sent[0].words, (std::vector<std::uint32_t>{2, 3, 1, 0, 5, 0, 5, 6, 2, 2}));
}

TEST_F(SelftestDialogTest, FailuresAreAnsweredByTheChoiceOrTheBox) {
    // Continue and skip on errors answer at once.
    for (auto [handling, word] : {std::pair{1, 2u}, std::pair{2, 4u}}) {
        sent.clear();
        // Handling 1 sends word 2 and handling 2 sends word 4, the same words as the box's answers
        // for continuing or skipping on all errors.
        StoreDebugChoice(handling);
        CSelftestDlg dialog(Context(0, 0, 30000), nullptr, true);
        dialog.show();
        Deliver(dialog, Result(6, 4, 3, 8));
        ASSERT_EQ(sent.size(), 1u) << handling;
        EXPECT_EQ(sent[0].command, HOST_CMD_MEM_SELF_TEST_STOP);
        EXPECT_EQ(sent[0].words, std::vector<std::uint32_t>{word});
    }
    // Stop on errors: the box's four answers.
    const std::pair<int, std::uint32_t> answers[] = {{CSelftestMesageBox::kContinue, 1},
                                                     {CSelftestMesageBox::kContinueAll, 2},
                                                     {CSelftestMesageBox::kSkip, 3},
                                                     {CSelftestMesageBox::kSkipAll, 4}};
    for (auto [answer, word] : answers) {
        sent.clear();
        StoreDebugChoice(0);
        std::string boxText;
        // The answer is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        uikit::SetModalResponder([&, answer = answer](QDialog& d) -> std::optional<int> {
            auto& box = dynamic_cast<CSelftestMesageBox&>(d);
            boxText = box.Text();
            EXPECT_EQ(box.windowTitle(), "Error");
            EXPECT_EQ(box.IconKind(), 1);
            return answer;
        });
        CSelftestDlg dialog(Context(0, 0, 30000), nullptr, true);
        dialog.show();
        // Result 2 opens no box and sends nothing; the failure that follows is what asks the user.
        Deliver(dialog, Result(6, 4, 3, 2));
        Deliver(dialog, Result(6, 4, 3, 7));
        EXPECT_EQ(boxText, "The RAM Tests   / Analyzer Trace 1       / Random          failed when reading:\nAddress: 00000100\n");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].words, std::vector<std::uint32_t>{word});
        // After an answer for all errors no box opens and nothing is sent.
        boxText.clear();
        // A further failure shows whether the answer was remembered: words 2 and 4 leave one
        // message sent, while words 1 and 3 bring the box back and make it two.
        Deliver(dialog, Result(6, 4, 3, 8));
        if (word == 2 || word == 4) {
            EXPECT_TRUE(boxText.empty());
            EXPECT_EQ(sent.size(), 1u);
        } else {
            EXPECT_FALSE(boxText.empty());
            EXPECT_EQ(sent.size(), 2u);
        }
        ASSERT_FALSE(log.empty());
        // Failures are logged with kind 2, a passed test with kind 1.
        EXPECT_EQ(log.back().first, 2);
    }
}

TEST_F(SelftestDialogTest, ResultsShortPayloadsAndTheFinalResult) {
    CSelftestDlg dialog(Context(0, 0, 30000), nullptr, false);
    dialog.show();
    Deliver(dialog, Result(6, 4, 3, 1, 31));   // too short: taken, nothing else
    EXPECT_TRUE(log.empty());
    Deliver(dialog, Result(6, 4, 3, 1));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], (std::pair<int, std::string>{1, "The RAM Tests   / Analyzer Trace 1       / Random          passed"}));
    // The 2 matches the fifth word of the result message.
    EXPECT_EQ(dialog.RepeatEdit()->text(), "2");
    // Result 4 ends the whole run: it logs the closing line and accepts the dialog.
    Deliver(dialog, Result(6, 4, 3, 4));
    EXPECT_EQ(log.back().second, "All tests completed successfully");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.TestRan());
    EXPECT_GE(hides, 1);
}

TEST_F(SelftestDialogTest, ProgressKindTwoShownOthersPassedOnOrSwallowed) {
    CSelftestDlg dialog(Context(0, 0, 30000), nullptr, false);
    dialog.show();
    // Progress messages carry no test name, so this earlier result supplies the one in the
    // progress text below.
    Deliver(dialog, Result(6, 4, 3, 2));
    CMessage* kindOne = Progress(1, 1, 2);
    EXPECT_FALSE(dialog.OnDeviceMessage(kindOne));
    delete kindOne;
    // Eight bytes hold no total. The message is still taken, but no progress is shown.
    EXPECT_TRUE(dialog.OnDeviceMessage(Progress(2, 1, 4, 8)));
    EXPECT_TRUE(progress.empty());
    EXPECT_TRUE(dialog.OnDeviceMessage(Progress(2, 1, 4)));
    ASSERT_EQ(progress.size(), 1u);
    // One of four steps done gives 25%.
    EXPECT_EQ(progress[0], (std::pair<int, std::string>{25, "RAM Tests   / Analyzer Trace 1       / Random          : 25%"}));
    // Earlier messages may have hidden the progress already, so only the difference is checked.
    const int before = hides;
    EXPECT_TRUE(dialog.OnDeviceMessage(Progress(2, 0, 0)));   // a total of 0 is done
    EXPECT_EQ(hides, before + 1);
    CMessage* other = new CMessage(HOST_CMD_ECHO, 0, 0, nullptr);
    EXPECT_FALSE(dialog.OnDeviceMessage(other));
    delete other;
}

TEST_F(SelftestDialogTest, CancelWhileRunningStopsAndWaitsAndTheLinkLossCloses) {
    CSelftestDlg dialog(Context(0, 0, 30000), nullptr, false);
    dialog.show();
    dialog.reject();   // idle: closes
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.Run();
    // Dropping the start message leaves only what Cancel sends.
    sent.clear();
    // During a run Cancel only asks the board to stop, with word 0, and the dialog stays open for
    // its answer.
    dialog.reject();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, HOST_CMD_MEM_SELF_TEST_STOP);
    EXPECT_EQ(sent[0].words, std::vector<std::uint32_t>{0});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.TestRan());
    dialog.AbortOnDisconnect();
    EXPECT_FALSE(dialog.isVisible());
    // Losing the link withdraws the mark that a test was run, which was still set after Cancel.
    EXPECT_FALSE(dialog.TestRan());
}

// The error box runs its own loop while the instrument goes on: a further
// failure waits for the answer (no second box), and a link lost while the
// box is up closes it with nothing sent to the board that went.
TEST_F(SelftestDialogTest, EventsWhileTheErrorBoxIsUpWaitForItOrCloseIt) {
    struct Case {
        const char* what;
        bool linkLost;   // else the box's Continue is clicked
        // Continue gives two boxes, the first failure's and then the one that waited; a lost link
        // drops the waiting one.
        std::size_t boxes;
        std::vector<std::vector<std::uint32_t>> stops;   // the words of the stop messages sent
    };
    const Case cases[] = {
        {"answered Continue", false, 2, {{1}, {1}}},
        {"link lost", true, 1, {}},
    };
    for (const Case& c : cases) {
        sent.clear();
        StoreDebugChoice(0);   // a box for each error
        CSelftestDlg dialog(Context(0, 0, 30000), nullptr, true);
        dialog.show();
        Deliver(dialog, Result(6, 4, 3, 2));
        // up counts the boxes open now and mostAtOnce keeps its peak, which must stay at 1 even
        // when a failure arrives inside the loop.
        std::size_t shown = 0, mostAtOnce = 0, up = 0;
        uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
            if (!dynamic_cast<CSelftestMesageBox*>(&d)) return std::nullopt;
            ++shown;
            mostAtOnce = std::max(mostAtOnce, ++up);
            QObject::connect(&d, &QDialog::finished, [&up] { --up; });
            // The pointer turns null if the box is destroyed while the timer code is delivering
            // the next failure.
            QPointer<QDialog> box(&d);
            // A zero timer fires once the box's own loop is running, after this responder has
            // returned. With the box as context it is dropped if the box goes first.
            QTimer::singleShot(0, &d, [&, box] {
                // Only the first box feeds in another failure; otherwise each new box would cause
                // one more without end.
                if (shown == 1) Deliver(dialog, Result(6, 4, 3, 7));   // the next failure, inside the loop
                if (!box) return;
                if (c.linkLost) {
                    dialog.AbortOnDisconnect();
                    // This check runs one turn of the loop later, to give the box time to close.
                    // Rejecting a box that stayed up lets the test fail instead of hanging.
                    QTimer::singleShot(0, box, [box] {   // only while the box is still there
                        ADD_FAILURE() << "the error box stayed up after the link was lost";
                        box->reject();
                    });
                } else QTest::mouseClick(box->findChild<QPushButton*>(QStringLiteral("Answer%1").arg(CSelftestMesageBox::kContinue)), Qt::LeftButton);
            });
            return std::nullopt;   // its own loop
        });
        // The call returns only after the box's loop has ended and the waiting failure was dealt
        // with, so the counts can be read straight afterwards.
        Deliver(dialog, Result(6, 4, 3, 7));
        uikit::SetModalResponder({});
        EXPECT_EQ(mostAtOnce, 1u) << c.what;
        EXPECT_EQ(shown, c.boxes) << c.what;
        std::vector<std::vector<std::uint32_t>> stops;
        for (const Sent& m : sent)
            if (m.command == HOST_CMD_MEM_SELF_TEST_STOP) stops.push_back(m.words);
        EXPECT_EQ(stops, c.stops) << c.what;
        EXPECT_EQ(dialog.isVisible(), !c.linkLost) << c.what;
    }
}

// Cancel clicked while a test runs and the board does not answer the stop:
// the dialog closes at the second click, or at the first when the board is
// gone (a disconnect that came before or during the run).
TEST_F(SelftestDialogTest, CancelClosesWhenTheBoardCannotAnswer) {
    struct Case {
        const char* name;
        int stateDuringRun;      // the connection state once Run was clicked
        int clicksToClose;
        std::size_t stopsSent;
    };
    // With state 1 the first click sends the stop and the second closes; with state 0 the first
    // click closes and nothing is sent.
    for (const Case& c : {Case{"board there, no answer", 1, 2, 1}, Case{"board gone", 0, 1, 0}}) {
        // The callback reads this variable through a reference on each call, so changing it after
        // Run acts as a disconnect in mid-run. Declared before the dialog, it also outlives it.
        int state = 1;
        DeviceDialogContext context = Context(0, 0, 30000);
        context.connectionState = [&state] { return state; };
        CSelftestDlg dialog(context, nullptr, false);
        dialog.show();
        QPushButton* cancel = nullptr;
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancel")) cancel = b;
        ASSERT_TRUE(cancel) << c.name;
        QTest::mouseClick(dialog.RunButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog.IsRunning()) << c.name;
        state = c.stateDuringRun;
        sent.clear();
        int clicks = 0;
        // The limit of 3 is above the expected 2, so a dialog that never closes fails the checks
        // below rather than looping forever.
        while (dialog.isVisible() && clicks < 3) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            ++clicks;
        }
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(clicks, c.clicksToClose) << c.name;
        EXPECT_EQ(sent.size(), c.stopsSent) << c.name;
        if (!sent.empty()) EXPECT_EQ(sent[0].command, HOST_CMD_MEM_SELF_TEST_STOP) << c.name;
        // Either way of closing must also end the running state, even though the board never
        // reported a result.
        EXPECT_FALSE(dialog.IsRunning()) << c.name;
    }
}

} // namespace
