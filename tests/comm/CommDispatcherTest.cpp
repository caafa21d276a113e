// The communication dispatcher: routing to the consumer slots, the identity
// check against the scripted peer, sending, the device list file and the
// release datagrams. Everything on loopback, on the test's own bus.
#include "comm/CommDispatcher.h"
#include "comm/Message.h"

#include "comm/peer/BusRecorder.h"
#include "comm/peer/TestPeer.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Socket.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using qbtest::BusRecorder;
using qbtest::TestPeer;

constexpr int kWait = 10000;   // generous: CI may be loaded

using qbtest::FreeUdpPort;

// Records the order in which receivers were offered a message.
struct OfferLog {
    std::string text;
    void Add(const std::string& who)
    {
        // Entries are joined by single spaces, which lets a test compare the whole route with a
        // string such as "6 7 F".
        if (!text.empty())
            text += ' ';
        text += who;
    }
};

// Logs its slot number at each offer and declines unless accept is set. The return value carries
// ownership: true means the consumer has deleted the message, false leaves it with the dispatcher
// for the next receiver.
class SlotConsumer : public IDeviceMessageConsumer {
public:
    SlotConsumer(OfferLog& log, int slot) : log_(log), slot_(slot) {}
    bool OnDeviceMessage(CMessage* message) override
    {
        log_.Add(std::to_string(slot_));
        if (!accept)
            return false;
        delete message;
        return true;
    }
    bool accept = false;

private:
    // Refers to the log inside the fixture's host, which is declared before the consumers and so
    // outlives them.
    OfferLog& log_;
    int slot_;
};

// Plays the main frame: calls are recorded and answered from the scripted fields. The while...
// hooks run inside the call, so a test can post and pump further messages while the dispatcher is
// still waiting for the user's answer.
class TestHost : public ICommDispatcherHost {
public:
    bool OnDeviceMessage(CMessage* message) override
    {
        log.Add("F");
        // The command is read before the delete. The frame accepts whatever it is offered, so "F"
        // can only stand at the end of a route.
        frameCodes.push_back(message->GetCommand());
        delete message;
        return true;
    }
    int CheckPluginVersions(const HwInfo_T&, int, int) override { return 1; }
    int AskSimulatorSettings() override
    {
        ++simulatorQuestions;
        if (whileAsking)
            whileAsking();
        return simulatorChoice;
    }
    ConnectSheetResult RunConnectSheet(const std::string& caption, int) override
    {
        ++sheetRuns;
        // The dispatcher pointer is null unless a test sets it; the flag then stays false.
        lookingDuringSheet = dispatcher && dispatcher->IsLookingForDevices();
        sheetCaption = caption;
        // The scripted answer is copied out and reset, so it serves one sheet. A further sheet,
        // such as the one that follows a scan, gets the default result, which counts as cancelled.
        ConnectSheetResult r = sheet;
        sheet = {};   // once
        return r;
    }
    bool RunReleaseCountdown(const std::string& text) override
    {
        countdownTexts.push_back(text);
        if (whileCountdown)
            whileCountdown();
        return release;
    }
    void ShowMessage(const std::string& text, const std::string&, unsigned) override { messages.push_back(text); }
    void RunUploadRequestDialog(std::uint32_t address, std::uint32_t serial, bool watchdogOn) override
    {
        requestDialogs.push_back({address, serial, watchdogOn});
        if (whileRequestOpen)
            whileRequestOpen();
    }
    void OnEmergencyUploadResult(bool done) override { uploadResults.push_back(done); }

    OfferLog log;
    struct RequestDialog {
        std::uint32_t address, serial;
        bool watchdogOn;
    };
    std::vector<RequestDialog> requestDialogs;
    std::function<void()> whileRequestOpen;
    std::function<void()> whileCountdown;
    std::function<void()> whileAsking;   // during the simulator settings question
    int simulatorQuestions = 0;
    int simulatorChoice = 1;
    std::vector<bool> uploadResults;
    std::vector<std::uint16_t> frameCodes;
    ConnectSheetResult sheet;
    int sheetRuns = 0;
    CCommDispatcher* dispatcher = nullptr;   // to ask while the sheet runs
    bool lookingDuringSheet = false;
    std::string sheetCaption;
    bool release = true;
    std::vector<std::string> countdownTexts;
    std::vector<std::string> messages;
};

// Gives each test its own folder, bus, scripted peer and discovery ports. The settings are filled
// in here, but the dispatcher is not built until Make, so a test changes comm or config first and
// calls Make or ConnectPeer afterwards. Init is a separate step, because the device list tests do
// without it.
class CommDispatcherTest : public ::testing::Test {
protected:
    CommDispatcherTest()
    {
        // The process id and the test name together keep test processes that run side by side out
        // of each other's folders. Leftovers under the same name are removed first.
        folder = std::filesystem::temp_directory_path() /
                 ("qb_dispatcher_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        comm.keepAliveMs = 60000;   // no keep-alive traffic in these tests
        comm.linkLostMs = 60000;
        comm.connectTimeoutMs = 2000;
        comm.scanTimeoutMs = 200;
        comm.discoveryScope = 0;
        comm.discoveryReplyPort = FreeUdpPort();
        comm.discoveryRequestPort = FreeUdpPort();
        comm.bus = &recorder.Bus();
        config.simulatorFolder = (folder / "Simulator").string() + "/";   // no plug-ins here
        config.pontalisFolder = (folder / "Pontalis").string() + "/";
        config.deviceListPath = (folder / "Communication" / "quorbitcomm.ini").string();
        config.reconnectPauseMs = 0;
    }
    ~CommDispatcherTest() override
    {
        // The dispatcher goes first, while the bus, the host and the consumers it was given still
        // exist. The error_code overload keeps a failed removal from throwing out of a destructor.
        dispatcher.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    CCommDispatcher& Make()
    {
        // make_unique builds the new dispatcher before the assignment destroys the old one. A test
        // that builds several resets the pointer in between, so that two never share the bus and
        // the ports.
        dispatcher = std::make_unique<CCommDispatcher>(comm, config);
        return *dispatcher;
    }

    // Registers a declining consumer in every slot.
    void FillSlots()
    {
        // Needs Make first. Consumers are appended, so consumers[i] belongs to slot i only if the
        // vector was empty on entry; the routing test relies on that index.
        for (int i = 0; i < CCommDispatcher::kConsumerSlots; ++i) {
            consumers.push_back(std::make_unique<SlotConsumer>(host.log, i));
            dispatcher->SetConsumer(i, consumers.back().get());
        }
    }

    // Enters the peer's loopback address and port in the device table and returns the entry's id.
    // The serial is the one the entry expects; what the peer really answers is set with SetSerial,
    // and the two may differ on purpose.
    std::uint16_t AddPeerDevice(bool fixed, std::uint32_t serial)
    {
        CScanInfo info(CScanInfo::kInterfaceIp, peer.Port(), false, serial, "Peer", 0, CScanInfo::kNoId,
                       plat::kLoopback, CScanInfo::kNoAddress, fixed, 5);
        return dispatcher->Facade().AddDevice(info);
    }

    // Init; after the first scan the connect sheet chooses the peer, which
    // is connected and asked for its identity.
    std::uint16_t ConnectPeer(bool fixed, std::uint32_t entrySerial)
    {
        Make();
        // EXPECT is used throughout because ASSERT needs a function that returns void; after a
        // failure here the remaining steps still run.
        EXPECT_TRUE(dispatcher->Init(&host));
        // The sheet that follows the first scan should be over before host.sheet is scripted,
        // since a sheet uses the scripted answer up.
        EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return host.sheetRuns > 0; }, kWait));
        const std::uint16_t id = AddPeerDevice(fixed, entrySerial);
        host.sheet = {true, id};
        bool asksAgain = false;
        EXPECT_TRUE(dispatcher->ShowConnectSheet(asksAgain));
        EXPECT_EQ(dispatcher->GetCurrentDevice(), id);
        EXPECT_TRUE(peer.WaitConnected(kWait));
        // Returns without waiting for the reply. Callers wait for kMsgIdentityConfirmed or
        // kMsgConnectFailed, or look at the check while it is pending.
        dispatcher->RequestIdentity(false);
        return id;
    }

    // The count is a total, not an increase: after a reconnection a test waits for 2 identity
    // requests, the first being that of the original connection.
    bool WaitReceived(std::uint16_t command, std::size_t count)
    {
        return recorder.WaitFor([&](const auto&) { return peer.CountReceived(command) >= count; }, kWait);
    }

    // A message recorded earlier satisfies this at once, so a test that needs a second one of the
    // same id calls recorder.Clear() first.
    bool WaitPosted(std::uint32_t id) { return recorder.WaitFor([&](const auto&) { return recorder.CountId(id) > 0; }, kWait); }

    std::filesystem::path folder;
    // The order of the members matters: they are destroyed from the bottom up, so the bus, the
    // peer, the settings and the host outlive the dispatcher declared last.
    BusRecorder recorder;
    TestPeer peer;
    CommConfig comm;
    CommDispatcherConfig config;
    TestHost host;
    std::vector<std::unique_ptr<SlotConsumer>> consumers;
    std::unique_ptr<CCommDispatcher> dispatcher;
};

// ---- Routing ----------------------------------------------------------------

struct RouteCase {
    const char* name;
    std::uint16_t code;
    std::vector<std::uint32_t> words;   // payload
    // Slots set back to null after all of them were filled.
    std::vector<int> emptySlots;
    int acceptingSlot;                  // -1: every registered slot declines
    // "6 7 F" means that slots 6 and 7 declined and the frame took the message; an empty string
    // means that the message was offered to nobody and deleted.
    const char* offers;                 // receivers in order; F the main frame
};

TEST_F(CommDispatcherTest, TheSearchForDevicesLastsUntilTheConnectSheetIsAnswered)
{
    Make();
    // Lets RunConnectSheet ask the dispatcher, from inside the sheet, whether it is still looking.
    host.dispatcher = dispatcher.get();
    EXPECT_FALSE(dispatcher->IsLookingForDevices());
    ASSERT_TRUE(dispatcher->Init(&host));
    EXPECT_TRUE(dispatcher->IsLookingForDevices()) << "the start's scan runs";
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return host.sheetRuns > 0; }, kWait));
    EXPECT_TRUE(host.lookingDuringSheet) << "still looking while the sheet is open";
    EXPECT_FALSE(dispatcher->IsLookingForDevices()) << "answered (cancelled): done";
    host.dispatcher = nullptr;
}

// A search for devices that ends while the dispatcher asks the user
// something (here the simulator settings of the entry chosen) opens no
// connect sheet over the question: the sheet comes once it is answered.
TEST_F(CommDispatcherTest, ASearchEndingDuringAQuestionOpensTheSheetAfterIt)
{
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return host.sheetRuns > 0; }, kWait));
    const int sheetsBefore = host.sheetRuns;
    // Choosing this entry makes the dispatcher ask for the simulator settings, and that question
    // is what the hook below interrupts.
    const std::uint16_t simulator = AddPeerDevice(true, 1);   // the simulators' serial number
    // Starts at a value no counter can have, so a hook that never ran fails the comparison too.
    int sheetsDuringQuestion = -1;
    // Plays the end of a scan while the question is open and pumps long enough for a wrongly
    // opened sheet to show in the count. With one sheet before, the sheet that led to the question
    // makes 2, the count must still be 2 here, and the postponed sheet makes it 3 at the end.
    host.whileAsking = [&] {
        recorder.Bus().Post(plat::WM_COMMAND, kCmdScanFinished, 0);
        recorder.Pump(200);
        sheetsDuringQuestion = host.sheetRuns;
    };
    // A cancelled question makes ShowConnectSheet return false, so nothing is connected and the
    // postponed sheet is the next thing to happen.
    host.simulatorChoice = 0;   // the question cancelled
    host.sheet = {true, simulator};
    bool asksAgain = false;
    EXPECT_FALSE(dispatcher->ShowConnectSheet(asksAgain));
    EXPECT_EQ(host.simulatorQuestions, 1);
    EXPECT_EQ(sheetsDuringQuestion, sheetsBefore + 1);   // only the one that asked
    host.whileAsking = nullptr;
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return host.sheetRuns == sheetsBefore + 2; }, kWait));
}

TEST_F(CommDispatcherTest, RoutesByCodeRange)
{
    // Slot 8 takes the place of a range's own slot whenever it is filled: 202 gives "8 F" with it
    // and "4 F" without. Rows about the other hundreds therefore empty slot 8 first, while codes
    // 7, 8, 13, 41 and 105 pass it by even when it is filled. Code 105 goes to slot 0 alone only
    // if its first word is 4 and it has exactly three words; {4, 0} falls back to "6 7 F".
    const RouteCase cases[] = {
        {"identify without a check is deleted", 8, {1}, {}, -1, ""},
        {"13 goes to the dialog and the debug document, never the frame", 13, {}, {}, -1, "6 9"},
        {"41 likewise", 41, {}, {}, -1, "6 9"},
        {"41 taken by the debug document", 41, {}, {}, 9, "6 9"},
        {"105 of kind 4 to the trace document", 105, {4, 0, 0}, {}, -1, "0"},
        {"105 of kind 4 without a trace document is deleted", 105, {4, 0, 0}, {0}, -1, ""},
        {"105 of kind 1 to the dialog slots and the frame", 105, {1, 0, 0}, {}, -1, "6 7 F"},
        {"105 of kind 4 but another length", 105, {4, 0}, {}, -1, "6 7 F"},
        {"a control reply to the dialog slots and the frame", 7, {}, {}, -1, "6 7 F"},
        {"a control reply taken by the dialog", 7, {}, {}, 6, "6"},
        {"202 with slot 4 empty to the frame", 202, {}, {4, 8}, -1, "F"},
        {"202 to the setup document, then the frame", 202, {}, {8}, -1, "4 F"},
        {"202 with the compliance sheet open", 202, {}, {}, -1, "8 F"},
        {"202 taken by the compliance sheet", 202, {}, {}, 8, "8"},
        {"312 to the dialog first", 312, {}, {8}, -1, "6 0 F"},
        {"312 taken by the dialog", 312, {}, {8}, 6, "6"},
        {"301 to the trace document", 301, {}, {8}, -1, "0 F"},
        {"401 to the protocol checker", 401, {}, {8}, -1, "2 F"},
        {"501 to the exerciser", 501, {}, {8}, -1, "1 F"},
        {"601 to the statistics setup", 601, {}, {8}, -1, "5 F"},
        {"701 to the statistics chart", 701, {}, {8}, -1, "3 F"},
        {"0 with the compliance sheet open", 0, {}, {}, -1, "8 F"},
        {"0 to the frame", 0, {}, {8}, -1, "F"},
        {"901 to the frame", 901, {}, {8}, -1, "F"},
    };
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    for (const RouteCase& c : cases) {
        // One dispatcher serves all rows, so the consumers are rebuilt for each; an accept flag
        // from the row before would cut the next route short.
        consumers.clear();
        FillSlots();
        for (int slot : c.emptySlots)
            dispatcher->SetConsumer(slot, nullptr);
        if (c.acceptingSlot >= 0)
            consumers[static_cast<std::size_t>(c.acceptingSlot)]->accept = true;
        host.log.text.clear();
        // Each word becomes four little-endian bytes, so {4, 0, 0} is a payload of 12 bytes. An
        // empty payload is passed as null with length 0.
        std::vector<std::uint8_t> payload(c.words.size() * 4);
        for (std::size_t i = 0; i < c.words.size(); ++i)
            qb::comm::WriteLe32(payload.data() + 4 * i, c.words[i]);
        // Route is called directly, without the bus or a device, and takes over the message: a
        // receiver or the dispatcher deletes it. No identity request has been made, which is why
        // code 8 ends without an offer.
        dispatcher->Route(new CMessage(c.code, 0, static_cast<std::uint32_t>(payload.size()),
                                       payload.empty() ? nullptr : payload.data()));
        EXPECT_EQ(host.log.text, c.offers) << c.name;
    }
    // Nothing leaks: ASan reports a message that nobody deleted.
}

TEST_F(CommDispatcherTest, ConsumerSlotsOutsideTheTableAreRefused)
{
    Make();
    // The index is what gets refused, since null is a valid consumer that empties a slot. One
    // value above the table and one below it cover both ends.
    EXPECT_THROW(dispatcher->SetConsumer(10, nullptr), std::invalid_argument);
    EXPECT_THROW(dispatcher->GetConsumer(-1), std::invalid_argument);
}

// ---- Sending ----------------------------------------------------------------

TEST_F(CommDispatcherTest, SendWithoutCurrentDeviceDeletesTheMessage)
{
    Make();
    CMessage* message = new CMessage(HOST_CMD_ECHO, 0, 0);
    // The pointer is passed by address so that the dispatcher can clear it. The message is used up
    // even when sending fails, so a caller must neither delete it nor send it again.
    EXPECT_FALSE(dispatcher->SendMessage(&message));
    EXPECT_EQ(message, nullptr);
    EXPECT_FALSE(dispatcher->SendMessage(nullptr));
}

// ---- Identity ---------------------------------------------------------------

TEST_F(CommDispatcherTest, ConnectionIsConfirmedByTheSerialNumber)
{
    // The entry is not a fixed one, so the serial in the reply has to match the entry's: 77
    // against 77 here. The counterpart, 78 against 77, is in WrongIdentityRepliesFailTheCheck.
    peer.SetSerial(77);
    const std::uint16_t id = ConnectPeer(false, 77);
    EXPECT_EQ(host.sheetCaption, "Device Information");
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));
    EXPECT_EQ(recorder.FirstOf(kMsgIdentityConfirmed)->wParam, id);
    EXPECT_FALSE(dispatcher->IsIdentityCheckPending());
    EXPECT_EQ(recorder.CountId(kMsgConnectFailed), 0u);

    // A confirmed identity opens the way for other messages; while the first check is still
    // running the same echo is refused.
    CMessage* echo = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_TRUE(dispatcher->SendMessage(&echo));
    EXPECT_TRUE(WaitReceived(HOST_CMD_ECHO, 1));

    EXPECT_TRUE(dispatcher->Disconnect(true));
    ASSERT_TRUE(WaitPosted(kMsgDisconnected));
    EXPECT_EQ(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);
    // The peer notices the closed connection in its own time, so this is waited for instead of
    // checked at once.
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return !peer.IsConnected(); }, kWait));
}

TEST_F(CommDispatcherTest, NoIdentityReplyDisconnectsWithConnectFailed)
{
    // Has to be set before ConnectPeer, which builds the dispatcher from config.
    config.identityTimeoutMs = 600;   // scaled down from 5 s
    peer.SetAnswerIdentify(false);
    const std::uint16_t id = ConnectPeer(true, 77);
    // Read after the request went out, so it can lie a little later than the start of the
    // time-out. The 50 ms added below absorb that: with asked at 1000 and the request at 990, a
    // failure at 1590 still passes, since 1590 + 50 is not below 1600.
    const std::uint64_t asked = plat::GetTickCount64();
    ASSERT_TRUE(WaitReceived(HOST_CMD_IDENTIFY, 1));
    ASSERT_TRUE(dispatcher->IsIdentityCheckPending());
    // Some timer must be due within the identity time-out, otherwise the bus would have nothing to
    // wake it when no reply comes. A nearer timer is fine, so just the upper bound is checked.
    const std::optional<int> due = recorder.Bus().MillisToNextTimer();
    ASSERT_TRUE(due.has_value());
    EXPECT_LE(*due, config.identityTimeoutMs);

    // While the first check runs, nothing else may be sent.
    CMessage* echo = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_FALSE(dispatcher->SendMessage(&echo));
    EXPECT_EQ(echo, nullptr);

    // The time-out runs out on its own timer.
    ASSERT_TRUE(WaitPosted(kMsgConnectFailed));
    EXPECT_GE(recorder.FirstOf(kMsgConnectFailed)->tick + 50, asked + std::uint64_t(config.identityTimeoutMs));
    EXPECT_EQ(recorder.FirstOf(kMsgConnectFailed)->wParam, id);
    EXPECT_EQ(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);
    EXPECT_FALSE(dispatcher->IsIdentityCheckPending());
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return !peer.IsConnected(); }, kWait));
    // The refused echo must not have been held back and sent later either.
    EXPECT_EQ(peer.CountReceived(HOST_CMD_ECHO), 0u);
}

// The reason follows "Connection Failed" in the status log and stays with
// the device for the connect sheet: where the connect failed, and what to do.
TEST_F(CommDispatcherTest, AFailedConnectPostsItsReasonAndTheEntryKeepsIt)
{
    const std::string port = std::to_string(peer.Port());
    const std::string identity = "Peer (127.0.0.1:" + port +
                                 "): the device closed the link or did not confirm its identity. Check that the "
                                 "address belongs to the instrument and that no other program holds it.";
    // The system's part of the text comes from strerror, so the expectation follows the platform's
    // wording instead of a fixed string.
    const std::string refused = "Peer: cannot connect to 127.0.0.1:" + port + ": " + std::strerror(ECONNREFUSED) +
                                ". Nothing accepts connections there: check that the instrument is switched on and "
                                "that its address and port are right.";
    // No answer to the identity request.
    config.identityTimeoutMs = 300;
    peer.SetAnswerIdentify(false);
    const std::uint16_t id = ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgCommErrorText));
    // The failure itself must already be recorded by the time its reason shows up, because the
    // reason follows it in the log.
    ASSERT_NE(recorder.FirstOf(kMsgConnectFailed), nullptr);
    EXPECT_EQ(recorder.FirstOf(kMsgCommErrorText)->text, identity);
    EXPECT_EQ(recorder.FirstOf(kMsgCommErrorText)->lParam, kConnectFailureLogKind);
    EXPECT_EQ(dispatcher->Facade().GetConnectFailure(id), identity);

    // Nothing listens any more: the connect itself is refused.
    recorder.Clear();
    peer.StopListening();
    // The same entry is chosen again, so the new reason has to replace the one kept from the
    // identity failure. A refused connect is known before ShowConnectSheet returns, hence its
    // false.
    host.sheet = {true, id};
    bool asksAgain = false;
    EXPECT_FALSE(dispatcher->ShowConnectSheet(asksAgain));
    ASSERT_TRUE(WaitPosted(kMsgCommErrorText));
    EXPECT_EQ(recorder.FirstOf(kMsgCommErrorText)->text, refused);
    EXPECT_EQ(dispatcher->Facade().GetConnectFailure(id), refused);
}

TEST_F(CommDispatcherTest, NoIdentityReplyAfterReconnectGivesReconnectFailed)
{
    config.identityTimeoutMs = 600;
    comm.reconnectMs = 300;
    ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));

    // The peer drops the connection and takes the next one, but does not
    // answer the identity request after the reconnection.
    peer.SetAnswerIdentify(false);
    peer.CloseConnection();
    ASSERT_TRUE(WaitPosted(kMsgLinkLost));
    // The first request belongs to ConnectPeer, the second to the reconnection.
    ASSERT_TRUE(WaitReceived(HOST_CMD_IDENTIFY, 2));
    recorder.WaitFor([&](const auto&) { return dispatcher->IsIdentityCheckPending(); }, kWait);
    ASSERT_TRUE(dispatcher->IsIdentityCheckPending());
    // Taken after the request has reached the peer and been noticed here, so it trails the real
    // start of the time-out further than in the first-connect test. The allowance below is 150 ms
    // for that reason.
    const std::uint64_t asked = plat::GetTickCount64();
    // A check after a reconnection does not hold other messages back.
    CMessage* echo = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_TRUE(dispatcher->SendMessage(&echo));
    EXPECT_TRUE(WaitReceived(HOST_CMD_ECHO, 1));

    ASSERT_TRUE(WaitPosted(kMsgReconnectFailed));
    EXPECT_GE(recorder.FirstOf(kMsgReconnectFailed)->tick + 150, asked + std::uint64_t(config.identityTimeoutMs));
    // A failed check after a reconnection has its own message; the one for a first connection must
    // not appear beside it.
    EXPECT_EQ(recorder.CountId(kMsgConnectFailed), 0u);
    EXPECT_EQ(recorder.CountId(kMsgIdentityRestored), 0u);
    EXPECT_EQ(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);
}

struct BadIdentityCase {
    const char* name;
    // False makes a scanned entry, whose serial must match the reply.
    bool fixed;
    std::vector<std::uint8_t> reply;   // empty: the peer's own answer (serial 78)
};

TEST_F(CommDispatcherTest, WrongIdentityRepliesFailTheCheck)
{
    // The serial travels as four little-endian bytes. The reply of 5 bytes starts with the
    // expected 77, so its length is the only thing wrong with it; the reply of 2 bytes is too
    // short to hold a serial.
    const BadIdentityCase cases[] = {
        {"a scanned entry answering with another serial", false, {}},
        {"a reply of 2 bytes", true, {1, 0}},
        {"a reply of 5 bytes", true, {77, 0, 0, 0, 0}},
    };
    for (const BadIdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.Clear();
        dispatcher.reset();
        peer.SetSerial(78);
        // The peer's own answer is used in the first row only. In the others it stays silent, so
        // that the handmade reply is the one that gets judged.
        peer.SetAnswerIdentify(c.reply.empty());
        ConnectPeer(c.fixed, 77);
        if (!c.reply.empty()) {
            // The handmade reply is sent once the request has arrived, so that it answers a
            // running check.
            ASSERT_TRUE(WaitReceived(HOST_CMD_IDENTIFY, 1));
            peer.SendMessage(HOST_CMD_IDENTIFY, c.reply);
        }
        ASSERT_TRUE(WaitPosted(kMsgConnectFailed));
        EXPECT_EQ(recorder.CountId(kMsgIdentityConfirmed), 0u);
        EXPECT_EQ(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);
        EXPECT_FALSE(dispatcher->IsIdentityCheckPending());
        EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return !peer.IsConnected(); }, kWait));
        // The next row waits for one identity request; one left over from this row would end that
        // wait too early.
        peer.ClearReceived();
    }
}

TEST_F(CommDispatcherTest, LinkLostOutsideACheckIsPosted)
{
    const std::uint16_t id = ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));
    // The command is posted by the test, so the dispatcher sees a lost link although the peer's
    // connection was never closed.
    recorder.Bus().Post(plat::WM_COMMAND, kCmdLinkLost, 0);
    ASSERT_TRUE(WaitPosted(kMsgLinkLost));
    EXPECT_EQ(recorder.FirstOf(kMsgLinkLost)->wParam, id);
    EXPECT_EQ(dispatcher->GetCurrentIdentity().GetState(), CScanInfo::kStateLinkLost);
}

TEST_F(CommDispatcherTest, ReplyOfADeviceThatIsNotCurrentIsDeleted)
{
    Make();
    const std::uint16_t id = AddPeerDevice(true, 77);
    ASSERT_TRUE(dispatcher->Init(&host));
    // Counts the device messages in a handler that returns false, so that they go on to the
    // dispatcher. This tells "arrived and was dropped" apart from "never arrived".
    std::size_t posted = 0;   // 0x8001 seen ahead of the dispatcher
    recorder.Bus().AddHandler(1000, [&](plat::BusMessage& m) {
        posted += m.id == kMsgDeviceMessage;
        return false;
    });
    // Connecting through the facade goes round the connect sheet, so the dispatcher does not take
    // the device as its current one.
    ASSERT_TRUE(dispatcher->Facade().Connect(id));   // connected, but not current
    ASSERT_TRUE(peer.WaitConnected(kWait));
    peer.SendMessage(HOST_CMD_BOARD_INFO, {1, 2, 3, 4});
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return posted == 1; }, kWait));
    // Lets the dispatcher finish with whatever is still pending before the queue is looked at.
    recorder.Bus().DispatchPending();
    EXPECT_EQ(dispatcher->Facade().Receive(id), nullptr);   // taken off the queue and deleted
    EXPECT_TRUE(host.frameCodes.empty());
    dispatcher->Facade().Disconnect(id);
}

// ---- Device list ------------------------------------------------------------

// Builds a device list file field by field.
class ListWriter {
public:
    ListWriter() : archive_(stream_, plat::Archive::Mode::Store) {}
    // The defaults give a header that is accepted; another text or version makes a file that the
    // loader has to ignore.
    ListWriter& Header(const char* text = "QUORBIT COMM INI VERSION: ", std::uint32_t version = 4)
    {
        archive_.WriteString(text);
        archive_ << version;
        return *this;
    }
    // Writes the plain numbers between the records. After the header comes a flag for the device
    // to reconnect, followed by that device's identity if it is 1, then the number of entries,
    // then the entries.
    ListWriter& U32(std::uint32_t v)
    {
        archive_ << v;
        return *this;
    }
    // status, ip, interface, held, id, state, serial, port, fixed, name, holder, bus
    ListWriter& Identity(std::uint32_t ip, std::uint32_t serial, std::uint16_t port, const char* name,
                         std::uint32_t fixed = 1, std::uint32_t status = 1)
    {
        // The braces fix the type, and with it the width, of each constant: the id is a 16-bit
        // 0xFFFF while its neighbours have 32 bits. A plain literal could change the width and
        // shift the fields after it.
        archive_ << status << ip << std::uint32_t{3} << std::uint32_t{0} << std::uint16_t{0xFFFF} << std::uint32_t{0}
                 << serial << port << fixed;
        archive_.WriteString(name);
        archive_ << std::uint32_t{0xFFFFFFFF} << std::uint32_t{5};
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const { return stream_.Bytes(); }

private:
    // Declared before the archive, which is constructed on top of it.
    plat::MemoryStream stream_;
    plat::Archive archive_;
};

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The fixture creates just the outer folder, so the file's own folder has to be made here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(plat::WriteFileAtomic(path, bytes.data(), bytes.size()));
}

// Reads the names back through the facade in table order, which for a loaded list is the order in
// the file.
std::vector<std::string> Names(CCommDispatcher& d)
{
    std::vector<std::unique_ptr<CScanInfo>> list;
    d.Facade().GetDeviceList(list);
    std::vector<std::string> names;
    for (const auto& e : list)
        names.push_back(e->GetName());
    return names;
}

TEST_F(CommDispatcherTest, DeviceListLoadsAndSavesByteForByte)
{
    const std::vector<std::uint8_t> golden = ListWriter()
                                                 .Header()
                                                 .U32(0)   // no device to reconnect
                                                 .U32(2)
                                                 .Identity(0x0A000005, 1234, 24000, "Lab Halvarex")
                                                 .Identity(0xC0A80102, 4321, 24010, "Bench")
                                                 .Bytes();
    WriteBytes(config.deviceListPath, golden);
    Make();
    ASSERT_TRUE(dispatcher->LoadOrSaveDeviceList(true));
    EXPECT_EQ(Names(*dispatcher), (std::vector<std::string>{"Lab Halvarex", "Bench"}));
    // The file is removed so that a save which writes nothing cannot pass by leaving the original
    // in place.
    std::filesystem::remove(config.deviceListPath);
    ASSERT_TRUE(dispatcher->LoadOrSaveDeviceList(false));
    EXPECT_EQ(plat::ReadFileBytes(config.deviceListPath).value_or(std::vector<std::uint8_t>{}), golden);
}

TEST_F(CommDispatcherTest, SavingWritesTheCurrentDeviceButNoSoftwareEntries)
{
    const std::uint16_t id = ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));
    // Must leave no trace in the saved file: the expected entry count below stays 1.
    dispatcher->Facade().AddDevice(CScanInfo::SimulatorEntry());
    ASSERT_TRUE(dispatcher->LoadOrSaveDeviceList(false));

    CScanInfo saved;
    dispatcher->GetScanInfo(id, saved);
    plat::MemoryStream expect;
    {
        plat::Archive ar(expect, plat::Archive::Mode::Store);
        ar.WriteString("QUORBIT COMM INI VERSION: ");
        // Version 4, then 1 because there is a device to reconnect, whose identity comes before
        // the list.
        ar << std::uint32_t{4} << std::uint32_t{1};
        CScanInfo current(dispatcher->GetCurrentIdentity());
        current.Serialize(ar);
        ar << std::uint32_t{1};
        // In the list the entry is stored without its running state: state 0, not held and id
        // 0xFFFF, the same values ListWriter puts into its records. The current device in front of
        // it is written as it stands.
        saved.SetState(0);
        saved.SetHeld(false);
        saved.SetId(0xFFFF);
        saved.Serialize(ar);
    }
    EXPECT_EQ(plat::ReadFileBytes(config.deviceListPath).value_or(std::vector<std::uint8_t>{}), expect.Bytes());
}

struct ListCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // A file of another kind or version, or an empty one, loads as true with no entries; false is
    // for a file with the right header whose content breaks off or cannot be right.
    bool loads;                  // LoadOrSaveDeviceList(true)
    std::size_t entries;         // table entries afterwards
};

TEST_F(CommDispatcherTest, ForeignOrBrokenDeviceListsAreIgnored)
{
    const std::vector<std::uint8_t> good =
        ListWriter().Header().U32(0).U32(1).Identity(0x0A000005, 1234, 24000, "Lab").Bytes();
    // A record ends in two 32-bit fields, 8 bytes in all. Cutting 6 removes the last field and
    // half of the one before it, so the break lies inside the record.
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 6);
    // Loading is all or nothing. In the row with a count of 2^31 one complete record follows, yet
    // the table must stay empty. In the row that is cut short, the flag promises a saved device
    // but just four bytes come after it.
    const ListCase cases[] = {
        {"empty file", {}, true, 0},
        {"version 3", ListWriter().Header("QUORBIT COMM INI VERSION: ", 3).U32(0).U32(1).Identity(1, 1234, 1, "Lab").Bytes(), true, 0},
        {"foreign header", ListWriter().Header("SOMETHING ELSE", 4).U32(0).U32(0).Bytes(), true, 0},
        {"truncated", truncated, false, 0},
        {"count of 2^31", ListWriter().Header().U32(0).U32(0x80000000u).Identity(1, 1234, 1, "Lab").Bytes(), false, 0},
        {"saved device cut short", ListWriter().Header().U32(1).U32(7).Bytes(), false, 0},
        {"good", good, true, 1},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(config.deviceListPath, c.bytes);
        // A new dispatcher for each row, so that entries loaded by one row cannot be counted in
        // the next.
        Make();
        EXPECT_EQ(dispatcher->LoadOrSaveDeviceList(true), c.loads);
        EXPECT_EQ(Names(*dispatcher).size(), c.entries);
        EXPECT_FALSE(dispatcher->GetReconnectSavedDevice());
        dispatcher.reset();
    }
}

TEST_F(CommDispatcherTest, SavedSoftwareDeviceWithoutItsPluginIsNotReconnected)
{
    // The file asks for a reconnection to a software device and has an empty list. The simulator
    // folder of the fixture holds no plug-ins, so the wish is dropped while the load still
    // succeeds, and the current identity stays "Invalid".
    WriteBytes(config.deviceListPath,
               ListWriter().Header().U32(1).Identity(plat::kLoopback, 2, 24002, "Host Exerciser").U32(0).Bytes());
    Make();
    ASSERT_TRUE(dispatcher->LoadOrSaveDeviceList(true));
    EXPECT_FALSE(dispatcher->GetReconnectSavedDevice());
    EXPECT_EQ(dispatcher->GetCurrentIdentity().GetName(), "Invalid");
}

TEST_F(CommDispatcherTest, FailedSaveLeavesTheOldFile)
{
    const std::vector<std::uint8_t> old = ListWriter().Header().U32(0).U32(0).Bytes();
    WriteBytes(config.deviceListPath, old);
    Make();
    // The added entries make the new content differ from the old file, so a save that got through
    // would be noticed.
    for (int i = 0; i < 4; ++i)
        dispatcher->Facade().AddDevice(CScanInfo(CScanInfo::kInterfaceIp, 24000, false, 100 + i, "Fixed", 0,
                                                 CScanInfo::kNoId, 0x0A000001 + i, CScanInfo::kNoAddress, true, 5));
    // Writes beyond 16 bytes fail for a moment.
    struct rlimit saved {};
    // The limit holds for the whole process. Just the soft limit is lowered, which may be raised
    // again afterwards, and SIGXFSZ is ignored because its default action would end the process
    // instead of letting the write fail.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, since the test framework's own
    // output could be cut off by it.
    const bool result = dispatcher->LoadOrSaveDeviceList(false);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result);
    EXPECT_EQ(plat::ReadFileBytes(config.deviceListPath).value_or(std::vector<std::uint8_t>{}), old);
    // The folder should still hold the device list and nothing else.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(config.deviceListPath).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1u);   // no temporary file left behind
}

// ---- Emergency upload requests ----------------------------------------------

TEST_F(CommDispatcherTest, BootRequestOpensOneRequestDialogThatTakesTheUploadResults)
{
    comm.watchdogPort = 0;
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    // Runs inside RunUploadRequestDialog, while the dispatcher is still busy with the first
    // request, so the messages pumped here reach it in a nested call.
    host.whileRequestOpen = [&] {
        // While the dialog runs: a second request is ignored, the results reach it.
        recorder.Bus().Post(kMsgFirmwareUploadRequest, 0x0A000002, 7);
        recorder.Bus().Post(plat::WM_COMMAND, kCmdEmergencyUploadDone, 0);
        recorder.Bus().Post(plat::WM_COMMAND, kCmdEmergencyUploadFailed, 0);
        recorder.Pump(100);
        EXPECT_TRUE(dispatcher->IsUploadRequestOpen());
    };
    // The address travels in wParam and the serial in lParam. The serial 65659 does not fit into
    // 16 bits, so a cut to that width would show up as 123.
    recorder.Bus().Post(kMsgFirmwareUploadRequest, 0x0A000001, 65659);
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return !host.requestDialogs.empty(); }, kWait));
    // Gives a second dialog time to appear, in case the nested request was put off instead of
    // dropped.
    recorder.Pump(50);
    ASSERT_EQ(host.requestDialogs.size(), 1u);
    EXPECT_EQ(host.requestDialogs[0].address, 0x0A000001u);
    EXPECT_EQ(host.requestDialogs[0].serial, 65659u);
    EXPECT_EQ(host.requestDialogs[0].watchdogOn, dispatcher->IsWatchdogEnabled());
    // Done arrives as true and failed as false, in the order in which they were posted.
    EXPECT_EQ(host.uploadResults, (std::vector<bool>{true, false}));
    EXPECT_FALSE(dispatcher->IsUploadRequestOpen());
    // No dialog open: a result changes nothing; the next request opens one.
    recorder.Bus().Post(plat::WM_COMMAND, kCmdEmergencyUploadDone, 0);
    // If the hook stayed, the second dialog would post its own results, and the check that the
    // number is still 2 would fail.
    host.whileRequestOpen = nullptr;
    recorder.Bus().Post(kMsgFirmwareUploadRequest, 0x0A000003, 9);
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return host.requestDialogs.size() == 2; }, kWait));
    EXPECT_EQ(host.uploadResults.size(), 2u);
    // The switch: the watchdog's own state.
    EXPECT_TRUE(dispatcher->EnableWatchdog());
    EXPECT_TRUE(dispatcher->IsWatchdogEnabled());
    // The dispatcher and the facade must report the same state after each switch.
    EXPECT_TRUE(dispatcher->Facade().IsWatchdogEnabled());
    EXPECT_TRUE(dispatcher->DisableWatchdog());
    EXPECT_FALSE(dispatcher->IsWatchdogEnabled());
    EXPECT_FALSE(dispatcher->Facade().IsWatchdogEnabled());
}

// ---- Release datagrams ------------------------------------------------------

class ReleaseTest : public CommDispatcherTest {
protected:
    // Binding to port 0 lets the system choose a free port. Its number goes into config before
    // Make, so the dispatcher's answers arrive at this socket.
    ReleaseTest() : listener(plat::Socket::BindUdp(plat::kLoopback, 0)) { config.releasePort = listener.LocalPort(); }

    // Encodes a proper datagram of 16 bytes and then cuts or pads it: size 15 loses the last byte,
    // size 17 gains a zero. The device address is always 0x0A000007, which the tests look for in
    // answers and texts.
    static std::string Datagram(std::uint32_t kind, std::uint32_t serial, std::size_t size = 16)
    {
        std::uint8_t bytes[16];
        qb::comm::EncodeReleaseDatagram({kind, 0x0A000007, serial}, bytes);
        std::string text(reinterpret_cast<const char*>(bytes), 16);
        text.resize(size, '\0');
        return text;
    }
    // Puts the datagram on the bus as if it had been received, with loopback as the sender in
    // lParam. No request crosses the network; just the answers do.
    void PostDatagram(const std::string& bytes)
    {
        recorder.Bus().PostText(kMsgReleaseDatagram, bytes, static_cast<std::intptr_t>(plat::kLoopback));
    }
    // The next answer that arrives at the listener.
    std::optional<qb::comm::ReleaseDatagram_T> NextAnswer()
    {
        std::uint8_t buffer[64];
        std::size_t got = 0;
        std::uint32_t from = 0;
        std::uint16_t port = 0;
        std::optional<qb::comm::ReleaseDatagram_T> answer;
        recorder.WaitFor(
            [&](const auto&) {
                // A time-out of 0 makes this a poll and leaves the waiting to the recorder. One
                // datagram is taken per call, so later answers stay queued for the next call.
                // Bytes that do not parse end the wait as well and give an empty result.
                if (listener.ReceiveFrom(buffer, sizeof buffer, &got, &from, &port, 0) == plat::IoResult::Ok)
                    answer = qb::comm::ParseReleaseDatagram(buffer, got);
                return got > 0;
            },
            kWait);
        return answer;
    }

    plat::Socket listener;
};

TEST_F(ReleaseTest, RequestForAnotherDeviceIsAcceptedAtOnce)
{
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    // No device is connected, so the serial cannot be that of the current one, and there is
    // nothing to ask the user about.
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 4711));
    const auto answer = NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, qb::comm::kReleaseAccepted);
    EXPECT_EQ(answer->serialNumber, 4711u);
    EXPECT_EQ(answer->deviceAddress, 0x0A000007u);
    EXPECT_TRUE(host.countdownTexts.empty());
}

TEST_F(ReleaseTest, MalformedDatagramsAreIgnored)
{
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    // Each request has its own serial number, so the answer shows which one caused it. Serial 4 in
    // the first answer means that the wrong lengths, the unknown kind 3 and the message without a
    // datagram got none.
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 1, 15));
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 2, 17));
    PostDatagram(Datagram(3, 3));
    recorder.Bus().Post(kMsgReleaseDatagram, 0, static_cast<std::intptr_t>(plat::kLoopback));   // no datagram
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 4));
    const auto answer = NextAnswer();   // the first answer is the one to the good request
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->serialNumber, 4u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ReleaseTest, RequestForTheCurrentDeviceAsksTheUser)
{
    peer.SetSerial(77);
    ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));

    host.release = false;   // No: the device is kept
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 77));
    auto answer = NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, qb::comm::kReleaseDenied);
    ASSERT_EQ(host.countdownTexts.size(), 1u);
    // Two sources meet in the text: the sender comes from lParam of the message, the device's
    // address from the datagram, which differs from the peer's loopback address.
    EXPECT_NE(host.countdownTexts[0].find("Quorbit on 127.0.0.1 ("), std::string::npos);
    EXPECT_NE(host.countdownTexts[0].find("serial number 77 (10.0.0.7).\n\nSelect YES"), std::string::npos);
    EXPECT_NE(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);

    host.release = true;    // Yes: released and disconnected
    // An earlier No is not remembered: the same request puts the question again and can be
    // granted.
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 77));
    answer = NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, qb::comm::kReleaseAccepted);
    EXPECT_TRUE(WaitPosted(kMsgDisconnected));
    EXPECT_EQ(dispatcher->GetCurrentDevice(), CScanInfo::kNoId);
}

// The link went and the user connected again while the countdown was up:
// a Yes releases the connection asked about, which is gone, and leaves the
// new one alone.
TEST_F(ReleaseTest, AConnectionMadeDuringTheCountdownIsNotReleased)
{
    peer.SetSerial(77);
    const std::uint16_t id = ConnectPeer(true, 77);
    ASSERT_TRUE(WaitPosted(kMsgIdentityConfirmed));
    // Runs while the dispatcher waits for the countdown's answer. The same entry is connected
    // again, so the new connection has the same device id as the old one, and comparing ids cannot
    // tell them apart.
    host.whileCountdown = [&] {
        ASSERT_TRUE(dispatcher->Disconnect(true));
        // The old connection must be seen to end first, or the wait for the new one below could be
        // satisfied by it.
        ASSERT_TRUE(peer.WaitDisconnected(kWait));
        host.sheet = {true, id};
        bool asksAgain = false;
        ASSERT_TRUE(dispatcher->ShowConnectSheet(asksAgain));
        ASSERT_TRUE(peer.WaitConnected(kWait));
    };
    host.release = true;
    PostDatagram(Datagram(qb::comm::kReleaseRequest, 77));
    const auto answer = NextAnswer();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, qb::comm::kReleaseAccepted);
    ASSERT_EQ(host.countdownTexts.size(), 1u);
    // Leaves time for a wrong disconnect to take effect before the connection is checked.
    recorder.Pump(100);
    EXPECT_EQ(dispatcher->GetCurrentDevice(), id);
    EXPECT_TRUE(peer.IsConnected());
    EXPECT_EQ(recorder.CountId(kMsgDisconnected), 1u);   // the one during the countdown
}

TEST_F(ReleaseTest, AnswersAreShown)
{
    Make();
    ASSERT_TRUE(dispatcher->Init(&host));
    PostDatagram(Datagram(qb::comm::kReleaseAccepted, 12));
    PostDatagram(Datagram(qb::comm::kReleaseDenied, 13));
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return host.messages.size() == 2; }, kWait));
    // The comparison starts at " has", which leaves the sender's name in front of it open. The two
    // texts are expected in the order in which the datagrams were posted.
    EXPECT_NE(host.messages[0].find(" has ACCEPTED the release request for device with serial number 12 (10.0.0.7)"),
              std::string::npos);
    EXPECT_NE(host.messages[1].find(" has DENIED the release request for device with serial number 13 (10.0.0.7)"),
              std::string::npos);
}

} // namespace
