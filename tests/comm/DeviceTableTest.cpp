/*
 * Checks the identity record of a device and the table that owns the connection entries built from
 * such records. Identities are stored through an in-memory archive, compared with a handwritten
 * byte layout and loaded again, also from cut-off input. Table tests build entries with a small
 * factory and hand them over to the table, which gives each an id until the ids run out. Other
 * tests cover the display texts and what an entry does while it has no transport. The user
 * settings store is shared by the whole process, so the test that redirects it must put the
 * default path back.
 */
#include "comm/ComInterfaceContainer.h"
#include "comm/ScanInfo.h"

#include "comm/HostExerciserPort.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Serialize both loads and stores, depending on the archive's mode, so it cannot run on a const
// record; a copy is stored instead.
std::vector<std::uint8_t> Store(const CScanInfo& info)
{
    CScanInfo copy(info);
    plat::MemoryStream stream;
    plat::Archive ar(stream, plat::Archive::Mode::Store);
    copy.Serialize(ar);
    return stream.TakeBytes();
}

// 300 letters, A to Z repeating, are more than a one-byte length can hold, so the archive has to
// use its longer length form.
std::string LongName()
{
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += static_cast<char>('A' + i % 26);
    return name;
}

// Multi-byte values such as 0x01020304 and 0x1234 have differing bytes, so a wrong byte order
// shows up in the comparison. The constructor takes no status, hence the separate call.
CScanInfo Sample()
{
    CScanInfo info(CScanInfo::kInterfaceIp, 24000, true, 0x01020304, LongName(), 2, 0x1234, 0xC0A80102,
                   0x0A000001, true, 7);
    info.SetStatus(3);
    return info;
}

// The expected layout, low byte first: port 24000 is 0x5DC0 and is stored as C0 5D. Flags take
// four bytes each. The name length is the marker 0xFF followed by 300 as 16 bits, 2C 01. With 35
// bytes before the name, 300 letters and 8 bytes after it, the record is 343 bytes long.
std::vector<std::uint8_t> GoldenBytes()
{
    std::vector<std::uint8_t> b = {
        0x03, 0x00, 0x00, 0x00,   // status
        0x02, 0x01, 0xA8, 0xC0,   // IP address 192.168.1.2
        0x03, 0x00, 0x00, 0x00,   // interface IP
        0x01, 0x00, 0x00, 0x00,   // held
        0x34, 0x12,               // id
        0x02, 0x00, 0x00, 0x00,   // state
        0x04, 0x03, 0x02, 0x01,   // serial number
        0xC0, 0x5D,               // port 24000
        0x01, 0x00, 0x00, 0x00,   // fixed
        0xFF, 0x2C, 0x01,         // name length 300
    };
    const std::string name = LongName();
    b.insert(b.end(), name.begin(), name.end());
    const std::uint8_t tail[] = {0x01, 0x00, 0x00, 0x0A, 0x07, 0x00, 0x00, 0x00};
    b.insert(b.end(), std::begin(tail), std::end(tail));
    return b;
}

// Compares through the getters, so a failure names the field that differs. A field added to the
// record needs a line here too, or a lost value goes unnoticed.
void ExpectSameIdentity(const CScanInfo& a, const CScanInfo& b)
{
    EXPECT_EQ(a.GetStatus(), b.GetStatus());
    EXPECT_EQ(a.GetIpAddress(), b.GetIpAddress());
    EXPECT_EQ(a.GetInterface(), b.GetInterface());
    EXPECT_EQ(a.IsHeld(), b.IsHeld());
    EXPECT_EQ(a.GetId(), b.GetId());
    EXPECT_EQ(a.GetState(), b.GetState());
    EXPECT_EQ(a.GetSerialNumber(), b.GetSerialNumber());
    EXPECT_EQ(a.GetPort(), b.GetPort());
    EXPECT_EQ(a.IsFixed(), b.IsFixed());
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetHolderAddress(), b.GetHolderAddress());
    EXPECT_EQ(a.GetBusType(), b.GetBusType());
}

// These defaults matter elsewhere: the id 0xFFFF is also what the table returns when it has no id
// left, and interface 0 makes a connect fail.
TEST(ScanInfo, EmptyIdentity)
{
    CScanInfo e;
    EXPECT_EQ(e.GetInterface(), 0);
    EXPECT_EQ(e.GetPort(), 0);
    EXPECT_FALSE(e.IsHeld());
    EXPECT_EQ(e.GetSerialNumber(), 0u);
    EXPECT_EQ(e.GetName(), "Invalid");
    EXPECT_EQ(e.GetState(), 0);
    EXPECT_EQ(e.GetId(), 0xFFFF);
    EXPECT_EQ(e.GetIpAddress(), 0xFFFFFFFFu);
    EXPECT_EQ(e.GetHolderAddress(), 0xFFFFFFFFu);
    EXPECT_FALSE(e.IsFixed());
    EXPECT_EQ(e.GetBusType(), 5u);
    EXPECT_EQ(e.GetStatus(), 1);
}

// Comparing the stored bytes first catches a mistake that store and load share, which a round trip
// alone would hide. Nothing may remain in the stream, or whatever is stored behind the record
// would be read from the wrong place.
TEST(ScanInfo, GoldenArchiveRoundTrip)
{
    const auto bytes = Store(Sample());
    EXPECT_EQ(bytes, GoldenBytes());

    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    CScanInfo loaded;
    loaded.Serialize(ar);
    ExpectSameIdentity(loaded, Sample());
    EXPECT_EQ(in.Remaining(), 0u);
}

// Tries each prefix from 0 to 342 bytes. Even when only the last byte is missing, the target must
// stay as constructed, so Serialize may not assign fields to the record until the whole of it has
// been read.
TEST(ScanInfo, EveryTruncationFailsAndChangesNothing)
{
    const auto bytes = GoldenBytes();
    const auto untouched = Store(CScanInfo());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        plat::MemoryStream in(bytes.data(), n);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        CScanInfo target;
        EXPECT_THROW(target.Serialize(ar), plat::ArchiveError) << "length " << n;
        EXPECT_EQ(Store(target), untouched) << "length " << n;
    }
}

TEST(ScanInfo, Texts)
{
    CScanInfo info;
    EXPECT_EQ(info.GetDisplayName(), "Invalid");
    EXPECT_EQ(info.GetSerialText(), "Invalid");
    EXPECT_EQ(info.GetKindText(), "Unknown");
    EXPECT_EQ(info.GetInterfaceText(), "Unknown");
    // Once the entry is fixed, the placeholder name is no longer shown: the text is blank while
    // the serial number is 0, then becomes the number.
    info.SetFixed(true);
    EXPECT_EQ(info.GetDisplayName(), "");
    // 3000000000 is above the signed 32-bit limit of 2147483647, so it must be formatted as
    // unsigned.
    info.SetSerialNumber(3000000000u);
    EXPECT_EQ(info.GetDisplayName(), "3000000000");

    CScanInfo usb(CScanInfo::kInterfaceUsb, 0, false, 4711, "Box", 0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 5);
    EXPECT_EQ(usb.GetKindText(), "USB");
    EXPECT_EQ(usb.GetInterfaceText(), "USB_4711");
    EXPECT_EQ(usb.GetDisplayName(), "Box");
    EXPECT_EQ(usb.GetHolderText(), "USB");

    // For a COM entry the port field holds the number shown in the text, so 3 gives COM3; the USB
    // text uses the serial number instead.
    CScanInfo com(CScanInfo::kInterfaceCom, 3, false, 1, "C", 0, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false, 5);
    EXPECT_EQ(com.GetKindText(), "COM");
    EXPECT_EQ(com.GetInterfaceText(), "COM3");

    const CScanInfo sim = CScanInfo::SimulatorEntry();
    EXPECT_EQ(sim.GetKindText(), "IP");
    EXPECT_EQ(sim.GetInterfaceText(), "127.0.0.1");
    EXPECT_EQ(sim.GetPort(), 24001);
    EXPECT_EQ(sim.GetSerialNumber(), 1u);
    EXPECT_TRUE(sim.IsFixed());
    const CScanInfo hx = CScanInfo::HostExerciserEntry();
    EXPECT_EQ(hx.GetName(), "Host Exerciser");
    EXPECT_EQ(hx.GetPort(), 24002);
    EXPECT_EQ(hx.GetSerialNumber(), 2u);
}

// The process id in the file name keeps parallel test runs apart, and the path is set before the
// first write so that the values land in the temporary file. A port is taken only if it is stored
// as a number and fits 16 bits: 25000 is used, while 70000 and the string "25000" both fall back
// to 24002.
TEST(ScanInfo, HostExerciserEntryTakesThePortOfThePlugIn)
{
    const std::string file = plat::JoinPath(plat::TempFolder(), "qb-hx-port-" + std::to_string(::getpid()) + ".reg");
    plat::SettingsStore::SetUserPathForTesting(file);
    plat::SettingsStore& store = plat::SettingsStore::User();
    store.SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, 25000);
    EXPECT_EQ(CScanInfo::HostExerciserEntry().GetPort(), 25000);
    store.SetDword(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, 70000);
    EXPECT_EQ(CScanInfo::HostExerciserEntry().GetPort(), 24002);
    store.SetString(qb::comm::kPontalisSettingsKey, qb::comm::kPontalisPortValue, "25000");
    EXPECT_EQ(CScanInfo::HostExerciserEntry().GetPort(), 24002);
    // Clean up while the store still points at the temporary file, then restore the path for later
    // tests.
    store.DeleteKey(qb::comm::kPontalisSettingsKey);
    plat::RemoveFile(file);
    plat::SettingsStore::SetUserPathForTesting(plat::SettingsStore::DefaultPath());
}

// A CopyFrom that cleared its target before reading the source would lose the long name here.
TEST(ScanInfo, CopyOntoItselfKeepsFields)
{
    CScanInfo info = Sample();
    info.CopyFrom(info);
    ExpectSameIdentity(info, Sample());
}

// The id stays 0xFFFF until Add assigns one. The defaults, state 0 and not held, give an entry
// that the table agrees to remove.
std::unique_ptr<CComInterface> Entry(int state = 0, bool held = false)
{
    CScanInfo info(CScanInfo::kInterfaceIp, 1, held, 9, "x", state, 0xFFFF, 0x7F000001, 0xFFFFFFFF, false, 5);
    return std::make_unique<CComInterface>(info);
}

// After id 1 is removed the next entry gets 3, so an old id kept by a caller cannot reach a
// different device. Add also writes the id into the entry itself.
TEST(DeviceTable, IdsRiseAndAreNeverReused)
{
    CComInterfaceContainer table;
    EXPECT_EQ(table.Add(Entry()), 1);
    EXPECT_EQ(table.Add(Entry()), 2);
    EXPECT_TRUE(table.Remove(1));
    EXPECT_EQ(table.Lookup(1), nullptr);
    EXPECT_EQ(table.Add(Entry()), 3);
    ASSERT_NE(table.Lookup(3), nullptr);
    EXPECT_EQ(table.Lookup(3)->GetId(), 3);
}

// Entries in state 1 or 2 are refused and stay in the table. An unknown id counts as success,
// since there is nothing left to remove.
TEST(DeviceTable, RemoveRules)
{
    CComInterfaceContainer table;
    const auto connected = table.Add(Entry(1));
    const auto lost = table.Add(Entry(2));
    EXPECT_FALSE(table.Remove(connected));
    EXPECT_FALSE(table.Remove(lost));
    EXPECT_NE(table.Lookup(connected), nullptr);
    EXPECT_NE(table.Lookup(lost), nullptr);
    EXPECT_TRUE(table.Remove(999));   // unknown id
    EXPECT_EQ(table.Count(), 2u);
}

// Hands out 1 to 65534, removing each entry at once to show that removal frees no id. The next Add
// returns 0xFFFF and keeps nothing, so callers must check for that value. ASSERT_EQ stops at the
// first wrong id instead of reporting thousands.
TEST(DeviceTable, IdsRunOut)
{
    CComInterfaceContainer table;
    for (int i = 1; i <= 0xFFFE; ++i) {
        const auto id = table.Add(Entry());
        ASSERT_EQ(id, i);
        table.Remove(id);
    }
    EXPECT_EQ(table.Add(Entry()), 0xFFFF);
    EXPECT_EQ(table.Count(), 0u);
}

// The list starts with one element to show that CopyAll keeps what is there and adds its copies
// behind it, in id order.
TEST(DeviceTable, CopyAllAppendsIdentities)
{
    CComInterfaceContainer table;
    table.Add(Entry());
    table.Add(Entry());
    std::vector<std::unique_ptr<CScanInfo>> list;
    list.push_back(std::make_unique<CScanInfo>());
    EXPECT_TRUE(table.CopyAll(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->GetId(), 1);
    EXPECT_EQ(list[2]->GetId(), 2);
}

// Being held is enough to refuse in state 0, and states 1 and 2 refuse even when not held. A
// refusal must leave no transport behind.
TEST(DeviceTable, ConnectRefusalsCreateNoTransport)
{
    struct Case {
        int state;
        bool held;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
        auto entry = Entry(c.state, c.held);
        EXPECT_FALSE(entry->Connect(nullptr));
        EXPECT_FALSE(entry->HasTransport());
    }
    // No interface: no transport, the connect fails.
    CComInterface none{CScanInfo()};
    EXPECT_FALSE(none.Connect(nullptr));
    EXPECT_FALSE(none.HasTransport());
}

// An entry that was never connected must accept these calls: Receive gives null, and Disconnect
// succeeds with nothing to close, even when the entry is marked as held.
TEST(DeviceTable, EntryWithoutTransport)
{
    auto entry = Entry();
    EXPECT_TRUE(entry->SetKeepAlive(false));
    entry->SetReconnect(false);
    EXPECT_EQ(entry->Receive(), nullptr);
    CMessage* m = new CMessage(HOST_CMD_ECHO, 0, 0);
    EXPECT_FALSE(entry->Send(m));
    ASSERT_NE(m, nullptr);   // the caller keeps a refused message
    delete m;
    entry->SetHeld(true);
    EXPECT_TRUE(entry->Disconnect());
}

}  // namespace
