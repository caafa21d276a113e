// The main frame's door to the instrument without one attached: the
// connection events, the board records, the sensor readings and the device
// log texts handed to it as unclaimed replies.
#include "app/ui/AppFixture.h"

#include "app/SensorReadings.h"
#include "panes/logs/ui/CStatusLog.h"
#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "support/BoardRecord.h"
#include "platform/Files.h"
#include "uikit/StatusBar.h"

#include <QTextBlock>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using qbtest::AppFixture;

// Fixture that plays the dispatcher's part without a device: it passes connection events and
// replies straight to the frame. The commands the frame sends back are collected in order, and the
// status log, the panes and the boxes show the rest.
class DeviceGatewayTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        // Only the command numbers are kept. Tests clear the list after their setup steps, so that
        // later checks see just the commands caused by the step under test.
        Frame()->SetSendObserver([this](const CMessage& m) { sent.push_back(m.GetCommand()); });
    }
    // The last status log line without its time stamp, and its kind by colour.
    std::string LastLine(int* kind = nullptr) const {
        auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
        // The first 11 characters of a log line are taken as its time stamp and dropped.
        return log->LastLine(kind).mid(11).toStdString();
    }
    std::string LogText() const {
        return dynamic_cast<CStatusLog*>(Frame()->GetStatusLog())->toPlainText().toStdString();
    }
    void Connect() { Frame()->OnConnectionEvent(kMsgIdentityConfirmed, 0xFFFF); }
    // Hands one reply to the frame as the dispatcher does; true when taken.
    bool Reply(std::uint16_t command, const void* payload, std::uint32_t length) {
        // The message passes to the frame only when it is taken; a declined one is still owned
        // here and deleted.
        auto* m = new CMessage(command, 0, length, payload);
        const bool taken = Frame()->OnDeviceMessage(m);
        if (!taken) delete m;
        return taken;
    }
    bool Board(const HwInfo_T& r) { return SendBoardRecord(r); }
    // A board that comes up without an error box. Tests look for its values again in other places:
    // the serial number 4711 in the device log lines and the link width 4 as "x4" in the status
    // bar.
    static HwInfo_T GoodBoard() {
        HwInfo_T r = qbtest::SimulatorBoardRecord(4);
        r.serialNumber = 4711;
        r.clockPeriodPs = 4000;
        r.linkWidth = 4;
        return r;
    }
    int Count(std::uint16_t command) const { return static_cast<int>(std::count(sent.begin(), sent.end(), command)); }
    std::vector<std::uint16_t> sent;
};

TEST_F(DeviceGatewayTest, ConnectionEventsSetStateLedAndLogLine) {
    struct Case {
        std::uint32_t message;
        const char* text;
        int state;
        int kind;
    };
    const Case cases[] = {
        {kMsgIdentityConfirmed, "Connected", 1, 0},      {kMsgLinkLost, "Connection lost", 2, 1},
        {kMsgIdentityRestored, "Connection reestablished", 1, 0}, {kMsgReconnectFailed, "Reconnection Failed", 0, 1},
        {kMsgConnectFailed, "Connection Failed", 0, 1},  {kMsgDisconnected, "Disconnected", 0, 0},
    };
    for (const Case& c : cases) {
        // A state other than 0 is set before each event. It must survive when the event leaves the
        // frame connected and fall back to 0 in the other cases.
        Frame()->SetAnalyzerState(3);
        Frame()->OnConnectionEvent(c.message, 0xFFFF);
        EXPECT_EQ(Frame()->GetConnectionState(), c.state) << c.text;
        int kind = -1;
        std::string expected = c.text;
        // The text is padded to 24 columns and followed by 16 blanks, 40 in all. "Connected" has 9
        // characters and so gets 15 blanks before the 16.
        expected.resize(24, ' ');
        EXPECT_EQ(LastLine(&kind), expected + std::string(16, ' ')) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
        EXPECT_EQ(Frame()->GetAnalyzerState(), c.state == 1 ? 3 : 0) << c.text;
        EXPECT_EQ(app->GetDeviceStatus().find(c.text) != std::string::npos, true) << app->GetDeviceStatus();
    }
}

TEST_F(DeviceGatewayTest, ConnectingAsksForTheBoardAndTheSelfTest) {
    // A command sent before the connection must not be queued either: the exact list checked after
    // Connect() would show it.
    Frame()->SendDeviceCommand(HOST_CMD_GET_BOARD_INFO);   // not connected: dropped
    EXPECT_TRUE(sent.empty());
    Connect();
    // then the board display settings (trigger output, LED display)
    EXPECT_EQ(sent, (std::vector<std::uint16_t>{HOST_CMD_GET_BOARD_INFO, HOST_CMD_MEM_SELF_TEST_GET_STATUS,
                                                HOST_CMD_ANALYZER_103, HOST_CMD_CONTROL_33}));
    // The pending flags mark states the frame still has to learn; an answer of sufficient length
    // clears its own flag, as the board record test shows for the analyzer.
    EXPECT_TRUE(Frame()->IsAnalyzerQueryPending());
    EXPECT_TRUE(Frame()->IsProtocolCheckerQueryPending());
    EXPECT_TRUE(Frame()->IsStatisticsQueryPending());
    EXPECT_TRUE(Frame()->IsSelfTestResultExpected());
}

TEST_F(DeviceGatewayTest, CommunicationTextKindsAboveTwoAreErrors) {
    const std::string text = "Link error";
    // The log line gets kind 2, although the text came with kind 7.
    Frame()->OnCommErrorText(&text, 7);
    int kind = -1;
    EXPECT_EQ(LastLine(&kind), text);
    EXPECT_EQ(kind, 2);
    // A null text adds no line, so the last line is still the earlier one.
    Frame()->OnCommErrorText(nullptr, 1);
    EXPECT_EQ(LastLine(), text);
}

TEST_F(DeviceGatewayTest, BoardRecordAfterConnectingFillsPanesAndAsksTheRunStates) {
    Connect();
    // Drops the commands sent on connecting, which already include a board query. The counts below
    // then belong to the record and to the replies after it.
    sent.clear();
    EXPECT_TRUE(Board(GoodBoard()));
    HwInfo_T copy;
    EXPECT_EQ(Frame()->GetHwInfo(copy).serialNumber, 4711u);
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(5).toStdString(), "Simulator PCIe");
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(7).toStdString(), "x4");
    EXPECT_EQ(Frame()->GetStatusBar()->PaneText(8).toStdString(), "PChk");
    EXPECT_NE(LogText().find("The Analyzer Link is Up (x4)"), std::string::npos);
    for (std::uint16_t c : {HOST_CMD_STATISTICS_106, HOST_CMD_ANALYZER_STATUS, HOST_CMD_PCHK_STATUS, HOST_CMD_STATISTICS_STATUS})
        EXPECT_EQ(Count(c), 1) << c;
    EXPECT_TRUE(Frame()->IsSensorHandlingOn());
    EXPECT_TRUE(boxes.empty());
    // The answers clear the queries; the analyzer answer on PCI Express re-reads the board.
    const std::uint32_t state = 3;
    // The state 3 shows up in the frame and as a log line. The single board query counted below
    // comes from this answer, as the list was cleared after connecting.
    EXPECT_TRUE(Reply(HOST_CMD_ANALYZER_STATUS, &state, 4));
    EXPECT_FALSE(Frame()->IsAnalyzerQueryPending());
    EXPECT_EQ(Frame()->GetAnalyzerState(), 3);
    EXPECT_EQ(LastLine(), "Analyzer trace completed");
    EXPECT_EQ(Count(HOST_CMD_GET_BOARD_INFO), 1);
    // Two bytes cannot hold the 32-bit state. The frame declines the reply, and the query stays
    // pending.
    EXPECT_FALSE(Reply(HOST_CMD_PCHK_STATUS, &state, 2));   // too short: declined
    EXPECT_TRUE(Frame()->IsProtocolCheckerQueryPending());
}

TEST_F(DeviceGatewayTest, NewerRecordKindIsReducedAndNothingElseDerived) {
    Connect();
    sent.clear();
    HwInfo_T r = GoodBoard();
    r.kind = 113;
    // Three flags go in and only the simulator flag may come out; the product type falls to 0,
    // while the serial number is kept.
    r.capabilityFlags = kHwCapSimulator | kHwCapBus64 | kHwCapSystemController;
    r.productType = kProductXmc;
    EXPECT_TRUE(Board(r));
    HwInfo_T copy;
    Frame()->GetHwInfo(copy);
    EXPECT_EQ(copy.kind, 113u);
    EXPECT_EQ(copy.capabilityFlags, kHwCapSimulator);
    EXPECT_EQ(copy.productType, 0);
    EXPECT_EQ(copy.serialNumber, 4711u);
    // The record is stored, but it triggers neither the run state queries nor the status bar text
    // that a known kind brings.
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(Frame()->GetStatusBar()->PaneText(5).isEmpty());
}

// A board record whose handling asks (a boot error) while the board sends
// its record again: the second waits until the first one's box is
// answered, then the frame takes it.
TEST_F(DeviceGatewayTest, ARecordArrivingWhileAnEarlierOnesBoxIsUpWaitsForIt) {
    Connect();
    HwInfo_T failed = GoodBoard();
    // This state raises the box during which the second record arrives. The two serial numbers
    // tell which record the frame holds at any moment.
    failed.mainFpgaState = 0;   // not loaded: the boot error
    failed.serialNumber = 1;
    HwInfo_T good = GoodBoard();
    good.serialNumber = 2;
    const auto serialNow = [this] {
        HwInfo_T r{};
        return Frame()->GetHwInfo(r).serialNumber;
    };
    std::vector<std::uint32_t> serialInBox;
    // Replaces the fixture's responder, so it has to fill boxes itself. Only the first box sends
    // the second record; without that condition a further box would send it again.
    uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
        boxes.push_back(r);
        if (boxes.size() == 1) {
            EXPECT_TRUE(Board(good));   // arrives while the box is up
            serialInBox.push_back(serialNow());
        }
        return uikit::IDOK;
    });
    ASSERT_TRUE(Board(failed));
    AnswerMessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0].caption, "BOOT ERROR");
    // The second record was accepted with true inside the box, yet the frame still held serial
    // number 1 there.
    EXPECT_EQ(serialInBox, std::vector<std::uint32_t>{1u});   // the first record still, while its box is up
    EXPECT_EQ(serialNow(), 2u);                               // the second one taken after it
    EXPECT_EQ(boxes.size(), 1u) << boxes.back().text;
}

TEST_F(DeviceGatewayTest, ShortBoardReplyIsIgnored) {
    Connect();
    sent.clear();
    // The buffer is shorter than a board record and filled with 0xAB, so a kind of 0xABABABAB
    // would show that it had been copied after all.
    std::vector<std::uint8_t> payload(1000, 0xAB);
    EXPECT_TRUE(Reply(HOST_CMD_BOARD_INFO, payload.data(), static_cast<std::uint32_t>(payload.size())));
    HwInfo_T copy;
    Frame()->GetHwInfo(copy);
    // These are the values the frame gives out while it has not accepted a record.
    EXPECT_EQ(copy.kind, 0xFFFFFFFFu);
    EXPECT_EQ(copy.busType, 5);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(DeviceGatewayTest, OverTemperatureStateShowsTheErrorAndKeepsTheLink) {
    Connect();
    HwInfo_T r = GoodBoard();
    // With this state the record itself raises the error, without a sensor reading. The link must
    // stay up, as the state check at the end shows.
    r.mainFpgaState = 5;
    EXPECT_TRUE(Board(r));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Temperature Error");
    EXPECT_EQ(boxes[0].text,
              "The internal temperature of the FPFA on the Analyzer has reached 85 degrees Celsius.\n"
              "This is critical for the analyzer and therefore it has been disabled to avoid the board to be damaged.\n"
              "To be able to use the analyzer again, you must add external cooling and reset the board.");
    EXPECT_NE(LogText().find("reset the board.\n"), std::string::npos);
    EXPECT_EQ(Frame()->GetConnectionState(), 1);
}

TEST_F(DeviceGatewayTest, SensorReadingsWarnOnceAt80AndAskTheBoardOnceAt85) {
    Connect();
    EXPECT_TRUE(Board(GoodBoard()));
    sent.clear();
    boxes.clear();
    SensorReadings_T readings{};
    // Sends the shared structure with just the temperature changed. The field is a signed byte, so
    // the values used here, up to 86, fit.
    auto reading = [&](int celsius) {
        readings.fpgaTemperature = static_cast<std::int8_t>(celsius);
        return Reply(HOST_CMD_SENSOR_DATA, &readings, sizeof readings);
    };
    EXPECT_TRUE(reading(79));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(reading(80));
    EXPECT_TRUE(reading(81));
    // The readings 80 and 81 are both at or above the limit but give one box between them.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Temperature Warning");
    EXPECT_EQ(boxes[0].text.substr(0, 84),
              "The internal temperature of the FPFA on the Analyzer has reached 80 degrees Celsius.");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(reading(85));
    EXPECT_TRUE(reading(86));
    // The reading of 85 asks for the board record and 86 does not ask again. No second box comes
    // from the readings themselves.
    EXPECT_EQ(sent, std::vector<std::uint16_t>{HOST_CMD_GET_BOARD_INFO});
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(Reply(HOST_CMD_SENSOR_DATA, &readings, 27));   // short: dropped unread
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(DeviceGatewayTest, DeviceLogTextsAppendToTheLogFile) {
    const std::string folder = env.Path("log");
    app->SetLogFolder(folder);
    HwInfo_T r = GoodBoard();
    Connect();
    EXPECT_TRUE(Board(r));
    // Builds the payload by hand: a 4-byte alert word, then the text, with or without a closing
    // zero.
    auto logText = [&](std::uint32_t alert, const std::string& text, bool zero) {
        std::vector<std::uint8_t> p(4);
        std::memcpy(p.data(), &alert, 4);
        p.insert(p.end(), text.begin(), text.end());
        if (zero) p.push_back(0);
        return Reply(HOST_CMD_DEVICE_LOG_TEXT, p.data(), static_cast<std::uint32_t>(p.size()));
    };
    EXPECT_TRUE(logText(0, "first", true));
    // Without a closing zero the text must end at the payload's length; reading on to a zero would
    // run past the buffer.
    EXPECT_TRUE(logText(1, "second, cut at the end", false));
    // The payload is the alert word alone. The reply counts as taken but adds no line, so the file
    // has two lines after three replies.
    EXPECT_TRUE(Reply(HOST_CMD_DEVICE_LOG_TEXT, "\0\0\0\0", 4));   // no text: nothing
    // Binary mode keeps the carriage returns, which the checks below look for.
    std::ifstream in(folder + "/DEVICEMESSAGES.LOG", std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
    // The number in the line is the serial number from the board record, which is why the record
    // is sent before the texts.
    EXPECT_NE(text.find("] [SAM: 4711] first\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("] [SAM: 4711] second, cut at the end\r\n"), std::string::npos) << text;
    EXPECT_EQ(text[0], '[');
    EXPECT_TRUE(boxes.empty());   // no alert box outside an internal release

    // A log folder that cannot be made loses the line with one error line.
    std::ofstream(env.Path("plain")) << "a file, not a folder";
    // "plain" is a regular file, so no folder can be created below it and the write has to fail.
    app->SetLogFolder(env.Path("plain/log"));
    // The reply is still taken when the write fails; the loss is reported in the status log and
    // not through the return value.
    EXPECT_TRUE(logText(0, "lost", true));
    int kind = -1;
    EXPECT_EQ(LastLine(&kind), "The device message could not be written to DEVICEMESSAGES.LOG");
    EXPECT_EQ(kind, 2);
}

} // namespace
