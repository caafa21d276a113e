/*
 * Checks the HTML table that ConfigValueToolTip builds for a configuration access, and the plain
 * value text it hands back when there is nothing to decode. Tests of the decoder itself go through
 * Tip, which packs bus, command, address, data and byte enables into a ConfigAccess and returns
 * the resulting string. Where vendor and device names matter, a NameFolder holds the ini files and
 * its path goes in as the last piece of input. The two tests at the end put values into a sample
 * array instead, and DataTip lets the bus model's data field supply the access.
 */
#include "model/services/ConfigRegisterDecoder.h"

#include "model/CFieldDefinition.h"
#include "model/parallel/CPCIDataFieldDefinition.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/parallel/PciTestSupport.h"
#include "model/pcie/PciNames.h"
#include "model/pcix/CPCIXDataFieldDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using services::ConfigAccess;
using services::ConfigBus;
using services::ConfigValueToolTip;

namespace {

// A folder of its own with the two name files (or none of them).
class NameFolder {
public:
    NameFolder()
    {
        // Googletest returns null here when no test is running, so a NameFolder may only be
        // created inside a test body. Test name plus process id keep tests that run in parallel
        // processes out of each other's folders.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        path_ = std::filesystem::temp_directory_path() /
                ("qb-names-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~NameFolder() { std::filesystem::remove_all(path_); }
    // The temporary stream truncates the file, writes it and closes it at the end of the
    // statement, so a tooltip asked for on the next line already reads the full new text.
    void Write(const char* file, const std::string& text) const { std::ofstream(path_ / file) << text; }
    // Ends in a slash like the other folder arguments in these tests.
    std::string Path() const { return path_.string() + "/"; }

private:
    std::filesystem::path path_;
};

// The caller's value text, expected back unchanged when nothing is decoded. Its letters all
// differ, so a piece cut out of it shows where it came from: a special cycle prints the last four
// as 0xALUE and the first four as 0xVALU.
constexpr const char* kT = "VALUE";

// The default folder does not exist, so names come out as "Unknown Vendor" and "Unknown Device"
// unless a test passes its own folder. The sce and scm flags matter to the split completion tests
// and stay false elsewhere.
std::string Tip(ConfigBus bus, std::uint32_t command, std::uint32_t address, std::uint32_t data, std::uint32_t be,
                const std::string& folder = "/nonexistent/", bool sce = false, bool scm = false,
                const std::string& text = kT)
{
    ConfigAccess a;
    a.bus = bus;
    a.command = command;
    a.address = address;
    a.data = data;
    a.byteEnables = be;
    a.sce = sce;
    a.scm = scm;
    return ConfigValueToolTip(a, text, folder);
}

// The macros expand to string literals that the compiler joins, so their text arguments must be
// literals too; a variable cannot be passed as a title.
#define O "<table border=1>"
#define C "</table>"
#define T2(x) "<tr><td colspan=2><center><h2>" x "</h2></center></td></tr>"
#define T3(x) "<tr><td colspan=3><center><h2>" x "</h2></center></td></tr>"
// Has no row tags of its own, because the side-by-side command and status table puts it twice into
// one row.
#define HC "<td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Description</font></td>" \
           "<td><font color=blue style=b>Value</font></td>"
#define H3 "<tr>" HC "</tr>"
// The bit number and the value are stringized as written, so B(7, "Capable", 1) yields the cells
// 7, Capable and 1. Pass plain digits, not constants, whose names would be printed.
#define B(n, label, v) "<tr><td>" #n "</td><td>" label "</td><td>" #v "</td></tr>"
// Leaves its row open: the command bit on the left must be followed by R or by literal cells that
// close the row with the status bit.
#define L(n, label, v) "<tr><td>" #n "</td><td>" label "</td><td>" #v "</td>"
#define R(n, label, v) "<td>" #n "</td><td>" label "</td><td>" #v "</td></tr>"
#define V(label, value) "<tr><td></td><td>" label "</td><td>" value "</td></tr>"

struct Case {
    const char* what;
    ConfigBus bus;
    // Byte enables are active low, bit n standing for byte n of the data. 0x3 (0011) leaves bytes
    // 2 and 3 enabled, which is the device half of register 0; 0xC leaves the vendor half. 0x9
    // enables bytes 1 and 2, so neither 16-bit half is complete and the value text stays.
    std::uint32_t command, address, data, be;
    const char* html;
};

// The bus changes the result for equal input: status bits 9-10 holding 1 read "Medium" on PCI and
// "B" on PCI-X, and command 12 is a memory read on PCI but a split completion on PCI-X.
constexpr ConfigBus kPci = ConfigBus::Pci;
constexpr ConfigBus kPcix = ConfigBus::Pcix;

// Rows are picked by the enabled bytes. At 0x04 with enables 0x6, bytes 0 and 3 count: command
// bits 0-7 stand beside status bits 8-15, and the shorter left or right column is padded with
// empty cells. Status 0x8200 has bit 15 set and 01 in bits 9-10, hence "Medium"; 0x0600 has 11
// there, hence "Reserved". Registers whose meaning depends on the header type show each reading,
// separated by an "OR" title.
const Case kCases[] = {
    {"vendor and device without name files", kPci, 10, 0x00, 0x12348086, 0x0,
     O T2("Vendor ID") "<tr><td>Unknown Vendor</td><td>0x8086</td></tr>" T2("Device ID")
         "<tr><td>Unknown Device</td><td>0x1234</td></tr>" C},
    {"device half only", kPci, 11, 0x00, 0x12348086, 0x3,
     O T2("Device ID") "<tr><td>Unknown Device</td><td>0x1234</td></tr>" C},
    {"vendor half only", kPci, 10, 0x01, 0x12348086, 0xC,
     O T2("Vendor ID") "<tr><td>Unknown Vendor</td><td>0x8086</td></tr>" C},
    {"bytes 1 and 2 complete no half", kPci, 10, 0x00, 0x12348086, 0x9, kT},
    {"command and status side by side", kPci, 10, 0x04, 0x82000005, 0x6,
     O "<tr><td colspan=3><center><h2>Command Register</h2></center></td>"
       "<td colspan=3><center><h2>Status Register</h2></center></td></tr>"
       "<tr>" HC HC "</tr>"
       L(0, "I/O Space", 1) R(8, "Master Data Parity Error", 0)
       L(1, "Memory Space", 0) "<td>9-10</td><td>DEVSEL# Timing</td><td>Medium</td></tr>"
       L(2, "Bus Master", 1) R(11, "Signaled Target Abort", 0)
       L(3, "Special Cycle", 0) R(12, "Received Target Abort", 0)
       L(4, "Memory Write and Invalidate Enable", 0) R(13, "Received Master Abort", 0)
       L(5, "VGA Palette Snoop", 0) R(14, "Signaled System Error", 0)
       L(6, "Parity Error Response", 0) R(15, "Detected Parity Error", 1)
       L(7, "Wait Cycle Control", 0) "<td></td><td></td><td></td></tr>" C},
    {"PCI-X DEVSEL timing letter", kPcix, 10, 0x04, 0x02000000, 0x5,
     O "<tr><td colspan=3><center><h2>Command Register</h2></center></td>"
       "<td colspan=3><center><h2>Status Register</h2></center></td></tr>"
       "<tr>" HC HC "</tr>"
       L(8, "SERR# Enable", 0) R(8, "Master Data Parity Error", 0)
       L(9, "Fast Back-to-Back Enable", 0) "<td>9-10</td><td>DEVSEL# Timing</td><td>B</td></tr>"
       "<tr><td></td><td></td><td></td>" R(11, "Signaled Target Abort", 0)
       "<tr><td></td><td></td><td></td>" R(12, "Received Target Abort", 0)
       "<tr><td></td><td></td><td></td>" R(13, "Received Master Abort", 0)
       "<tr><td></td><td></td><td></td>" R(14, "Signaled System Error", 0)
       "<tr><td></td><td></td><td></td>" R(15, "Detected Parity Error", 0) C},
    {"command register alone", kPci, 11, 0x04, 0x00000300, 0xD,
     O T3("Command Register") H3 B(8, "SERR# Enable", 1) B(9, "Fast Back-to-Back Enable", 1) C},
    {"status register alone", kPci, 10, 0x04, 0x06000000, 0x7,
     O T3("Status Register") H3 B(8, "Master Data Parity Error", 0)
       "<tr><td>9-10</td><td>DEVSEL# Timing</td><td>Reserved</td></tr>" B(11, "Signaled Target Abort", 0)
       B(12, "Received Target Abort", 0) B(13, "Received Master Abort", 0) B(14, "Signaled System Error", 0)
       B(15, "Detected Parity Error", 0) C},
    {"revision and unknown class", kPci, 10, 0x08, 0x01018503, 0x0,
     O T3("Revision ID") "<tr><td></td><td>3</td><td></td></tr>" T3("Class Code")
       "<tr><td>Base Class</td><td>0x01</td><td>Unknown</td></tr>"
       "<tr><td>Sub Class</td><td>0x01</td><td>Device Does Not Fit in a Defined Class</td></tr>"
       "<tr><td>Programing Interface</td><td>0x85</td><td>UDF</td></tr>" C},
    {"class code alone, wireless Ethernet", kPci, 10, 0x08, 0x0D200000, 0x1,
     O T3("Class Code") "<tr><td>Base Class</td><td>0x0D</td><td>Wireless</td></tr>"
       "<tr><td>Sub Class</td><td>0x20</td><td>Ethernet</td></tr>"
       "<tr><td>Programing Interface</td><td>0x00</td><td>None</td></tr>" C},
    {"no register byte enabled", kPci, 10, 0x08, 0x01018503, 0xF, kT},
    {"cache line, latency, header type, BIST", kPci, 10, 0x0C, 0x80814010, 0x0,
     O T3("Cache Line Size") H3 "<tr><td>0-7</td><td></td><td>0x10</td></tr>"
       T3("Latency Timer") H3 "<tr><td>0-7</td><td></td><td>0x40</td></tr>"
       T3("Header Type") H3 B(7, "Multi Function Device", 1)
       "<tr><td>0-6</td><td>Header Type : Bridge Device</td><td>1</td></tr>"
       T3("BIST") H3 B(7, "Capable", 1) B(6, "Writing", 0) "<tr><td>0-3</td><td>Completion Code</td><td>0</td></tr>" C},
    {"I/O BAR", kPci, 10, 0x10, 0x0000E005, 0x0, O T3("Base Address Register") V("I/O", "0x0000E004") C},
    {"64-bit prefetchable BAR", kPci, 10, 0x14, 0xFEB0000C, 0x0,
     O T3("Base Address Register") V("Prefetchable 64Bit Memory Lower Part", "0xFEB00000") T3("OR")
       V("64Bit Memory Upper Part", "0xFEB0000C") C},
    {"BAR without a valid lower part", kPci, 10, 0x14, 0x00000006, 0x0,
     O T3("Base Address Register") V("64Bit Memory Upper Part", "0x00000006") C},
    {"bus numbers of a bridge", kPci, 10, 0x18, 0x40030201, 0x0,
     O T3("Base Address Register") V("I/O", "0x40030200") T3("OR") V("64Bit Memory Upper Part", "0x40030201")
       T3("OR Header Type 1") V("Primary Bus Number", "1") V("Secondary Bus Number", "2")
       V("Subordinate Bus Number", "3") V("Secondary Latecy Timer", "64") C},
    {"I/O base and limit, secondary status high byte", kPci, 10, 0x1C, 0x0200F1F1, 0x4,
     O T3("Base Address Register") V("I/O", "0x0200F1F0") T3("OR") V("64Bit Memory Upper Part", "0x0200F1F1")
       T3("OR Header Type 1") V("I/O Base", "0xF1") V("I/O Limit", "0xF1") B(8, "Master Data Parity Error", 0)
       "<tr><td>9-10</td><td>DEVSEL# Timing</td><td>Medium</td></tr>" B(11, "Signaled Target Abort", 0)
       B(12, "Received Target Abort", 0) B(13, "Received Master Abort", 0) B(14, "Received System Error", 0)
       B(15, "Detected Parity Error", 0) C},
    {"memory base and limit with byte 0 only", kPci, 10, 0x20, 0xFFF0FE00, 0xE,
     O T3("Base Address Register") V("Non-prefetchable Memory", "0xFFF0FE00") T3("OR")
       V("64Bit Memory Upper Part", "0xFFF0FE00") T3("OR Header Type 1") V("Memory Base", "0xFE00")
       V("Memory Limit", "0xFFF0") C},
    {"prefetchable upper base", kPci, 10, 0x28, 0x12345678, 0x0,
     O T2("Header Type 1") "<tr><td>Prefetchable Upper Base</td><td>0x12345678</td></tr>" C},
    {"no subsystem IDs", kPci, 10, 0x2C, 0x00000000, 0x0,
     O T2("Header Type 0") "<tr><td colspan=2><center>No Subsystem IDs</center></td></tr>" T2("OR Header Type 1")
       "<tr><td>Prefetchable Upper Limit</td><td>0x00000000</td></tr>" C},
    {"subsystem device half", kPci, 10, 0x2C, 0xBEEF1AF4, 0x3,
     O T2("Sub Device ID") "<tr><td>Unknown Device</td><td>0xBEEF</td></tr>" T2("OR Header Type 1")
       "<tr><td>Prefetchable Upper Limit</td><td>0xBEEF1AF4</td></tr>" C},
    {"expansion ROM and I/O upper base", kPci, 10, 0x30, 0xFFFE0001, 0xC,
     O T2("Header Type 0 Expansion ROM Base Address") "<tr><td>Enabled</td><td>0xFFFE0000</td></tr>"
       T2("OR Header Type 1") "<tr><td>I/O Upper Base</td><td>0x0001</td></tr>" C},
    {"capabilities pointer", kPci, 10, 0x34, 0x00000040, 0xE,
     O "<tr><td><center><h2>Capabilities Pointer</h2></center></td></tr><tr><td><center>0x40</td></tr>" C},
    {"capabilities pointer with byte 0 disabled", kPci, 10, 0x34, 0x00000040, 0x1, kT},
    {"bridge expansion ROM", kPci, 10, 0x38, 0x000C0000, 0x0,
     O T2("Header Type 1 Expansion ROM Base Address") "<tr><td>Disabled</td><td>0x000C0000</td></tr>" C},
    {"interrupt line and pin INTD#", kPci, 10, 0x3C, 0x0000040B, 0xC,
     O T3("Interrupt Line") "<tr><td colspan=3><center>0x0B</td></tr>" T3("Interrupt Pin")
       "<tr><td colspan=3><center>INTD#</td></tr>" C},
    {"interrupt pin 5", kPci, 10, 0x3C, 0x00000500, 0xD,
     O T3("Interrupt Pin") "<tr><td colspan=3><center>Reserved(0x05)</td></tr>" C},
    {"interrupt pin 0", kPci, 10, 0x3C, 0x00000000, 0xD, O T3("Interrupt Pin") "<tr><td colspan=3>None</td></tr>" C},
    {"Min_Gnt 10", kPci, 10, 0x3C, 0x000A0000, 0xB,
     O T3("Header Type 0 Min_Gnt") "<tr><td colspan=3><center>2.5 us</td></tr>" C},
    {"Min_Gnt, Min_Lat and bridge control", kPci, 10, 0x3C, 0x00030000, 0x3,
     O T3("Header Type 0 Min_Gnt") "<tr><td colspan=3><center>0.75 us</td></tr>" T3("Header Type 0 Min_Lat")
       "<tr><td colspan=3><center>0 us</td></tr>" T3("OR Header Type 1 Bridge Control") H3
       B(0, "Parity Error Response", 1) B(1, "SERR# Enable", 1) B(2, "ISA Enable", 0) B(3, "VGA Enable", 0)
       B(5, "Master Abort Mode", 0) B(6, "Secondary Bus Reset", 0) B(7, "Fast Back-to-Back Enable", 0)
       B(8, "Primary Discard Timeout", 0) B(9, "Secondary Discard Timeout", 0)
       B(10, "Discard Timer SERR# Enable", 0) C},
    {"offset 0x40", kPci, 10, 0x40, 0x12345678, 0x0, kT},
    {"memory read", kPci, 6, 0x00, 0x12348086, 0x0, kT},
    {"special cycle", kPci, 1, 0x00, 0x00000001, 0xC,
     O T2("Special Cycle Message") "<tr><td>Halt message</td><td>0xALUE</td></tr><tr><td>Data</td><td>0xVALU</td></tr>" C},
    {"special cycle without byte 1", kPci, 1, 0x00, 0x00000001, 0xE, kT},
    {"PCI command 12 is a memory read", kPci, 12, 0x00, 0x10000000, 0x0, kT},
};

// Base address flags are cut off before the address is printed: I/O value 0xE005 becomes 0xE004,
// and 0xFEB0000C, with its 64-bit and prefetchable bits set, becomes 0xFEB00000. The value 0x6 has
// type bits 11, which fit no lower part, so only the upper-part reading remains. Min_Gnt counts
// quarter microseconds: 10 gives 2.5 us and 3 gives 0.75 us.
TEST(ConfigRegisterDecoder, GoldenTables)
{
    // Each table is compared as a whole string, so one changed tag or misspelt label in the output
    // fails its case; the case's title is printed to tell which one.
    for (const Case& c : kCases)
        EXPECT_EQ(Tip(c.bus, c.command, c.address, c.data, c.be), c.html) << c.what;
}

TEST(ConfigRegisterDecoder, SpecialCycleMessages)
{
    // The message name comes from the low 16 data bits, while the two hex values are cut from the
    // value text. That is why 0x1234 is named "Reserved" yet still prints 0x0001 and 0x0000 from
    // the fixed text "00000001".
    struct M { std::uint32_t data; const char* name; };
    for (const M& m : {M{0, "Shutdown message"}, M{1, "Halt message"}, M{2, "x86-spesific message"},
                       M{0x1234, "Reserved"}}) {
        const std::string html = Tip(kPcix, 1, 0, m.data, 0x0, "/x/", false, false, "00000001");
        EXPECT_EQ(html, O T2("Special Cycle Message") + std::string("<tr><td>") + m.name +
                            "</td><td>0x0001</td></tr><tr><td>Data</td><td>0x0000</td></tr>" C);
    }
}

TEST(ConfigRegisterDecoder, SplitCompletion)
{
    // The % marks where the title goes, since it varies at run time and cannot be joined in by a
    // macro. It is the first % in the string, and replace swaps just that one character.
    const std::string head = O "<tr><td colspan=4><center><h2>%</h2></center></td></tr>"
                               "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Field"
                               "</font></td><td><font color=blue style=b>Description</font></td><td><font "
                               "color=blue style=b>Value</font></td></tr>";
    auto expected = [&](const char* title, const std::string& rows) {
        std::string h = head;
        h.replace(h.find('%'), 1, title);
        return h + rows + C;
    };
    // SCM marks the data as a completion message and SCE picks the title: set gives "Error
    // Completion", clear gives "Write Completion".
    EXPECT_EQ(Tip(kPcix, 12, 0, 0x10000000, 0x0, "/x/", true, true),
              expected("Error Completion",
                       "<tr><td>28-31</td><td>Message Class</td><td>PCI-X Bridge Error</td><td>0x1</td></tr>"
                       "<tr><td>20-27</td><td>Message Index</td><td>Master Abort</td><td>0x0</td></tr>"
                       "<tr><td>12-18</td><td>Remaining Lowe Address</td><td></td><td>0x0</td></tr>"
                       "<tr><td>0-11</td><td>Remaining Byte Count</td><td></td><td>0x0</td></tr>"));
    // 0x28503ABC splits into class 2 (bits 28-31), index 0x85 (bits 20-27), lower address 0x3
    // (bits 12-18) and byte count 0xABC (bits 0-11).
    EXPECT_EQ(Tip(kPcix, 12, 0, 0x28503ABC, 0x0, "/x/", false, true),
              expected("Write Completion",
                       "<tr><td>28-31</td><td>Message Class</td><td>Completer Error</td><td>0x2</td></tr>"
                       "<tr><td>20-27</td><td>Message Index</td><td>Device Specific Error</td><td>0x85</td></tr>"
                       "<tr><td>12-18</td><td>Remaining Lowe Address</td><td></td><td>0x3</td></tr>"
                       "<tr><td>0-11</td><td>Remaining Byte Count</td><td></td><td>0xABC</td></tr>"));
    // Message index texts by class.
    struct I { std::uint32_t data; const char* cls; const char* index; };
    // The index text depends on the class. Index 1 is reserved in class 0 but "Split Write Data
    // Parity Error" in class 2, and a reserved class makes its index reserved as well.
    for (const I& i : {I{0x00000000, "Write Completion", "Normal Completion"},
                       I{0x00100000, "Write Completion", "Reserved"}, I{0x10200000, "PCI-X Bridge Error",
                       "Write Data Parity Error"}, I{0x10300000, "PCI-X Bridge Error", "Reserved"},
                       I{0x20100000, "Completer Error", "Split Write Data Parity Error"},
                       I{0x20700000, "Completer Error", "Reserved"}, I{0x3FF00000, "Reserved", "Reserved"}}) {
        const std::string html = Tip(kPcix, 12, 0, i.data, 0x0, "/x/", false, true);
        EXPECT_NE(html.find(std::string("Message Class</td><td>") + i.cls + "<"), std::string::npos) << i.data;
        EXPECT_NE(html.find(std::string("Message Index</td><td>") + i.index + "<"), std::string::npos) << i.data;
    }
    EXPECT_EQ(Tip(kPcix, 12, 0, 0x10000000, 0x0, "/x/", true, false), kT);   // no message
    EXPECT_EQ(Tip(kPcix, 12, 0, 0x10000000, 0x1, "/x/", true, true), kT);    // a byte not enabled
}

TEST(ConfigRegisterDecoder, ClassCodeLookup)
{
    // The data holds base class, sub class and programming interface in bytes 3, 2 and 1. The
    // interface can change the sub class text: 0x0E0000 gives the message FIFO line, 0x0E0001
    // gives "I2O".
    struct K { std::uint32_t data; const char* base; const char* sub; const char* pif; };
    for (const K& k : {K{0x02068000, "Network Controller", "PICMG 2.14 Multi Computing", ""},
                       K{0x0E000000, "Intelligent IO", "Message FIFO at offset 040h", ""},
                       K{0x0E000100, "Intelligent IO", "I2O", "Arhhitecture Specification 1.0"},
                       K{0x0D310000, "Wireless", "Ethernet", "None"},
                       K{0x0C032000, "Serial Bus Controller", "USB2 (Universal Serial Bus 2)", "Enhanced Host Controller"},
                       K{0x12000000, "Unknown", "Device Does Not Fit in a Defined Class", "UDF"}}) {
        // Enables 0x1 switch off byte 0, so no revision section appears and the interface row is
        // the last one. The searches include the label of the following row, or the table's end,
        // so a text found in the wrong row does not pass.
        const std::string html = Tip(kPci, 10, 8, k.data, 0x1);
        EXPECT_NE(html.find(std::string("</td><td>") + k.base + "</td></tr><tr><td>Sub Class"), std::string::npos)
            << std::hex << k.data;
        EXPECT_NE(html.find(std::string("</td><td>") + k.sub + "</td></tr><tr><td>Programing"), std::string::npos)
            << std::hex << k.data;
        EXPECT_NE(html.find(std::string("</td><td>") + k.pif + "</td></tr></table>"), std::string::npos)
            << std::hex << k.data;
    }
}

TEST(ConfigRegisterDecoder, NamesFromTheNameFiles)
{
    NameFolder folder;
    // Vendors are keyed by four hex digits in one section; devices sit in a section named after
    // their vendor. The names contain HTML special characters, which must arrive escaped in the
    // tooltip.
    folder.Write("pcivendors.ini", "[PCIVendors]\n8086=Acme & <Sons>\n1AF4=Sub'Vendor\n");
    folder.Write("pcidevices.ini", "[8086]\n1234=Widget \"X\"\n[1AF4]\n0001=Block\n");
    EXPECT_EQ(Tip(kPci, 10, 0, 0x12348086, 0x0, folder.Path()),
              O T2("Vendor ID") "<tr><td>Acme &amp; &lt;Sons&gt;</td><td>0x8086</td></tr>" T2("Device ID")
                  "<tr><td>Widget &quot;X&quot;</td><td>0x1234</td></tr>" C);
    // At 0x2C the sub vendor 0x1AF4 is the low half, and it selects the section in which device
    // 0001 is looked up.
    EXPECT_EQ(Tip(kPcix, 10, 0x2C, 0x00011AF4, 0x0, folder.Path()),
              O T2("Sub Vendor ID") "<tr><td>Sub&#39;Vendor</td><td>0x1AF4</td></tr>" T2("Sub Device ID")
                  "<tr><td>Block</td><td>0x0001</td></tr>" T2("OR Header Type 1")
                  "<tr><td>Prefetchable Upper Limit</td><td>0x00011AF4</td></tr>" C);
    // A device the vendor's section does not list.
    EXPECT_NE(Tip(kPci, 10, 0, 0x99998086, 0x0, folder.Path()).find("<td>Unknown Device</td><td>0x9999</td>"),
              std::string::npos);
}

TEST(ConfigRegisterDecoder, LongNameIsCut)
{
    NameFolder folder;
    // A name of 1500 characters must come out as its first 1023.
    folder.Write("pcivendors.ini", "[PCIVendors]\n8086=" + std::string(1500, 'n') + "\n");
    EXPECT_EQ(Tip(kPci, 10, 0, 0x12348086, 0xC, folder.Path()),
              O T2("Vendor ID") "<tr><td>" + std::string(1023, 'n') + "</td><td>0x8086</td></tr>" C);
    // The cut never splits a character: a two-byte sequence at 1022-1023 goes whole.
    EXPECT_EQ(pcie::CutName(std::string(1022, 'a') + "\xC3\xA9" + "tail"), std::string(1022, 'a'));
    // 1021 letters plus the two-byte character make exactly 1023 bytes, so the character still
    // fits and only the tail is dropped. With one letter more it would end at 1024 and is left
    // out.
    EXPECT_EQ(pcie::CutName(std::string(1021, 'a') + "\xC3\xA9" + "tail"), std::string(1021, 'a') + "\xC3\xA9");
    EXPECT_EQ(pcie::CutName("short"), "short");
}

TEST(ConfigRegisterDecoder, EditedNameFileShowsInTheNextTooltip)
{
    NameFolder folder;
    folder.Write("pcivendors.ini", "[PCIVendors]\n8086=First\n");
    EXPECT_NE(Tip(kPci, 10, 0, 0x8086, 0xC, folder.Path()).find("<td>First</td>"), std::string::npos);
    // Same path, new content: names kept from the first tooltip would still show "First" here.
    folder.Write("pcivendors.ini", "[PCIVendors]\n8086=Second\n");
    EXPECT_NE(Tip(kPci, 10, 0, 0x8086, 0xC, folder.Path()).find("<td>Second</td>"), std::string::npos);
}

// Through the data definitions of the bus models.

// The data field's tooltip with the caller's plain-text flags (tooltip bit set).
template <class DataField>
std::string DataTip(ConfigBus bus, DataField& data, const std::array<std::uint32_t, 10>& sample)
{
    std::string text;
    // The byte enables go in as a callable, so the field is asked for them when DataValueToolTip
    // calls it, not while the arguments are being built.
    services::DataValueToolTip(
        bus, data, [&] { return data.GetLastByteEnables(); }, text, sample, kModeToolTip, 0, nullptr, nullptr,
        "/nonexistent/");
    return text;
}

TEST(ConfigRegisterDecoder, PciDataField)
{
    CPCIModelDefinition model;
    auto* data = dynamic_cast<CPCIDataFieldDefinition*>(model.FindFieldDefinition(1, 1, "Data", 0));
    ASSERT_NE(data, nullptr);
    // Zeroed words put IRDY# low, which is its active level, so the data phase is valid until a
    // test raises it.
    std::array<std::uint32_t, 10> s{};
    Put(s, *data, 0x0000040B);
    Put(s, *data->GetSubField(2), 10);     // Command
    Put(s, *data->GetSubField(3), 0x0C);   // BE#: bytes 2 and 3 not enabled
    Put(s, *data->GetSubField(5), 0x3C);   // Address
    std::string text = DataTip(ConfigBus::Pci, *data, s);
    EXPECT_EQ(text, O T3("Interrupt Line") "<tr><td colspan=3><center>0x0B</td></tr>" T3("Interrupt Pin")
                        "<tr><td colspan=3><center>INTD#</td></tr>" C);
    // No valid data phase (IRDY# high): the value text.
    Put(s, *data->GetSubField(0), 1);
    // The command and address are still those of a configuration read; the raised IRDY# alone
    // turns the table into the value text, which is dots.
    text = DataTip(ConfigBus::Pci, *data, s);
    EXPECT_EQ(text, "........");
}

TEST(ConfigRegisterDecoder, PcixDataField)
{
    CPCIXModelDefinition model;
    auto* data = dynamic_cast<CPCIXDataFieldDefinition*>(model.FindFieldDefinition(1, 1, "Data", 0));
    ASSERT_NE(data, nullptr);
    std::array<std::uint32_t, 10> s{};
    Put(s, *data, 0x10000000);
    // Sub-field numbers belong to the bus: 2 is the command on both, but SCE and SCM at 8 and 9
    // are used here for PCI-X only.
    Put(s, *data->GetSubField(2), 12);   // Split Completion
    Put(s, *data->GetSubField(8), 1);    // SCE
    Put(s, *data->GetSubField(9), 1);    // SCM
    std::string text = DataTip(ConfigBus::Pcix, *data, s);
    // Searching backwards from position 0 can only match at the start, so this is a prefix check.
    EXPECT_EQ(text.rfind(O "<tr><td colspan=4><center><h2>Error Completion</h2>", 0), 0u) << text;
    EXPECT_NE(text.find("<td>PCI-X Bridge Error</td><td>0x1</td>"), std::string::npos);
    Put(s, *data->GetSubField(9), 0);
    // Without SCM the same split completion carries no message, so no table may appear at all.
    text = DataTip(ConfigBus::Pcix, *data, s);
    EXPECT_EQ(text.find("<table"), std::string::npos) << text;
}

} // namespace
