// Configuration spaces the other fixtures do not hold, written byte by byte
// here and read through the host scan as from sysfs: vendor specific
// capabilities longer than the minimum (a virtio-like device), capability
// pointers with bits 1:0 set, a space of 64 readable bytes, a function that
// reads all ones, and the register bits whose report texts were mended. The
// expected lines are worked out from the PCI and PCI Express register
// layouts.

#include "panes/busdevices/BusDeviceTree.h"
#include "panes/busdevices/HostScan.h"
#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/Reports.h"

#include "GoldenSupport.h"
#include "SysfsTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace busdev {
namespace {

using test::kNameFolder;
using test::Tree;

// Configuration bytes as a sysfs "config" file holds them.
struct Space {
    std::vector<std::uint8_t> b;
    explicit Space(std::size_t size = 256, std::uint8_t fill = 0) : b(size, fill) {}
    Space& B(unsigned at, std::uint8_t v) {
        b[at] = v;
        return *this;
    }
    Space& W(unsigned at, std::uint16_t v) { return B(at, static_cast<std::uint8_t>(v)).B(at + 1, static_cast<std::uint8_t>(v >> 8)); }
    Space& D(unsigned at, std::uint32_t v) { return W(at, static_cast<std::uint16_t>(v)).W(at + 2, static_cast<std::uint16_t>(v >> 16)); }
};

ReportContext Context() { return {kNameFolder, 0}; }

struct Pages {
    RecordingSink information, layout;
};

Pages Show(const PciDeviceRecord& r) {
    Pages p;
    ShowPciInformation(p.information, &r, Context());
    ShowExtendedCapabilities(p.information, &r, Context());
    ShowPciHeaderLayout(p.layout, &r, Context());
    return p;
}

// The session of a host scan over one function at 0000:00:07.0.
std::unique_ptr<ScanSession> ScanOne(const Space& config) {
    Tree tree;
    tree.Add("0000:00:07.0", config.b);
    auto session = std::make_unique<ScanSession>();
    EXPECT_TRUE(HostScan(tree.Root()).Run(*session, 1, 0, 0));
    EXPECT_EQ(session->functions.size(), 1u);
    return session;
}

std::vector<std::string> Texts(const RecordingSink& s) {
    std::vector<std::string> out;
    for (const auto& l : s.Lines()) out.push_back(l.text);
    return out;
}
// The lines appear one after the other somewhere on the page.
bool HasRun(const RecordingSink& s, const std::vector<std::string>& run) {
    const auto texts = Texts(s);
    return std::search(texts.begin(), texts.end(), run.begin(), run.end()) != texts.end();
}
bool HasLine(const RecordingSink& s, const std::string& line) { return HasRun(s, {line}); }
bool HasPrefix(const RecordingSink& s, const std::string& prefix) {
    const auto texts = Texts(s);
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}
std::uint32_t ColourOf(const RecordingSink& s, const std::string& line) {
    for (const auto& l : s.Lines())
        if (l.text == line) return l.colour;
    return 0xFFFFFFFF;
}

// A vendor specific section: the two length lines and one line per data byte.
std::vector<std::string> VendorSection(unsigned dataLength, const std::vector<std::uint8_t>& shown) {
    char line[80];
    std::vector<std::string> out = {"Vendor Specific Capabilities", std::string(80, '*')};
    std::snprintf(line, sizeof line, "  Length of Data (in bytes)     : %02Xh", dataLength);
    out.push_back(line);
    std::snprintf(line, sizeof line, "  Length of Data                : %u Bytes", dataLength);
    out.push_back(line);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        std::snprintf(line, sizeof line, "    Data Byte %2u                : %02Xh", static_cast<unsigned>(i), shown[i]);
        out.push_back(line);
    }
    out.push_back("");
    return out;
}

TEST(ConfigSpaceEdges, VendorSpecificCapabilitiesShowEveryByteTheirLengthCovers) {
    // A virtio network function: common configuration (16 bytes) at 84h,
    // notification (20 bytes) at 98h, and a capability at F4h whose length
    // byte (20h) claims more than the space holds.
    Space s;
    s.W(0x00, 0x1AF4).W(0x02, 0x1041).W(0x04, 0x0007).W(0x06, 0x0010).B(0x08, 0x01).B(0x0B, 0x02);
    s.B(0x34, 0x98);
    // 98h: ID 9, next 84h, length 14h; cfg_type 2, BAR 4, id 0, padding,
    // offset 00003000h, length 00001000h, notify multiplier A5000004h.
    s.B(0x98, 0x09).B(0x99, 0x84).B(0x9A, 0x14).B(0x9B, 0x02).B(0x9C, 0x04).D(0xA0, 0x00003000).D(0xA4, 0x00001000);
    s.D(0xA8, 0xA5000004);
    // 84h: ID 9, next F4h, length 10h; cfg_type 1, BAR 4, offset 0, length 00001000h.
    s.B(0x84, 0x09).B(0x85, 0xF4).B(0x86, 0x10).B(0x87, 0x01).B(0x88, 0x04).D(0x90, 0x00001000);
    // F4h: ID 9, next 0, length 20h; data bytes F7h-FFh are B0h-B8h.
    s.B(0xF4, 0x09).B(0xF5, 0x00).B(0xF6, 0x20);
    for (unsigned at = 0xF7; at <= 0xFF; ++at) s.B(at, static_cast<std::uint8_t>(0xB0 + (at - 0xF7)));

    auto session = ScanOne(s);
    const PciDeviceRecord& r = *session->functions.front();
    ASSERT_EQ(r.caps.size(), 3u);
    const Pages p = Show(r);
    // Data byte i is configuration byte capability offset + 3 + i.
    EXPECT_TRUE(HasRun(p.information, VendorSection(17, {0x02, 0x04, 0x00, 0x00, 0x00, 0x00, 0x30, 0x00, 0x00, 0x00, 0x10,
                                                          0x00, 0x00, 0x04, 0x00, 0x00, 0xA5})));
    EXPECT_TRUE(HasRun(p.information,
                       VendorSection(13, {0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00})));
    // 29 data bytes claimed; the space ends after nine of them.
    EXPECT_TRUE(HasRun(p.information, VendorSection(29, {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8})));
    EXPECT_FALSE(HasPrefix(p.information, "Capability list ends"));
}

TEST(ConfigSpaceEdges, CapabilityPointersIgnoreTheirLowTwoBits) {
    // Capabilities pointer 41h (and 40h, so that the extended chain is read
    // whatever the first): PCI Express at 40h, next 7Dh: power management at
    // 7Ch. Extended chain: AER at 100h with next 142h, the serial number at 140h.
    for (const std::uint8_t pointer : {0x41, 0x40}) {
        SCOPED_TRACE(::testing::Message() << "capabilities pointer " << std::hex << static_cast<int>(pointer) << "h");
        Space s(4096);
        s.W(0x00, 0x8086).W(0x02, 0x10D3).W(0x06, 0x0010).B(0x0B, 0x02).B(0x34, pointer);
        s.B(0x40, 0x10).B(0x41, 0x7D).W(0x42, 0x0002);
        s.B(0x7C, 0x01).B(0x7D, 0x00).W(0x7E, 0x0003);
        s.D(0x100, 0x14210001).D(0x140, 0x00010003).D(0x144, 0x89ABCDEF).D(0x148, 0x08002B01);

        auto session = ScanOne(s);
        const PciDeviceRecord& r = *session->functions.front();
        std::vector<unsigned> offsets, extOffsets;
        for (const PciCapEntry& c : r.caps) offsets.push_back(c.offset);
        if (r.extCaps)
            for (const ExtCapEntry& e : r.extCaps->entries) extOffsets.push_back(e.offset);
        EXPECT_EQ(offsets, (std::vector<unsigned>{0x40, 0x7C}));
        EXPECT_EQ(extOffsets, (std::vector<unsigned>{0x100, 0x140}));

        const Pages p = Show(r);
        EXPECT_TRUE(HasLine(p.information, "PCI Express Capabilities"));
        EXPECT_TRUE(HasLine(p.information, "  Device Port Type              : PCI Express Endpoint"));
        EXPECT_TRUE(HasLine(p.information, "PCI Power Management Capabilities"));
        EXPECT_TRUE(HasLine(p.information, "Advanced Error Reporting Capabilities"));
        EXPECT_TRUE(HasLine(p.information, "Device Serial Number Capabilities"));
        // Serial number 08002B0189ABCDEFh: the low 40 bits are the company's.
        EXPECT_TRUE(HasLine(p.information, "Comany Assigned Extention       : 0189ABCDEFh"));
        EXPECT_FALSE(HasPrefix(p.information, "Capability list ends"));
        EXPECT_FALSE(HasPrefix(p.information, "Extended capability list ends"));

        // The register list walks the same chains.
        if (r.extIndex < 0) continue;
        RegisterList list;
        FillRegisterList(list, &r, session->extRecords.at(static_cast<std::size_t>(r.extIndex)).data());
        ASSERT_EQ(list.caps.size(), 2u);
        EXPECT_EQ(list.caps[1].offset, 0x7C);
        ASSERT_EQ(list.extCaps.size(), 2u);
        EXPECT_EQ(list.extCaps[1].Offset(), 0x140u);
    }
}

TEST(ConfigSpaceEdges, ASpaceOfSixtyFourBytesSaysTheRestIsUnknown) {
    // What a reader without privileges gets: the 64-byte header of a
    // function whose capabilities start at DCh.
    Space s(64);
    s.W(0x00, 0x8086).W(0x02, 0x100E).W(0x04, 0x0007).W(0x06, 0x0010).B(0x0B, 0x02).B(0x0C, 0x10).B(0x0D, 0x40);
    s.D(0x10, 0xFEBC0000).B(0x34, 0xDC).B(0x3C, 0x0B).B(0x3D, 0x01);
    const std::string note = "Only 64 of 256 configuration bytes could be read: bytes 40h-FFh are unknown and show as 00h";
    const std::string walkEnd = "Capability list ends at DCh: past the readable bytes of configuration space";

    auto session = ScanOne(s);
    const PciDeviceRecord& r = *session->functions.front();
    EXPECT_EQ(r.ReadableBytes(), 64u);
    EXPECT_TRUE(r.caps.empty());
    const Pages p = Show(r);
    ASSERT_GT(p.information.Lines().size(), 6u);
    EXPECT_EQ(p.information.Lines()[5].text, note);   // under the headings and the star line
    EXPECT_EQ(p.information.Lines()[5].colour, kErrorColour);
    EXPECT_EQ(ColourOf(p.information, walkEnd), kErrorColour);
    EXPECT_TRUE(HasLine(p.information, "Cache Line Size                 : 16 DWORDs (64 bytes)"));
    EXPECT_EQ(ColourOf(p.layout, note), kErrorColour);

    // A scan file keeps it.
    ScanSession reopened;
    std::string error;
    ASSERT_TRUE(reopened.LoadScanFile(session->SaveScanFile(), &error)) << error;
    ASSERT_EQ(reopened.functions.size(), 1u);
    EXPECT_EQ(reopened.functions.front()->ReadableBytes(), 64u);
    EXPECT_EQ(ColourOf(Show(*reopened.functions.front()).information, note), kErrorColour);

    // All 256 bytes read: no note.
    Space whole(256);
    std::copy(s.b.begin(), s.b.end(), whole.b.begin());
    auto complete = ScanOne(whole);
    EXPECT_EQ(complete->functions.front()->ReadableBytes(), 256u);
    EXPECT_FALSE(HasPrefix(Show(*complete->functions.front()).information, "Only "));
}

TEST(ConfigSpaceEdges, AFunctionThatReadsAllOnesShowsNothingDecoded) {
    // Bus 0, device 7: the configuration address has bit 11 + 7 set.
    const std::string information = "B|Bus 00h : Device 07h : Function 00h\n"
                                    "B|Configuration Space Base Address : 00040000h\n"
                                    "  " + std::string(80, '*') + "\n"
                                    "R|The function reads all ones (FFh): nothing is decoded\n";
    const std::string layout = "B|Bus 00h : Device 07h : Function 00h\n"
                               "B|Configuration Space Base Address : 00040000h\n"
                               "B|\n"
                               "R|The function reads all ones (FFh): nothing is decoded\n";
    for (std::size_t size : {256u, 64u, 4096u}) {
        auto session = ScanOne(Space(size, 0xFF));
        const PciDeviceRecord& r = *session->functions.front();
        EXPECT_EQ(r.HeaderType(), 0xFF) << size;   // as read, not made a header type
        EXPECT_TRUE(r.caps.empty()) << size;
        EXPECT_FALSE(r.IsPcie()) << size;
        const Pages p = Show(r);
        EXPECT_EQ(p.information.Dump(), information) << size;
        EXPECT_EQ(p.layout.Dump(), layout) << size;
        RegisterList list;
        FillRegisterList(list, &r, nullptr);
        EXPECT_TRUE(list.rows.empty()) << size;
        // Not the first function of a multi-function device.
        BusDeviceTree tree;
        tree.Build(*session, Context());
        ASSERT_EQ(tree.Root().children.size(), 1u) << size;
        EXPECT_EQ(tree.Root().children[0]->record, &r) << size;
    }
}

// A function of the given bytes; bytes past FFh go into its extended record.
struct Built {
    std::vector<std::uint8_t> ext = std::vector<std::uint8_t>(kExtRecordSize, 0);
    std::unique_ptr<PciDeviceRecord> record;
};
Built Record(const Space& s) {
    Built out;
    const auto entry = BuildPciScanEntry(s.b.data(), 0, 3, 0, nullptr);
    out.record = BuildPciDeviceRecord(entry.data(), entry.size(), 0);
    if (s.b.size() > 0x100) {
        std::copy(s.b.begin() + 0x100, s.b.end(), out.ext.begin());
        AttachExtRecord(*out.record, out.ext.data(), 0);
    }
    return out;
}

TEST(ConfigSpaceEdges, RegisterBitsAreNamedAsTheRegistersDefineThem) {
    // Power management at 40h: PMCSR_BSE (offset 6) bit 7 BPCC_En, bit 6 B2_B3#.
    auto pm = [](std::uint8_t bse) {
        Space s;
        s.W(0x00, 0x8086).W(0x02, 0x244E).B(0x0E, 0x01).W(0x06, 0x0010).B(0x34, 0x40);
        s.B(0x40, 0x01).B(0x41, 0x00).W(0x42, 0x0002).B(0x46, bse);
        return s;
    };
    // A root port with a slot: PCI Express capabilities 0142h; slot control at 40h + 18h.
    auto slot = [](std::uint16_t control) {
        Space s;
        s.W(0x00, 0x8086).W(0x02, 0x3C02).B(0x0E, 0x01).W(0x06, 0x0010).B(0x34, 0x40);
        s.B(0x40, 0x10).B(0x41, 0x00).W(0x42, 0x0142).W(0x58, control);
        return s;
    };
    // Virtual channel at 100h with one VC: resource capability at 110h, control at 114h.
    auto vc = [](std::uint32_t capability, std::uint32_t control) {
        Space s(4096);
        s.W(0x00, 0x8086).W(0x02, 0x10D3).W(0x06, 0x0010).B(0x34, 0x40).B(0x40, 0x10).W(0x42, 0x0002);
        s.D(0x100, 0x00010002).D(0x110, capability).D(0x114, control);
        return s;
    };
    struct Case {
        const char* name;
        Space space;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"B2_B3# set", pm(0xC0), {"  B2/B3 support for D3hot       : B2 (clock off and Vcc on)"}},
        {"B2_B3# clear", pm(0x80), {"  B2/B3 support for D3hot       : B3 (clock off and Vcc off)"}},
        {"power controller bit set", slot(0x0400), {"  Power Controller Control      : Power Off"}},
        {"power controller bit clear", slot(0x0000), {"  Power Controller Control      : Power On"}},
        {"TC0 only", vc(0, 0x80000001), {"  TC0 mapped to this VC         : Yes", "  TC7 mapped to this VC         : No"}},
        {"TC7 only", vc(0, 0x80000080), {"  TC0 mapped to this VC         : No", "  TC7 mapped to this VC         : Yes"}},
        {"time-based WRR 128", vc(0x10, 0),
         {"  Port WRR with 128 Phases      : No", "  Port Time-based WRR 128 Phases: Yes", "  Port WRR with 256 Phases      : No"}},
        {"WRR 256", vc(0x20, 0),
         {"  Port WRR with 128 Phases      : No", "  Port Time-based WRR 128 Phases: No", "  Port WRR with 256 Phases      : Yes"}},
        {"cache line of 16 DWORDs", Space().W(0x00, 0x8086).B(0x0C, 0x10), {"Cache Line Size                 : 16 DWORDs (64 bytes)"}},
    };
    for (const Case& c : cases) {
        const Built built = Record(c.space);
        const Pages p = Show(*built.record);
        for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(p.information, line)) << c.name << ": " << line;
    }
}

} // namespace
} // namespace busdev
