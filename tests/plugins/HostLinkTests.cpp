// The simulator board end to end in this process: host link framing, the
// control module's answers, start and stop, and the discovery responder.

#include "SimTestSupport.h"

#include "plugins/framework/AbstractThread.h"
#include "plugins/framework/BaseApplication.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/ComTransportThread.h"
#include "plugins/framework/Display.h"
#include "plugins/framework/LinkAccess.h"
#include "plugins/framework/NetworkHandler.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/framework/ThreadQueue.h"
#include "plugins/simulator/KvtApplication.h"
#include "plugins/simulator/KvtControl.h"
#include "plugins/simulator/Simulator.h"

#include "tools/plughost/HostLinkClient.h"

#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"

#include "platform/Socket.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using plughost::HostLinkClient;
using plughost::ReceivedMessage;
using plughost::ReceiveResult;

constexpr int kWait = 20000;   // generous: CI may be slow

// The key message as the wire carries it: command 802 little-endian, bus
// and data type 0, length 32, then the key.
std::vector<std::uint8_t> KeyMessage(const std::vector<std::uint8_t>& key)
{
    std::vector<std::uint8_t> bytes = {0x22, 0x03, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00};
    bytes.insert(bytes.end(), key.begin(), key.end());
    return bytes;
}

// The key of the board this process runs (as its interface hands it out).
std::vector<std::uint8_t> CurrentKey()
{
    std::vector<std::uint8_t> key(32);
    key.resize(sim::CopyLinkKey(key.data(), 32));
    return key;
}

bool SendKey(plat::Socket& host, const std::vector<std::uint8_t>& key)
{
    const std::vector<std::uint8_t> bytes = KeyMessage(key);
    return host.SendAll(bytes.data(), bytes.size(), kWait) == plat::IoResult::Ok;
}

class RecordingObserver : public ISimObserver {
public:
    void OnLinkState(std::int32_t state) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        states_.push_back(state);
    }
    void OnCommandReceived(std::int32_t) override {}
    void OnCommandSent(std::int32_t) override {}
    std::vector<int> States()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return states_;
    }

private:
    std::mutex mutex_;
    std::vector<int> states_;
};

class SimulatorBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        simtest::UsePrivateSettings();
        port_ = simtest::FreeTcpPort();
        env_ = std::make_unique<simtest::ScopedEnv>(sim::kTcpPortVariable, std::to_string(port_));
    }
    void TearDown() override { sim_.Stop(); }

    bool StartBoard(int busType = 1, int mac = 0)
    {
        std::int32_t serial = -1;
        const bool ok = sim_.Start(busType, "/tmp", "/tmp", "/tmp", mac, &serial) != 0;
        serial_ = serial;
        return ok;
    }
    void Connect(HostLinkClient& c)
    {
        c.SetLinkKey(plughost::LinkKeyOf(sim_));
        std::string error;
        ASSERT_TRUE(c.Connect(port_, kWait, &error)) << error;
    }
    // Round trip through the control module: everything sent before is handled.
    void Sync(HostLinkClient& c, std::vector<ReceivedMessage>* before = nullptr)
    {
        ASSERT_TRUE(c.Send(HOST_CMD_ECHO, {0x5A, 0xA5}));
        for (;;) {
            ReceivedMessage m;
            ASSERT_EQ(c.Receive(&m, kWait), ReceiveResult::Ok);
            if (m.command == HOST_CMD_ECHO && m.payload == std::vector<std::uint8_t>{0x5A, 0xA5})
                return;
            if (before)
                before->push_back(m);
        }
    }

    RecordingObserver observer_;
    sim::CSimulator sim_{&observer_};
    std::uint16_t port_ = 0;
    std::int32_t serial_ = -1;
    std::unique_ptr<simtest::ScopedEnv> env_;
};

TEST_F(SimulatorBoard, GetInfoBeforeAndAfterAStart)
{
    std::uint16_t version[2] = {};
    std::int32_t kind = 0;
    EXPECT_EQ(sim_.GetInfo(version, &kind), 1);
    EXPECT_EQ(version[0], 4);
    EXPECT_EQ(version[1], 17);
    EXPECT_EQ(kind, 112);
    ASSERT_TRUE(StartBoard());
    EXPECT_EQ(sim_.Stop(), 1);
    version[0] = version[1] = 0;
    kind = 0;
    EXPECT_EQ(sim_.GetInfo(version, &kind), 1);
    EXPECT_EQ(version[0], 4);
    EXPECT_EQ(version[1], 17);
    EXPECT_EQ(kind, 112);
    EXPECT_EQ(sim_.Stop(), 1);   // idle: still succeeds
}

TEST_F(SimulatorBoard, StartListensOnLoopbackOnlyAndRefusesASecondStart)
{
    ASSERT_TRUE(StartBoard());
    EXPECT_EQ(serial_, 1);
    const sim::ListeningEndpoint endpoint = sim::HostLinkEndpoint();
    EXPECT_EQ(endpoint.address, plat::kLoopback);
    EXPECT_EQ(endpoint.port, port_);
    ASSERT_NE(sim_.Application(), nullptr);
    EXPECT_FALSE(sim_.Application()->HasDiscovery());   // MAC serial off: serial 1

    std::int32_t serial = -1;
    EXPECT_EQ(sim_.Start(1, "/tmp", "/tmp", "/tmp", 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    sim::CSimulator other(nullptr);   // a second object in the same process
    serial = -1;
    EXPECT_EQ(other.Start(2, "/tmp", "/tmp", "/tmp", 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    EXPECT_EQ(sim::CBoardState::Instance().BusMode(), 0u);   // the running board's bus is kept
    EXPECT_EQ(sim::CDisplay::Instance().ShownText().size(), 4u);
}

TEST_F(SimulatorBoard, StartFailsCleanlyOnBadArgumentsAndATakenPort)
{
    std::int32_t serial = -1;
    EXPECT_EQ(sim_.Start(1, nullptr, "/tmp", "/tmp", 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    EXPECT_EQ(sim_.Start(1, "/tmp", "/tmp", "/tmp", 0, nullptr), 0);

    plat::Socket taken = plat::Socket::ListenTcp(plat::kLoopback, port_, 1);
    ASSERT_TRUE(taken.IsValid());
    serial = -1;
    EXPECT_EQ(sim_.Start(1, "/tmp", "/tmp", "/tmp", 0, &serial), 0);
    EXPECT_EQ(serial, 0);
    EXPECT_EQ(sim_.Application(), nullptr);
    taken.Close();
    EXPECT_TRUE(StartBoard());   // nothing was left behind
    EXPECT_EQ(serial_, 1);
}

// A board asked to stop while it starts ends its start-up there: its control
// module builds no carrier control (whose clock settle wait and exerciser
// memory the stop would otherwise wait for) and the board ends cleanly. A
// board left to start builds one.
TEST_F(SimulatorBoard, AStopAskedWhileTheBoardStartsBuildsNoCarrier)
{
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst ? "stop asked first" : "started");
        sim::SetStartParameters(1, false, "/tmp", "/tmp", "/tmp");
        sim::CBoardState::Instance().Reset();
        sim::CDisplay::Instance().Reset();
        sim::CKvtApplication app(nullptr);
        ASSERT_TRUE(app.Init() && app.Start());
        auto* control = static_cast<sim::CKvtControl*>(app.Control());
        ASSERT_NE(control, nullptr);
        if (stopFirst) {
            ASSERT_TRUE(control->PostThread(sim::WM_QUIT));   // before its thread runs
        }
        ASSERT_TRUE(app.Run());
        if (stopFirst) {
            ASSERT_TRUE(control->WaitEnded(kWait));
        } else {
            // The application alone, without the interface's start: the key is made here.
            ASSERT_TRUE(sim::MakeLinkKey());
            HostLinkClient c;
            c.SetLinkKey(CurrentKey());
            ASSERT_TRUE(c.Connect(port_, kWait));
            Sync(c);   // the control module answers once its start-up is over
        }
        EXPECT_EQ(control->CarriersMade(), stopFirst ? 0u : 1u);
        EXPECT_TRUE(app.Stop());
    }
}

TEST_F(SimulatorBoard, EchoAndKeepAliveComeBackUnchanged)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient c;
    Connect(c);
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5};
    ASSERT_TRUE(c.Send(HOST_CMD_ECHO, payload, 3, 1));
    ReceivedMessage m;
    ASSERT_EQ(c.Receive(&m, kWait), ReceiveResult::Ok);
    EXPECT_EQ(m.command, HOST_CMD_ECHO);
    EXPECT_EQ(m.busType, 3);
    EXPECT_EQ(m.dataType, 1);
    EXPECT_EQ(m.payload, payload);
    ASSERT_TRUE(c.Send(HOST_CMD_KEEP_ALIVE, {9, 8}, 2, 0));
    ASSERT_EQ(c.Receive(&m, kWait), ReceiveResult::Ok);
    EXPECT_EQ(m.command, HOST_CMD_KEEP_ALIVE);
    EXPECT_EQ(m.busType, 2);
    EXPECT_EQ(m.payload, (std::vector<std::uint8_t>{9, 8}));
}

TEST_F(SimulatorBoard, BoardInfoAndOptionsRecords)
{
    const int busMode[] = {0, 0, 1, 2};
    for (int bus = 1; bus <= 3; ++bus) {
        ASSERT_TRUE(StartBoard(bus)) << bus;
        HostLinkClient c;
        Connect(c);
        ASSERT_TRUE(c.Send(HOST_CMD_GET_BOARD_INFO));
        ReceivedMessage m;
        ASSERT_TRUE(c.WaitFor(HOST_CMD_BOARD_INFO, &m, kWait));
        ASSERT_EQ(m.payload.size(), kHwInfoSize);
        EXPECT_EQ(HostLinkClient::Word(m, 0), 112u);
        EXPECT_EQ(HostLinkClient::Word(m, 12), static_cast<std::uint32_t>(busMode[bus])) << bus;
        EXPECT_EQ(HostLinkClient::Word(m, 1), bus == 3 ? 3u : 1u);
        EXPECT_EQ(HostLinkClient::Word(m, 30), 0x00110004u);   // version 4.17
        ASSERT_TRUE(c.Send(HOST_CMD_HW_OPTIONS));
        ASSERT_TRUE(c.WaitFor(HOST_CMD_HW_OPTIONS, &m, kWait));
        EXPECT_EQ(m.payload.size(), 76u);
        c.Close();
        sim_.Stop();
    }
}

TEST_F(SimulatorBoard, FramingLimits)
{
    ASSERT_TRUE(StartBoard());
    struct Row {
        const char* name;
        std::vector<std::uint8_t> bytes;   // what the host sends
        bool linkKept;
    };
    auto header = [](std::uint16_t cmd, std::uint32_t length) {
        std::uint8_t h[8];
        qb::comm::EncodeHeader(qb::comm::MessageHeader{cmd, 0, 0, length}, h);
        return std::vector<std::uint8_t>(h, h + 8);
    };
    // Every command: at most 102,400 bytes. A command list (551) alone may be
    // longer, as long as the row count of its head accounts for the length.
    constexpr std::uint32_t kCommon = 102400;
    constexpr std::uint32_t kLargest = 12 + 5460 * 48;
    static_assert(kLargest == 262092);
    auto message = [&](std::uint16_t cmd, std::uint32_t length, std::uint32_t rows) {
        std::vector<std::uint8_t> m = header(cmd, length);
        m.resize(8 + length, 0x33);
        if (length >= 4)
            std::memcpy(m.data() + 8, &rows, 4);
        return m;
    };
    const Row rows[] = {
        {"exactly 102400 bytes", message(HOST_CMD_ECHO, kCommon, 0x33333333), true},
        {"102401 bytes under command 5", header(HOST_CMD_ECHO, kCommon + 1), false},
        {"262092 bytes under command 5", header(HOST_CMD_ECHO, kLargest), false},
        {"a list of 5460 rows", message(HOST_CMD_EXER_RUN_COMMAND_LIST, kLargest, 5460), true},
        {"a long list whose rows do not account for it", message(HOST_CMD_EXER_RUN_COMMAND_LIST, kLargest, 10), false},
        {"a list of 5461 rows", message(HOST_CMD_EXER_RUN_COMMAND_LIST, kLargest + 48, 5461), false},
        {"USB scan on the link", header(HOST_CMD_USB_SCAN, 0), false},
        {"command 0", header(0, 4), true},
        {"command 950", header(950, 0), true},
        {"disconnect", header(HOST_CMD_DISCONNECT, 0), false},
    };
    for (const Row& row : rows) {
        HostLinkClient c;
        Connect(c);
        ASSERT_TRUE(c.SendRaw(row.bytes.data(), row.bytes.size())) << row.name;
        if (row.name == std::string("command 0")) {
            ASSERT_TRUE(c.SendRaw("\1\2\3\4", 4));
        }
        if (row.linkKept) {
            std::vector<ReceivedMessage> before;
            Sync(c, &before);
            if (row.bytes.size() > 8 && row.bytes[0] == HOST_CMD_ECHO) {
                ASSERT_EQ(before.size(), 1u) << row.name;
                EXPECT_EQ(before[0].payload.size(), kCommon);
            } else if (row.bytes.size() > 8) {
                // No exerciser on this board: nothing answers the list, and the link stays.
                EXPECT_TRUE(before.empty()) << row.name;
            } else {
                EXPECT_TRUE(before.empty()) << row.name;
            }
        } else {
            EXPECT_TRUE(c.WaitClosed(kWait)) << row.name;
        }
    }
}

TEST_F(SimulatorBoard, ShortHeaderThenCloseReturnsToListening)
{
    ASSERT_TRUE(StartBoard());
    {
        HostLinkClient c;
        Connect(c);
        Sync(c);   // accepted (a connect still queued would be dropped with the listener)
        ASSERT_TRUE(c.SendRaw("\5\0\0", 3));
    }
    HostLinkClient c;
    Connect(c);
    Sync(c);
    const std::vector<int> states = observer_.States();
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
}

TEST_F(SimulatorBoard, SecondConcurrentConnectionIsRefused)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient first;
    Connect(first);
    Sync(first);   // the link has the host: its listening socket is closed
    HostLinkClient second;
    EXPECT_FALSE(second.ConnectOnce(port_, 2000));
    Sync(first);
}

// What a connection got: the first bytes the board sent it, or whether it
// was closed without any within the wait.
struct Outcome {
    std::size_t bytes = 0;
    bool closed = false;
};

// A connection that is served stops the wait at its first bytes.
Outcome ReadUntilClosed(plat::Socket& s, int waitMs)
{
    Outcome o;
    std::uint8_t buffer[4096];
    std::size_t got = 0;
    const plat::IoResult r = s.Receive(buffer, sizeof buffer, &got, waitMs);
    if (r == plat::IoResult::Ok)
        o.bytes = got;
    else
        o.closed = r == plat::IoResult::Closed || r == plat::IoResult::Error;
    return o;
}

std::vector<std::uint8_t> Header(std::uint16_t command, std::uint32_t length)
{
    std::vector<std::uint8_t> h(8);
    qb::comm::EncodeHeader(qb::comm::MessageHeader{command, 0, 0, length}, h.data());
    return h;
}

class ShortIdentifyTimeout {
public:
    explicit ShortIdentifyTimeout(int ms) { sim::CNetworkHandler::SetIdentifyTimeoutForTesting(ms); }
    ~ShortIdentifyTimeout() { sim::CNetworkHandler::SetIdentifyTimeoutForTesting(0); }
};

// A local process that does not hold this start's key gets nothing, whatever
// it sends first, and is closed; the program's own link works after it.
TEST_F(SimulatorBoard, AConnectionWithoutThisStartsKeyGetsNothingAndIsClosed)
{
    ShortIdentifyTimeout shortened(300);
    ASSERT_TRUE(StartBoard());
    const std::vector<std::uint8_t> key = plughost::LinkKeyOf(sim_);
    ASSERT_EQ(key.size(), 32u);
    std::vector<std::uint8_t> flipped = key;
    flipped[31] ^= 0x01;
    const std::vector<std::uint8_t> zeros(32, 0);
    std::vector<std::uint8_t> shortKey = Header(HOST_CMD_LINK_KEY, 31);
    shortKey.insert(shortKey.end(), key.begin(), key.end() - 1);
    std::vector<std::uint8_t> partial = KeyMessage(key);
    partial.resize(20);
    std::vector<std::uint8_t> identifyThenKey = Header(HOST_CMD_IDENTIFY, 0);
    const std::vector<std::uint8_t> good = KeyMessage(key);
    identifyThenKey.insert(identifyThenKey.end(), good.begin(), good.end());
    std::vector<std::uint8_t> wrongThenIdentify = KeyMessage(flipped);
    const std::vector<std::uint8_t> identify = Header(HOST_CMD_IDENTIFY, 0);
    wrongThenIdentify.insert(wrongThenIdentify.end(), identify.begin(), identify.end());
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"an identify request", Header(HOST_CMD_IDENTIFY, 0)},
        {"a bus write request", Header(HOST_CMD_EXER_BAR, 16)},
        {"the key with its last bit changed, then a request", wrongThenIdentify},
        {"a key of zeros", KeyMessage(zeros)},
        {"a key one byte short", shortKey},
        {"part of the key, then silence", partial},
        {"a request before the right key", identifyThenKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plat::Socket intruder = plat::Socket::ConnectTcp(plat::kLoopback, port_, kWait);
        ASSERT_TRUE(intruder.IsValid());
        if (!c.bytes.empty())
            ASSERT_EQ(intruder.SendAll(c.bytes.data(), c.bytes.size(), kWait), plat::IoResult::Ok);
        const Outcome o = ReadUntilClosed(intruder, kWait);
        EXPECT_EQ(o.bytes, 0u);
        EXPECT_TRUE(o.closed);
    }
    HostLinkClient own;
    Connect(own);
    ASSERT_TRUE(own.Send(HOST_CMD_IDENTIFY));
    ReceivedMessage m;
    ASSERT_TRUE(own.WaitFor(HOST_CMD_IDENTIFY, &m, kWait));
    EXPECT_EQ(HostLinkClient::Word(m, 0), 1u);
}

// The key of an earlier start opens nothing: every start makes a new one.
TEST_F(SimulatorBoard, EveryStartMakesANewKey)
{
    ShortIdentifyTimeout shortened(300);
    ASSERT_TRUE(StartBoard());
    const std::vector<std::uint8_t> first = plughost::LinkKeyOf(sim_);
    ASSERT_EQ(first.size(), 32u);
    EXPECT_NE(first, std::vector<std::uint8_t>(32, 0));
    sim_.Stop();
    EXPECT_TRUE(plughost::LinkKeyOf(sim_).empty());   // stopped: no key
    ASSERT_TRUE(StartBoard());
    const std::vector<std::uint8_t> second = plughost::LinkKeyOf(sim_);
    ASSERT_EQ(second.size(), 32u);
    EXPECT_NE(first, second);
    std::uint8_t small[31];
    EXPECT_EQ(sim_.GetLinkKey(small, sizeof small), 0);

    HostLinkClient old;
    old.SetLinkKey(first);
    ASSERT_TRUE(old.Connect(port_, kWait));
    EXPECT_TRUE(old.WaitClosed(kWait));
    HostLinkClient own;
    Connect(own);
    Sync(own);
}

// A process that connects first and sends nothing neither keeps the port
// nor delays the program: the program's link is served while it waits, and
// it is closed with nothing once the program's link identified itself.
TEST_F(SimulatorBoard, ProcessesThatConnectFirstDoNotHoldUpTheProgramsLink)
{
    // Longer than any wait below: were the intruders served one after the
    // other, the program's link would wait for their time-outs and fail.
    ShortIdentifyTimeout longer(10 * kWait);
    ASSERT_TRUE(StartBoard());
    std::vector<plat::Socket> intruders;
    for (std::size_t i = 0; i < sim::CNetworkHandler::kMaxPendingLinks + 2; ++i) {
        intruders.push_back(plat::Socket::ConnectTcp(plat::kLoopback, port_, kWait));
        ASSERT_TRUE(intruders.back().IsValid()) << i;
    }
    HostLinkClient own;
    Connect(own);
    ASSERT_TRUE(own.Send(HOST_CMD_IDENTIFY));
    ReceivedMessage m;
    ASSERT_TRUE(own.WaitFor(HOST_CMD_IDENTIFY, &m, kWait));
    for (std::size_t i = 0; i < intruders.size(); ++i) {
        const Outcome o = ReadUntilClosed(intruders[i], kWait);
        EXPECT_EQ(o.bytes, 0u) << i;
        EXPECT_TRUE(o.closed) << i;
    }
    Sync(own);
}

// A connection that sends nothing is closed once the identify time-out ran
// out, not before, and the port is free for the program afterwards.
TEST_F(SimulatorBoard, AnIdleConnectionIsClosedAfterTheIdentifyTimeout)
{
    constexpr int kTimeout = 400;
    ShortIdentifyTimeout shortened(kTimeout);
    ASSERT_TRUE(StartBoard());
    const auto begin = std::chrono::steady_clock::now();
    plat::Socket idle = plat::Socket::ConnectTcp(plat::kLoopback, port_, kWait);
    ASSERT_TRUE(idle.IsValid());
    const Outcome o = ReadUntilClosed(idle, kWait);
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(o.closed);
    EXPECT_EQ(o.bytes, 0u);
    EXPECT_GE(took, std::chrono::milliseconds(kTimeout));
    HostLinkClient own;
    Connect(own);
    Sync(own);
}

TEST_F(SimulatorBoard, IdentifyIsAnsweredOncePerConnection)
{
    ASSERT_TRUE(StartBoard());
    for (int connection = 0; connection < 2; ++connection) {
        HostLinkClient c;
        Connect(c);
        ASSERT_TRUE(c.Send(HOST_CMD_IDENTIFY));
        ASSERT_TRUE(c.Send(HOST_CMD_IDENTIFY));
        std::vector<ReceivedMessage> before;
        Sync(c, &before);
        int answers = 0;
        for (const ReceivedMessage& m : before) {
            if (m.command == HOST_CMD_IDENTIFY) {
                ++answers;
                EXPECT_EQ(m.payload.size(), 4u);
                EXPECT_EQ(HostLinkClient::Word(m, 0), 1u);
            }
        }
        EXPECT_EQ(answers, 1) << "connection " << connection;
    }
}

TEST_F(SimulatorBoard, SensorRecordsFlowAfterIdentifyUntilSwitchedOff)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient c;
    Connect(c);
    ASSERT_TRUE(c.Send(HOST_CMD_IDENTIFY));
    ReceivedMessage m;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(c.WaitFor(HOST_CMD_SENSOR_DATA, &m, kWait));
        ASSERT_EQ(m.payload.size(), 28u);
        EXPECT_EQ(m.payload[12] | (m.payload[13] << 8), 3379);
        EXPECT_EQ(m.payload[8] | (m.payload[9] << 8), 0xFFFF);   // PCI board kind
    }
    ASSERT_TRUE(c.SendWords(HOST_CMD_SENSOR_SAMPLING, {0}));
    Sync(c);
    // Once off, nothing more arrives.
    EXPECT_EQ(c.Receive(&m, 2500), ReceiveResult::Timeout);
    ASSERT_TRUE(c.SendWords(HOST_CMD_SENSOR_SAMPLING, {1}));
    ASSERT_TRUE(c.WaitFor(HOST_CMD_SENSOR_DATA, &m, kWait));
}

TEST_F(SimulatorBoard, ResetIrqOptionReadsAndChangesBitZero)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient c;
    Connect(c);
    ReceivedMessage m;
    const struct {
        std::uint32_t set, clear;
        bool answered;
        std::uint32_t flags;
    } steps[] = {
        {0, 0, true, 0}, {1, 0, false, 0}, {0, 0, true, 1}, {0, 1, false, 0}, {0, 0, true, 0},
    };
    for (const auto& step : steps) {
        ASSERT_TRUE(c.SendWords(HOST_CMD_RESET_IRQ_OPTION, {step.set, step.clear}));
        std::vector<ReceivedMessage> before;
        Sync(c, &before);
        if (step.answered) {
            ASSERT_EQ(before.size(), 1u);
            EXPECT_EQ(HostLinkClient::Word(before[0], 0), step.flags);
            EXPECT_EQ(HostLinkClient::Word(before[0], 1), ~step.flags);
        } else {
            EXPECT_TRUE(before.empty());
        }
    }
    // A short payload is ignored.
    ASSERT_TRUE(c.Send(HOST_CMD_RESET_IRQ_OPTION, {0, 0}));
    std::vector<ReceivedMessage> before;
    Sync(c, &before);
    EXPECT_TRUE(before.empty());
}

TEST_F(SimulatorBoard, SerialWriteShowsInBoardInfo)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient c;
    Connect(c);
    ASSERT_TRUE(c.SendWords(17, {0, 1234}));
    ASSERT_TRUE(c.Send(HOST_CMD_GET_BOARD_INFO));
    ReceivedMessage m;
    ASSERT_TRUE(c.WaitFor(HOST_CMD_BOARD_INFO, &m, kWait));
    EXPECT_EQ(HostLinkClient::Word(m, 3), 1234u);
    EXPECT_EQ(HostLinkClient::Word(m, 4), 1u);   // copy 1 still reads the stored default
}

TEST_F(SimulatorBoard, RebootDropsTheHostAndAnswersAfterReconnect)
{
    ASSERT_TRUE(StartBoard());
    HostLinkClient c;
    Connect(c);
    ASSERT_TRUE(c.Send(HOST_CMD_REBOOT));
    EXPECT_TRUE(c.WaitClosed(kWait));
    HostLinkClient again;
    Connect(again);
    ASSERT_TRUE(again.Send(HOST_CMD_IDENTIFY));
    ReceivedMessage m;
    EXPECT_TRUE(again.WaitFor(HOST_CMD_IDENTIFY, &m, kWait));
}

TEST_F(SimulatorBoard, StopEndsAWriteBlockedByAHostThatNeverReads)
{
    // The host sends large echo requests and never reads the answers: the
    // host link ends up blocked in a write to it. Stop must end that write
    // at once and end every module thread, so that nothing is left running
    // on the dispatcher and heap that the application frees.
    ASSERT_TRUE(StartBoard());
    plat::Socket host = plat::Socket::ConnectTcp(plat::kLoopback, port_, kWait);
    ASSERT_TRUE(host.IsValid());
    ASSERT_TRUE(SendKey(host, plughost::LinkKeyOf(sim_)));
    // Echo requests small enough that many answers fit the board's message
    // heap at once: a request whose copy finds the heap full is not
    // answered, and with the largest requests a busy machine dropped so many
    // that the answers never filled the connection.
    constexpr std::uint32_t kEchoPayload = 32768;
    std::vector<std::uint8_t> request(qb::comm::kHeaderSize + kEchoPayload, 0xA5);
    qb::comm::EncodeHeader(qb::comm::MessageHeader{HOST_CMD_ECHO, 0, 0, kEchoPayload}, request.data());
    // Sends until the board no longer takes requests: its answers fill the
    // connection and the host link waits in its write.
    int sent = 0;
    plat::IoResult result = plat::IoResult::Ok;
    while (sent < 20000 && (result = host.SendAll(request.data(), request.size(), 2000)) == plat::IoResult::Ok)
        ++sent;
    ASSERT_EQ(result, plat::IoResult::Timeout) << "after " << sent << " requests";
    ASSERT_GT(sent, 0);

    const std::size_t keptBefore = sim::KeptThreadCount();
    const auto begin = std::chrono::steady_clock::now();
    sim_.Stop();
    const auto took = std::chrono::steady_clock::now() - begin;
    EXPECT_EQ(sim::KeptThreadCount(), keptBefore) << "a module thread was left running";
    EXPECT_LT(took, std::chrono::milliseconds(sim::CBaseApplication::kStopTimeoutMs))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    // The board is gone: the host sees its connection closed.
    std::vector<std::uint8_t> answers(65536);
    std::size_t got = 0;
    for (;;) {
        const plat::IoResult r = host.Receive(answers.data(), answers.size(), &got, kWait);
        if (r != plat::IoResult::Ok) {
            EXPECT_EQ(r, plat::IoResult::Closed);
            break;
        }
    }
}

// A message head and its payload leave the endpoint as one byte stream in
// order, whatever part of them the socket takes at once: payloads from
// none to far more than a loopback socket holds (a host that reads only
// later makes the gathered send stop part way), then a plain write after.
TEST(NetworkHandler, HeadAndPayloadArriveWholeAndInOrder)
{
    const struct {
        std::uint32_t headBytes;
        std::uint32_t payloadBytes;
        int readAfterMs;
    } cases[] = {{8, 0, 0}, {8, 1, 0}, {8, 0x11000, 0}, {8, 0x11000, 200}, {3, 8u << 20, 300}, {8, 8u << 20, 300}};
    ASSERT_TRUE(sim::MakeLinkKey());
    for (const auto& c : cases) {
        plat::Event stop(true, false);
        const std::uint16_t port = simtest::FreeTcpPort();
        sim::CNetworkHandler endpoint(port, &stop);
        ASSERT_TRUE(endpoint.Listen());
        plat::Socket host = plat::Socket::ConnectTcp(plat::kLoopback, port, kWait);
        ASSERT_TRUE(host.IsValid());
        ASSERT_TRUE(SendKey(host, CurrentKey()));
        const int small = 65536;   // the host takes little at a time
        ::setsockopt(host.Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        std::uint32_t peer = 0;
        ASSERT_TRUE(endpoint.ComConnect(&peer));
        std::vector<std::uint8_t> head(c.headBytes), payload(c.payloadBytes), tail = {0xEE, 0xDD};
        for (std::size_t i = 0; i < head.size(); ++i)
            head[i] = static_cast<std::uint8_t>(0xA0 + i);
        for (std::size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
        std::vector<std::uint8_t> expected = head;
        expected.insert(expected.end(), payload.begin(), payload.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        std::vector<std::uint8_t> got(expected.size() + 16, 0);
        bool received = false;
        std::size_t total = 0;
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.readAfterMs));
            received = host.ReceiveAll(got.data(), expected.size(), kWait) == plat::IoResult::Ok;
            total = expected.size();
            // Nothing more than what was written.
            std::size_t more = 0;
            if (host.Receive(got.data() + total, 16, &more, 200) == plat::IoResult::Ok)
                total += more;
        });
        EXPECT_TRUE(endpoint.ComWriteParts(head.data(), c.headBytes, payload.data(), c.payloadBytes))
            << c.payloadBytes;
        EXPECT_TRUE(endpoint.ComWrite(tail.data(), static_cast<std::uint32_t>(tail.size())));
        reader.join();
        ASSERT_TRUE(received) << c.payloadBytes;
        EXPECT_EQ(total, expected.size()) << c.payloadBytes;
        got.resize(expected.size());
        EXPECT_TRUE(got == expected) << c.headBytes << " + " << c.payloadBytes;
    }
}

// Discovery on private ports with a fake adapter.
class Discovery : public SimulatorBoard {
protected:
    void SetUp() override
    {
        SimulatorBoard::SetUp();
        requestPort_ = simtest::FreeUdpPort();
        answers_ = plat::Socket::BindUdp(plat::kLoopback, 0);
        ASSERT_TRUE(answers_.IsValid());
        requestEnv_ = std::make_unique<simtest::ScopedEnv>(sim::kDiscoveryPortVariable, std::to_string(requestPort_));
        answerEnv_ = std::make_unique<simtest::ScopedEnv>(sim::kDiscoveryAnswerPortVariable,
                                                          std::to_string(answers_.LocalPort()));
        sender_ = plat::Socket::BindUdp(plat::kLoopback, 0);
    }
    static std::vector<std::uint8_t> Request(std::size_t size = 31)
    {
        std::vector<std::uint8_t> r(size, 0);
        std::memcpy(r.data(), "TRELAX", 7);
        if (size > 30)
            r[30] = 1;
        return r;
    }
    bool Answer(std::vector<std::uint8_t>* out, int timeoutMs)
    {
        std::uint8_t buffer[256];
        std::size_t got = 0;
        std::uint32_t from = 0;
        std::uint16_t port = 0;
        if (answers_.ReceiveFrom(buffer, sizeof buffer, &got, &from, &port, timeoutMs) != plat::IoResult::Ok)
            return false;
        out->assign(buffer, buffer + got);
        return true;
    }

    simtest::FakeAdapter adapter_{simtest::FakeAdapter::Adapter001122334455()};
    std::uint16_t requestPort_ = 0;
    plat::Socket answers_;
    plat::Socket sender_;
    std::unique_ptr<simtest::ScopedEnv> requestEnv_, answerEnv_;
};

TEST_F(Discovery, AnswersAValidRequestOnly)
{
    ASSERT_TRUE(StartBoard(3, 1));
    EXPECT_EQ(serial_, static_cast<std::int32_t>(0x55443322u + 1));
    ASSERT_TRUE(sim_.Application()->HasDiscovery());

    std::vector<std::uint8_t> badSignature = Request();
    badSignature[2] = 'X';
    for (const auto& bad : {Request(30), Request(32), badSignature})
        ASSERT_TRUE(sender_.SendTo(bad.data(), bad.size(), plat::kLoopback, requestPort_));
    const std::vector<std::uint8_t> good = Request();
    ASSERT_TRUE(sender_.SendTo(good.data(), good.size(), plat::kLoopback, requestPort_));

    std::vector<std::uint8_t> a;
    ASSERT_TRUE(Answer(&a, kWait));
    ASSERT_EQ(a.size(), 59u);
    EXPECT_EQ(std::memcmp(a.data(), "TRELAX", 7), 0);
    EXPECT_EQ(qb::comm::ReadLe32(a.data() + 7), 0x55443322u + 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(a.data() + 11), "Simulator");
    EXPECT_EQ(qb::comm::ReadLe32(a.data() + 27), 0xFFFFFFFFu);   // no host
    EXPECT_EQ((a[31] << 24) | (a[32] << 16) | (a[33] << 8) | a[34], port_);
    EXPECT_EQ(qb::comm::ReadLe32(a.data() + 35), 2u << 1);   // VME, not connected
    EXPECT_EQ(a[58], 2);
    // The good request came last: the bad ones had their turn and got nothing.
    EXPECT_FALSE(Answer(&a, 200));
}

TEST_F(Discovery, AnswerNamesTheConnectedHost)
{
    ASSERT_TRUE(StartBoard(1, 1));
    HostLinkClient c;
    Connect(c);
    Sync(c);
    std::vector<std::uint8_t> request = Request();
    request[30] = 2;                      // asks for another reply address:
    request[11] = 10;                     // not followed, the sender is answered
    ASSERT_TRUE(sender_.SendTo(request.data(), request.size(), plat::kLoopback, requestPort_));
    std::vector<std::uint8_t> a;
    ASSERT_TRUE(Answer(&a, kWait));
    ASSERT_EQ(a.size(), 59u);
    const std::uint8_t host[4] = {127, 0, 0, 1};
    EXPECT_EQ(std::memcmp(a.data() + 27, host, 4), 0);
    EXPECT_EQ(qb::comm::ReadLe32(a.data() + 35), 1u);   // connected, PCI
}

} // namespace
