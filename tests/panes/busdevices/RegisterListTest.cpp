/*
 * Checks the register list built from a PCI record or a VME entry: its rows, its capability tables
 * and its tooltips. A fixture becomes a record, the fill function turns that into rows, and the
 * tooltip function is then asked about single rows. Golden files pin the full listings, while the
 * smaller cases pin row counts, offsets and limits. Fixtures are picked by index, so inserting one
 * ahead of an index in use changes what a case tests.
 */
#include "panes/busdevices/RegisterList.h"

#include "Fixtures.h"
#include "GoldenSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace busdev {
namespace {

using test::Config;

ReportContext Context() { return {test::kNameFolder, 0}; }

// Keeps the record and the extended bytes alive together with the list built from them. Moving a
// unique_ptr or a vector leaves its storage in place, so the addresses given to FillRegisterList
// still hold after List returns.
struct Listed {
    std::unique_ptr<PciDeviceRecord> record;
    std::vector<std::uint8_t> ext;
    RegisterList list;
};

Listed List(const test::PciFixture& f) {
    Listed l;
    l.record = test::BuildFixture(f);
    if (f.ext) l.ext = f.ext->bytes;
    // A fixture without extended space passes null, since the data pointer of an empty vector is
    // no reliable sign of absence.
    FillRegisterList(l.list, l.record.get(), l.ext.empty() ? nullptr : l.ext.data());
    return l;
}

std::string Rows(const RegisterList& list) {
    std::string out;
    for (const RegisterRow& r : list.rows) out += r.regno + "\t" + r.offset + "\t" + r.value + "\t" + r.name + "\t" + r.type + "\n";
    return out;
}

std::size_t Count(const RegisterList& list, const std::string& name) {
    return static_cast<std::size_t>(
        std::count_if(list.rows.begin(), list.rows.end(), [&](const RegisterRow& r) { return r.name == name; }));
}

TEST(RegisterList, EveryFixtureMatchesItsGolden) {
    for (const auto& f : test::PciFixtures()) {
        Listed l = List(f);
        std::string tips;
        for (std::size_t i = 0; i < l.list.rows.size(); ++i) {
            // Tooltips are collected from column 2 and go into the golden file with their row
            // offset; the same rows asked for column 3 must give none.
            const std::string tip = OnRegisterListTip(l.list, i, 2, Context());
            if (!tip.empty()) tips += l.list.rows[i].offset + " " + tip + "\n";
            EXPECT_TRUE(OnRegisterListTip(l.list, i, 3, Context()).empty());
        }
        test::ExpectGolden("registers_" + f.name, Rows(l.list) + "== Tooltips ==\n" + tips);
    }
    for (const auto& f : test::VmeFixtures()) {
        RegisterList list;
        FillVmeRegisterList(list, &f.entry);
        EXPECT_EQ(list.rows.size(), 89u);
        EXPECT_TRUE(OnRegisterListTip(list, 0, 2, Context()).empty());
        test::ExpectGolden("registers_" + f.name, Rows(list));
    }
}

TEST(RegisterList, HeaderAndFillerRows) {
    Config plain(0x1234, 0x0001, 0);
    const auto e0 = plain.Entry();
    auto r0 = BuildPciDeviceRecord(e0.data(), e0.size(), 0);
    RegisterList list;
    FillRegisterList(list, r0.get(), nullptr);
    // The plain header takes 30 rows. The space from 40h to FCh follows as filler, one row per
    // dword: (100h - 40h) / 4 = 48.
    EXPECT_EQ(list.rows.size(), 30u + 48u);
    EXPECT_EQ(Count(list, "Device Specific"), 48u);
    EXPECT_EQ(list.rows[29].offset, "3Fh");
    EXPECT_EQ(list.rows[30].offset, "40h");
    // The register number is the dword index: 40h / 4 = 10h.
    EXPECT_EQ(list.rows[30].regno, "10h");
    EXPECT_EQ(list.rows.back().offset, "FCh");
    EXPECT_EQ(list.rows[1].regno, "");
    EXPECT_EQ(list.rows[1].type, "WORD");

    Config cardbus(0x104C, 0xAC56, 2);
    const auto e2 = cardbus.Entry();
    auto r2 = BuildPciDeviceRecord(e2.data(), e2.size(), 0);
    FillRegisterList(list, r2.get(), nullptr);
    // The CardBus header reaches to 7Fh, so filler starts at 80h and takes (100h - 80h) / 4 = 32
    // rows. Reusing the list also shows that a fill replaces the earlier rows.
    EXPECT_EQ(list.rows.size(), 48u + 32u);
    EXPECT_EQ(list.rows[48].offset, "80h");

    // A null record must drop both the rows and the pointer to the previous record.
    FillRegisterList(list, nullptr, nullptr);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.record, nullptr);
}

TEST(RegisterList, CapabilityTables) {
    Config c(0x1234, 0x0001, 0);
    c.CapPointer(0x40).Cap(0x40, 25, 0x48).Cap(0x48, 5, 0x60).Set16(0x4A, 0x0080).Cap(0x60, 7, 0x80).Cap(0x80, 16, 0);
    // Bits 7 to 4 hold the port type, here 6, and the slot bit 100h is clear.
    c.Set16(0x82, 0x0060);   // downstream port without a slot
    const auto e = c.Entry();
    auto r = BuildPciDeviceRecord(e.data(), e.size(), 0);
    RegisterList list;
    FillRegisterList(list, r.get(), nullptr);
    ASSERT_EQ(list.caps.size(), 4u);
    // The capability written with ID 25 is listed under 18, not under its own number.
    EXPECT_EQ(list.caps[0].id, 18);
    EXPECT_EQ(list.caps[0].count, 3);
    EXPECT_EQ(list.caps[1].count, 7);
    EXPECT_EQ(list.caps[1].length, 0x10);
    EXPECT_EQ(list.caps[2].count, 4);   // no ECC registers without mode 2
    EXPECT_EQ(list.caps[3].count, 9);
    // Control 0080h selects the 64-bit MSI form, whose data word lies at 48h + 0Ch = 54h. The
    // table covers 10h bytes, up to 57h, so the word at 56h is left over and gets a row of its
    // own.
    auto msiEnd = std::find_if(list.rows.begin(), list.rows.end(), [](const RegisterRow& row) { return row.offset == "56h"; });
    ASSERT_NE(msiEnd, list.rows.end());
    EXPECT_EQ(msiEnd->name, "Device Specific");
    EXPECT_EQ(msiEnd->type, "WORD");
    // A filler row between two capabilities asks for ID 0: a device-specific register has no tooltip.
    auto filler = std::find_if(list.rows.begin(), list.rows.end(), [](const RegisterRow& row) { return row.offset == "58h"; });
    ASSERT_NE(filler, list.rows.end());
    EXPECT_EQ(filler->name, "Device Specific");
    EXPECT_TRUE(OnRegisterListTip(list, static_cast<std::size_t>(filler - list.rows.begin()), 2, Context()).empty());
}

TEST(RegisterList, ExtendedEntriesStopAtForty) {
    Listed l = List(test::LargeFixture());
    // The limit applies to the table of extended entries, not to the rows, which still run to the
    // last dword of the 4 KB space.
    EXPECT_EQ(l.list.extCaps.size(), kMaxExtCapAdr);
    EXPECT_EQ(l.list.rows.back().offset, "FFCh");
    for (std::size_t i = 1; i < l.list.extCaps.size(); ++i)
        EXPECT_LE(l.list.extCaps[i - 1].Offset(), l.list.extCaps[i].Offset());
}

TEST(RegisterList, VirtualChannelParts) {
    Listed l = List(test::PciFixtures()[3]);
    EXPECT_EQ(Count(l.list, "VC Resource Cap 0"), 1u);
    EXPECT_EQ(Count(l.list, "VC Resource Cap 1"), 1u);
    EXPECT_EQ(Count(l.list, "VC Port Arbitration Table 0 [0]"), 1u);
    EXPECT_EQ(Count(l.list, "VC Port Arbitration Table 1 [3]"), 1u);
    EXPECT_EQ(Count(l.list, "VC Arbitration Table[3]"), 1u);
    EXPECT_EQ(Count(l.list, "AER Error Source ID"), 1u);   // a root port lists the root registers
    Listed endpoint = List(test::PciFixtures()[8]);
    EXPECT_EQ(Count(endpoint.list, "AER Root Error Status"), 0u);
}

TEST(RegisterList, VmeRows) {
    RegisterList list;
    FillVmeRegisterList(list, &test::VmeFixtures()[0].entry);
    ASSERT_EQ(list.rows.size(), 89u);
    // The three bytes of this field lie four addresses apart, so the offset column names each of
    // them.
    EXPECT_EQ(list.rows[1].offset, "07h,0Bh,0Fh");
    EXPECT_EQ(list.rows[1].value, "000FFFh");
    EXPECT_EQ(list.rows[1].type, " 3 BYTES");
    EXPECT_EQ(list.rows[0].type, " 1 BYTE");
    EXPECT_EQ(list.rows[0].regno, "-");
    const auto xam = std::find_if(list.rows.begin(), list.rows.end(),
                                  [](const RegisterRow& r) { return r.name == "Function 0 XAM Code Mask"; });
    ASSERT_NE(xam, list.rows.end());
    // Long fields show the first and last address: 32 bytes four apart span 223h + 31 * 4 = 29Fh.
    EXPECT_EQ(xam->offset, "223h...29Fh");
    EXPECT_EQ(xam->value, "4000000000000000300000000000000020000000000000001000000000000000h");
    EXPECT_EQ(xam->type, "32 BYTES");
}

} // namespace
} // namespace busdev
