// Discovery replies, the merge rules and a whole scan against a responder
// on loopback. The discovery scope stays loopback in every test.
#include "comm/ICOMInterface.h"
#include "comm/IPBroadcast.h"
#include "comm/ScanComInterfaceThread.h"
#include "comm/SimulatedUsbBackend.h"

#include "comm/peer/BusRecorder.h"
#include "comm/peer/TestPeer.h"

#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Socket.h"
#include "platform/WorkerThread.h"
#include "support/FreePort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>

namespace {

using qbtest::BusRecorder;

// Upper limit in milliseconds for one wait. The longest scan here sends four requests, and its
// test accepts gaps of just under 2500 ms, so three gaps add up to less than 7500 ms and fit well
// inside it.
constexpr int kWait = 15000;

// Builds a discovery reply byte by byte, so the parser is checked against a layout written out
// here. The fields up to offset 38 are written whatever the size, so size must be at least 39. A
// size other than 59 makes a reply that the parser has to refuse.
std::vector<std::uint8_t> Reply(std::uint32_t serial, const char* name, std::uint32_t holder, const std::uint8_t port[4],
                                std::uint32_t flags, std::uint8_t format, std::size_t size = 59)
{
    // The zero fill matters: byte 6 must be zero after the magic, and a short name needs zeros
    // behind it to end.
    std::vector<std::uint8_t> r(size, 0);
    std::memcpy(r.data(), "TRELAX", 6);
    qb::comm::WriteLe32(r.data() + 7, serial);
    // The name field holds 16 bytes and gets no terminator of its own. "Alpha" leaves eleven zeros
    // behind it, while a name of 16 or more characters fills the field completely.
    std::memcpy(r.data() + 11, name, std::min<std::size_t>(std::strlen(name), 16));
    // The holder address goes in with its most significant byte first, unlike the serial number
    // and the flags: 0x0A000002 becomes 0A 00 00 02.
    r[27] = static_cast<std::uint8_t>(holder >> 24);
    r[28] = static_cast<std::uint8_t>(holder >> 16);
    r[29] = static_cast<std::uint8_t>(holder >> 8);
    r[30] = static_cast<std::uint8_t>(holder);
    // The port is passed as raw bytes because replies carry it in two different layouts, shown by
    // the two constants below.
    std::memcpy(r.data() + 31, port, 4);
    qb::comm::WriteLe32(r.data() + 35, flags);
    // A vector of 58 bytes ends at index 57, so writing the format byte there would run past its
    // end.
    if (size > 58)
        r[58] = format;
    return r;
}

// 24000 is 0x5DC0, stored with the low byte first at the start of the field.
const std::uint8_t kPortLe24000[4] = {0xC0, 0x5D, 0, 0};
// 24001 is 0x5DC1, stored with the high byte first in the last two bytes. The connected-device
// test below sends this layout with format 0 and still expects to reach its peer, so the format
// byte alone does not tell the two layouts apart.
const std::uint8_t kPortNet24001[4] = {0, 0, 0x5D, 0xC1};

// Feeds the parser replies that differ in port layout, flags, format and name length, then replies
// with one defect each. The same info object takes the three good replies in turn, so a value left
// over from an earlier reply would show.
TEST(DiscoveryReply, Parsing)
{
    CScanInfo info;
    // The flags come to 7: bit 0 says the instrument is held, and the bits above it carry bus type
    // 3. With format 0 that bus type has to be ignored.
    auto good = Reply(100, "Alpha", 0x0A000002, kPortLe24000, 1 | (3 << 1), 0);
    ASSERT_TRUE(CIPBroadcast::ParseReply(good.data(), good.size(), 0x7F000001, info));
    EXPECT_EQ(info.GetSerialNumber(), 100u);
    EXPECT_EQ(info.GetName(), "Alpha");
    EXPECT_EQ(info.GetPort(), 24000);
    EXPECT_TRUE(info.IsHeld());
    EXPECT_EQ(info.GetHolderAddress(), 0x0A000002u);
    // The address is the sender address handed to the parser. The reply itself carries no address
    // of the instrument, just that of the holder.
    EXPECT_EQ(info.GetIpAddress(), 0x7F000001u);
    EXPECT_EQ(info.GetBusType(), 5u);   // format 0: flags say nothing about the bus
    EXPECT_EQ(info.GetInterface(), CScanInfo::kInterfaceIp);
    EXPECT_FALSE(info.IsFixed());

    // Flags of 6 leave bit 0 clear and give bus type 3, which counts here because the format is 1.
    auto net = Reply(200, "Beta", 0, kPortNet24001, 3 << 1, 1);
    ASSERT_TRUE(CIPBroadcast::ParseReply(net.data(), net.size(), 1, info));
    EXPECT_EQ(info.GetPort(), 24001);
    EXPECT_EQ(info.GetBusType(), 3u);
    // The first reply left this object held, so parsing has to clear the flag as well as set it.
    EXPECT_FALSE(info.IsHeld());

    auto longName = Reply(300, "ABCDEFGHIJKLMNOPQRST", 0, kPortNet24001, 0, 2);
    ASSERT_TRUE(CIPBroadcast::ParseReply(longName.data(), longName.size(), 1, info));
    EXPECT_EQ(info.GetName(), "ABCDEFGHIJKLMNOP");   // no terminator: cut at 16

    struct Bad {
        std::vector<std::uint8_t> bytes;
        const char* why;
    };
    // Both copies differ from a reply that was accepted above in a single byte, so a refusal can
    // be put down to that byte.
    auto noZero = good;
    noZero[6] = 'X';
    auto badMagic = good;
    badMagic[0] = 't';
    // The sizes 58 and 60 enclose the one accepted length of 59. The empty case may pass a null
    // data pointer with length 0, so the length has to be checked before a byte is read.
    const Bad bad[] = {{Reply(1, "x", 0, kPortLe24000, 0, 0, 58), "58 bytes"},
                       {Reply(1, "x", 0, kPortLe24000, 0, 0, 60), "60 bytes"},
                       {noZero, "no zero after TRELAX"},
                       {badMagic, "no TRELAX"},
                       {{}, "empty"}};
    for (const auto& b : bad) {
        // A fresh object for each case: its default name "Invalid" must survive, which shows that
        // a refused reply does not write to the output.
        CScanInfo untouched;
        EXPECT_FALSE(CIPBroadcast::ParseReply(b.bytes.data(), b.bytes.size(), 1, untouched)) << b.why;
        EXPECT_EQ(untouched.GetName(), "Invalid");
    }
}

TEST(DiscoveryRequest, Layout)
{
    const auto r = CIPBroadcast::BuildRequest();
    ASSERT_EQ(r.size(), 31u);
    EXPECT_EQ(std::memcmp(r.data(), "TRELAX", 6), 0);
    // The 24 bytes between the magic and the last byte must be zero, so stale memory in the
    // request would be caught.
    for (std::size_t i = 6; i < 30; ++i)
        EXPECT_EQ(r[i], 0) << i;
    EXPECT_EQ(r[30], 2);
}

TEST(DiscoveryScope, LoopbackUnlessAskedAndNeverFromTheTableThen)
{
    // Network scope: Ethernet interfaces that are up, nothing else (no
    // tunnels, no other link types, no interface that is down).
    const std::vector<plat::NetInterface> table = {
        {"lo", plat::kLoopback, 0xFF000000, 0, true, true, false},
        {"eth0", 0xC0A80105, 0xFFFFFF00, 0, false, true, true},
        {"tun0", 0x0A080001, 0xFFFFFF00, 0, false, true, false},
        {"wg0", 0x0A090001, 0xFFFFFF00, 0, false, true, false},
        {"eth1", 0xAC100001, 0xFFFF0000, 0, false, false, true},
    };
    // The loopback scope yields one interface whose address and destination are both loopback,
    // although the table offers an Ethernet interface that is up.
    auto loop = qb::comm::DiscoveryInterfaces(qb::comm::kScopeLoopback, table);
    ASSERT_EQ(loop.size(), 1u);
    EXPECT_EQ(loop[0].address, plat::kLoopback);
    EXPECT_EQ(loop[0].destination, plat::kLoopback);
    auto net = qb::comm::DiscoveryInterfaces(qb::comm::kScopeNetwork, table);
    // Just eth0 is left: eth1 is Ethernet but down, tun0 and wg0 are up but not Ethernet, and lo
    // is loopback.
    ASSERT_EQ(net.size(), 1u);
    EXPECT_EQ(net[0].address, 0xC0A80105u);
    // The destination is the subnet's broadcast address, the address with all host bits set:
    // 0xC0A80105 with mask 0xFFFFFF00 gives 0xC0A801FF.
    EXPECT_EQ(net[0].destination, 0xC0A801FFu);
    // The scan fixture below relies on this: it sets the scope to 0 to keep its requests on
    // loopback.
    EXPECT_EQ(qb::comm::ReadDiscoveryScope(0), qb::comm::kScopeLoopback);
}

// --- merge rules ------------------------------------------------------------

CScanInfo Ip(std::uint32_t serial, bool fixed = false, int state = 0)
{
    CScanInfo i(CScanInfo::kInterfaceIp, 24000, false, serial, "Dev", state, 1, 0x7F000001, CScanInfo::kNoAddress,
                fixed, 5);
    // Both helpers start from "not seen", so a different status afterwards was set by the matching
    // code under test.
    i.SetStatus(CScanInfo::kStatusNotSeen);
    return i;
}

// A held entry gets a holder address and a free one gets none, so the flag and the address agree
// as they would in a real record.
CScanInfo Usb(std::uint32_t serial, bool held, int state = 0)
{
    CScanInfo i(CScanInfo::kInterfaceUsb, 0, held, serial, "Usb", state, 1, CScanInfo::kNoAddress,
                held ? 0x0A000001 : CScanInfo::kNoAddress, false, 5);
    i.SetStatus(CScanInfo::kStatusNotSeen);
    return i;
}

// MatchIp pairs entries by serial number. On a match it copies the found values into the known
// entry and sets its status; without a match the known entry must stay as it was.
TEST(ScanMerge, MatchIpTable)
{
    struct Case {
        const char* what;
        CScanInfo known;
        CScanInfo found;
        bool match;
        int status;
    };
    // Same serial number but another name, so the pair must match and count as changed. The last
    // case uses it again against a fixed entry, which must keep its own name.
    CScanInfo renamed = Ip(7);
    renamed.SetName("New");
    CScanInfo moved = Ip(7);
    moved.SetIpAddress(0x7F000002);
    const Case cases[] = {
        {"same", Ip(7), Ip(7), true, CScanInfo::kStatusUnchanged},
        {"renamed", Ip(7), renamed, true, CScanInfo::kStatusChanged},
        {"moved", Ip(7), moved, true, CScanInfo::kStatusChanged},
        {"other serial", Ip(7), Ip(8), false, CScanInfo::kStatusNotSeen},
        {"fixed never updated", Ip(7, true), renamed, false, CScanInfo::kStatusNotSeen},
    };
    for (const auto& c : cases) {
        // Matching writes to the known entry, so it works on a copy and the original stays
        // available for the comparison below.
        CScanInfo known = c.known;
        EXPECT_EQ(CScanComInterfaceThread::MatchIp(c.found, known), c.match) << c.what;
        EXPECT_EQ(known.GetStatus(), c.status) << c.what;
        if (c.match)
            EXPECT_EQ(known.GetName(), c.found.GetName()) << c.what;
        else
            EXPECT_EQ(known.GetName(), c.known.GetName()) << c.what;
    }
}

// For USB the serial number alone does not decide. A found instrument that is held matches when
// the known entry is connected here (state 1), because the holder is then this program itself. In
// state 0 or 2 it is no match.
TEST(ScanMerge, MatchUsbTable)
{
    struct Case {
        const char* what;
        CScanInfo known;
        CScanInfo found;
        bool match;
        int knownStatus;
        // The found entry is checked too, because MatchUsb may mark it: with the link lost here it
        // becomes "vanished" while the known entry is left alone.
        int foundStatus;
        bool knownHeld;
    };
    // In the last case both sides have serial 0 and are otherwise equal, yet they must not match:
    // serial 0 does not identify an instrument.
    const Case cases[] = {
        {"free, unchanged", Usb(5, false), Usb(5, false), true, CScanInfo::kStatusUnchanged,
         CScanInfo::kStatusNotSeen, false},
        {"freed", Usb(5, true), Usb(5, false), true, CScanInfo::kStatusChanged, CScanInfo::kStatusNotSeen, false},
        {"held, connected here", Usb(5, false, 1), Usb(5, true), true, CScanInfo::kStatusChanged,
         CScanInfo::kStatusNotSeen, true},
        {"held, link lost here", Usb(5, false, 2), Usb(5, true), false, CScanInfo::kStatusNotSeen,
         CScanInfo::kStatusVanished, false},
        {"held, not connected", Usb(5, false, 0), Usb(5, true), false, CScanInfo::kStatusNotSeen,
         CScanInfo::kStatusNotSeen, false},
        {"serial 0", Usb(0, false), Usb(0, false), false, CScanInfo::kStatusNotSeen, CScanInfo::kStatusNotSeen,
         false},
    };
    for (const auto& c : cases) {
        CScanInfo known = c.known;
        CScanInfo found = c.found;
        EXPECT_EQ(CScanComInterfaceThread::MatchUsb(found, known), c.match) << c.what;
        EXPECT_EQ(known.GetStatus(), c.knownStatus) << c.what;
        EXPECT_EQ(found.GetStatus(), c.foundStatus) << c.what;
        // The held flag follows the found entry when there is a match and keeps its old value when
        // there is none.
        EXPECT_EQ(known.IsHeld(), c.knownHeld) << c.what;
    }
}

// Checks the order and the status of the merged list. Known entries keep their places, and found
// entries without a match are appended behind them in the order they were found.
TEST(ScanMerge, MergeMarksNewVanishedAndFixed)
{
    CScanComInterfaceThread::List known, found;
    known.push_back(std::make_unique<CScanInfo>(Ip(1)));          // seen again
    known.push_back(std::make_unique<CScanInfo>(Ip(2)));          // vanished
    known.push_back(std::make_unique<CScanInfo>(Ip(3, true)));    // fixed, not seen
    known.push_back(std::make_unique<CScanInfo>(Usb(9, false)));  // now held elsewhere
    found.push_back(std::make_unique<CScanInfo>(Ip(1)));
    found.push_back(std::make_unique<CScanInfo>(Ip(3)));          // fixed entry: a new one
    found.push_back(std::make_unique<CScanInfo>(Ip(4)));
    found.push_back(std::make_unique<CScanInfo>(Usb(9, true)));
    CScanComInterfaceThread::Merge(known, found);
    // Merge takes over the found list and leaves it empty, so a caller must not expect to read it
    // afterwards.
    EXPECT_TRUE(found.empty());
    // Four known entries plus three found ones without a match (serials 3, 4 and 9) make seven.
    // Serial 1 was merged into its known entry.
    ASSERT_EQ(known.size(), 7u);
    EXPECT_EQ(known[0]->GetStatus(), CScanInfo::kStatusUnchanged);
    // Merge just marks an entry as vanished and leaves it in the list. Dropping it is a later step
    // of the scan, seen in the test where a device vanishes.
    EXPECT_EQ(known[1]->GetStatus(), CScanInfo::kStatusVanished);
    // The fixed entry was not matched but still counts as unchanged, since a fixed entry does not
    // depend on being seen.
    EXPECT_EQ(known[2]->GetStatus(), CScanInfo::kStatusUnchanged);
    // The known entry was free and not connected, so the held record is no match: the old entry
    // vanishes and the held one is appended as new at index 6.
    EXPECT_EQ(known[3]->GetStatus(), CScanInfo::kStatusVanished);
    EXPECT_EQ(known[4]->GetSerialNumber(), 3u);
    EXPECT_EQ(known[4]->GetStatus(), CScanInfo::kStatusNew);
    EXPECT_EQ(known[5]->GetSerialNumber(), 4u);
    EXPECT_EQ(known[5]->GetStatus(), CScanInfo::kStatusNew);
    EXPECT_EQ(known[6]->GetSerialNumber(), 9u);
    EXPECT_TRUE(known[6]->IsHeld());
    EXPECT_EQ(known[6]->GetStatus(), CScanInfo::kStatusNew);
}

// --- a whole scan through the facade ----------------------------------------

// Answers every discovery request on loopback with the scripted replies.
class Responder {
public:
    // The socket is bound to a port chosen by the system before the thread starts, because the
    // loop uses the socket at once.
    explicit Responder(std::uint16_t replyPort) : replyPort_(replyPort)
    {
        socket_ = plat::Socket::BindUdp(plat::kLoopback, 0);
        thread_.Start([this] { return Loop(); }, "qb-responder");
    }
    ~Responder()
    {
        // The loop waits without a time limit, so the event must be set before the join; otherwise
        // the join would not return.
        stop_->Set();
        thread_.Join(plat::kInfinite);
    }
    std::uint16_t Port() const { return socket_.LocalPort(); }
    void SetReplies(std::vector<std::vector<std::uint8_t>> replies)
    {
        // The loop holds the same lock while it answers, so new replies take effect between two
        // requests and not in the middle of one.
        std::lock_guard lock(mutex_);
        replies_ = std::move(replies);
    }
    struct Request {
        std::vector<std::uint8_t> bytes;
        std::uint64_t tick;
    };
    // Returns a copy made under the lock, so a test can read it while the thread goes on
    // recording.
    std::vector<Request> Requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    int Loop()
    {
        for (;;) {
            std::uint8_t buffer[128];
            std::size_t got = 0;
            std::uint32_t from = 0;
            std::uint16_t port = 0;
            const auto r = socket_.ReceiveFrom(buffer, sizeof buffer, &got, &from, &port, plat::kInfinite, stop_.get());
            if (r == plat::IoResult::Stopped)
                return 0;
            // A receive error other than the stop is skipped and the loop waits again, so one
            // failed datagram does not end the responder.
            if (r != plat::IoResult::Ok)
                continue;
            std::lock_guard lock(mutex_);
            requests_.push_back({std::vector<std::uint8_t>(buffer, buffer + got), plat::GetTickCount64()});
            // Replies go to the sender's address but to the agreed reply port. The source port of
            // the request is received and not used.
            for (const auto& reply : replies_)
                socket_.SendTo(reply.data(), reply.size(), from, replyPort_);
        }
    }

    std::uint16_t replyPort_;
    plat::Socket socket_;
    std::shared_ptr<plat::Event> stop_ = plat::Event::Create(true, false);
    mutable std::mutex mutex_;
    std::vector<std::vector<std::uint8_t>> replies_;
    std::vector<Request> requests_;
    plat::WorkerThread thread_;
};

using qbtest::FreeUdpPort;

// Wires the facade to the responder and the recorder. Tests create the facade as a local object,
// so it is gone before the members its configuration refers to are destroyed.
class ScanTest : public ::testing::Test {
protected:
    // The responder needs the reply port when it is constructed, so replyPort must stay declared
    // before it.
    ScanTest() : replyPort(FreeUdpPort()), responder(replyPort)
    {
        config.discoveryScope = 0;
        // Two ports are in play: requests go to the port the responder bound, and its replies come
        // back to replyPort.
        config.discoveryRequestPort = responder.Port();
        config.discoveryReplyPort = replyPort;
        config.bus = &recorder.Bus();
        config.reconnectMs = 300;
        config.discoveryRetryMs = 100;   // the first test checks the default spacing
        config.showError = [this](const std::string& text) {
            std::lock_guard lock(errorsMutex);
            errors.push_back(text);
        };
    }

    // Runs one scan to its end. It returns false if the scan cannot be started or its finish
    // command does not arrive in time.
    bool Scan(ICOMInterface& com)
    {
        // Counted before the start, so the finish command of an earlier scan is not taken for this
        // one.
        const std::size_t before = recorder.Count(plat::WM_COMMAND, kCmdScanFinished);
        if (!com.StartScan())
            return false;
        return recorder.WaitForCommand(kCmdScanFinished, before + 1, kWait);
    }

    std::uint16_t replyPort;
    Responder responder;
    BusRecorder recorder;
    CommConfig config;
    std::mutex errorsMutex;
    std::vector<std::string> errors;
};

// Runs one scan at the default spacing and checks the requests, the refusal of calls made
// meanwhile and the merged list. A second scan at the end shows that known devices are not added
// again.
TEST_F(ScanTest, DiscoveryOnLoopbackMergesTheReplies)
{
    responder.SetReplies({Reply(100, "Alpha", 0, kPortLe24000, 1 << 1, 0),
                          Reply(200, "Beta", 0, kPortNet24001, 3 << 1, 1),
                          Reply(300, "Short", 0, kPortNet24001, 0, 1, 58),
                          Reply(400, "Long", 0, kPortNet24001, 0, 1, 60)});
    // Puts back the default that the fixture shortened, since the gaps measured below are those of
    // the default spacing.
    config.discoveryRetryMs = CommConfig{}.discoveryRetryMs;
    ICOMInterface com(config);
    ASSERT_TRUE(com.IsOperational());
    ASSERT_TRUE(com.StartScan());
    EXPECT_FALSE(com.StartScan());   // one at a time
    std::vector<std::unique_ptr<CScanInfo>> list;
    EXPECT_FALSE(com.GetDeviceList(list));   // not while scanning
    ASSERT_TRUE(recorder.WaitForCommand(kCmdScanFinished, 1, kWait));

    const auto requests = responder.Requests();
    // One scan sends four requests and the responder answers all of them, so the same instrument
    // replies four times and must still be listed once.
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].bytes, CIPBroadcast::BuildRequest());
        if (i > 0) {
            const auto gap = requests[i].tick - requests[i - 1].tick;
            // The 50 ms added allow for timer and tick rounding: a gap of 450 ms still passes. The
            // wide upper limit leaves room for a busy machine.
            EXPECT_GE(gap + 50, 500u);
            EXPECT_LT(gap, 2500u);
        }
    }

    ASSERT_TRUE(com.GetDeviceList(list));
    ASSERT_EQ(list.size(), 2u);   // each serial once; 58 and 60 bytes ignored
    // The test does not rely on the order of the two entries. If neither has the wanted serial
    // number, the asserts below fail.
    const CScanInfo* alpha = list[0]->GetSerialNumber() == 100 ? list[0].get() : list[1].get();
    const CScanInfo* beta = list[0]->GetSerialNumber() == 200 ? list[0].get() : list[1].get();
    ASSERT_EQ(alpha->GetSerialNumber(), 100u);
    ASSERT_EQ(beta->GetSerialNumber(), 200u);
    EXPECT_EQ(alpha->GetPort(), 24000);
    EXPECT_EQ(alpha->GetBusType(), 5u);
    EXPECT_EQ(alpha->GetIpAddress(), plat::kLoopback);
    EXPECT_EQ(beta->GetPort(), 24001);
    EXPECT_EQ(beta->GetBusType(), 3u);
    EXPECT_EQ(alpha->GetStatus(), CScanInfo::kStatusNew);
    EXPECT_NE(alpha->GetId(), beta->GetId());

    // A second scan: both unchanged, nothing added.
    ASSERT_TRUE(Scan(com));
    list.clear();
    ASSERT_TRUE(com.GetDeviceList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetStatus(), CScanInfo::kStatusUnchanged);
}

// An entry found by a scan belongs to the scan: it cannot be edited or removed by hand and goes
// when a later scan no longer finds it.
TEST_F(ScanTest, VanishedDeviceIsRemoved)
{
    responder.SetReplies({Reply(100, "Alpha", 0, kPortLe24000, 0, 0),
                          Reply(200, "Beta", 0, kPortNet24001, 0, 0)});
    ICOMInterface com(config);
    ASSERT_TRUE(Scan(com));
    std::vector<std::unique_ptr<CScanInfo>> list;
    ASSERT_TRUE(com.GetDeviceList(list));
    ASSERT_EQ(list.size(), 2u);
    CScanInfo alpha;
    ASSERT_TRUE(com.GetScanInfo(list[0]->GetId(), alpha));
    EXPECT_FALSE(com.UpdateDevice(alpha.GetId(), alpha));   // only fixed entries are updated
    EXPECT_FALSE(com.RemoveDevice(alpha.GetId()));          // nor removed by hand

    // Both vanish from the network: their entries go.
    responder.SetReplies({});
    ASSERT_TRUE(Scan(com));
    list.clear();
    ASSERT_TRUE(com.GetDeviceList(list));
    EXPECT_TRUE(list.empty());
}

TEST_F(ScanTest, ConnectedDeviceThatVanishesStaysWithStatusUnchanged)
{
    qbtest::TestPeer peer;
    // The peer listens on a port known only at run time, so it is encoded here with the high byte
    // first in the last two bytes, as in kPortNet24001.
    const std::uint8_t port[4] = {0, 0, static_cast<std::uint8_t>(peer.Port() >> 8),
                                  static_cast<std::uint8_t>(peer.Port())};
    responder.SetReplies({Reply(100, "Alpha", 0, port, 0, 0)});
    ICOMInterface com(config);
    ASSERT_TRUE(Scan(com));
    std::vector<std::unique_ptr<CScanInfo>> list;
    ASSERT_TRUE(com.GetDeviceList(list));
    ASSERT_EQ(list.size(), 1u);
    const std::uint16_t id = list[0]->GetId();
    ASSERT_TRUE(com.Connect(id));
    // Waits until the peer has seen the connection, so that the next scan finds the entry
    // connected.
    ASSERT_TRUE(peer.WaitConnected(kWait));

    responder.SetReplies({});
    ASSERT_TRUE(Scan(com));
    CScanInfo info;
    ASSERT_TRUE(com.GetScanInfo(id, info));
    // The same empty scan removed the entries in the test before. The connection alone keeps this
    // one, with its id and state 1.
    EXPECT_EQ(info.GetStatus(), CScanInfo::kStatusUnchanged);
    EXPECT_EQ(info.GetState(), 1);
    EXPECT_FALSE(com.RemoveDevice(id));
    EXPECT_TRUE(com.Disconnect(id));
}

TEST_F(ScanTest, FailedUsbDriverIsReportedAndTheNetworkStillWorks)
{
    auto backend = std::make_unique<CSimulatedUsbBackend>();
    // The state has to be changed before the backend is moved into the facade, because the local
    // pointer is empty afterwards.
    backend->GetState()->initializeResult = false;
    ICOMInterface com(config, std::move(backend));
    EXPECT_FALSE(com.IsUsbAvailable());
    {
        std::lock_guard lock(errorsMutex);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Error: Unable to initialize Halvarex USB device driver.\nConnection with USB will not work!");
    }
    qbtest::TestPeer peer;
    // A fixed entry without an id and with serial 0. AddDevice assigns the id, and the serial
    // number is filled in once the peer has identified itself.
    CScanInfo fixed(CScanInfo::kInterfaceIp, peer.Port(), false, 0, "Bench", 0, CScanInfo::kNoId, plat::kLoopback,
                    CScanInfo::kNoAddress, true, 5);
    const std::uint16_t id = com.AddDevice(fixed);
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(com.Connect(id));
    CMessage* m = new CMessage(HOST_CMD_IDENTIFY, 0, 0);
    ASSERT_TRUE(com.Send(id, m));
    std::unique_ptr<CMessage> reply;
    // The predicate ignores the recorded messages and asks Receive until it returns a message,
    // which the unique_ptr then owns.
    ASSERT_TRUE(recorder.WaitFor(
        [&](const auto&) {
            reply.reset(com.Receive(id));
            return reply != nullptr;
        },
        kWait));
    CScanInfo info;
    ASSERT_TRUE(com.GetScanInfo(id, info));
    EXPECT_EQ(info.GetSerialNumber(), 0x12345678u);   // the peer's serial, taken by the fixed entry

    // A USB entry cannot connect without the driver.
    CScanInfo usb(CScanInfo::kInterfaceUsb, 0, false, 5, "U", 0, CScanInfo::kNoId, CScanInfo::kNoAddress,
                  CScanInfo::kNoAddress, false, 5);
    EXPECT_FALSE(com.Connect(com.AddDevice(usb)));
    // A fixed entry may be removed by hand, but not while it is connected, so the order is
    // Disconnect and then RemoveDevice.
    EXPECT_FALSE(com.RemoveDevice(id));   // connected
    EXPECT_TRUE(com.Disconnect(id));
    EXPECT_TRUE(com.RemoveDevice(id));
}

TEST_F(ScanTest, UsbInstrumentsAreListedByTheScan)
{
    auto backend = std::make_unique<CSimulatedUsbBackend>();
    // The responder has no replies here, so the entries come from these records. The one with
    // serial 0 must be left out of the list.
    backend->GetState()->devices = {CSimulatedUsbBackend::MakeRecord(55, "UsbOne", false, 4, 2),
                                    CSimulatedUsbBackend::MakeRecord(0, "Ignored"),
                                    CSimulatedUsbBackend::MakeRecord(66, "UsbTwo", true, 0, 0, 0x0100000A)};
    ICOMInterface com(config, std::move(backend));
    ASSERT_TRUE(com.IsUsbAvailable());
    ASSERT_TRUE(Scan(com));
    std::vector<std::unique_ptr<CScanInfo>> list;
    ASSERT_TRUE(com.GetDeviceList(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetInterface(), CScanInfo::kInterfaceUsb);
    EXPECT_EQ(list[0]->GetSerialNumber(), 55u);
    EXPECT_EQ(list[0]->GetBusType(), 4u);
    EXPECT_EQ(list[0]->GetPort(), 0);
    // The port of a USB entry is its position among the backend's records. UsbTwo keeps position 2
    // although the record before it was left out and it is second in the list.
    EXPECT_EQ(list[1]->GetPort(), 2);
    EXPECT_TRUE(list[1]->IsHeld());
    // The record holds the address in reversed byte order: 0x0100000A is listed as 0x0A000001.
    EXPECT_EQ(list[1]->GetHolderAddress(), 0x0A000001u);
    // No scan is running any more, so there is nothing to cancel and the call reports false.
    EXPECT_FALSE(com.CancelScan());
}

}  // namespace
