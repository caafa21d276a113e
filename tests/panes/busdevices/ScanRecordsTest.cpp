/*
 * Checks how raw scan entries become device records: entry sizes, register positions, VPD keys,
 * the two capability walks and the splitting of scan data. A Config or ExtSpace sets up register
 * contents, and the build functions walk them into lists that also say why and where the walk
 * stopped. Both lists hold at most 21 entries and guard against loops, pointers into the header
 * and bodies past the end. VPD data is not part of an entry; it is attached afterwards by key.
 */
#include "panes/busdevices/ScanRecords.h"
#include "panes/busdevices/ScanSession.h"

#include "ScanTestSupport.h"

#include <gtest/gtest.h>

namespace busdev {
namespace {

using test::Config;
using test::ExtSpace;

std::unique_ptr<PciDeviceRecord> Build(const Config& c, std::uint32_t busKind = 0) {
    const auto entry = c.Entry();
    return BuildPciDeviceRecord(entry.data(), entry.size(), busKind);
}

TEST(ScanRecords, EntryLengthFollowsHeaderType) {
    struct Case {
        std::uint8_t headerType;
        std::size_t size;
    } cases[] = {{0x00, 304}, {0x80, 304}, {0x01, 288}, {0x81, 288}, {0x02, 272}, {0x82, 272}, {0x03, 304}, {0x7F, 304}};
    for (const Case& c : cases) {
        EXPECT_EQ(PciEntrySize(c.headerType), c.size) << int(c.headerType);
        Config cfg(0x1234, 0x5678, c.headerType);
        EXPECT_EQ(cfg.Entry().size(), c.size);
    }
}

TEST(ScanRecords, RegistersLieWhereTheLayoutPutsThem) {
    Config t0(0x8086, 0x1234, 0);
    t0.Set32(0x10, 0xF0000008).Set32(0x24, 0xE001).Set8(0x3E, 0x10).Set8(0xFF, 0x5A);
    t0.sizes = {0x1000, 0, 0, 0, 0, 0x20};
    auto r0 = Build(t0);
    EXPECT_EQ(r0->Config32(0x10), 0xF0000008u);
    EXPECT_EQ(r0->BarSize(0), 0x1000u);
    EXPECT_EQ(r0->Config32(0x24), 0xE001u);
    EXPECT_EQ(r0->BarSize(5), 0x20u);
    // Registers are shifted inside an entry. The shifts fit 16 leading bytes plus 4 for each
    // stored BAR size: 16 + 6 * 4 = 40 for type 0, 16 + 2 * 4 = 24 for type 1, and 16 for type 2.
    EXPECT_EQ(r0->entry[0x3E + 40], 0x10);
    EXPECT_EQ(r0->Config8(0xFF), 0x5A);
    // A register beyond the 256 bytes reads as zero, not as the entry bytes that follow.
    EXPECT_EQ(r0->Config8(0x100), 0);

    Config t1(0x8086, 0x1234, 0x81);
    t1.Set8(0x19, 2).Set8(0x34, 0x40);
    auto r1 = Build(t1);
    EXPECT_EQ(r1->entry[0x19 + 24], 2);
    EXPECT_EQ(r1->entry[76], 0x40);   // capabilities pointer
    EXPECT_EQ(r1->BarCount(), 2u);

    Config t2(0x104C, 0xAC56, 2);
    t2.Set8(0x14, 0x80).Set32(0x10, 0x12345000);
    auto r2 = Build(t2);
    EXPECT_EQ(r2->entry[36], 0x80);
    EXPECT_EQ(r2->Config32(0x10), 0x12345000u);
    // A type 2 header keeps its capabilities pointer at 14h, the other types at 34h.
    EXPECT_EQ(r2->CapabilitiesPointer(), 0x80);
}

TEST(ScanRecords, VpdKeysFollowTheBusAndKind) {
    // On a bus other than 0 the key holds bus, device, function and offset, with bit 0 set.
    EXPECT_EQ(ConfigAddressKey(3, 2, 1, 0x50, 0), 3u << 16 | 2u << 11 | 1u << 8 | 0x50 | 1);
    // On bus 0 the device becomes a single bit. With kind 1 that is bit 16 + device, here 18, and
    // the device number is kept at bit 11 as well.
    EXPECT_EQ(ConfigAddressKey(0, 2, 1, 0x50, 1), 1u << 18 | 2u << 11 | 1u << 8 | 0x50);
    // With the other kinds tried here it is bit 11 + device, here 13, and the number itself is
    // left out.
    EXPECT_EQ(ConfigAddressKey(0, 2, 1, 0x50, 0), 1u << 13 | 1u << 8 | 0x50);
    EXPECT_EQ(ConfigAddressKey(0, 2, 1, 0x50, 5), 1u << 13 | 1u << 8 | 0x50);
    // The bit number wraps at 32.
    EXPECT_EQ(ConfigAddressKey(0, 21, 0, 0, 0), 1u);
    EXPECT_EQ(ConfigAddressKey(0, 3, 1, 0, 0), 0x00004100u);
    EXPECT_EQ(ConfigAddressKey(0, 3, 1, 0, 1), 0x00081900u);
    // Kind 1 makes no difference once the bus is not 0.
    EXPECT_EQ(ConfigAddressKey(2, 3, 1, 0, 1), 0x00021901u);
}

TEST(ScanRecords, CapturesEachCapabilityKind) {
    Config c(0x10B5, 0x9054, 0);
    c.At(3, 2, 1).CapPointer(0x40);
    c.Cap(0x40, 1, 0x48).Set16(0x42, 0xC803).Set16(0x44, 0x2100).Set8(0x46, 0x40).Set8(0x47, 25);
    // Bit 7 of the control word is clear, so this is the 32-bit form with its data at 50h. The
    // 9999h at 54h is where the 64-bit form would keep it and must not be picked up.
    c.Cap(0x48, 5, 0x58).Set16(0x4A, 0x0006).Set32(0x4C, 0xFEE00000).Set32(0x50, 0x4321).Set16(0x54, 0x9999);
    // The values in the address and data registers are there to show that the capture does not
    // copy them.
    c.Cap(0x58, 3, 0x60).Set16(0x5A, 0x1234).Set32(0x5C, 0xDEADBEEF);
    c.Cap(0x60, 5, 0x70).Set16(0x62, 0x0087).Set32(0x64, 0xFEE00000).Set32(0x68, 0x1).Set16(0x6C, 0x4242);
    // 0042h holds port type 4 in bits 7 to 4. Register 90h is 20h past the capability, which is
    // read back as Dword(32).
    c.Cap(0x70, 16, 0).Set16(0x72, 0x0042).Set32(0x90, 0x00030000);
    auto r = Build(c);
    ASSERT_EQ(r->caps.size(), 5u);
    EXPECT_EQ(r->capStop.reason, WalkEnd::Complete);
    EXPECT_EQ(r->caps[0].Word(2), 0xC803);
    EXPECT_EQ(r->caps[0].Byte(7), 25);
    // 32-bit MSI: upper address 0, data from offset 8.
    EXPECT_EQ(r->caps[1].Dword(4), 0xFEE00000u);
    EXPECT_EQ(r->caps[1].Dword(8), 0u);
    EXPECT_EQ(r->caps[1].Word(12), 0x4321);
    // VPD: state 0 and the key in place of the address and data registers.
    EXPECT_EQ(r->caps[2].vpd.state, 0);
    EXPECT_EQ(r->caps[2].vpd.key, ConfigAddressKey(3, 2, 1, 0x58, 0));
    EXPECT_EQ(r->caps[2].Word(2), 0);
    EXPECT_EQ(r->caps[2].Dword(4), r->caps[2].vpd.key);
    // 64-bit MSI: upper address and data from offset 12.
    EXPECT_EQ(r->caps[3].Dword(8), 1u);
    EXPECT_EQ(r->caps[3].Word(12), 0x4242);
    EXPECT_TRUE(r->IsPcie());
    EXPECT_EQ(r->PciePortType(), 4);
    EXPECT_EQ(r->caps[4].Dword(32), 0x00030000u);
}

TEST(ScanRecords, UnhandledIdEndsTheCaptureButKeepsTheCount) {
    Config c(0x1022, 0x1234, 0);
    // ID 8 is the one the capture does not handle. The third capability has real contents, so its
    // empty entry proves that capturing stopped while the entries were still counted.
    c.CapPointer(0x40).Cap(0x40, 1, 0x48).Cap(0x48, 8, 0x50).Set16(0x4A, 0xABCD).Cap(0x50, 5, 0).Set16(0x52, 0x80);
    auto r = Build(c);
    ASSERT_EQ(r->caps.size(), 3u);
    EXPECT_EQ(r->caps[1].id, 8);
    EXPECT_EQ(r->caps[1].next, 0x50);
    EXPECT_EQ(r->caps[1].Word(2), 0);   // nothing captured
    EXPECT_EQ(r->caps[2].id, 0);        // later capabilities stay empty
    EXPECT_EQ(r->caps[2].Word(2), 0);
}

TEST(ScanRecords, WalkEndsAtTwentyOneLoopsHeaderAndEnd) {
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned, unsigned>> chain;   // offset, next
        std::size_t count;
        WalkEnd end;
        std::uint32_t at;
    };
    std::vector<std::pair<unsigned, unsigned>> longChain;
    // Thirty capabilities 4 bytes apart, from 40h to B4h, with a zero pointer in the last.
    for (unsigned i = 0; i < 30; ++i) longChain.push_back({0x40 + 4 * i, i + 1 < 30 ? 0x44 + 4 * i : 0});
    // The last field is the offset that ended the walk, or 0 when it completed; stopping at 21
    // entries counts as complete. A loop reports the offset met for the second time.
    const Case cases[] = {
        {"longer than 21", longChain, 21, WalkEnd::Complete, 0},
        {"loop", {{0x40, 0x50}, {0x50, 0x60}, {0x60, 0x50}}, 3, WalkEnd::Loop, 0x50},
        {"self loop", {{0x40, 0x40}}, 1, WalkEnd::Loop, 0x40},
        {"into header", {{0x40, 0x50}, {0x50, 0x10}}, 2, WalkEnd::IntoHeader, 0x10},
        {"fits the end", {{0x40, 0xF8}, {0xF8, 0}}, 2, WalkEnd::Complete, 0},
        {"past the end", {{0x40, 0xFC}, {0xFC, 0}}, 2, WalkEnd::PastEnd, 0xFC},
    };
    for (const Case& k : cases) {
        Config c(0x1022, 0x1234, 0);
        c.CapPointer(static_cast<std::uint8_t>(k.chain.front().first));
        // Power management everywhere (6 captured bytes); the last one past FFh.
        for (auto [at, next] : k.chain) c.Cap(at, 1, static_cast<std::uint8_t>(next));
        auto r = Build(c);
        EXPECT_EQ(r->caps.size(), k.count) << k.name;
        EXPECT_EQ(r->capStop.reason, k.end) << k.name;
        EXPECT_EQ(r->capStop.offset, k.at) << k.name;
    }
    // A capture past FFh is zero-filled.
    Config c(0x1022, 0x1234, 0);
    c.CapPointer(0xF8).Cap(0xF8, 16, 0).Set32(0xFC, 0x11223344);
    auto r = Build(c);
    ASSERT_EQ(r->caps.size(), 1u);
    EXPECT_EQ(r->caps[0].Dword(4), 0x11223344u);
    EXPECT_EQ(r->caps[0].Dword(8), 0u);
    EXPECT_EQ(r->capStop.reason, WalkEnd::PastEnd);
}

TEST(ScanRecords, ExtendedListWalk) {
    {
        ExtSpace e;
        e.Header(0x100, 1, 1, 0x140).Set32(0x104, 0x00100010).Header(0x140, 3, 1, 0x150).Set32(0x144, 0x11).Set32(0x148, 0x22);
        // The power budgeting registers end at 15Fh, so the values read for them are stored behind
        // them, from offset 16 of the entry.
        e.Header(0x150, 4, 1, 0x160).Set32(0x15C, 1).Budget(0, 0x00040119).Header(0x160, 0x0B, 1, 0x170).Header(0x170, 2, 1, 0);
        auto list = BuildExtCapList(e.bytes.data());
        ASSERT_EQ(list->entries.size(), 5u);
        EXPECT_EQ(list->entries[0].Id(), 1);
        EXPECT_EQ(list->entries[0].Dword(4), 0x00100010u);
        EXPECT_EQ(list->entries[1].Dword(8), 0x22u);
        EXPECT_EQ(list->entries[2].Byte(0xC), 1);
        EXPECT_EQ(list->entries[2].Dword(16), 0x00040119u);   // power budgeting values follow the registers
        EXPECT_EQ(list->entries[3].Id(), 0x0B);                // header stored, walk stops
        // As in the standard list, the capability after an unhandled ID still counts but stays
        // empty.
        EXPECT_EQ(list->entries[4].header, 0u);
        EXPECT_EQ(list->stop.reason, WalkEnd::Complete);
    }
    {
        ExtSpace e;   // a cycle
        e.Header(0x100, 1, 1, 0x140).Header(0x140, 3, 1, 0x100);
        auto list = BuildExtCapList(e.bytes.data());
        EXPECT_EQ(list->entries.size(), 2u);
        EXPECT_EQ(list->stop.reason, WalkEnd::Loop);
        EXPECT_EQ(list->stop.offset, 0x100u);
    }
    {
        ExtSpace e;   // into the header
        // A pointer below 100h leads back into the standard configuration space and ends the walk.
        e.Header(0x100, 3, 1, 0x040);
        auto list = BuildExtCapList(e.bytes.data());
        EXPECT_EQ(list->stop.reason, WalkEnd::IntoHeader);
        EXPECT_EQ(list->stop.offset, 0x40u);
    }
    {
        ExtSpace e;   // an AER body past FFFh
        e.Header(0x100, 3, 1, 0xFE0).Header(0xFE0, 1, 1, 0).Set32(0xFE4, 0xAB);
        auto list = BuildExtCapList(e.bytes.data());
        ASSERT_EQ(list->entries.size(), 2u);
        EXPECT_EQ(list->stop.reason, WalkEnd::PastEnd);
        EXPECT_EQ(list->stop.offset, 0xFE0u);
        EXPECT_EQ(list->entries[1].Dword(4), 0xABu);
        // FE0h + 34h = 1014h lies past the end and reads as zero, while FE4h is still inside and
        // keeps its value.
        EXPECT_EQ(list->entries[1].Dword(0x34), 0u);
    }
    {
        ExtSpace e;   // more than 21
        for (unsigned i = 0; i < 30; ++i) e.Header(0x100 + 0x10 * i, 3, 1, i + 1 < 30 ? 0x110 + 0x10 * i : 0);
        EXPECT_EQ(BuildExtCapList(e.bytes.data())->entries.size(), 21u);
    }
}

TEST(ScanRecords, VpdAttachesByKeyOnce) {
    Config c(0x10B5, 0x9054, 0);
    c.At(1, 0, 0).CapPointer(0x40).Cap(0x40, 3, 0);
    auto r = Build(c);
    VpdDataRecord other{0x12345, {1, 2}};
    // A record whose key matches no capability is refused.
    EXPECT_FALSE(AttachVpdRecord(*r, other));
    VpdDataRecord mine{r->caps[0].vpd.key, {0x82, 1, 0, 'A', 0x78}};
    EXPECT_TRUE(AttachVpdRecord(*r, mine));
    EXPECT_EQ(r->caps[0].vpd.state, 1);
    ASSERT_NE(r->caps[0].vpd.record, nullptr);
    EXPECT_EQ(r->caps[0].vpd.record->data.size(), 5u);
    // Once data is attached, a second record with the same key is refused.
    EXPECT_FALSE(AttachVpdRecord(*r, mine));
}

TEST(ScanRecords, ScanDataCountsAndLengthsAreChecked) {
    Config a(0x1111, 0x2222, 0), b(0x1111, 0x2223, 1), d(0x1111, 0x2224, 2);
    const auto data = test::ScanData({a.Entry(), b.Entry(), d.Entry()});
    auto spans = SplitScanData(data.data(), data.size(), false);
    ASSERT_TRUE(spans);
    ASSERT_EQ(spans->size(), 3u);
    EXPECT_EQ((*spans)[1].size, 288u);
    // The sizes are added up and must match the data length exactly; a prefix fails just as the
    // extra byte below does.
    for (std::size_t cut = 0; cut < data.size(); ++cut)
        EXPECT_FALSE(SplitScanData(data.data(), cut, false)) << cut;
    auto longer = data;
    longer.push_back(0);
    EXPECT_FALSE(SplitScanData(longer.data(), longer.size(), false));
    auto lying = data;
    // A count this large must fail against the real length instead of causing reads past the data.
    PutLe32(lying.data(), 0xFFFFFFFF);
    EXPECT_FALSE(SplitScanData(lying.data(), lying.size(), false));
    std::vector<std::uint8_t> vme(4 + 2 * kVmeEntrySize, 0);
    PutLe32(vme.data(), 2);
    // VME entries have one fixed size, so the flag replaces the look at the header type; two
    // entries and the count must fill the data exactly.
    EXPECT_TRUE(SplitScanData(vme.data(), vme.size(), true));
    EXPECT_FALSE(SplitScanData(vme.data(), vme.size() - 1, true));
}

} // namespace
} // namespace busdev
