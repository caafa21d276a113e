// The USB transport over the driver layer with the simulated backend.
#include "comm/ComInterface.h"
#include "comm/HalvarexUsb.h"
#include "comm/SimulatedUsbBackend.h"
#include "comm/USBDevice.h"

#include "comm/peer/BusRecorder.h"
#include "comm/peer/TestPeer.h"

#include "platform/TimerQueue.h"

#include <gtest/gtest.h>

namespace {

using qbtest::BusRecorder;
using qbtest::TestPeer;

// Upper limit in milliseconds for a wait. The waits end as soon as their condition holds, so a
// generous value costs time only when a test fails.
constexpr int kWait = 10000;
constexpr std::uint32_t kSerial = 31337;

// Runs a CComInterface against a simulated driver, with the test playing the instrument at the far
// end of a socket. The config holds pointers to recorder and timers, so these are declared before
// usb and entry and outlive them.
class USBDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<CSimulatedUsbBackend>();
        // The state is fetched before the backend is moved into the driver layer. It stays shared,
        // so a test can change the device list or look at the read sizes later.
        state = backend->GetState();
        state->devices = {CSimulatedUsbBackend::MakeRecord(kSerial, "UsbBox")};
        usb = std::make_unique<CHalvarexUsb>(std::move(backend));
        ASSERT_TRUE(usb->InitDriver());
        // Far below kWait, so a lost link has time for many attempts before a test gives up.
        config.reconnectMs = 300;
        config.bus = &recorder.Bus();
        config.timers = &timers;
        CScanInfo info(CScanInfo::kInterfaceUsb, 0, false, kSerial, "UsbBox", 0, 9, CScanInfo::kNoAddress,
                       CScanInfo::kNoAddress, false, 5);
        entry = std::make_unique<CComInterface>(info);
    }
    void TearDown() override
    {
        // The entry goes first because it was connected through the raw usb pointer.
        entry.reset();
        usb.reset();
    }

    // ASSERT macros work only in functions that return void, so failures are recorded with EXPECT
    // here and each caller checks the returned socket itself.
    std::shared_ptr<plat::Socket> ConnectInstrument()
    {
        EXPECT_TRUE(entry->Connect(usb.get(), config));
        auto far = CSimulatedUsbBackend::WaitInstrument(*state, kSerial, kWait);
        EXPECT_NE(far, nullptr);
        return far;
    }

    std::unique_ptr<CMessage> ReceiveWithin(int timeoutMs)
    {
        // Receive is polled from the recorder's wait loop, so posted messages are also dispatched
        // meanwhile. The raw pointer is owned from the moment it is returned, and a timeout gives
        // null.
        std::unique_ptr<CMessage> got;
        recorder.WaitFor(
            [&](const auto&) {
                got.reset(entry->Receive());
                return got != nullptr;
            },
            timeoutMs);
        return got;
    }

    plat::TimerQueue timers;
    BusRecorder recorder;
    CommConfig config;
    std::shared_ptr<CSimulatedUsbBackend::State> state;
    std::unique_ptr<CHalvarexUsb> usb;
    std::unique_ptr<CComInterface> entry;
};

TEST_F(USBDeviceTest, LargePayloadIsReadInDriverPieces)
{
    auto far = ConnectInstrument();
    ASSERT_NE(far, nullptr);
    std::vector<std::uint8_t> payload(120000);
    // 251 does not divide the piece size: byte 51200 has the value 247, not 0. A piece that is
    // repeated or out of place therefore shows up in the comparison.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i % 251);
    const auto bytes = TestPeer::Encode(HOST_CMD_TRACE_315, payload);
    ASSERT_EQ(far->SendAll(bytes.data(), bytes.size(), kWait), plat::IoResult::Ok);
    auto m = ReceiveWithin(kWait);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetPayloadLength(), payload.size());
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), m->GetPayload()));
    std::vector<std::size_t> reads;
    {
        // The sizes are copied under the lock because the connection is still open and may be
        // reading.
        std::lock_guard lock(state->mutex);
        reads = state->readSizes;
    }
    // Header, then 51 200 + 51 200 + 17 600, then the next header read.
    ASSERT_GE(reads.size(), 4u);
    EXPECT_EQ(std::vector<std::size_t>(reads.begin(), reads.begin() + 4),
              (std::vector<std::size_t>{8, 51200, 51200, 17600}));
}

TEST_F(USBDeviceTest, WritesReachTheInstrumentAndKeepAliveIsQueued)
{
    auto far = ConnectInstrument();
    ASSERT_NE(far, nullptr);
    // The message is handed over with Send; the test neither deletes nor uses it afterwards.
    CMessage* m = new CMessage(HOST_CMD_GET_BOARD_INFO, 0, 2, "hi");
    ASSERT_TRUE(entry->Send(m));
    // Eight header bytes and the two of "hi".
    std::uint8_t got[10];
    ASSERT_EQ(far->ReceiveAll(got, sizeof got, kWait), plat::IoResult::Ok);
    EXPECT_EQ(qb::comm::DecodeHeader(got).command, HOST_CMD_GET_BOARD_INFO);
    EXPECT_EQ(got[8], 'h');

    const auto keepAlive = TestPeer::Encode(HOST_CMD_KEEP_ALIVE, {});
    ASSERT_EQ(far->SendAll(keepAlive.data(), keepAlive.size(), kWait), plat::IoResult::Ok);
    auto reply = ReceiveWithin(kWait);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetCommand(), HOST_CMD_KEEP_ALIVE);
    // The post follows the queueing; wait for it.
    EXPECT_TRUE(recorder.WaitFor([&](const auto&) { return recorder.CountId(kMsgDeviceMessage) >= 1; }, kWait));
    // Pumps a little longer so that a second post would be recorded too; only then does a count of
    // 1 mean exactly one.
    recorder.Pump(50);
    EXPECT_EQ(recorder.CountId(kMsgDeviceMessage), 1u);
    EXPECT_FALSE(entry->SetKeepAlive(true));
}

TEST_F(USBDeviceTest, ReconnectsBySerialNumber)
{
    auto far = ConnectInstrument();
    ASSERT_NE(far, nullptr);
    {
        // While lost, the instrument shows up held first, then free at index 2.
        std::lock_guard lock(state->mutex);
        // The list is replaced before the link is cut, so the first reconnect attempt already sees
        // it. The record at index 0 has the right serial number but is held, and index 1 has
        // another serial number.
        state->devices = {CSimulatedUsbBackend::MakeRecord(kSerial, "UsbBox", true),
                          CSimulatedUsbBackend::MakeRecord(4, "Other"),
                          CSimulatedUsbBackend::MakeRecord(kSerial, "UsbBox", false, 3, 1)};
    }
    far->ShutdownBoth();
    far.reset();
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkRestored, 1, kWait));
    EXPECT_EQ(entry->GetState(), 1);
    // The port is now the index of the free record, and the bus type is the 3 given to MakeRecord
    // for it.
    EXPECT_EQ(entry->GetPort(), 2);
    EXPECT_TRUE(entry->IsHeld());
    EXPECT_EQ(entry->GetBusType(), 3u);

    // The reconnect opens a new far end. Sending through it shows that the restored link carries
    // data and is not just reported as up.
    auto again = CSimulatedUsbBackend::WaitInstrument(*state, kSerial, kWait);
    ASSERT_NE(again, nullptr);
    const auto bytes = TestPeer::Encode(HOST_CMD_IDENTIFY, {1, 0, 0, 0});
    ASSERT_EQ(again->SendAll(bytes.data(), bytes.size(), kWait), plat::IoResult::Ok);
    auto reply = ReceiveWithin(kWait);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetCommand(), HOST_CMD_IDENTIFY);
}

TEST_F(USBDeviceTest, CorruptHeaderLosesTheLink)
{
    auto far = ConnectInstrument();
    ASSERT_NE(far, nullptr);
    std::uint8_t header[8];
    // The length is one more than 0x1400000 (20 MiB), with no payload behind it, so the link has
    // to be dropped on the header alone.
    qb::comm::EncodeHeader({5, 0, 0, 0x1400001}, header);
    ASSERT_EQ(far->SendAll(header, sizeof header, kWait), plat::IoResult::Ok);
    ASSERT_TRUE(recorder.WaitForCommand(kCmdLinkLost, 1, kWait));
    // No more pumping is done here: the error text must already be recorded when the lost link is.
    const auto* text = recorder.FirstOf(kMsgCommError);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Rx Header corrupt: Cmd: 0x5, BusType: 0x0, DataType: 0x0, Length: 20971521");
}

// Covers a null driver and one without a backend. Disconnect must also succeed on an entry that
// never got a connection.
TEST_F(USBDeviceTest, NoDriverNoConnection)
{
    EXPECT_FALSE(entry->Connect(nullptr, config));
    EXPECT_EQ(entry->GetState(), 0);
    CHalvarexUsb noBackend;
    EXPECT_FALSE(noBackend.InitDriver());
    EXPECT_TRUE(entry->Disconnect());
    EXPECT_FALSE(entry->Connect(&noBackend, config));
}

}  // namespace
