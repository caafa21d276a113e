// The run's check list as HTML ("CompTestResult.htm"): the front page, the
// component, scenario and (PCI-X) sections with one row per catalogue item,
// and the three implementation tables. Free texts (names, comments) are
// escaped; only the catalogue's own list markup passes.
#include "checker/compliance/ComplianceCatalogue.h"
#include "checker/compliance/ComplianceReport.h"

#include "platform/Files.h"
#include "platform/Text.h"

#include <ctime>

namespace compliance {

namespace {

// Goes in front of a heading or paragraph and starts a new page in print.
constexpr const char* kPageBreak = "<br clear=all style='page-break-before:always'>";
// The non-breaking space gives the paragraph a height; without it browsers would collapse the
// line.
constexpr const char* kSpacer = "<p class=PNormal>&nbsp;</p>";

// The class names here must match those written by the functions below, as a misspelt one silently
// loses its format. The body is 490 points wide and the tables 480. The HTML comment around the
// rules keeps very old browsers from showing them as text.
constexpr const char* kStyle =
    "<!--\n"
    "p.PNormal, li.PNormal, div.PNormal {margin:0cm; font-size:10.0pt; font-family:\"Times New Roman\";}\n"
    "p.PFrontTab, p.PSymbol {margin:0cm; font-size:12.0pt; font-family:\"Times New Roman\";}\n"
    "h1 {margin-top:10.0pt; margin-bottom:0.5cm; width:490.0pt; text-align:center; font-size:16.0pt; "
    "font-family:Arial; font-weight:bold; font-style:italic;}\n"
    "h2 {margin-top:6.0pt; width:490.0pt; font-size:12.0pt; font-family:Arial;}\n"
    "p.PFrontTitle {margin-top:192.0pt; margin-bottom:12.0pt; text-align:right; font-size:30.0pt; "
    "font-family:Arial; font-weight:bold;}\n"
    "p.PFrontRev {margin-top:48.0pt; margin-right:0.5cm; text-align:right; font-size:14.0pt; font-family:Arial; "
    "font-weight:bold;}\n"
    "p.PItalicBlue {margin-top:2.0pt; margin-bottom:2.0pt; font-size:10.0pt; font-family:\"Times New Roman\"; "
    "font-style:italic; color:blue;}\n"
    "table.TableNormal {margin-left:6.0pt; border-collapse:collapse;}\n"
    "tr.TrDisabled {color:gray; page-break-inside:avoid;}\n"
    "tr.TrNormal {page-break-inside:avoid;}\n"
    "th.ThNormal {background:#E5E5E5; font-size:10.0pt; text-align:center; border:solid windowtext 1.0pt; "
    "padding:0cm 3.0pt 0cm 3.0pt;}\n"
    "td.TdNormal {font-size:10.0pt; text-align:left; border:solid windowtext 1.0pt; padding:0cm 3.0pt 0cm 3.0pt;}\n"
    "td.TdFrontTab {font-size:12.0pt; text-align:left; border:none;}\n"
    "caption.CapNormal {font-size:10.0pt;}\n"
    "@page Section1 {size:612.0pt 792.0pt; margin:54.0pt 72.0pt 54.0pt 72.0pt;}\n"
    "div.Section1 {page:Section1; width:490.0pt;}\n"
    "-->";

// The tick is the square root sign, written as a numeric reference because the Windows-1252 code
// page of the written report has no such character. Without a tick the cell is still written, so
// the columns stay in line.
std::string TickCell(int width, bool ticked)
{
    return plat::Format("<TD class=TdNormal style='width:%d.0pt;text-align:center'><P class=PSymbol>", width) +
           (ticked ? "&#8730" : "") + "</P></TD>";
}

// The text is joined on outside the format call, so a percent sign in it does no harm. It goes in
// as markup, which means that a caller with free text must escape it first.
std::string TextCell(int width, const std::string& text)
{
    return plat::Format("<TD class=TdNormal style='width:%d.0pt;text-align:center'><P class=PNormal>", width) + text +
           "</P></TD>";
}

std::string HeaderCell(int width, const char* text)
{
    return plat::Format("<TH class=ThNormal style='width:%d.0pt'>%s</TH>", width, text);
}

// The column widths of each table add up to these 480 points: 25 + 28 + 352 + 3 * 25 for the
// items, 35 + 115 + 280 + 2 * 25 for table 1 and 25 + 130 + 250 + 3 * 25 for the register tables.
// A change to one column needs a counter-change in another.
std::string TableStart() { return plat::Format("<TABLE class=TableNormal cellspacing=0 cellpadding=0 style='width:%d.0pt'>", 480); }

// Both ends of the range belong to the table. The same index picks the result in report.tests and
// the text in the catalogue, so the two must stay in the same order.
void ItemTable(std::string& out, const CompCheckReport& report, int first, int last, int specRevision)
{
    out += TableStart();
    out += "<TR>" + HeaderCell(25, "Run") + HeaderCell(28, "Test") + HeaderCell(352, "Description") +
           HeaderCell(25, "Yes") + HeaderCell(25, "No") + HeaderCell(25, "N/A") + "</TR>";
    for (int i = first; i <= last; ++i) {
        // A report with fewer results than the catalogue has items still lists the item, with a
        // default result. The reference binds to a temporary that lives until the end of this pass
        // of the loop.
        const CompCheckTestResult& r = static_cast<std::size_t>(i) < report.tests.size()
                                           ? report.tests[static_cast<std::size_t>(i)]
                                           : CompCheckTestResult{};
        // Scope decides the colour of the row and nothing else; whether the item ran is shown by
        // the tick in the first cell.
        out += r.InScope ? "<TR class=TrNormal>" : "<TR class=TrDisabled>";
        out += TickCell(25, r.Run);
        // Scenario items are numbered from 1 within their own table, the others show their
        // catalogue id. In the table from 148 to 203 the first row reads 1 and the last 56.
        const bool scenario = i >= 111 && i <= 521;
        out += TextCell(28, scenario ? plat::Format("%d", i - first + 1) : CatalogueId(i));
        std::string text = ChecklistText(i, specRevision);
        // A leading '@' is not meant for the reader. A space takes its place, which HTML does not
        // show at the start of a paragraph.
        if (!text.empty() && text[0] == '@')
            text[0] = ' ';
        // The comment goes into the description cell as a second paragraph, in blue italics, so
        // the row keeps its six columns.
        if (!r.Comment.empty())
            out += plat::Format("<TD class=TdNormal style='width:%d.0pt'><P class=PNormal>", 352) + text +
                   "</P><P class=PItalicBlue>" + plat::EscapeMarkup(r.Comment) + "</P></TD>";
        else
            out += plat::Format("<TD class=TdNormal style='width:%d.0pt'> <P class=PNormal>", 352) + text + "</P></TD>";
        out += TickCell(25, r.Result == kYes);
        out += TickCell(25, r.Result == kNo);
        // An item that did not run may also carry the value for not applicable. Testing Run keeps
        // its answer cells empty instead of claiming a verdict.
        out += TickCell(25, r.Run && r.Result == kNotApplicable);
        out += "</TR>";
    }
    out += "</TABLE>";
}

// Decides whether an implementation table gets its values. It needs a result that exists, ran and
// is applicable; an index beyond the results counts as not shown.
bool Shown(const CompCheckReport& report, int index)
{
    return static_cast<std::size_t>(index) < report.tests.size() && report.tests[static_cast<std::size_t>(index)].Run &&
           report.tests[static_cast<std::size_t>(index)].Result != kNotApplicable;
}

void ImplementationTable1(std::string& out, const CompCheckReport& report)
{
    struct Row {
        const char* location;
        const char* name;
        const char* required;
    };
    // Row i shows report.configHeader[i], so the order here is part of the report's layout and the
    // array needs an entry for each of the 21 rows. Entry 10, for example, is the base address
    // registers.
    static const Row kRows[] = {
        {"00h-01h", "Vendor ID", "Required"},
        {"02h-03h", "Device ID", "Required"},
        {"04h-05h", "Command", "Required"},
        {"06h-07h", "Status", "Required"},
        {"08h", "Revision ID", "Required"},
        {"09h-0Bh", "Class Code", "Required"},
        {"0Ch", "Cache Line Size", "Required by master devices/functions that can generate Memory Write and Invalidate"},
        {"0Dh", "Latency Timer", "Required by masters that can burst more than two data phases"},
        {"0Eh", "Header Type", "Required"},
        {"0Fh", "BIST", "Optional"},
        {"10h-27h", "Base Address Registers", "Required by devices that decode memory or I/O space"},
        {"28h-2Bh", "Cardbus CIS Pointer", "Optional"},
        {"2Ch-2Dh", "Subsystem Vendor ID", "Required"},
        {"2Eh-2Fh", "Subsystem ID", "Required"},
        {"30h-33h", "Expansion ROM Base Address", "Required by devices with an expansion ROM"},
        {"34h", "Capabilities Pointer", "Optional"},
        {"35h-3Bh", "Reserved", "Required to read as 0"},
        {"3Ch", "Interrupt Line", "Required by devices that use an interrupt pin"},
        {"3Dh", "Interrupt Pin", "Optional"},
        {"3Eh", "Min_Gnt", "Optional"},
        {"3Fh", "Max_Lat", "Optional"},
    };
    // Item 0 is the CO0 named in the caption. If it is not shown, the table is printed in grey
    // with its names and requirements but without answers.
    const bool shown = Shown(report, 0);
    out += TableStart();
    out += "<CAPTION class=CapNormal align=bottom><B>Table 1: Implementation of Configuration Space Header "
           "(CO0)</B></CAPTION>";
    out += "<TR>" + HeaderCell(35, "Location") + HeaderCell(115, "Name") + HeaderCell(280, "Required/Optional") +
           HeaderCell(25, "N/A") + HeaderCell(25, "Impl.") + "</TR>";
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const int v = report.configHeader[i];
        out += shown ? "<TR class=TrNormal>" : "<TR class=TrDisabled>";
        out += TextCell(35, kRows[i].location) + TextCell(115, kRows[i].name) + TextCell(280, kRows[i].required);
        out += TickCell(25, shown && v == kNotApplicable);
        // Not applicable leaves this cell empty, since the cell before it already has the tick.
        out += TextCell(25, !shown ? "" : v == kYes ? "Yes" : v == kNo ? "No" : "");
        out += "</TR>";
    }
    out += "</TABLE>";
}

void RegisterTable(std::string& out, const CompCheckReport& report, bool status, int specRevision)
{
    struct Row {
        const char* bit;
        const char* name;
        const char* required;
    };
    // Revision 1 stands for 2.3 and 2 for 3.0; other values count as 2.2, as on the front page.
    // The interrupt disable and interrupt status bits exist from 2.3 on, and this flag decides
    // whether they get rows of their own.
    const bool r22 = specRevision != 1 && specRevision != 2;
    std::vector<Row> rows;
    if (!status) {
        // Values are matched to rows by position. The command register has 11 rows under 2.2 and
        // 12 otherwise, because bit 10 then leaves the reserved range and moves what remains of it
        // one row down.
        rows = {{"0", "I/O Space", "Required by devices that decode I/O space"},
                {"1", "Memory Space", "Required by devices that decode memory space"},
                {"2", "Bus Master", "Required by masters"},
                {"3", "Special Cycles", "Optional"},
                {"4", "Memory Write and Invalidate Enable", "Required by masters that generate Memory Write and Invalidate"},
                {"5", "VGA Palette snoop", "Required by VGA compatible devices"},
                {"6", "Parity Error Response", "Required"},
                {"7", "Wait cycle control", "Optional"},
                {"8", "SERR# enable", "Required by devices with SERR#"},
                {"9", "Fast Back-to-Back Enable", "Optional"}};
        if (r22)
            rows.push_back({"10-15", "Reserved", "Required to read as 0"});
        else {
            rows.push_back({"10", "Interrupt Disable", "Required by devices that use an interrupt pin"});
            rows.push_back({"11-15", "Reserved", "Required to read as 0"});
        }
    } else {
        // The status register has 12 rows under 2.2 and 13 otherwise. The extra row shifts those
        // after it: bit 4 is row 1 under 2.2 but row 2 under the later revisions, so report.status
        // must have been filled for the same revision.
        rows.push_back({r22 ? "0-3" : "0-2", "Reserved", "Required to read as 0"});
        if (!r22)
            rows.push_back({"3", "Interrupt Status", "Required by devices that use an interrupt pin"});
        rows.push_back({"4", "Capabilities List", "Required by devices with a capability list"});
        rows.push_back({"5", "66 MHz Capable", "Required by 66 MHz devices"});
        rows.push_back({"6", "Reserved", "Required to read as 0"});
        rows.push_back({"7", "Fast Back-to-Back Capable", "Optional"});
        rows.push_back({"8", r22 ? "Data Parity Detected" : "Master Data Parity Error", "Required by masters"});
        rows.push_back({"9-10", "DEVSEL Timing", "Required"});
        rows.push_back({"11", "Signaled Target Abort", "Required by targets that signal Target-Abort"});
        rows.push_back({"12", "Received Target Abort", "Required by masters"});
        rows.push_back({"13", "Received Master Abort", "Required by masters"});
        rows.push_back({"14", "Signaled System Error", "Required by devices with SERR#"});
        rows.push_back({"15", "Detected Parity Error", "Required"});
    }
    // Items 26 and 23 are the DS0 and DC0 named in the captions, and their results decide whether
    // the table is filled.
    const bool shown = Shown(report, status ? 26 : 23);
    out += TableStart();
    out += status ? "<CAPTION class=CapNormal align=bottom><B>Table 3: Implementation of Status Register Bits "
                    "(DS0)</B></CAPTION>"
                  : "<CAPTION class=CapNormal align=bottom><B>Table 2: Implementation of Command Register Bits "
                    "(DC0)</B></CAPTION>";
    out += "<TR>" + HeaderCell(25, "Bit") + HeaderCell(130, "Name") + HeaderCell(250, "Required/Optional") +
           HeaderCell(25, "N/A") + HeaderCell(25, "Target") + HeaderCell(25, "Master") + "</TR>";
    // Yes gives a tick, No an empty cell, and the remaining value the letters N/A. A table that is
    // not shown gets empty cells whatever the values are.
    auto role = [&](int v, int width) {
        if (!shown || v == kNo)
            return TextCell(width, "");
        return v == kYes ? TickCell(width, true) : TextCell(width, "N/A");
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The bound of 12 is the largest number of command rows; a row beyond it would get default
        // values rather than read past them.
        const CompCheckRegisterRow& v = status ? report.status[i] : (i < 12 ? report.command[i] : CompCheckRegisterRow{});
        out += shown ? "<TR class=TrNormal>" : "<TR class=TrDisabled>";
        out += TextCell(25, rows[i].bit) + TextCell(130, rows[i].name) + TextCell(250, rows[i].required);
        // The combined value covers target and master together, so this tick can stand beside role
        // cells that have their own values.
        out += TickCell(25, shown && v.combined == kNotApplicable);
        out += role(v.target, 25) + role(v.master, 25);
        out += "</TR>";
    }
    out += "</TABLE>";
}

// The first index is more than a range limit. The code below also recognises sections by it: 0, 23
// and 26 bring an implementation table, 455 stays on its page, 518 depends on the revision and 597
// has its own layout. Renumbering the catalogue means changing those tests too.
struct Section {
    int level;            // 1 H1, 2 H2
    const char* heading;
    const char* intro;    // or null
    int first;            // item table, -1 none
    int last;
};

// Levels other than 1 become H2. The text goes into the page as it stands, so it has to be markup
// already.
void Heading(std::string& out, int level, const std::string& text, bool pageBreak)
{
    if (pageBreak)
        out += kPageBreak;
    out += plat::Format(level == 1 ? "<H1>%s</H1>" : "<H2>%s</H2>", text.c_str());
}

} // namespace

// Builds the whole page in memory and touches no file. The result is handled as UTF-8 although its
// head names windows-1252, so it suits a browser only after the conversion in WriteHtmlReport.
std::string BuildHtmlReport(const CompCheckReport& report, bool pcix, int specRevision, std::int64_t generated)
{
    const std::time_t t = static_cast<std::time_t>(generated);
    std::tm local{};
    // Fills the caller's own structure instead of a shared static one, so another thread asking
    // for the time cannot change it. The report shows local time.
    localtime_r(&t, &local);
    // The format needs 19 characters and the closing zero, so 32 bytes are enough.
    char when[32] = {};
    std::strftime(when, sizeof when, "%d/%m/%Y %H:%M:%S", &local);
    const char* title = pcix ? "PCI-X Compliance Checklist" : "PCI Compliance Checklist";
    // The charset named here has to agree with the code page to which WriteHtmlReport converts the
    // text. If one changes alone, accented names come out wrong.
    std::string out = "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\"><META "
                      "name=Generator content=\"TRELAX Quorbit\"><TITLE>";
    out += title;
    out += "</TITLE><STYLE>";
    out += kStyle;
    out += "</STYLE></HEAD><BODY lang=EN-US>";
    // The front page.
    out += "<DIV class=Section1><H2><SPAN style='font-weight:normal'>&nbsp;</SPAN></H2><H2><SPAN "
           "style='font-weight:normal'>&nbsp;</SPAN></H2><DIV style='width:480.0pt;border:none;border-top:solid "
           "windowtext 6.0pt;padding:1.0pt 0cm 0cm 0cm'><P class=PFrontTitle><SPAN "
           "style='font-weight:normal'><BR></SPAN>";
    out += title;
    out += "</P></DIV><P class=PNormal>&nbsp;</P><P class=PFrontRev>";
    out += specRevision == 1 ? "PCI Spec. Rev. 2.3" : specRevision == 2 ? "PCI Spec. Rev. 3.0" : "PCI Spec. Rev. 2.2";
    if (pcix)
        out += "<BR>PCI-X Spec. Rev. 1.0b";
    out += "</P><P></P>";
    out += "<TABLE class=TableNormal border=0 cellspacing=0 cellpadding=0>";
    // The vendor and device names come from outside and may hold characters such as < or &, so
    // they are escaped here, before the loop joins them into the table as markup.
    const std::pair<const char*, std::string> front[] = {
        {"Vendor :", plat::EscapeMarkup(report.vendor)},
        {"Device : ", plat::EscapeMarkup(report.device)},
        {"Function :", plat::Format("%u", report.functionNo)}};
    for (const auto& [label, value] : front)
        out += std::string("<TR><TD class=TdFrontTab><P class=PFrontTab>") + label +
               "</P></TD><TD class=TdFrontTab><P class=PFrontTab>" + value + "</P></TD></TR>";
    out += "</TABLE><TABLE class=TableNormal border=0 cellspacing=0 cellpadding=0><TR><TD class=TdFrontTab><P "
           "class=PFrontTab>";
    out += plat::Format("Report generated on %s by Quorbit software from TRELAX", when);
    out += "</P></TD></TR></TABLE><P class=PNormal align=center>&nbsp;</P></DIV>";

    // The body.
    out += kPageBreak;
    out += "<DIV class=Section1>";
    // The item ranges follow one another from 0 to 521. Item 22 belongs to revision 3.0 alone, so
    // the first range ends at 21 otherwise. Entries with -1 are bare headings whose items follow
    // in the level 2 entries after them.
    const Section kComponent[] = {
        {1, "Component Configuration Checklist", nullptr, -1, -1},
        {2, "Organization", nullptr, 0, specRevision == 2 ? 22 : 21},
        {2, "Device Control", nullptr, 23, 25},
        {2, "Device Status", nullptr, 26, 30},
        {2, "Base Addresses", nullptr, 31, 36},
        {2, "VGA Devices", nullptr, 37, 42},
        {1, "General Component Protocol Checklist (Master)",
         "The following checklist is filled out as a general verification of  the IUT's protocol compliance. This "
         "checklist applies to all master operations.",
         43, 73},
        {1, "General Component Protocol Checklist (Target)",
         "The following checklist is filled out as a general verification of  the IUT's protocol compliance. This "
         "checklist applies to all target operations.",
         74, 110},
        {1, "Component Protocol Checklist for a Master Device", nullptr, -1, -1},
        {2, "Scenario: 1.1 PCI Device Speed (as indicated by DEVSEL) Tests", nullptr, 111, 147},
        {2, "Scenario: 1.2 PCI Bus Target Abort Cycles", nullptr, 148, 203},
        {2, "Scenario: 1.3 PCI Bus Target Retry Cycles", nullptr, 204, 231},
        {2, "Scenario: 1.4 PCI Bus Single Data Phase Disconnect Cycles", nullptr, 232, 259},
        {2, "Scenario: 1.5. PCI Bus Multi-Data Phase Target Abort Cycles", nullptr, 260, 331},
        {2, "Scenario: 1.6. PCI Bus Multi-Data Phase Retry Cycles", nullptr, 332, 367},
        {2, "Scenario: 1.7. PCI Bus Multi-Data Phase Disconnect Cycles", nullptr, 368, 403},
        {2, "Scenario: 1.8 Multi-Data Phase & TRDY# Cycles", nullptr, 404, 445},
        {2, "Scenario: 1.9 Bus Data Parity Error Single Cycles", nullptr, 446, 454},
        {2, "Scenario: 1.10 Bus Data Parity Error Multi-Data Phase Cycles", nullptr, 455, 468},
        {2, "Scenario: 1.11 Bus Master Timeout", nullptr, 469, 477},
        {2, "Scenario: 1.13. PCI Bus Master Parking", nullptr, 478, 481},
        {2, "Scenario: 1.14. PCI Bus Master Arbitration", nullptr, 482, 482},
        {1, "Component Protocol Checklist for a Target Device", nullptr, -1, -1},
        {2, "Scenario: 2.1. Target Reception Of An Interrupt Cycle", nullptr, 483, 484},
        {2, "Scenario: 2.2. Target Reception Of Special Cycle", nullptr, 485, 486},
        {2, "Scenario: 2.3. Target Detection Of Address And Data Parity Error For Special Cycle", nullptr, 487, 489},
        {2, "Scenario: 2.4. Target Reception Of I/O Cycles With Legal And Illegal Byte Enables", nullptr, 490, 493},
        {2, "Scenario: 2.5. Target Ignores Reserved Commands", nullptr, 494, 496},
        {2, "Scenario: 2.6. Target Receives Configuration Cycles ", nullptr, 497, 501},
        {2, "Scenario: 2.7. Target Receives I/O Cycles With Address And Data Parity Errors", nullptr, 502, 503},
        {2, "Scenario: 2.8. Target Gets Config. Cycles With Address And Data Parity Errors", nullptr, 504, 505},
        {2, "Scenario: 2.9. Target Receives Memory Cycles", nullptr, 506, 511},
        {2, "Scenario: 2.10. Target Gets  Memory Cycles With Address And Data Parity Errors", nullptr, 512, 513},
        {2, "Scenario: 2.11. Target Gets  Fast Back To Back Cycles", nullptr, 514, 517},
        {2, "Scenario: 2.12. Target Gets Cycles With IRDY Used For Data Stepping", nullptr, 518, 521},
    };
    // The body has just begun on a new page, so the first main heading must not ask for another
    // break; that would leave an empty page.
    bool firstH1 = true;
    // Keeps the first subheading on the page of its main heading. Organization follows its heading
    // directly, while Device Control, the next one, starts a new page.
    bool firstUnderH1 = false;
    auto section = [&](const Section& s) {
        if (s.level == 1) {
            Heading(out, 1, s.heading, !firstH1);
            firstH1 = false;
            firstUnderH1 = true;
        } else {
            // Scenario 1.10 stays on the page of scenario 1.9, whose table has just nine rows.
            const bool noBreak = firstUnderH1 || s.first == 455;
            Heading(out, 2, s.heading, !noBreak);
            firstUnderH1 = false;
            out += kSpacer;
        }
        if (s.intro) {
            out += plat::Format("<P class=%s>%s</P>", "PNormal", s.intro);
            out += kSpacer;
        }
        if (s.first >= 0)
            ItemTable(out, report, s.first, s.last, specRevision);
        // Item 0 opens the Organization table, which the header table follows. The two register
        // tables follow the items of Device Control and Device Status in the same way.
        if (s.first == 0) {
            out += kSpacer;
            ImplementationTable1(out, report);
        } else if (s.first == 23 || s.first == 26) {
            out += kSpacer;
            RegisterTable(out, report, s.first == 26, specRevision);
        }
    };
    for (const Section& s : kComponent) {
        // The section is left out as a whole, heading included, so no empty table remains and the
        // numbers of the other scenarios do not change.
        if (s.first == 518 && specRevision != 0)
            continue;   // scenario 2.12 is a 2.2 item only
        section(s);
    }
    if (pcix) {
        // The common opening of the introductions that follow; each adds the sentences for its own
        // checklist.
        const std::string p =
            "The following checklist is to be filled out as a general verification of  the IUT's protocol compliance.";
        // The sections below keep pointers into these strings, so the array must live as long as
        // they are used and must not be changed in between.
        const std::string texts[] = {
            "The following checklist is to be filled out as a general verification of the IUT's protocol compliance",
            p + " This checklist applies to all initiator operations.",
            p + " This checklist applies to all target operations.",
            p + "  The checklist applies to all simple devices, as defined in PCI-X 1.0a.",
            p + "  This checklist applies to all configuration transactions.  Rules designated for initiators do not "
                "apply to devices that do not initiate configuration transactions.  Rules designated for targets do "
                "not apply to devices such as host bridges that are never addressed by a configuration transactions.",
            p + "  Rules designated for initiators do not apply to devices that do not initiate transactions.  Rules "
                "designated for targets do not apply to devices that do not check parity.",
            p + "  Rules designated for initiators do not apply to devices that do not initiate transactions.  Rules "
                "designated for 64-bit transactions do not apply to devices that are always 32 bits wide.",
            p + "  Rules designated for initiators do not apply to devices that do not initiate transactions.  Rules "
                "designated for completers do not apply to devices that never signal Split Response.",
            p + "  This checklist applies only to PCI-X bridge devices (Type 01h header)."};
        // The ranges continue where the PCI part ends, from 522 to 702 without a gap. These are
        // all main headings, so each one starts a new page.
        const Section kPcix[] = {
            {1, "General PCI-X Protocol Checklist", texts[0].c_str(), 522, 547},
            {1, "PCI-X Initiator Checklist", texts[1].c_str(), 548, 571},
            {1, "PCI-X Target Checklist", texts[2].c_str(), 572, 593},
            {1, "PCI-X Simple Device Checklist", texts[3].c_str(), 594, 596},
            {1, "PCI-X Bus Arbitration Checklist", nullptr, 597, 612},
            {1, "PCI-X Configuration Checklist", texts[4].c_str(), 613, 624},
            {1, "PCI-X Error Checklist", texts[5].c_str(), 625, 638},
            {1, "PCI-X Bus Width Checklist", texts[6].c_str(), 639, 661},
            {1, "PCI-X Split Transaction Checklist", texts[7].c_str(), 662, 684},
            {1, "Interoperability and Initialization Checks", texts[7].c_str(), 685, 693},
            {1, "PCI-X Bridge Checklist", texts[8].c_str(), 694, 702},
        };
        for (const Section& s : kPcix) {
            // The bus arbitration checklist goes around the common path because its items form two
            // tables, each with a sentence that depends on the report.
            if (s.first != 597) {
                section(s);
                continue;
            }
            Heading(out, 1, s.heading, true);
            out += plat::Format("<P class=%s>%s</P>", "PNormal",
                                "The following checklist applies to bus arbitration.  Some rules apply to all "
                                "initiators and some apply only if the device includes the bus arbiter, as indicated "
                                "below.");
            out += kSpacer;
            // The flag changes the wording alone. Items 597 to 603 are listed for a device that is
            // no initiator as well, and their own results tell whether they applied.
            out += plat::Format("<P class=%s>%s</P>", "PNormal",
                                report.IsInitiator
                                    ? "The following items apply to all initiators.  The device <EM>is</EM> an "
                                      "initiator."
                                    : "The following items apply to all initiators.  The device is <EM>not</EM> an "
                                      "initiator.");
            out += kSpacer;
            ItemTable(out, report, 597, 603, specRevision);
            out += kPageBreak;
            // The second half, items 604 to 612, starts on its own page and works in the same way
            // for the bus arbiter.
            out += plat::Format("<P class=%s>%s</P>", "PNormal",
                                report.IncludesArbiter
                                    ? "The following items apply only if the device includes the bus arbiter.  The "
                                      "device <EM>includes</EM> the arbiter."
                                    : "The following items apply only if the device includes the bus arbiter.  The "
                                      "device does <EM>not</EM> include the arbiter.");
            out += kSpacer;
            ItemTable(out, report, 604, 612, specRevision);
        }
    }
    out += "</DIV>";
    out += "</BODY></HTML>";
    return out;
}

bool WriteHtmlReport(const std::string& path, const CompCheckReport& report, bool pcix, int specRevision,
                     std::int64_t generated)
{
    // Without a path nothing is built or written, and the caller gets the same false as for a
    // failed write.
    if (path.empty())
        return false;
    // The conversion comes last and covers the whole page, so everything before it can work in
    // UTF-8. The outcome of the write is handed on to the caller unchanged.
    return plat::WriteFileAtomic(path, plat::Utf8ToCp1252(BuildHtmlReport(report, pcix, specRevision, generated)));
}

} // namespace compliance
