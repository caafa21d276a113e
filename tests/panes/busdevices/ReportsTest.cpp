/*
 * Checks the text pages for a device: information, header layout, VPD and the heading. The reports
 * append lines to a RecordingSink, which keeps text, colour and scroll count, so the cases can
 * compare complete pages with golden files or look for single lines. The information page is built
 * in two steps: ShowPciInformation clears and fills it, then ShowExtendedCapabilities appends to
 * it, so the calls must come in that order. Fixtures are chosen by index, and their order matters.
 */
#include "panes/busdevices/Reports.h"

#include "Fixtures.h"
#include "GoldenSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace busdev {
namespace {

using test::kNameFolder;

// An arbitrary colour given to the sinks as their normal text colour. Lines that carry it can be
// told apart from coloured ones, and a report that fails to restore it is noticed.
constexpr std::uint32_t kPageColour = 0x123456;

struct Pages {
    RecordingSink information{kPageColour}, layout{kPageColour}, vpd{kPageColour};
};

ReportContext Context(std::uint32_t busKind = 0) { return {kNameFolder, busKind}; }

// Runs the PCI reports in the order the information page needs: the extended section goes to the
// same sink and would be lost if ShowPciInformation cleared the page after it.
Pages ShowPci(const PciDeviceRecord* r, std::uint32_t busKind) {
    Pages p;
    ShowPciInformation(p.information, r, Context(busKind));
    ShowExtendedCapabilities(p.information, r, Context(busKind));
    ShowPciHeaderLayout(p.layout, r, Context(busKind));
    ShowVpdInformation(p.vpd, r);
    return p;
}

std::string Dump(const Pages& p) {
    return "== Information ==\n" + p.information.Dump() + "== Header Layout ==\n" + p.layout.Dump() +
           "== VPD Capabilities ==\n" + p.vpd.Dump();
}

// Compares whole lines, so column padding and trailing blanks in the expected strings count.
bool HasLine(const RecordingSink& s, const std::string& line) {
    return std::any_of(s.Lines().begin(), s.Lines().end(), [&](const RecordingSink::Line& l) { return l.text == line; });
}

TEST(Reports, EveryPciFixtureMatchesItsGolden) {
    for (const auto& f : test::PciFixtures()) {
        auto r = test::BuildFixture(f);
        // The raw bytes are copied first because some reports adjust a value for display, such as
        // the size of an I/O BAR, and must do so without touching the record.
        const auto before = r->entry;
        const Pages p = ShowPci(r.get(), f.busKind);
        EXPECT_EQ(r->entry, before) << f.name << ": a report wrote its record";
        // Reports that switch colour for a line have to switch back, or later text on the page
        // would take the wrong colour.
        EXPECT_EQ(p.information.TextColour(), kPageColour);
        test::ExpectGolden(f.name, Dump(p));
    }
}

TEST(Reports, EveryVmeFixtureMatchesItsGolden) {
    for (const auto& f : test::VmeFixtures()) {
        Pages p;
        ShowVmeInformation(p.information, &f.entry, Context());
        ShowVmeHeaderLayout(p.layout, &f.entry, Context());
        test::ExpectGolden(f.name, Dump(p));
        for (const auto& l : p.layout.Lines())
            if (!l.text.empty() && l.colour == kPageColour) {
                EXPECT_EQ(l.text.size(), 99u) << f.name << ": " << l.text;
            }
    }
}

TEST(Reports, HeaderEdgeCases) {
    auto fixtures = test::PciFixtures();
    auto t0 = test::BuildFixture(fixtures[0]);
    const Pages p = ShowPci(t0.get(), 0);
    const auto& info = p.information;
    // BIST 88h passes; subsystem vendor 0 with subsystem 1 gives the two lines.
    EXPECT_TRUE(HasLine(info, "Built-In Self-Test              : Passed"));
    EXPECT_TRUE(HasLine(info, "Subvendor ID                    : 0000 Zero Vendor"));
    // Bit 7 of the header type marks a multi-function device, and the remaining bits give the
    // layout: 80h is type 0 with that bit set.
    EXPECT_TRUE(HasLine(info, "Header Type                     : 80h Standard Device, Multiple functions"));
    // The 64-bit BAR pair, the trimmed I/O size and the 32-bit memory BAR.
    EXPECT_TRUE(HasLine(info, " 0  MEM  Enabled   F0000000h   F00FFFFFh   00100000h   1 MBytes, 64 bit lower part, Prefetchable"));
    // The upper half of a 64-bit BAR gets a row of its own. Its value 1 stands above the F0000000h
    // of row 0, which makes the full address 1F0000000h.
    EXPECT_TRUE(HasLine(info, " 1  MEM            00000001h   00000001h   00000000h   64 bit upper part"));
    // The stored sizing value is FFFF0020h. Its low 16 bits give the size of 20h, so the range
    // ends at E000h + 20h - 1 = E01Fh.
    EXPECT_TRUE(HasLine(info, " 2  I/O  Enabled   0000E000h   0000E01Fh   00000020h   32 Bytes"));
    // MIN_GNT counts quarter microseconds, so 4.00 corresponds to a register value of 10h.
    EXPECT_TRUE(HasLine(info, "MIN_GNT                         : 4.00  micro-secs"));
    EXPECT_TRUE(HasLine(info, "MAX_LAT                         : No requirement"));
    EXPECT_EQ(t0->BarSize(2), 0xFFFF0020u);   // the record keeps its sizing value
    // The capability sections in chain order, MSI-X without a closing blank line.
    EXPECT_TRUE(HasLine(info, "  States that may assert PME#   : D0, D3hot, D3cold, "));
    // 19h is 25, and a scale of 0.1 turns it into 2.5 watts.
    EXPECT_TRUE(HasLine(info, "State dependent data requested  : 19h(Scaled: 2.5 Watts"));
    // The upper address dword, 1, is printed directly ahead of the lower one, FEE00000h.
    EXPECT_TRUE(HasLine(info, "Message Address                 : 1FEE00000h"));
    EXPECT_TRUE(HasLine(info, "  Length of Data                : 1 Byte"));
    EXPECT_TRUE(HasLine(info, "  ENUM# Interrupt Mask          : Masked"));
    EXPECT_TRUE(HasLine(info, "  Table Size                    : 8"));
    // An ID without a section of its own still gets a heading and its number, so the capability
    // does not vanish from the page.
    EXPECT_TRUE(HasLine(info, "Unknown Capability List Found"));
    EXPECT_TRUE(HasLine(info, "  Capability ID                 : 13h"));
    EXPECT_TRUE(HasLine(info, "  Capability ID                 : 00h"));   // the entry after it is empty
    EXPECT_EQ(info.Lines().back().text, "");
    EXPECT_GE(info.Scrolls(), 1);

    auto bridge = test::BuildFixture(fixtures[1]);
    const Pages b = ShowPci(bridge.get(), kBusKindPcix);
    EXPECT_TRUE(HasLine(b.information, "Header Type                     : 81h Bridge Device, Multiple functions"));
    EXPECT_TRUE(HasLine(b.information, "Built-In Self-Test              : Failed with code 41h"));
    // The window size comes from both ends: 2FFFh - 2000h + 1 = 1000h, which is 4 KBytes.
    EXPECT_TRUE(HasLine(b.information, " I/O               2000h               2FFFh               1000h   4 KBytes, 16-bit"));
    EXPECT_TRUE(HasLine(b.information, "  Device Select timing          : B"));
    EXPECT_TRUE(HasLine(b.information, "ECC Address Register            : 00000002h00001000h"));
    EXPECT_TRUE(HasLine(b.layout, "Configuration Space Base Address : 0000F000h"));

    auto cardbus = test::BuildFixture(fixtures[2]);
    const Pages c = ShowPci(cardbus.get(), 0);
    EXPECT_FALSE(HasLine(c.information, "PCI-X Capabilities"));
    EXPECT_TRUE(HasLine(c.information, "  Received System Error         : Yes"));
    EXPECT_TRUE(HasLine(c.information, "  Memory Type for Range 0       : Prefetchable"));
    EXPECT_EQ(std::count_if(c.layout.Lines().begin(), c.layout.Lines().end(),
                            [](const RecordingSink::Line& l) { return l.text.find("Reserved : ") != std::string::npos; }),
              14 + 1);   // fourteen reserved dwords 48h-7Ch and the reserved byte at 15h
}

TEST(Reports, PcieAndExtendedSections) {
    auto fixtures = test::PciFixtures();
    auto root = test::BuildFixture(fixtures[3]);
    const Pages p = ShowPci(root.get(), 0);
    const auto& info = p.information;
    EXPECT_TRUE(HasLine(info, "  Device Port Type              : Root Port"));
    EXPECT_TRUE(HasLine(info, "  Captured Slot Power Limit     : 2500mW"));
    EXPECT_TRUE(HasLine(info, "  PME Status                    : PME Pending"));
    EXPECT_TRUE(HasLine(info, "Root Error Command              : 00000007h"));
    // A requester ID holds the bus in its high byte and device and function below it: 0100h is bus
    // 1, device 0, function 0.
    EXPECT_TRUE(HasLine(info, "Uncorrectable Error Source REQID: 0100h"));
    EXPECT_TRUE(HasLine(info, "  Arbitration Table Enrtry Size : 4  bits"));
    // Phases are printed from the highest number down, so Ph000 ends the row.
    EXPECT_TRUE(HasLine(info, "Ph003 0   Ph002 1   Ph001 2   Ph000 3"));
    // The name is looked up in the folder carried by the context; 08002Bh is the company part of
    // the identifier.
    EXPECT_TRUE(HasLine(info, "IEEE Company ID                 : 08002B - Digital Equipment"));
    EXPECT_TRUE(HasLine(info, "     3.3V      D0    PME Aux          Default Sub State 2500mW"));
    EXPECT_TRUE(HasLine(info, "Unknown PCI Express Extended Capability List Found"));
    EXPECT_TRUE(HasLine(info, "  Capability ID                 : 000Bh"));
    // An endpoint's AER shows no root block.
    auto vpd = test::BuildFixture(fixtures[4]);
    const Pages e = ShowPci(vpd.get(), 0);
    EXPECT_TRUE(HasLine(e.information, "  Device Port Type              : PCI Express Endpoint"));
    EXPECT_FALSE(HasLine(e.information, "Slot Capabilities Register      : 00000000h"));
}

TEST(Reports, WalkEndsAreMarkedInRed) {
    auto fixtures = test::PciFixtures();
    auto loop = test::BuildFixture(fixtures[7]);
    RecordingSink info(kPageColour);
    ShowPciInformation(info, loop.get(), Context());
    ASSERT_FALSE(info.Lines().empty());
    // The message names the offset that would have been visited twice and must come last on the
    // page, in the error colour.
    EXPECT_EQ(info.Lines().back().text, "Capability list ends at 40h: pointer loops");
    EXPECT_EQ(info.Lines().back().colour, kErrorColour);
    auto header = test::BuildFixture(fixtures[8]);
    RecordingSink info2(kPageColour);
    ShowPciInformation(info2, header.get(), Context());
    ShowExtendedCapabilities(info2, header.get(), Context());
    // Here the message is searched for in the whole page, because the extended section was
    // appended after it and supplies the last line.
    EXPECT_TRUE(HasLine(info2, "Capability list ends at 20h: pointer into the header"));
    EXPECT_EQ(info2.Lines().back().text, "Extended capability list ends at 100h: pointer loops");
}

TEST(Reports, VpdListing) {
    auto fixtures = test::PciFixtures();
    auto r = test::BuildFixture(fixtures[4]);
    RecordingSink page(kPageColour);
    ShowVpdInformation(page, r.get());
    EXPECT_TRUE(HasLine(page, "Identifier String             : ABCDE"));
    EXPECT_TRUE(HasLine(page, "   Serial Number              : SN0001"));
    EXPECT_TRUE(HasLine(page, "      Checksum is Correct"));
    EXPECT_TRUE(HasLine(page, "      02h    03h"));
    EXPECT_TRUE(HasLine(page, "   Asset Tag Identifier       : ASSET-7"));
    EXPECT_TRUE(HasLine(page, "   Unknown Read/Write Keyword : "));
    // Both damaged fixtures must end with the same error line. The loop index is part of the
    // failure text, so a failing run shows which one broke.
    for (std::size_t k : {5u, 6u}) {
        auto bad = test::BuildFixture(fixtures[k]);
        RecordingSink b(kPageColour);
        ShowVpdInformation(b, bad.get());
        ASSERT_FALSE(b.Lines().empty()) << k;
        EXPECT_EQ(b.Lines().back().text, "   VPD data ends inside a resource") << k;
        EXPECT_EQ(b.Lines().back().colour, kErrorColour);
    }
    // Not attached yet: empty and scrolled; no VPD capability: empty, not scrolled.
    test::Config c(0x10B5, 0x9054, 0);
    c.CapPointer(0x40).Cap(0x40, 3, 0);
    const auto entry = c.Entry();
    // Building the record notes the VPD capability but brings no data with it; that arrives later
    // as a separate record.
    auto pending = BuildPciDeviceRecord(entry.data(), entry.size(), 0);
    RecordingSink empty(kPageColour);
    ShowVpdInformation(empty, pending.get());
    EXPECT_TRUE(empty.Lines().empty());
    EXPECT_EQ(empty.Scrolls(), 1);
    auto none = test::BuildFixture(fixtures[0]);
    RecordingSink untouched(kPageColour);
    ShowVpdInformation(untouched, none.get());
    EXPECT_EQ(untouched.Scrolls(), 0);
}

TEST(Reports, NoRecordClearsAndScrolls) {
    RecordingSink page(kPageColour);
    // The old line makes clearing visible: without it an empty page would prove nothing.
    page.Append("old");
    ShowPciInformation(page, nullptr, Context());
    EXPECT_TRUE(page.Lines().empty());
    EXPECT_EQ(page.Scrolls(), 1);
    page.Append("old");
    ShowExtendedCapabilities(page, nullptr, Context());
    // A null record leaves the page alone here, since this report continues a page that
    // ShowPciInformation has already cleared.
    EXPECT_EQ(page.Lines().size(), 1u);
    ShowPciHeaderLayout(page, nullptr, Context());
    EXPECT_TRUE(page.Lines().empty());
    ShowVmeInformation(page, nullptr, Context());
    ShowVmeHeaderLayout(page, nullptr, Context());
    EXPECT_TRUE(page.Lines().empty());
}

TEST(Reports, PageKeepsTheLastThousandLines) {
    auto r = test::BuildFixture(test::LargeFixture());
    // Both capability lists are at their limit of 21 entries, which gives enough text to exceed
    // the page limit.
    ASSERT_EQ(r->caps.size(), 21u);
    ASSERT_EQ(r->extCaps->entries.size(), 21u);
    // The second argument is the line limit. The first sink gets one too large to matter and
    // serves as the reference for the second, which uses the default.
    RecordingSink unlimited(kPageColour, 1000000), page(kPageColour);
    for (RecordingSink* s : {&unlimited, &page}) {
        ShowPciInformation(*s, r.get(), Context());
        ShowExtendedCapabilities(*s, r.get(), Context());
    }
    // Must be an ASSERT: the comparison below steps back 1000 lines from the end of the reference,
    // which is valid only if it has that many.
    ASSERT_GT(unlimited.Lines().size(), 1000u);
    ASSERT_EQ(page.Lines().size(), 1000u);
    // The limit drops the oldest lines and keeps text and colour of the rest, so the page equals
    // the tail of the reference.
    EXPECT_TRUE(std::equal(page.Lines().begin(), page.Lines().end(), unlimited.Lines().end() - 1000,
                           [](const auto& a, const auto& b) { return a.text == b.text && a.colour == b.colour; }));
}

TEST(Reports, DeviceHeadingGoesToBothPages) {
    auto r = test::BuildFixture(test::PciFixtures()[0]);
    RecordingSink info, layout;
    ShowDeviceHeading(info, layout, *r, Context());
    ASSERT_EQ(info.Lines().size(), 8u);
    // Names go to the page unescaped; markup characters appear as they are.
    EXPECT_EQ(info.Lines()[1].text, "Widget <5678> & Co");
    EXPECT_EQ(info.Lines()[3].text, "Bus 00h : Device 03h : Function 01h");
    EXPECT_EQ(info.Lines()[5].text, "Vendor ID                     : 1234 Test <Vendor> & \"Sons\"");
    EXPECT_EQ(info.Dump(), layout.Dump());
}

} // namespace
} // namespace busdev
