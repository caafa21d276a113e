// The check list as HTML: sections by bus mode and revision, the item rows,
// the implementation tables greyed when their item did not run, free texts
// escaped and the file written as windows-1252.
#include "checker/compliance/ComplianceReport.h"

#include "ScriptTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace compliance;

namespace {

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The text between the heading and the next heading.
std::string SectionOf(const std::string& html, const std::string& heading)
{
    const std::size_t at = html.find(heading);
    if (at == std::string::npos)
        return {};
    const std::size_t next = std::min(html.find("<H1>", at + heading.size()), html.find("<H2>", at + heading.size()));
    return html.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

CompCheckReport Record()
{
    CompCheckReport r;
    r.vendor = "0x8086 Acme <script>alert(1)</script>";
    r.device = "0x1234 Café";
    r.functionNo = 2;
    r.tests[1].InScope = true;
    r.tests[1].Run = true;
    r.tests[1].Result = kYes;
    r.tests[1].Comment = "Value <b>0x5</b> & more";
    r.tests[111].InScope = true;
    r.tests[112].Run = true;
    r.tests[112].Result = kNotApplicable;
    return r;
}

} // namespace

TEST(ComplianceHtmlReport, PciSectionsByRevision)
{
    const CompCheckReport r = Record();
    const std::string pci22 = BuildHtmlReport(r, false, 0, 0);
    EXPECT_EQ(pci22.rfind("<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\">", 0),
              0u);
    EXPECT_NE(pci22.find("<TITLE>PCI Compliance Checklist</TITLE>"), std::string::npos);
    EXPECT_NE(pci22.find("PCI Spec. Rev. 2.2</P>"), std::string::npos);
    EXPECT_EQ(pci22.find("PCI-X Spec. Rev. 1.0b"), std::string::npos);
    EXPECT_EQ(pci22.find("General PCI-X Protocol Checklist"), std::string::npos);
    EXPECT_NE(pci22.find("<H2>Scenario: 2.12. Target Gets Cycles With IRDY Used For Data Stepping</H2>"),
              std::string::npos);
    const std::string pci30 = BuildHtmlReport(r, false, 2, 0);
    EXPECT_EQ(pci30.find("Scenario: 2.12."), std::string::npos);
    EXPECT_EQ(BuildHtmlReport(r, false, 1, 0).find("Scenario: 2.12."), std::string::npos);
    // Organization ends at CO16C, for 3.0 at CO17.
    const std::string org22 = SectionOf(pci22, "<H2>Organization</H2>");
    const std::string org30 = SectionOf(pci30, "<H2>Organization</H2>");
    EXPECT_NE(org22.find(">CO16C<"), std::string::npos);
    EXPECT_EQ(org22.find(">CO17<"), std::string::npos);
    EXPECT_NE(org30.find(">CO17<"), std::string::npos);
    EXPECT_EQ(Count(org22, "<TR class="), 22 + 21);   // the items, then Table 1's rows
    // CO0 did not run: Table 1 is grey, its cells blank.
    const std::string table1 = org22.substr(org22.find("Table 1: Implementation of Configuration Space Header (CO0)"));
    EXPECT_EQ(Count(table1, "<TR class=TrDisabled>"), 21);
    EXPECT_EQ(Count(table1, "&#8730"), 0);
    EXPECT_EQ(Count(table1, ">Yes<"), 0);
    // Scenario rows are numbered within their table; component rows show IDs.
    const std::string s11 = SectionOf(pci22, "<H2>Scenario: 1.1 PCI Device Speed (as indicated by DEVSEL) Tests</H2>");
    EXPECT_NE(s11.find("<P class=PNormal>1</P>"), std::string::npos);
    EXPECT_NE(s11.find("<P class=PNormal>37</P>"), std::string::npos);
    EXPECT_EQ(s11.find("1.1.1"), std::string::npos);
    EXPECT_EQ(Count(s11, "<TR class=TrNormal>"), 1);
    // A comment in blue italics under the item, escaped.
    EXPECT_NE(pci22.find("<P class=PItalicBlue>Value &lt;b&gt;0x5&lt;/b&gt; &amp; more</P>"), std::string::npos);
    EXPECT_EQ(pci22.find("<script>"), std::string::npos);
    EXPECT_NE(pci22.find("Acme &lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // Page breaks: none before scenario 1.10 nor before the first H2 of an H1.
    EXPECT_NE(pci22.find("</TABLE><H2>Scenario: 1.10"), std::string::npos);
    EXPECT_EQ(pci22.find("page-break-before:always'><H2>Organization"), std::string::npos);
    EXPECT_NE(pci22.find("page-break-before:always'><H2>Device Control"), std::string::npos);
    // The N/A tick only for an item that ran.
    EXPECT_NE(pci22.find("text-align:center'><P class=PSymbol>&#8730</P></TD></TR>"), std::string::npos);
    // Every style is CSS: property, colon, value.
    EXPECT_EQ(pci22.find("text-align="), std::string::npos);
}

TEST(ComplianceHtmlReport, PcixPartAndTheArbiterTexts)
{
    CompCheckReport r = Record();
    r.IsInitiator = true;
    const std::string html = BuildHtmlReport(r, true, 0, 0);
    EXPECT_NE(html.find("<TITLE>PCI-X Compliance Checklist</TITLE>"), std::string::npos);
    EXPECT_NE(html.find("<BR>PCI-X Spec. Rev. 1.0b"), std::string::npos);
    for (const char* h : {"General PCI-X Protocol Checklist", "PCI-X Bridge Checklist",
                          "Interoperability and Initialization Checks"})
        EXPECT_NE(html.find(std::string("<H1>") + h + "</H1>"), std::string::npos) << h;
    EXPECT_NE(html.find("The device <EM>is</EM> an initiator."), std::string::npos);
    EXPECT_NE(html.find("The device does <EM>not</EM> include the arbiter."), std::string::npos);
    EXPECT_NE(html.find(">XBP9<"), std::string::npos);
    // Every item but CO17 (a 3.0 item), then the three tables' rows for 2.2.
    EXPECT_EQ(Count(html, "<TR class="), 703 - 1 + 21 + 11 + 12);
}

TEST(ComplianceHtmlReport, WrittenAsWindows1252UnderATemporaryName)
{
    checker_test::ScriptTempFolder folder;
    const std::string path = folder.Root() + "CompTestResult.htm";
    EXPECT_FALSE(WriteHtmlReport("", Record(), false, 0, 0));
    ASSERT_TRUE(WriteHtmlReport(path, Record(), false, 0, 0));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(std::string("0x1234 Caf\xE9<")), std::string::npos);
    EXPECT_EQ(bytes.find("Caf\xC3\xA9"), std::string::npos);
    EXPECT_TRUE(bytes.size() > 1000 && bytes.substr(bytes.size() - 14) == "</BODY></HTML>");
    EXPECT_FALSE(WriteHtmlReport(folder.Root() + "missing/CompTestResult.htm", Record(), false, 0, 0));
}
