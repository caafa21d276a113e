// The TCP transport against the scripted test peer, with scaled timings.
#include "comm/ComInterface.h"
#include "comm/IPDevice.h"

#include "comm/peer/BusRecorder.h"
#include "comm/peer/TestPeer.h"

#include "platform/Clock.h"
#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <optional>
#include <vector>

namespace {

using qbtest::BusRecorder;
using qbtest::TestPeer;

constexpr int kWait = 10000;   // generous: CI may be loaded

// Gives each test its own peer on loopback, bus recorder and timer queue. The entry states the
// tests check are 0 for closed, 1 for connected and 2 for a lost link that is being reconnected.
class IPDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The waits in the tests are worked out from these values: 300 ms of silence plus 500 ms
        // without an answer make a lost link after about 800 ms, and reconnection attempts follow
        // at 300 ms. The config merely points at the recorder's bus and the timer queue, so both
        // must outlive the entries.
        config.keepAliveMs = 300;
        config.linkLostMs = 500;
        config.reconnectMs = 300;
        config.largePayloadMs = 3000;
        config.connectTimeoutMs = 2000;
        config.bus = &recorder.Bus();
        config.timers = &timers;
    }

    // Builds the entry without connecting, which leaves room to set a link key or stop the peer
    // before Connect.
    std::unique_ptr<CComInterface> MakeEntry(bool fixed = false)
    {
        CScanInfo info(CScanInfo::kInterfaceIp, peer.Port(), false, 77, "Peer", 0, 5, plat::kLoopback,
                       CScanInfo::kNoAddress, fixed, 5);
        return std::make_unique<CComInterface>(info);
    }

    // Connects and waits until the peer has the connection.
    std::unique_ptr<CComInterface> Connected(bool fixed = false)
    {
        auto entry = MakeEntry(fixed);
        // EXPECT is used because a failing ASSERT returns without a value, which does not compile
        // in a function that returns the entry.
        EXPECT_TRUE(entry->Connect(nullptr, config));
        EXPECT_EQ(entry->GetState(), 1);
        // A TCP connect can complete before the other side has accepted, so without this wait the
        // peer might have no connection to send on yet.
        EXPECT_TRUE(peer.WaitConnected(kWait));
        return entry;
    }

    // Pumps the bus until the entry has a received message.
    std::unique_ptr<CMessage> ReceiveWithin(CComInterface& entry, int timeoutMs)
    {
        std::unique_ptr<CMessage> got;
        recorder.WaitFor(
            [&](const auto&) {
                // Receive hands over a raw pointer and the unique_ptr takes ownership. If the time
                // runs out, the caller gets null.
                got.reset(entry.Receive());
                return got != nullptr;
            },
            timeoutMs);
        return got;
    }

    // Members are destroyed in reverse order, so the timer queue outlives the recorder and the
    // peer. Entries are locals of the test bodies and are gone before any of these.
    plat::TimerQueue timers;
    BusRecorder recorder;
    TestPeer peer;
    CommConfig config;
};

TEST_F(IPDeviceTest, MessagesTravelBothWaysAndArePosted)
{
    auto entry = Connected();
    CMessage* m = new CMessage(HOST_CMD_GET_BOARD_INFO, 0, 3, "abc");
    ASSERT_TRUE(entry->Send(m));
    // Send takes the pointer by reference. On success it takes the message and nulls the pointer;
    // on refusal the pointer is left alone and the caller still has to delete the message, as the
    // tests with a lost or closed link do.
    EXPECT_EQ(m, nullptr);
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_GET_BOARD_INFO, 1, kWait));
    EXPECT_EQ(peer.Received()[0].payload, (std::vector<std::uint8_t>{'a', 'b', 'c'}));

    ASSERT_TRUE(peer.SendMessage(HOST_CMD_BOARD_INFO, {1, 2, 3, 4}, 0, 1));
    auto reply = ReceiveWithin(*entry, kWait);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetCommand(), HOST_CMD_BOARD_INFO);
    EXPECT_EQ(reply->GetDataType(), 1);
    EXPECT_EQ(reply->GetDataLength(), 4u);
    // The post follows the queueing; wait for it.
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgDeviceMessage) >= 1; }, kWait));
    const auto* posted = recorder.FirstOf(kMsgDeviceMessage);
    ASSERT_NE(posted, nullptr);
    EXPECT_EQ(posted->wParam, 5u);   // device id
    EXPECT_EQ(posted->lParam, HOST_CMD_BOARD_INFO);
}

TEST_F(IPDeviceTest, KeepAliveFollowsSilenceAndEchoesKeepTheLinkUp)
{
    auto entry = Connected();
    ASSERT_TRUE(peer.SendMessage(HOST_CMD_ECHO, {9}));
    auto first = ReceiveWithin(*entry, kWait);
    ASSERT_NE(first, nullptr);
    const std::uint64_t arrived = plat::GetTickCount64();

    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_KEEP_ALIVE, 1, kWait));
    const std::uint64_t keepAliveAt = peer.Received().back().tick;
    // The arrival time is read after the message was taken from the queue, slightly later than the
    // real arrival, so the measured silence can fall a little short of 300 ms. The added 50 ms
    // absorbs that.
    EXPECT_GE(keepAliveAt - arrived + 50, 300u);   // not before the silence

    // Several keep-alive rounds: the echoes keep the link up and are never queued.
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_KEEP_ALIVE, 4, kWait));
    recorder.Pump(200);
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdLinkLost), 0u);
    EXPECT_EQ(entry->GetState(), 1);
    EXPECT_EQ(entry->Receive(), nullptr);
    // The one post belongs to the first ECHO message, so the keep-alive echoes added none.
    EXPECT_EQ(recorder.CountId(kMsgDeviceMessage), 1u);
}

TEST_F(IPDeviceTest, UnansweredKeepAliveLosesTheLinkOnce)
{
    // The peer keeps the connection open and just stops answering, so the loss has to come from
    // the watchdog and not from a closed socket.
    peer.SetEchoKeepAlive(false);
    auto entry = Connected();
    peer.StopListening();   // the reconnection fails from now on
    ASSERT_TRUE(peer.SendMessage(HOST_CMD_ECHO, {1}));
    auto first = ReceiveWithin(*entry, kWait);
    ASSERT_NE(first, nullptr);
    const std::uint64_t arrived = plat::GetTickCount64();

    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    const std::uint64_t lostAt = recorder.FirstOf(plat::WM_COMMAND, kCmdLinkLost)->tick;
    EXPECT_GE(lostAt - arrived + 100, 800u);   // 300 ms silence, then 500 ms without an answer
    EXPECT_EQ(peer.CountReceived(HOST_CMD_KEEP_ALIVE), 1u);
    // 700 ms spans two more reconnection periods of 300 ms, whose failures must not post the loss
    // again.
    recorder.Pump(700);
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdLinkLost), 1u);
    EXPECT_EQ(entry->GetState(), 2);
}

TEST_F(IPDeviceTest, PeerClosesThenReturns)
{
    auto entry = Connected();
    auto* device = dynamic_cast<CIPDevice*>(entry->GetTransport());
    ASSERT_NE(device, nullptr);
    // A message nobody takes before the loss: the restoration clears it.
    ASSERT_TRUE(peer.SendMessage(HOST_CMD_ECHO, {1}));
    // The post follows the queueing, so after this wait the message sits in the queue. Without it,
    // the check that the restoration clears the queue could pass with nothing to clear.
    ASSERT_TRUE(recorder.WaitFor([](const auto& m) { return !m.empty(); }, kWait));

    // The listener goes first; otherwise a reconnection could succeed before state 2 and the
    // refused send are checked.
    peer.StopListening();
    peer.CloseConnection();
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    EXPECT_EQ(entry->GetState(), 2);
    CMessage* refused = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_FALSE(entry->Send(refused));
    ASSERT_NE(refused, nullptr);
    delete refused;

    // Attempts every 300 ms while the peer is away.
    ASSERT_TRUE(recorder.WaitFor([&](const auto&) { return device->GetReconnectAttempts() >= 3; }, kWait));
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdLinkLost), 1u);

    ASSERT_TRUE(peer.StartListening());
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkRestored, 1, kWait));
    EXPECT_EQ(entry->GetState(), 1);
    EXPECT_EQ(entry->Receive(), nullptr);   // cleared
    ASSERT_TRUE(peer.WaitConnected(kWait));

    // The link works again.
    CMessage* m = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    ASSERT_TRUE(entry->Send(m));
    auto reply = ReceiveWithin(*entry, kWait);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetCommand(), HOST_CMD_IDENTIFY);
}

TEST_F(IPDeviceTest, CorruptHeaderPostsTheTextAndDropsTheLink)
{
    auto entry = Connected();
    peer.StopListening();
    const std::uint8_t zeros[8] = {};
    ASSERT_TRUE(peer.SendRaw(zeros, sizeof zeros));
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    // The text is looked up without a wait of its own, so the test relies on it being posted
    // before the link-lost command.
    const auto* text = recorder.FirstOf(kMsgCommError);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Rx Header corrupt: Cmd: 0x0, BusType: 0x0, DataType: 0x0, Length: 0");
    EXPECT_EQ(text->lParam, 2);
    EXPECT_EQ(recorder.CountId(kMsgDeviceMessage), 0u);
}

TEST_F(IPDeviceTest, CorruptHeaderTexts)
{
    struct Case {
        qb::comm::MessageHeader header;
        const char* text;
    };
    // The first three fields print in hexadecimal and the length in decimal: 1101 is 0x44d, 11 is
    // 0xb, and 0x1400001 is 20971521, one byte more than 20 MiB.
    const Case cases[] = {
        {{1101, 0, 0, 0}, "Rx Header corrupt: Cmd: 0x44d, BusType: 0x0, DataType: 0x0, Length: 0"},
        {{5, 11, 2, 0x1400001}, "Rx Header corrupt: Cmd: 0x5, BusType: 0xb, DataType: 0x2, Length: 20971521"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRxThread::HeaderCorruptText(c.header), c.text);
}

TEST_F(IPDeviceTest, OneBytePerSegmentArrivesWhole)
{
    auto entry = Connected();
    // With the 8-byte header this makes 48 bytes sent one at a time, so both header and payload
    // must be put together from partial reads. The values 1 to 40 are distinct, so a lost or
    // swapped byte shows.
    std::vector<std::uint8_t> payload(40);
    std::iota(payload.begin(), payload.end(), 1);
    const auto bytes = TestPeer::Encode(HOST_CMD_SENSOR_DATA, payload);
    ASSERT_TRUE(peer.SendRaw(bytes.data(), bytes.size(), true));
    auto m = ReceiveWithin(*entry, kWait);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCommand(), HOST_CMD_SENSOR_DATA);
    EXPECT_EQ(std::vector<std::uint8_t>(m->GetPayload(), m->GetPayload() + m->GetPayloadLength()), payload);
    EXPECT_EQ(entry->GetState(), 1);
}

TEST_F(IPDeviceTest, TwentyMebibytesRoundTrip)
{
    auto entry = Connected();
    std::vector<std::uint8_t> payload(qb::comm::kMaxPayload);
    // The product alone repeats every 256 bytes; the shifted term adds one for each 4096 bytes.
    // Byte 0 is 0 and byte 4096 is 1, so neighbouring 4 KiB blocks differ and a block that is
    // dropped or repeated is noticed.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 131 + (i >> 12));
    CMessage* m = new CMessage(HOST_CMD_ECHO, 0, static_cast<std::uint32_t>(payload.size()), payload.data());
    ASSERT_TRUE(entry->Send(m));
    auto echo = ReceiveWithin(*entry, 60000);
    ASSERT_NE(echo, nullptr);
    // Must stop the test on a mismatch, because std::equal below reads as many bytes from the echo
    // as the sent payload has.
    ASSERT_EQ(echo->GetPayloadLength(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), echo->GetPayload()));
}

TEST_F(IPDeviceTest, LargePayloadSwitchesTheWatchdog)
{
    // A header announcing more than 1 MiB, then silence: the long watchdog
    // holds back the keep-alive; exactly 1 MiB does not.
    struct Case {
        std::uint32_t length;
        bool keepAliveSoon;
    };
    // 0x100001 is 1048577, one byte over 1 MiB, and 0x100000 is the last length on the short
    // watchdog. Each round has its own peer, so the keep-alive count starts at zero.
    for (const Case c : {Case{0x100001, false}, Case{0x100000, true}}) {
        SCOPED_TRACE(c.length);
        TestPeer local;
        CScanInfo info(CScanInfo::kInterfaceIp, local.Port(), false, 1, "x", 0, 1, plat::kLoopback,
                       CScanInfo::kNoAddress, false, 5);
        CComInterface entry(info);
        ASSERT_TRUE(entry.Connect(nullptr, config));
        ASSERT_TRUE(local.WaitConnected(kWait));
        // A first message arms the short watchdog.
        ASSERT_TRUE(local.SendMessage(HOST_CMD_ECHO, {1}));
        std::unique_ptr<CMessage> first;
        ASSERT_TRUE(recorder.WaitFor(
            [&](const auto&) {
                first.reset(entry.Receive());
                return first != nullptr;
            },
            kWait));
        std::uint8_t header[8];
        qb::comm::EncodeHeader({HOST_CMD_TRACE_301, 0, 0, c.length}, header);
        ASSERT_TRUE(local.SendRaw(header, sizeof header));
        // 1500 ms lies between the short watchdog of 300 ms and the long one of 3000 ms, so the
        // result tells which of them was running.
        const bool sent = local.WaitForReceived(HOST_CMD_KEEP_ALIVE, 1, 1500);
        EXPECT_EQ(sent, c.keepAliveSoon);
        if (!c.keepAliveSoon) {
            // The long watchdog runs out in the end.
            EXPECT_TRUE(local.WaitForReceived(HOST_CMD_KEEP_ALIVE, 1, kWait));
        }
    }
}

// A plug-in board's key goes first on every link the transport opens, a
// reconnect's too; an entry without a key (an instrument) sends nothing of
// the kind.
TEST_F(IPDeviceTest, TheLinkKeyGoesFirstOnEveryLinkAndOnlyWhenSet)
{
    std::vector<std::uint8_t> key(32);
    std::iota(key.begin(), key.end(), std::uint8_t{0x40});
    auto entry = MakeEntry(true);
    // Set before Connect, since the key goes out as the link opens. The test sends nothing itself
    // until the peer has the key.
    entry->SetLinkKey(key);
    ASSERT_TRUE(entry->Connect(nullptr, config));
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_LINK_KEY, 1, kWait));
    CMessage* m = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    ASSERT_TRUE(entry->Send(m));
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_IDENTIFY, 1, kWait));
    std::vector<qbtest::PeerMessage> got = peer.Received();
    ASSERT_GE(got.size(), 2u);
    // The literal pins the number on the wire, so changing the constant's value would fail here.
    EXPECT_EQ(got[0].command, 802);
    EXPECT_EQ(got[0].payload, key);
    EXPECT_EQ(got[1].command, HOST_CMD_IDENTIFY);

    // The peer drops the link: the reconnect sends the key again, first.
    peer.ClearReceived();
    // The received list is cleared before the close, as clearing it later could wipe the key sent
    // on the new link. The listener stays up, so the reconnection can succeed.
    peer.CloseConnection();
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_LINK_KEY, 1, kWait));
    got = peer.Received();
    EXPECT_EQ(got[0].command, 802);
    EXPECT_EQ(got[0].payload, key);

    // Disconnected, the entry forgets the key: the next link sends none.
    entry->Disconnect();
    EXPECT_TRUE(entry->GetLinkKey().empty());
    peer.ClearReceived();
    ASSERT_TRUE(entry->Connect(nullptr, config));
    ASSERT_TRUE(peer.WaitConnected(kWait));
    m = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    ASSERT_TRUE(entry->Send(m));
    // Waiting for the identify message makes the zero count below conclusive, because a key would
    // have arrived ahead of it.
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_IDENTIFY, 1, kWait));
    EXPECT_EQ(peer.CountReceived(HOST_CMD_LINK_KEY), 0u);
}

TEST_F(IPDeviceTest, IdentifyReplyGivesAFixedEntryItsSerial)
{
    peer.SetSerial(4242);
    auto entry = Connected(true);
    CMessage* m = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    ASSERT_TRUE(entry->Send(m));
    auto reply = ReceiveWithin(*entry, kWait);
    ASSERT_NE(reply, nullptr);
    // The test passes nothing on: the entry has taken the serial from the reply by the time
    // Receive returns it.
    EXPECT_EQ(entry->GetSerialNumber(), 4242u);
}

TEST_F(IPDeviceTest, SendAfterCloseFails)
{
    auto entry = Connected();
    // Closes the transport but leaves it attached to the entry, so Disconnect still has something
    // to remove afterwards.
    ASSERT_TRUE(entry->GetTransport()->Close());
    EXPECT_EQ(entry->GetState(), 0);
    CMessage* m = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_FALSE(entry->Send(m));
    ASSERT_NE(m, nullptr);
    delete m;
    EXPECT_TRUE(entry->Disconnect());
    EXPECT_FALSE(entry->HasTransport());
}

// A listener with a backlog of 1 that never accepts: once its queue is
// full, a further connect on loopback gets no answer at all.
class SilentListener {
public:
    // If the port cannot be opened, the loop is skipped and Full() stays false, which the test
    // asserts on. Otherwise at most 16 connects of 200 ms each bound the filling to about 3.2
    // seconds.
    explicit SilentListener(std::uint16_t port) : listener_(plat::Socket::ListenTcp(plat::kLoopback, port, 1))
    {
        // Fill the queue until a connect goes unanswered.
        for (int i = 0; listener_.IsValid() && i < 16; ++i) {
            plat::Socket s = plat::Socket::ConnectTcp(plat::kLoopback, port, 200);
            if (!s.IsValid()) {
                full_ = true;
                break;
            }
            // The accepted connects are kept open so that they go on occupying the queue.
            queued_.push_back(std::move(s));
        }
    }
    bool Full() const { return full_; }

private:
    plat::Socket listener_;
    std::vector<plat::Socket> queued_;
    bool full_ = false;
};

TEST_F(IPDeviceTest, UnansweredConnectTimesOutAndTheNextAttemptFollowsThePeriod)
{
    // Changed before Connected(), which hands the config to Connect. Together they give the
    // expected spacing of 400 + 600 = 1000 ms.
    config.connectTimeoutMs = 400;
    config.reconnectMs = 600;
    auto entry = Connected();
    auto* device = dynamic_cast<CIPDevice*>(entry->GetTransport());
    ASSERT_NE(device, nullptr);
    const std::uint16_t port = peer.Port();
    // The peer must release the port before the silent listener can take it, and the listener must
    // be full before the connection closes, so that the first reconnection attempt already goes
    // unanswered.
    peer.StopListening();
    std::optional<SilentListener> silent;
    silent.emplace(port);
    ASSERT_TRUE(silent->Full());
    peer.CloseConnection();
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));

    // Each attempt waits out the connect time-out, then the period runs
    // before the next one: attempts start time-out + period apart.
    std::vector<std::uint64_t> starts;
    int seen = device->GetReconnectAttempts();
    ASSERT_TRUE(recorder.WaitFor(
        [&](const auto&) {
            const int now = device->GetReconnectAttempts();
            if (now != seen) {
                // The counter is polled, so a start is noted somewhat late and by a varying
                // amount. The 60 ms added below keeps a late first reading from making a gap look
                // too short.
                starts.push_back(plat::GetTickCount64());
                seen = now;
            }
            return starts.size() >= 3;
        },
        kWait));
    const std::uint64_t spacing = std::uint64_t(config.connectTimeoutMs + config.reconnectMs);
    // Three starts give two gaps. If the period ran from the start of an attempt instead of its
    // end, the gaps would be about 600 ms and fail.
    for (std::size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1] + 60, spacing) << "attempt " << i;
    EXPECT_EQ(recorder.Count(plat::WM_COMMAND, kCmdLinkRestored), 0u);
    EXPECT_EQ(entry->GetState(), 2);

    // Once the board answers again, the next attempt restores the link.
    silent.reset();
    // The silent listener was destroyed just before, which frees the port for the peer.
    ASSERT_TRUE(peer.StartListening());
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkRestored, 1, kWait));
    EXPECT_EQ(entry->GetState(), 1);
}

TEST_F(IPDeviceTest, CloseWhileLostStopsTheReconnection)
{
    auto entry = Connected();
    peer.StopListening();
    auto* device = dynamic_cast<CIPDevice*>(entry->GetTransport());
    peer.CloseConnection();
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    ASSERT_TRUE(device->Close());
    // Read after Close, so an attempt counted earlier does no harm. The 800 ms that follow would
    // hold two more attempts at 300 ms.
    const int attempts = device->GetReconnectAttempts();
    recorder.Pump(800);
    EXPECT_EQ(device->GetReconnectAttempts(), attempts);
    EXPECT_EQ(entry->GetState(), 0);
}

TEST_F(IPDeviceTest, ConnectWithoutListenerFailsAndKeepsTheTransport)
{
    peer.StopListening();
    auto entry = MakeEntry();
    EXPECT_FALSE(entry->Connect(nullptr, config));
    // A failed Connect leaves the transport object in place with state 0, and Disconnect is what
    // removes it.
    EXPECT_TRUE(entry->HasTransport());
    EXPECT_EQ(entry->GetState(), 0);
    EXPECT_TRUE(entry->Disconnect());
    EXPECT_FALSE(entry->HasTransport());
}

TEST_F(IPDeviceTest, KeepAliveOffArmsNothing)
{
    auto entry = Connected();
    // Switched off before the peer's first message, because that message is what arms the
    // watchdog.
    EXPECT_TRUE(entry->SetKeepAlive(false));
    ASSERT_TRUE(peer.SendMessage(HOST_CMD_ECHO, {1}));
    ASSERT_NE(ReceiveWithin(*entry, kWait), nullptr);
    // 900 ms is longer than the silence and the answer time together, 300 + 500 ms.
    recorder.Pump(900);
    EXPECT_EQ(peer.CountReceived(HOST_CMD_KEEP_ALIVE), 0u);
}

// Real default timings, once: keep-alive 3 s after the last message, link
// lost 5 s after that.
TEST_F(IPDeviceTest, DefaultTimings)
{
    // Puts the defaults back over the scaled values from SetUp; the bus, the timer queue and the
    // other timings stay as set there.
    config.keepAliveMs = CommConfig{}.keepAliveMs;
    config.linkLostMs = CommConfig{}.linkLostMs;
    peer.SetEchoKeepAlive(false);
    auto entry = Connected();
    peer.StopListening();
    ASSERT_TRUE(peer.SendMessage(HOST_CMD_ECHO, {1}));
    ASSERT_NE(ReceiveWithin(*entry, kWait), nullptr);
    const std::uint64_t arrived = plat::GetTickCount64();
    ASSERT_TRUE(peer.WaitForReceived(HOST_CMD_KEEP_ALIVE, 1, 8000));
    const std::uint64_t keepAlive = peer.Received().back().tick - arrived;
    // The lower bounds carry a small allowance because the arrival is read late. The upper ones
    // leave room for a loaded machine while still showing that the keep-alive comes before 5 s and
    // the loss, due at 3 + 5 = 8 s, before 11 s.
    EXPECT_GE(keepAlive + 50, 3000u);
    EXPECT_LT(keepAlive, 5000u);
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, 12000));
    const std::uint64_t lost = recorder.FirstOf(plat::WM_COMMAND, kCmdLinkLost)->tick - arrived;
    EXPECT_GE(lost + 100, 8000u);
    EXPECT_LT(lost, 11000u);
}

}  // namespace
