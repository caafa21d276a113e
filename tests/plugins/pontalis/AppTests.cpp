// The host exerciser's interface object and control module in-process:
// the port from the settings, the serial number from a fake network
// adapter, and the records of the control module.

#include "FakeSysfs.h"
#include "PontalisTestSupport.h"

#include "plugins/SimTestSupport.h"
#include "plugins/pontalis/Pontalis.h"
#include "plugins/pontalis/PontalisControl.h"
#include "plugins/pontalis/PontalisSettings.h"

#include "platform/SettingsStore.h"
#include "tools/plughost/HostLinkClient.h"

#include <gtest/gtest.h>

namespace pontalis {
namespace {

// Both readers are called again after every change to the store, so the test depends on them
// looking the value up afresh rather than keeping an earlier answer. A value of the wrong type or
// out of range counts as absent: the port falls back to 24002 and bus writes stay off.
TEST(PontalisSettings, ConnectionPortCases)
{
    // Comes before the first use of the store, because the test deletes and rewrites the whole
    // settings key.
    simtest::UsePrivateSettings();
    plat::SettingsStore& store = plat::SettingsStore::User();
    store.DeleteKey(kSettingsKey);
    EXPECT_EQ(ConnectionPort(), 24002);
    // 25000 is a good port but is refused as text. 70000 does not fit 16 bits and must give the
    // default, not the 4464 that plain truncation would leave. 1 and 65535 are the ends of the
    // accepted range.
    struct Case {
        bool asString;
        std::uint32_t value;
        std::uint16_t port;
    } cases[] = {{false, 25000, 25000}, {true, 25000, 24002}, {false, 0, 24002}, {false, 70000, 24002},
                 {false, 65535, 65535}, {false, 1, 1}};
    for (const Case& c : cases) {
        // Each case starts without a value, so the text case cannot be answered by the number
        // 25000 that the case before it stored.
        store.DeleteValue(kSettingsKey, kConnectionPortValue);
        if (c.asString)
            store.SetString(kSettingsKey, kConnectionPortValue, std::to_string(c.value));
        else
            store.SetDword(kSettingsKey, kConnectionPortValue, c.value);
        EXPECT_EQ(ConnectionPort(), c.port) << c.value << (c.asString ? " as text" : "");
    }
    store.DeleteKey(kSettingsKey);
    EXPECT_FALSE(BusWritesAllowed());
    // Only the number 1 turns bus writes on; 2 and 0xFFFFFFFF would get past a mere test for
    // non-zero.
    for (const std::uint32_t v : {0u, 2u, 0xFFFFFFFFu}) {
        store.SetDword(kSettingsKey, kAllowBusWritesValue, v);
        EXPECT_FALSE(BusWritesAllowed()) << v;
    }
    store.SetString(kSettingsKey, kAllowBusWritesValue, "1");
    EXPECT_FALSE(BusWritesAllowed());
    store.SetDword(kSettingsKey, kAllowBusWritesValue, 1);
    EXPECT_TRUE(BusWritesAllowed());
}

class PontalisApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        simtest::UsePrivateSettings();
        // Every test gets its own port, stored before any CPontalis is started, so the control
        // module and the test's clients agree on it.
        port_ = simtest::FreeTcpPort();
        plat::SettingsStore::User().SetDword(kSettingsKey, kConnectionPortValue, port_);
    }
    // Waits until the control module answers (its exerciser module is up),
    // then hangs up: a stop finds the board fully started.
    void WaitAnswering(CPontalis& p) const
    {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on.
        plughost::HostLinkClient client;
        // The key is taken from the running object and set before connecting. It belongs to one
        // start, so it has to be fetched again after each one.
        client.SetLinkKey(plughost::LinkKeyOf(p));
        ASSERT_TRUE(client.Connect(port_, test::kReplyWait));
        ASSERT_TRUE(client.Send(kCmdNetworkInfo));
        plughost::ReceivedMessage m;
        ASSERT_TRUE(client.WaitFor(kCmdNetworkInfo, &m, test::kReplyWait));
        client.Close();
    }
    test::FakeSysfs tree_;
    // Built from tree_, so it must stay declared after it; destruction runs in reverse and ends
    // the override while the tree still exists.
    test::RootOverride root_{tree_.Root()};
    std::uint16_t port_ = 0;
};

// Only the program that started the host exerciser drives it: a local
// process without this start's key gets no answer, not even to its first
// request, and is closed; the program's link works before and after.
TEST_F(PontalisApp, AConnectionWithoutTheKeyGetsNothingAndIsClosed)
{
    CPontalis p(nullptr);
    std::int32_t serial = 0;
    ASSERT_EQ(p.Start(0, &serial), 1);
    WaitAnswering(p);
    std::vector<std::uint8_t> wrong = plughost::LinkKeyOf(p);
    ASSERT_EQ(wrong.size(), 32u);
    // One flipped bit keeps the length at 32, so the refusal must come from comparing the content,
    // not the size.
    wrong[0] ^= 0x80;
    for (const bool withWrongKey : {false, true}) {
        SCOPED_TRACE(withWrongKey ? "a wrong key" : "no key");
        plughost::HostLinkClient intruder;
        if (withWrongKey)
            intruder.SetLinkKey(wrong);
        ASSERT_TRUE(intruder.Connect(port_, test::kReplyWait));
        ASSERT_TRUE(intruder.Send(kCmdNetworkInfo));
        plughost::ReceivedMessage m;
        // Closed is required, so neither a reply nor a wait that merely times out passes.
        EXPECT_EQ(intruder.Receive(&m, test::kReplyWait), plughost::ReceiveResult::Closed);
    }
    WaitAnswering(p);
    EXPECT_EQ(p.Stop(), 1);
    // Stopping discards the key.
    EXPECT_TRUE(plughost::LinkKeyOf(p).empty());
}

TEST_F(PontalisApp, SerialNumberFromTheFirstAdapter)
{
    simtest::FakeAdapter adapter(simtest::FakeAdapter::Adapter001122334455());
    CPontalis p(nullptr);
    std::int32_t serial = 0;
    ASSERT_EQ(p.Start(1, &serial), 1);
    WaitAnswering(p);
    std::uint8_t bytes[4];
    // Compares the bytes as they lie in memory. The last three equal the end of the adapter's
    // address, 33 44 55, while the first is 0x24 where the address has 0x22.
    std::memcpy(bytes, &serial, 4);
    EXPECT_EQ(bytes[0], 0x24);
    EXPECT_EQ(bytes[1], 0x33);
    EXPECT_EQ(bytes[2], 0x44);
    EXPECT_EQ(bytes[3], 0x55);
    EXPECT_TRUE(p.Application()->HasDiscovery());
    EXPECT_EQ(Port(), port_);
    EXPECT_EQ(p.Stop(), 1);
    // Without an adapter list: 4.
    simtest::FakeAdapter none(std::nullopt);
    // The same object is started again after a stop, now with the second fake adapter in force.
    ASSERT_EQ(p.Start(1, &serial), 1);
    WaitAnswering(p);
    EXPECT_EQ(serial, 4);
    p.Stop();
    // With 0 as first argument the number is 2 instead of 4, and no discovery is created.
    ASSERT_EQ(p.Start(0, &serial), 1);
    WaitAnswering(p);
    EXPECT_EQ(serial, 2);
    EXPECT_FALSE(p.Application()->HasDiscovery());
}

TEST_F(PontalisApp, NetworkSettingsFromTheAdapter)
{
    sim::AdapterInfo a = simtest::FakeAdapter::Adapter001122334455();
    a.ipAddress = 0xC0A8010A;
    a.netmask = 0xFFFFFF00;
    a.gateway = 0xC0A80101;
    a.dhcpServer = 0xC0A80101;
    simtest::FakeAdapter adapter(a);
    // Replaces the fixture's free port with a fixed one so that the record's bytes are known;
    // nothing is started here.
    plat::SettingsStore::User().SetDword(kSettingsKey, kConnectionPortValue, 24002);
    CPontalisApplication app(nullptr);   // reads the port
    std::uint8_t r[76];
    CPontalisControl::NetworkSettings(r);
    const auto at = [&](std::size_t offset) { return std::vector<std::uint8_t>(r + offset, r + offset + 4); };
    // Addresses are given as integers and stored with the highest byte first: 0xC0A8010A becomes
    // C0 A8 01 0A.
    EXPECT_EQ(at(52), (std::vector<std::uint8_t>{0xC0, 0xA8, 0x01, 0x0A}));
    EXPECT_EQ(at(60), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(at(44), (std::vector<std::uint8_t>{0xC0, 0xA8, 0x01, 0x01}));
    EXPECT_EQ(at(68), (std::vector<std::uint8_t>{0xC0, 0xA8, 0x01, 0x01}));
    // The port as a 32-bit word, highest byte first: 24002 is 0x5DC2.
    EXPECT_EQ(at(32), (std::vector<std::uint8_t>{0x00, 0x00, 0x5D, 0xC2}));
    EXPECT_EQ(at(36), (std::vector<std::uint8_t>{0x00, 0x11, 0x22, 0x33}));
    EXPECT_EQ(r[28], 3);
    EXPECT_EQ(at(0), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    // No adapter list: the words of the record only.
    simtest::FakeAdapter none(std::nullopt);
    // The buffer still holds the first record, so the zeros expected at 52 show that the call
    // overwrites old content.
    CPontalisControl::NetworkSettings(r);
    EXPECT_EQ(at(52), (std::vector<std::uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(at(32), (std::vector<std::uint8_t>{0x00, 0x00, 0x5D, 0xC2}));
}

TEST(PontalisControlRecords, BoardInformation)
{
    const HwInfo_T r = CPontalisControl::BoardInfo();
    std::uint8_t b[1182];
    // The offsets below hold only while the structure has exactly this size; added padding or a
    // new field stops the build here.
    static_assert(sizeof r == sizeof b);
    std::memcpy(b, &r, sizeof b);
    const auto word = [&](std::size_t offset) {
        std::uint32_t v = 0;
        // Copied rather than read through a pointer, since offsets such as 1178 are not aligned
        // for a 32-bit word. Values are in the host's byte order, unlike the network record.
        std::memcpy(&v, b + offset, 4);
        return v;
    };
    // 148 + 96 * 9 = 1012 is the start of the last of ten 96-byte entries; they end at 1108, where
    // the next checked word lies.
    struct Case {
        std::size_t offset;
        std::uint32_t value;
    } cases[] = {{0, 112}, {4, 0},  {8, 0x20000002}, {16, 0},   {48, 0},   {52, 0},   {60, 0xFFFFFFFF}, {64, 0},
                 {120, 0x00110004}, {132, 1}, {136, 1}, {140, 3}, {144, 1}, {148, 1}, {148 + 96 * 9, 1},
                 {1108, 0x65E79243}, {1124, 0x65E79243}, {1178, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(word(c.offset), c.value) << "offset " << c.offset;
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 80), "Mar 22 2017");
    EXPECT_STREQ(reinterpret_cast<const char*>(b + 104), "14:51:17");
    for (int i = 0; i < 10; ++i) {
        // Entry i starts at 148 + 96 * i, with its leading word first and the texts at fixed
        // distances behind it. Each text must be null-terminated within its field for the string
        // comparison to hold.
        const std::uint8_t* v = b + 148 + 96 * i;
        EXPECT_STREQ(reinterpret_cast<const char*>(v + 4), "Host Exerciser") << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(v + 36), "Mar 22 2017") << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(v + 60), "14:51:17") << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(v + 76), "Host Exerciser") << i;
    }
}

} // namespace
} // namespace pontalis
