// The communication test dialog offscreen: the number of echoes asked for,
// the range checks, a failed hand-over, the echo count and Cancel.
#include "DialogTestSupport.h"

#include "comm/DeviceCommands.h"
#include "comm/Message.h"
#include "comm/ui/CommunicationTestDlg.h"
#include "support/EventWait.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>

namespace {

// Runs the dialog with no device behind it. The send callback from Context() copies the payload
// and command of each accepted message into the fixture, so a test can compare what a run handed
// over with what the edit fields asked for. The connection state and the number of hand-overs that
// succeed are fixture fields read at the moment of the call. Tests fill the fields, start with OK
// or accept(), and then either pump events until the interval has passed or call SendBlock()
// themselves.
class CommunicationTestDialogTest : public qbtest::DialogTest {
protected:
    // The lambdas capture the fixture, so a dialog must not outlive it; the tests keep their
    // dialogs as locals for that reason.
    DeviceDialogContext Context() {
        DeviceDialogContext c;
        c.connectionState = [this] { return connected; };
        c.send = [this](CMessage** m) {
            // With handOvers at 4, four messages are stored and the fifth call finds sent.size()
            // equal to 4 and fails. A negative value skips the test altogether.
            if (handOvers >= 0 && static_cast<int>(sent.size()) >= handOvers) {
                // The message is deleted and the caller's pointer nulled on failure as well as on
                // success, so the caller has nothing left to free in either case.
                delete *m;
                *m = nullptr;
                return false;
            }
            const std::uint8_t* p = (*m)->GetPayload();
            // Payload and command have to be copied before the delete below. A payload of length 0
            // becomes an empty vector, which still counts as one message.
            sent.emplace_back(p, p + (*m)->GetPayloadLength());
            commands.push_back((*m)->GetCommand());
            delete *m;
            *m = nullptr;
            return true;
        };
        return c;
    }
    void Fill(CCommunicationTestDlg& d, const char* count, const char* size, const char* interval) {
        d.CountEdit()->setText(count);
        d.SizeEdit()->setText(size);
        d.IntervalEdit()->setText(interval);
    }
    int connected = 1;
    int handOvers = -1;   // -1: every hand-over succeeds
    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::uint16_t> commands;
};

// "Number of messages to send:" is what one start sends: the test then
// stops by itself, and OK sends that many again.
TEST_F(CommunicationTestDialogTest, OneStartSendsTheNumberOfMessagesThenStops) {
    CCommunicationTestDlg dialog(Context());
    dialog.show();
    Fill(dialog, "3", "4", "20");
    // The second run reuses the dialog and its untouched fields. The fixture's list is not cleared
    // in between, so it grows from 3 to 6 while the dialog's own counter shows 3 both times.
    for (std::size_t run = 1; run <= 2; ++run) {
        dialog.OkButton()->click();
        ASSERT_TRUE(dialog.IsRunning());
        EXPECT_FALSE(dialog.OkButton()->isEnabled());
        EXPECT_FALSE(dialog.CountEdit()->isEnabled());
        // The deadline turns a run that never stops into a failed assertion after ten seconds
        // instead of a hanging test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (dialog.IsRunning() && std::chrono::steady_clock::now() < deadline)
            qbtest::PumpEvents(20);
        qbtest::PumpEvents(200);   // ten intervals more: nothing else goes
        ASSERT_FALSE(dialog.IsRunning()) << run;
        EXPECT_EQ(sent.size(), 3 * run);
        EXPECT_EQ(dialog.TxText()->text(), "3");   // each start counts from 0
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        EXPECT_TRUE(dialog.CountEdit()->isEnabled());
        EXPECT_TRUE(dialog.isVisible());
    }
    for (const auto& p : sent) EXPECT_EQ(p, (std::vector<std::uint8_t>{0, 1, 2, 3}));
    for (std::uint16_t c : commands) EXPECT_EQ(c, HOST_CMD_ECHO);
    // Cancel before the block went stops it; the dialog stays.
    Fill(dialog, "3", "4", "10000");
    // At an interval of 10000 ms the block is not yet due when reject() is called, so the total
    // stays at the 6 messages of the two earlier runs.
    dialog.OkButton()->click();
    ASSERT_TRUE(dialog.IsRunning());
    dialog.reject();
    EXPECT_FALSE(dialog.IsRunning());
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(sent.size(), 6u);
    // Echoes after the stop still count.
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(dialog.OnDeviceMessage(new CMessage(HOST_CMD_ECHO, 0, 0, nullptr)));
    EXPECT_EQ(dialog.RxText()->text(), "2");
    // This message lives on the stack, so the test relies on the dialog leaving a message alone
    // when it returns false for it.
    CMessage other(HOST_CMD_GET_BOARD_INFO, 0, 0, nullptr);
    EXPECT_FALSE(dialog.OnDeviceMessage(&other));
}

TEST_F(CommunicationTestDialogTest, SizeZeroAndLargeBlocksBuildThePayloadOnce) {
    struct Case { const char* count; const char* size; std::size_t messages; std::size_t length; };
    // The sizes cover an empty payload, the upper limit, and 300, where the byte pattern wraps:
    // byte 255 is 255, byte 256 is 0 again and byte 299 is 43.
    for (const Case& c : {Case{"1", "0", 1, 0}, Case{"1000", "65536", 1000, 65536}, Case{"2", "300", 2, 300}}) {
        sent.clear();
        CCommunicationTestDlg dialog(Context());
        Fill(dialog, c.count, c.size, "10000");
        dialog.accept();
        // One call sends the whole count, 1000 messages in the second case. The long interval
        // keeps the timer from adding a block of its own.
        dialog.SendBlock();
        ASSERT_EQ(sent.size(), c.messages) << c.size;
        EXPECT_EQ(sent.back().size(), c.length);
        for (std::size_t i = 0; i < sent.back().size(); ++i) ASSERT_EQ(sent.back()[i], i % 256) << i;
    }
}

TEST_F(CommunicationTestDialogTest, OutOfRangeFieldsShowTheRangeMessageAndSendNothing) {
    struct Case { const char* count; const char* size; const char* interval; const char* text; };
    // Each row breaks one field and leaves the other two valid, so the text shows which range
    // check fired.
    const Case cases[] = {
        {"0", "4", "100", "Enter an integer between 1 and 1000."},
        {"1001", "4", "100", "Enter an integer between 1 and 1000."},
        {"3", "65537", "100", "Enter an integer between 0 and 65536."},
        {"3", "-1", "100", "Enter an integer between 0 and 65536."},
        {"3", "4", "0", "Enter an integer between 1 and 10000."},
        {"3", "4", "x", "Enter an integer between 1 and 10000."},
    };
    for (const Case& c : cases) {
        boxes.clear();
        CCommunicationTestDlg dialog(Context());
        Fill(dialog, c.count, c.size, c.interval);
        dialog.accept();
        EXPECT_FALSE(dialog.IsRunning()) << c.text;
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
    }
    EXPECT_TRUE(sent.empty());
    boxes.clear();
    // The connection callback reads this field when it is called. The edits keep their initial
    // values here, and the one box that appears is about the connection.
    connected = 0;
    CCommunicationTestDlg dialog(Context());
    dialog.accept();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Not connected to a device.\nCannot start\n");
    EXPECT_FALSE(dialog.IsRunning());
}

TEST_F(CommunicationTestDialogTest, AFailedHandOverStopsTheTest) {
    handOvers = 4;
    CCommunicationTestDlg dialog(Context());
    dialog.show();
    Fill(dialog, "6", "4", "10000");
    dialog.accept();
    dialog.SendBlock();   // the fifth hand-over fails
    // Only successful hand-overs count: of the six messages asked for, four went and the fifth
    // ended the run.
    EXPECT_EQ(dialog.Sent(), 4);
    EXPECT_EQ(dialog.TxText()->text(), "4");
    EXPECT_FALSE(dialog.IsRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Sending failed.\nConnection lost?");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // accept() is called directly because the disabled OK button would swallow a click; the dialog
    // itself must refuse to start again.
    dialog.accept();   // stays stopped
    EXPECT_FALSE(dialog.IsRunning());
    // With no run active, reject() closes the dialog. During a run it only stops the run, as the
    // first test shows.
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
