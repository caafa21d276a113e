/*
 * These tests run a PCI scanner over folders laid out like sysfs device entries, either a captured
 * set or temporary trees built per test, so no result depends on the machine. Scans come back as
 * one byte buffer: a leading dword, then an entry per function, in address order. The tests read
 * entries directly through BuildPciDeviceRecord, or feed the whole buffer to a ScanSession and
 * read its decoded functions. Expected values are written by hand, apart from the captured
 * functions, which are compared with their own config bytes and with golden files.
 */
#include "panes/busdevices/HostScan.h"
#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/Reports.h"

#include "Fixtures.h"
#include "GoldenSupport.h"
#include "SysfsTree.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <unistd.h>

namespace busdev {
namespace {

const std::string kCaptured = QB_TEST_SOURCE_DIR "/tests/panes/busdevices/fixtures/host/";

using test::Tree;

TEST(HostScan, CapturedFunctionsKeepTheirBytes) {
    HostScan scan(kCaptured);
    const auto functions = scan.Functions();
    ASSERT_FALSE(functions.empty());
    auto data = scan.ScanDevices(1, 0);
    ASSERT_TRUE(data);
    ScanSession session;
    ASSERT_TRUE(session.ShowScanData(data->data(), data->size(), 0, 0));
    // The loop pairs session.functions[i] with functions[i] by index alone, so both lists must
    // have the same length and order.
    ASSERT_EQ(session.functions.size(), functions.size());
    for (std::size_t i = 0; i < functions.size(); ++i) {
        const auto config = *scan.ReadConfig(functions[i]);
        const PciDeviceRecord& r = *session.functions[i];
        // A config file may hold only 64 bytes or as many as 4096. The bound stays inside what was
        // read and inside the first 256 bytes, which the record's registers cover.
        const unsigned limit = static_cast<unsigned>(std::min<std::size_t>(config.size(), 256));
        // The mask 0x3F drops the multi-function bit from the header type, so 0x80 counts as type
        // 0. Functions with a layout above 2 skip the byte comparison but still go through the
        // reports below.
        for (unsigned reg = 0; reg < limit; ++reg)
            if ((config[0x0E] & 0x3F) <= 2) {
                EXPECT_EQ(r.Config8(reg), config[reg]) << functions[i] << " " << reg;
            }
        // Reports of every captured function.
        RecordingSink info, layout;
        const ReportContext context{test::kNameFolder, 0};
        ShowPciInformation(info, &r, context);
        ShowExtendedCapabilities(info, &r, context);
        ShowPciHeaderLayout(layout, &r, context);
        RegisterList list;
        FillRegisterList(list, &r, nullptr);
        std::string rows;
        for (const RegisterRow& row : list.rows) rows += row.offset + "\t" + row.value + "\t" + row.name + "\n";
        std::string name = "host_" + functions[i];
        // The address becomes a plain file name: 0000:00:02.0 gives host_0000_00_02_0, to which
        // ExpectGolden adds the folder and .txt.
        for (char& c : name)
            if (c == ':' || c == '.') c = '_';
        // The golden text has three parts split by "==" lines: both info reports in call order,
        // the header layout, then the register rows. Changing the order of the calls above changes
        // the files. A missing golden ends only the helper, so the remaining functions are still
        // checked.
        test::ExpectGolden(name, info.Dump() + "==\n" + layout.Dump() + "==\n" + rows);
    }
}

// Each length is the 4-byte leading dword plus one entry: 4 + 304 for type 0, 4 + 288 for type 1,
// 4 + 272 for type 2. The last two cases have unknown layouts and get the type 0 size.
TEST(HostScan, LengthsPerHeaderType) {
    struct Case {
        std::uint8_t headerType;
        std::size_t length;
    } cases[] = {{0x00, 308}, {0x01, 292}, {0x02, 276}, {0x7F, 308}, {0x83, 308}};
    for (const Case& c : cases) {
        Tree tree;
        tree.Add("0000:00:02.0", test::Config(0x1234, 0x0001, c.headerType));
        auto data = HostScan(tree.Root()).ScanDevices(1, 0);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->size(), c.length) << int(c.headerType);
        EXPECT_EQ(Le32(data->data()), 1u);
    }
    // A tree with no functions gives no buffer at all, not a buffer with a count of zero.
    Tree empty;
    EXPECT_FALSE(HostScan(empty.Root()).ScanDevices(1, 0));
}

TEST(HostScan, HeaderOnlyScanAndShortReads) {
    test::Config c(0x1234, 0x0001, 0);
    // From 0x28 on, each byte holds its own offset. None of these values is zero, so a byte that
    // was left out reads 0 and a shifted one reads as a wrong number.
    for (unsigned i = 0x28; i < 0x100; ++i) c.Set8(i, static_cast<std::uint8_t>(i));
    Tree tree;
    tree.Add("0000:00:02.0", c);
    // A reader without privileges gets the first 64 bytes only.
    std::vector<std::uint8_t> short64(c.b.begin(), c.b.begin() + 64);
    tree.Add("0000:00:03.0", short64);
    HostScan scan(tree.Root());
    // With 0 as first argument only the 64 header bytes are kept: 0x3F still has its value, while
    // 0x40 and up read 0 although the file holds them.
    auto header = scan.ScanDevices(0, 0);
    ASSERT_TRUE(header);
    auto r = BuildPciDeviceRecord(header->data() + 4, kType0EntrySize, 0);
    EXPECT_EQ(r->Config8(0x28), 0x28);
    EXPECT_EQ(r->Config8(0x3F), 0x3F);
    EXPECT_EQ(r->Config8(0x40), 0);
    EXPECT_EQ(r->Config8(0xFF), 0);
    auto full = scan.ScanDevices(1, 0);
    auto f0 = BuildPciDeviceRecord(full->data() + 4, kType0EntrySize, 0);
    EXPECT_EQ(f0->Config8(0xFF), 0xFF);
    // The second entry starts right after the first. Stepping by kType0EntrySize works only
    // because both functions have type 0 headers; entries of other types have other lengths.
    auto f1 = BuildPciDeviceRecord(full->data() + 4 + kType0EntrySize, kType0EntrySize, 0);
    EXPECT_EQ(f1->Config8(0x3F), 0x3F);
    EXPECT_EQ(f1->Config8(0x40), 0);
    EXPECT_EQ(f1->Config8(0x80), 0);
}

TEST(HostScan, OrderAndDomains) {
    Tree tree;
    tree.Add("0000:02:00.0", test::Config(0x1111, 3));
    tree.Add("0000:00:1f.3", test::Config(0x1111, 2));
    tree.Add("0000:00:02.0", test::Config(0x1111, 1));
    tree.Add("0001:00:00.0", test::Config(0x2222, 9));
    tree.Add("not-an-address", test::Config(0x2222, 9));
    HostScan scan(tree.Root());
    // The functions were added out of order and come back sorted by address. The one in domain
    // 0001 and the folder whose name is no address are left out.
    EXPECT_EQ(scan.Functions(), (std::vector<std::string>{"0000:00:02.0", "0000:00:1f.3", "0000:02:00.0"}));
    auto data = scan.ScanDevices(1, 0);
    ScanSession s;
    ASSERT_TRUE(s.ShowScanData(data->data(), data->size(), 0, 0));
    ASSERT_EQ(s.functions.size(), 3u);
    EXPECT_EQ(s.functions[1]->Device(), 0x1Fu);
    EXPECT_EQ(s.functions[1]->Function(), 3u);
    EXPECT_EQ(s.functions[2]->Bus(), 2u);
}

TEST(HostScan, BarSizesFromResources) {
    test::Config c(0x1234, 0x0001, 0);
    // The low bits give the kind of each BAR: 0xFE00000C is 64-bit prefetchable memory and takes
    // 0x14 as its upper half, 0x0000E001 is I/O (bit 0 set), 0xFD000000 is 32-bit memory.
    c.Set32(0x10, 0xFE00000C).Set32(0x14, 0x00000000).Set32(0x18, 0x0000E001).Set32(0x1C, 0xFD000000);
    const std::string resource =
        "0x00000000fe000000 0x00000000fe0fffff 0x0000000000140204\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x000000000000e000 0x000000000000e01f 0x0000000000040101\n"
        "0x00000000fd000000 0x00000000fd000fff 0x0000000000040200\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n";
    Tree tree;
    tree.Add("0000:00:02.0", c, resource);
    auto data = HostScan(tree.Root()).ScanDevices(1, 0);
    auto r = BuildPciDeviceRecord(data->data() + 4, kType0EntrySize, 0);
    // A size is end - start + 1, here 0xFE0FFFFF - 0xFE000000 + 1 = 0x100000. An all-zero line
    // means no region, and must give 0 where the formula alone would give 1.
    EXPECT_EQ(r->BarSize(0), 0x100000u);
    EXPECT_EQ(r->BarSize(1), 0u);   // the upper half of the 64-bit pair
    EXPECT_EQ(r->BarSize(2), 0x20u);
    EXPECT_EQ(r->BarSize(3), 0x1000u);
    EXPECT_EQ(r->BarSize(4), 0u);
}

// A 64-bit BAR is matched on both of its registers: the kernel lists the
// region once, at the full address; the lower register takes the low 32
// bits of the region's length, the upper one the high 32 bits.
TEST(HostScan, BarPairsAboveFourGiB) {
    test::Config c(0x1af4, 0x1042, 0);
    c.Set32(0x10, 0x00080004).Set32(0x14, 0x00000040).Set32(0x18, 0x0000000C).Set32(0x1C, 0x00000002);
    // BAR 4 has the same low 32 bits as the first pair, whose full address is 0x4000080000. A
    // match on the low half alone would give it that region's 0x80000 instead of its own 0x1000.
    // Command value 3 turns on I/O and memory decoding, hence "Enabled" in the table.
    c.Set32(0x20, 0x00080000).Set32(0x24, 0x0000E001).Set16(0x04, 0x0003);
    const std::string resource =
        "0x0000004000080000 0x00000040000fffff 0x0000000000140204\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x0000000200000000 0x00000003ffffffff 0x000000000014220c\n"
        "0x0000000000000000 0x0000000000000000 0x0000000000000000\n"
        "0x0000000000080000 0x0000000000080fff 0x0000000000040200\n"
        "0x000000000000e000 0x000000000000e01f 0x0000000000040101\n";
    Tree tree;
    tree.Add("0000:00:02.0", c, resource);
    auto data = HostScan(tree.Root()).ScanDevices(1, 0);
    ASSERT_TRUE(data);
    auto r = BuildPciDeviceRecord(data->data() + 4, kType0EntrySize, 0);
    ASSERT_TRUE(r);
    // The upper register of the first pair (0x40) is no BAR of its own.
    const std::uint32_t expected[6] = {0x80000u, 0u, 0u, 2u, 0x1000u, 0x20u};
    for (unsigned i = 0; i < 6; ++i) EXPECT_EQ(r->BarSize(i), expected[i]) << "BAR " << i;
    // The BAR table: an upper register's size counts in units of 4 GiB.
    RecordingSink info;
    ShowPciInformation(info, r.get(), ReportContext{test::kNameFolder, 0});
    std::vector<std::string> rows;
    const std::regex barRow("^ [0-5]  (MEM|I/O) .*");
    for (const auto& line : info.Lines())
        if (std::regex_match(line.text, barRow)) rows.push_back(line.text);
    // The columns are base, end and size. Row 2 has a low length of 0, so its end is 0 + 0 - 1,
    // which wraps to FFFFFFFFh. Row 3 carries the high half: 2 units of 4 GiB make 8 GBytes. Row 1
    // has size 0 as well, but its end stays at the base.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        " 0  MEM  Enabled   00080000h   000FFFFFh   00080000h   512 KBytes, 64 bit lower part, Non-prefetchable",
                        " 1  MEM            00000040h   00000040h   00000000h   64 bit upper part",
                        " 2  MEM  Enabled   00000000h   FFFFFFFFh   00000000h   64 bit lower part, Prefetchable",
                        " 3  MEM            00000002h   00000003h   00000002h   8 GBytes, 64 bit upper part",
                        " 4  MEM  Enabled   00080000h   00080FFFh   00001000h   4 KBytes, 32 bit, Non-prefetchable",
                        " 5  I/O  Enabled   0000E000h   0000E01Fh   00000020h   32 Bytes",
                    }));
}

TEST(HostScan, OwnCardMarker) {
    test::Config card(0x1AB4, kOwnCardDeviceId, 0);
    card.Set32(0x80, 4711);
    Tree tree;
    tree.Add("0000:00:02.0", card);
    HostScan scan(tree.Root());
    // The first dword of an entry is the own-card marker. It becomes 1 only when the vendor ID
    // matches ownVendorId and the dword at 0x80 equals the second argument.
    EXPECT_EQ(Le32(scan.ScanDevices(1, 4711)->data() + 4), 0u);   // no vendor ID set
    scan.ownVendorId = 0x1AB4;
    EXPECT_EQ(Le32(scan.ScanDevices(1, 4711)->data() + 4), 1u);
    // A header-only scan must find the marker too, although 0x80 lies beyond the 64 bytes such a
    // scan keeps in the entry.
    EXPECT_EQ(Le32(scan.ScanDevices(0, 4711)->data() + 4), 1u);
    EXPECT_EQ(Le32(scan.ScanDevices(1, 0)->data() + 4), 0u);
    EXPECT_EQ(Le32(scan.ScanDevices(1, 4712)->data() + 4), 0u);
    card.Set32(0x80, 1);
    tree.Add("0000:00:02.0", card);
    // Register and argument agree here, yet a number of 1 does not mark the card.
    EXPECT_EQ(Le32(scan.ScanDevices(1, 1)->data() + 4), 0u);
}

TEST(HostScan, VpdAndExtendedRecordsAttach) {
    test::Config c(0x10B5, 0x9054, 0);
    // The chain runs from 0x40 (VPD, ID 3) to 0x48 (PCI Express, ID 16) and ends there.
    c.At(0, 2, 0).CapPointer(0x40).Cap(0x40, 3, 0x48).Cap(0x48, 16, 0);
    std::vector<std::uint8_t> config(c.b.begin(), c.b.end());
    config.resize(4096, 0);
    PutLe32(config.data() + 0x100, 0x00010003);   // device serial number, version 1
    PutLe32(config.data() + 0x104, 0x12345678);
    // An identifier string "OK" (tag 0x82, length 2), an empty read-only block (0x90) and the end
    // tag 0x78. The two 0xEE bytes lie after the end tag and must not reach the record checked
    // below.
    std::vector<std::uint8_t> vpd = {0x82, 2, 0, 'O', 'K', 0x90, 0, 0, 0x78, 0xEE, 0xEE};
    Tree tree;
    tree.Add("0000:00:02.0", config, {}, vpd);
    test::Config other(0x10B5, 0x9054, 0);
    other.At(0, 3, 0).CapPointer(0x40).Cap(0x40, 3, 0);
    tree.Add("0000:00:03.0", other, {}, std::vector<std::uint8_t>{0x90, 0, 0, 0x78});
    HostScan scan(tree.Root());
    ScanSession s;
    ASSERT_TRUE(scan.Run(s, 1, 0, 0));
    ASSERT_EQ(s.functions.size(), 2u);
    const PciDeviceRecord& r = *s.functions[0];
    ASSERT_TRUE(r.extCaps);
    EXPECT_EQ(r.extCaps->entries.at(0).Dword(4), 0x12345678u);
    const PciCapEntry* cap = r.FirstCap(3);
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->vpd.state, 1);
    EXPECT_EQ(cap->vpd.record->key, ConfigAddressKey(0, 2, 0, 0x40, 0));
    EXPECT_EQ(cap->vpd.record->data, (std::vector<std::uint8_t>{0x82, 2, 0, 'O', 'K', 0x90, 0, 0, 0x78}));
    // A VPD that does not start with an identifier string gives nothing.
    EXPECT_FALSE(scan.ScanVpd(0, 3, 0, 0x40));
    EXPECT_EQ(s.functions[1]->FirstCap(3)->vpd.state, 0);
    // A configuration space of 256 bytes gives a zero extended record.
    auto ext = scan.ScanExtended(0, 3, 0);
    ASSERT_TRUE(ext);
    EXPECT_EQ(ext->size(), kExtRecordSize);
    EXPECT_EQ(std::count(ext->begin(), ext->end(), 0), static_cast<std::ptrdiff_t>(kExtRecordSize));
    // A function that does not exist gives no result, unlike the zero record of one without
    // extended space.
    EXPECT_FALSE(scan.ScanExtended(0, 9, 0));
}

TEST(HostScan, OpensEveryFileReadOnly) {
    test::Config c(0x10B5, 0x9054, 0);
    c.At(0, 2, 0).CapPointer(0x40).Cap(0x40, 3, 0x48).Cap(0x48, 16, 0);
    Tree tree;
    tree.Add("0000:00:02.0", c, "0x0 0x0 0x0\n", std::vector<std::uint8_t>{0x82, 0, 0, 0x78});
    HostScan scan(tree.Root());
    std::vector<int> flags;
    // The hook notes the flags and still opens the file, so the scan runs its normal course.
    scan.openFile = [&](const char* path, int f) {
        flags.push_back(f);
        return ::open(path, f);
    };
    ScanSession s;
    ASSERT_TRUE(scan.Run(s, 1, 0, 0));
    ASSERT_GE(flags.size(), 4u);   // config, resource, config (extended), vpd
    for (int f : flags) {
        // O_RDONLY is 0 and cannot be tested as a bit, so the access mode is masked out and
        // compared.
        EXPECT_EQ(f & O_ACCMODE, O_RDONLY);
        EXPECT_FALSE(f & (O_CREAT | O_TRUNC | O_APPEND));
    }
    // A file that cannot be opened: the function is left out, nothing fails.
    scan.openFile = [](const char*, int) { return -1; };
    EXPECT_FALSE(scan.ScanDevices(1, 0));
}

} // namespace
} // namespace busdev
