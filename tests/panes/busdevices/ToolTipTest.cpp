/*
 * Checks the HTML that GetRegisterToolTip returns for single configuration registers, and the
 * table rows built by FormatBitFieldRow. Tests pass an offset, a value and the capability context
 * through Tip(), then compare the whole text or search it for a fragment with Has(). Where the
 * answer depends on other registers, a RegisterList is filled from a device record first and
 * passed along; otherwise an empty list is used. An empty result stands for a register without a
 * tooltip.
 */
#include "panes/busdevices/RegisterList.h"

#include "Fixtures.h"
#include "GoldenSupport.h"

#include <gtest/gtest.h>

namespace busdev {
namespace {

using test::Config;

ReportContext Context() { return {test::kNameFolder, 0}; }

// The defaults describe a register in a type 0 header: no capability and no neighbouring registers
// to consult. For a capability register, within is the distance from the start of the capability,
// so offset 44h with within 4 belongs to one that starts at 40h.
std::string Tip(std::uint32_t offset, std::uint32_t value, std::uint8_t headerType = 0, std::uint16_t cap = 0,
                std::uint16_t within = 0, const RegisterList* list = nullptr) {
    static const RegisterList kEmpty;
    return GetRegisterToolTip(offset, value, headerType, cap, within, list ? *list : kEmpty, Context());
}

bool Has(const std::string& tip, const std::string& part) { return tip.find(part) != std::string::npos; }

TEST(RegisterToolTip, HeaderRegisters) {
    const std::string command = Tip(0x04, 0x0007);
    // rfind with position 0 can match only at the start, so this tests a prefix and leaves the
    // rows to the checks below.
    EXPECT_EQ(command.rfind("<table border=1><tr><td colspan=3><center><h2>Command Register</h2></center></td></tr>", 0), 0u);
    EXPECT_TRUE(Has(command, "<tr><td>2</td><td>Bus Master</td><td>1</td></tr><tr><td>3</td><td>Special Cycle</td><td>0</td></tr>"));
    EXPECT_TRUE(Has(command, "<tr><td>9</td><td>Fast Back-to-Back Enable</td><td>0</td></tr></table>"));
    // 0290h sets bits 4, 7 and 9. Bits 9-10 together read 1, which is Medium timing.
    const std::string status = Tip(0x06, 0x0290);
    EXPECT_TRUE(Has(status, "<tr><td>4</td><td>Capabilities List</td><td>1</td></tr>"));
    EXPECT_TRUE(Has(status, "<tr><td>7</td><td>Fast Back-to-Back Capable</td><td>1</td></tr>"));
    EXPECT_TRUE(Has(status, "<tr><td>9-10</td><td>DEVSEL# Timing</td><td>Medium</td></tr>"));
    // 81h splits into bit 7, the multifunction flag, and a header type of 1 in the low seven bits.
    EXPECT_TRUE(Has(Tip(0x0E, 0x81), "<tr><td>7</td><td>Multi Function Device</td><td>1</td></tr><tr><td>0-6</td><td>Header Type : Bridge Device</td><td>1</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x0E, 0x05), "<td>Header Type : Reserved</td><td>5</td>"));
    // Bit 0 clear selects memory and bit 3 clear means non-prefetchable. The type bits are not
    // part of the address, which is why E001h below is shown as E000h and F0000008h as F0000000h.
    EXPECT_EQ(Tip(0x14, 0xDEADBEE0, 0), "<table border=1><tr><td>Non-prefetchable Memory</td><td>0xDEADBEE0</td></tr></table>");
    EXPECT_TRUE(Has(Tip(0x18, 0x0000E001, 0), "<tr><td>I/O</td><td>0x0000E000</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x10, 0xF0000008, 0), "<tr><td>Prefetchable Memory</td><td>0xF0000000</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x3D, 4), "<center>INTD#</td>"));
    EXPECT_TRUE(Has(Tip(0x3D, 0), "<tr><td colspan=3>None</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x3D, 9), "Reserved(0x09)"));
    EXPECT_TRUE(Has(Tip(0x3E, 0), "<center>0 us</td>"));
    // The register counts quarter microseconds, so 1 gives 0.25 us and the 10 used below for
    // Min_Lat gives 2.5 us.
    EXPECT_TRUE(Has(Tip(0x3E, 1), "<center>0.25 us</td>"));
    EXPECT_TRUE(Has(Tip(0x3F, 10), "Header Type 0 Min_Lat</h2></center></td></tr><tr><td colspan=3><center>2.5 us</td>"));
    // These header registers have no tooltip, whatever they hold; the streamed offset tells which
    // one failed.
    for (unsigned offset : {0x08u, 0x3Cu, 0x34u, 0x0Cu, 0x0Du}) EXPECT_EQ(Tip(offset, 0x12), "") << offset;
    EXPECT_TRUE(Has(Tip(0x3E, 1, 3), "0.25 us"));   // header type 3 decodes as type 0
    // In a type 1 header the expansion ROM base is at 38h. Bit 0 of C0001h is the enable flag and
    // is left out of the address shown.
    EXPECT_TRUE(Has(Tip(0x38, 0xC0001, 1), "<tr><td>Enabled</td><td>0x000C0000</td></tr>"));
    // With header type 2 the same offset 3Eh is a 16-bit bridge control register instead of
    // Min_Gnt and Max_Lat; 40h is its bit 6.
    EXPECT_TRUE(Has(Tip(0x3E, 0x0040, 2), "<tr><td>6</td><td>CardBus Reset</td><td>1</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x16, 0x4000, 2), "<tr><td>14</td><td>Received System Error</td><td>1</td></tr>"));
}

TEST(RegisterToolTip, NamesAreEscapedAndBarsLookBack) {
    auto fixtures = test::PciFixtures();
    auto r = test::BuildFixture(fixtures[0]);
    RegisterList list;
    // Vendor and device names, the subclass and the upper half of a 64-bit base address can't be
    // told from one register value, so the list has to be filled before these tips are asked for.
    FillRegisterList(list, r.get(), nullptr);
    // The fixture's names contain markup characters on purpose: they must arrive as entities, or
    // they would break the table.
    EXPECT_TRUE(Has(Tip(0x00, 0x1234, 0, 0, 0, &list), "<tr><td>Test &lt;Vendor&gt; &amp; &quot;Sons&quot;</td><td>0x1234</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x02, 0x5678, 0, 0, 0, &list), "<td>Widget &lt;5678&gt; &amp; Co</td>"));
    // Slot 0 holds F000000Ch: slot 1 is its upper half.
    EXPECT_EQ(Tip(0x14, 0x00000001, 0, 0, 0, &list),
              "<table border=1><tr><td>Prefetchable 64Bit Memory Upper Part</td><td>0x00000001</td></tr></table>");
    EXPECT_TRUE(Has(Tip(0x2C, 0, 0, 0, 0, &list), "Sub Vendor ID"));
    // Subclass 00h means Ethernet only under the network base class, which the tip has to take
    // from the list.
    EXPECT_TRUE(Has(Tip(0x0A, 0, 0, 0, 0, &list), "<tr><td>0x00</td><td>Ethernet</td></tr>"));
    // Subsystem IDs both 0.
    test::Config c(0x1234, 0x0001, 0);
    const auto e = c.Entry();
    auto none = BuildPciDeviceRecord(e.data(), e.size(), 0);
    RegisterList noneList;
    FillRegisterList(noneList, none.get(), nullptr);
    // The register's own value is 0 here as well, but the text speaks of both IDs, so the vendor
    // half at 2Ch matters too.
    EXPECT_EQ(Tip(0x2E, 0, 0, 0, 0, &noneList),
              "<table border=1><tr><td colspan=2><center>No Subsystem IDs</center></td></tr></table>");
}

TEST(RegisterToolTip, CapabilityRegisters) {
    // C9C3h has 3 in bits 0-2, shown as version 1.2. Bits 6-8 are all set, giving 375mA, and bits
    // 11, 14 and 15 stand for D0, D3hot and D3cold.
    EXPECT_TRUE(Has(Tip(0x42, 0xC9C3, 0, 1, 2), "<tr><td>0-2</td><td>Version</td><td>1.2</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x42, 0xC9C3, 0, 1, 2), "<tr><td>6</td><td>Aux Current</td><td>375mA</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x42, 0xC9C3, 0, 1, 2), "<td>11-15</td><td>States that may assert PME#</td><td>D0, D3hot, D3cold, </td>"));
    // 49C3h differs from the value above only in bit 15. Without PME# from D3cold the auxiliary
    // current field has no meaning, though its bits are still set.
    EXPECT_TRUE(Has(Tip(0x42, 0x49C3, 0, 1, 2), "<td>Aux Current</td><td>Not used</td>"));
    // 8103h holds 3 in bits 0-1 for D3, and sets the PME# enable in bit 8 and the PME# status in
    // bit 15.
    const std::string pmcsr = Tip(0x44, 0x8103, 0, 1, 4);
    EXPECT_TRUE(Has(pmcsr, "<td>0-1</td><td>Current power state</td><td>D3</td>"));
    EXPECT_TRUE(Has(pmcsr, "<td>8</td><td>Is enabled to assert PME#</td><td>Enabled</td>"));
    EXPECT_TRUE(Has(pmcsr, "<td>15</td><td>Normally assert the PME#</td><td>Yes</td>"));
    // Major and minor revision are the two halves of the byte: 30h reads as 3.0.
    EXPECT_TRUE(Has(Tip(0x52, 0x30, 0, 2, 2), "<tr><td>Revision</td><td>3.0</td></tr>"));
    // Message counts are stored as powers of two. In 0085h bits 1-3 hold 2, so 4 messages are
    // possible, while bits 4-6 hold 0, so 1 is enabled.
    const std::string msi = Tip(0x52, 0x0085, 0, 5, 2);
    EXPECT_TRUE(Has(msi, "<td>0</td><td>Message Signaled Interrupts</td><td>Enabled</td>"));
    EXPECT_TRUE(Has(msi, "<td>1-3</td><td>Multi Message Capable</td><td>4 Message(s)</td>"));
    EXPECT_TRUE(Has(msi, "<td>4-6</td><td>Multi Message Enable</td><td>1 Message(s)</td>"));
    EXPECT_TRUE(Has(msi, "<td>7</td><td>64-bit Address Capable</td><td>Yes</td>"));
    EXPECT_TRUE(Has(Tip(0x42, 0x0002, 0, 6, 2), "<td>1</td><td>ENUM# Interrupt Mask</td><td>Masked</td>"));
    EXPECT_TRUE(Has(Tip(0x42, 0, 0x01, 7, 2), "64-bit Device"));         // bridge form (header type 81h less bit 7)
    EXPECT_TRUE(Has(Tip(0x42, 0, 0x00, 7, 2), "Data Error Recovery"));   // device form (80h less bit 7)
    // The low word 0213h packs the function's address: 13h is device 2, function 3, and the upper
    // byte is bus 2. Bit 16 is the separate 64-bit flag.
    const std::string pcix = Tip(0x44, 0x00010213, 0, 7, 4);
    EXPECT_TRUE(Has(pcix, "<td>0-2</td><td>Function Number</td><td>3</td>"));
    EXPECT_TRUE(Has(pcix, "<td>3-7</td><td>Device Number</td><td>2</td>"));
    EXPECT_TRUE(Has(pcix, "<td>8-15</td><td>Bus Number</td><td>2</td>"));
    EXPECT_TRUE(Has(pcix, "<td>16</td><td>64-bit Device</td><td>Yes</td>"));
    // Bits 26-27 scale the limit. Scale 1 means tenths of a watt, so 25 becomes 2500mW; the slot
    // limit below has scale 0, whole watts, so 75 becomes 75000mW.
    EXPECT_TRUE(Has(Tip(0x44, 25u << 18 | 1u << 26, 0, 16, 4), "<td>18-27</td><td>Captured Slot Power Limit</td><td>2500mW</td>"));
    EXPECT_TRUE(Has(Tip(0x54, 75u << 7, 0, 16, 0x14), "<td>7-16</td><td>Slot Power Limit</td><td>75000mW</td>"));
    // 0041h carries speed code 1 in bits 0-3 and a width of 4 lanes from bit 4 up.
    const std::string link = Tip(0x52, 0x0041, 0, 16, 0x12);
    EXPECT_TRUE(Has(link, "<td>0-3</td><td>Link Speed</td><td>2.5 Gb/s</td>"));
    EXPECT_TRUE(Has(link, "<td>4-9</td><td>Link Width</td><td>x4</td>"));
    EXPECT_TRUE(Has(Tip(0x4C, 2, 0, 16, 0x0C), "<td>0-3</td><td>Maximum Link Speed</td><td>Reserved</td>"));
    EXPECT_TRUE(Has(Tip(0x5A, 0x0040, 0, 16, 0x1A), "<td>6</td><td>Presence Detect State</td><td>Card Present in Slot</td>"));
    EXPECT_TRUE(Has(Tip(0x60, 0x00010000, 0, 16, 0x20), "<td>16</td><td>PME Status</td><td>PME Pending</td>"));
    // The table size field holds the number of entries less one, so 7 is shown as 8.
    const std::string msix = Tip(0x6A, 0x8007, 0, 17, 2);
    EXPECT_TRUE(Has(msix, "<td>0-10</td><td>Table Size</td><td>8</td>"));
    EXPECT_TRUE(Has(msix, "<td>15</td><td>MSI-X Enable</td><td>Enabled</td>"));
    EXPECT_EQ(Tip(0x40, 0x5001, 0, 1, 0), "");   // ID and next pointer
    EXPECT_EQ(Tip(0x42, 0x1234, 0, 3, 2), "");   // Vital Product Data
    EXPECT_EQ(Tip(0x44, 0x1234, 0, 3, 4), "");
    EXPECT_EQ(Tip(0x44, 0x1234, 0, 18, 4), "");
}

// Bits whose tooltip texts follow the register definitions: PMCSR_BSE bit 6
// (B2_B3#) set means B2; slot control bit 10 set turns the power off; VC
// resource capability bit 4 is time-based WRR with 128 phases, bit 5 WRR
// with 256 phases.
TEST(RegisterToolTip, MendedBitTexts) {
    // C0h and 80h differ only in bit 6, so the change of text can come from that bit alone.
    EXPECT_TRUE(Has(Tip(0x46, 0xC0, 1, 1, 6), "<tr><td>6</td><td>B2/B3 support for D3hot</td><td>B2 (clock off and Vcc on)</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x46, 0x80, 1, 1, 6), "<tr><td>6</td><td>B2/B3 support for D3hot</td><td>B3 (clock off and Vcc off)</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x58, 0x0400, 1, 16, 0x18), "<tr><td>10</td><td>Power Controller Control</td><td>Power Off</td></tr>"));
    EXPECT_TRUE(Has(Tip(0x58, 0x0000, 1, 16, 0x18), "<tr><td>10</td><td>Power Controller Control</td><td>Power On</td></tr>"));
    const std::string timeBased = Tip(0x150, 0x00000010, 0, 0x1F00, 0);
    // The neighbouring rows are compared as one string. A text moved to the wrong bit, or a row
    // out of order, fails here even if each row exists somewhere in the tip.
    EXPECT_TRUE(Has(timeBased, "<tr><td>3</td><td>Port WRR with 128 Phases</td><td>No</td></tr>"
                               "<tr><td>4</td><td>Port Time-based WRR with 128 Phases</td><td>Yes</td></tr>"
                               "<tr><td>5</td><td>Port WRR with 256 Phases</td><td>No</td></tr>"
                               "<tr><td>14</td><td>Advanced Packet Switching</td><td>No</td></tr>"));
    const std::string wrr256 = Tip(0x150, 0x00000020, 0, 0x1F00, 0);
    EXPECT_TRUE(Has(wrr256, "<tr><td>4</td><td>Port Time-based WRR with 128 Phases</td><td>No</td></tr>"
                            "<tr><td>5</td><td>Port WRR with 256 Phases</td><td>Yes</td></tr>"));
}

TEST(RegisterToolTip, ExtendedCapabilityRegisters) {
    // 00100010h sets bits 4 and 20. The mask register below gets the same value, which shows that
    // the two share bit names but not the texts for set and clear.
    const std::string status = Tip(0x104, 0x00100010, 0, 0x1001, 4);
    EXPECT_TRUE(Has(status, "<tr><td>4</td><td>Data Link Protocol Error</td><td>Error</td></tr>"));
    EXPECT_TRUE(Has(status, "<tr><td>20</td><td>Unsupported Request Error</td><td>Error</td></tr>"));
    EXPECT_TRUE(Has(status, "<tr><td>0</td><td>Training Error</td><td>Ok</td></tr>"));
    const std::string mask = Tip(0x108, 0x00100010, 0, 0x1001, 8);
    EXPECT_TRUE(Has(mask, "<td>4</td><td>Data Link Protocol Error</td><td>Maksked</td>"));
    EXPECT_TRUE(Has(mask, "<td>0</td><td>Training Error</td><td>Logged</td>"));
    // C01h has 1 in bits 0-2 and 3 in bits 10-11. The entry size is a power of two, so 3 gives 8
    // bits and the 0 tried below gives 1 bit.
    const std::string vc1 = Tip(0x144, 0x00000C01, 0, 0x1002, 4);
    EXPECT_TRUE(Has(vc1, "<tr><td>0-2</td><td>Extended VC Count</td><td>1</td></tr>"));
    EXPECT_TRUE(Has(vc1, "<tr><td>4-6</td><td>Low Priority Extended VC Count</td><td>0</td></tr>"));
    EXPECT_TRUE(Has(vc1, "<td>Reference Clock</td><td>100ns</td>"));
    EXPECT_TRUE(Has(vc1, "<td>10-11</td><td>Arbitration Table Enrtry Size</td><td>8 bits</td>"));
    EXPECT_TRUE(Has(Tip(0x144, 0, 0, 0x1002, 4), "<td>Arbitration Table Enrtry Size</td><td>1 bit</td>"));
    EXPECT_EQ(Tip(0x14B, 0x06, 0, 0x1002, 0x0B), "");
    const std::string rc = Tip(0x154, 0x80000001, 0, 0x1F00, 4);
    // Bit n of the TC/VC map is TC n: only TC0 is mapped.
    EXPECT_TRUE(Has(rc, "<tr><td>0</td><td>TC0 mapped to this VC</td><td>Yes</td></tr>"));
    EXPECT_TRUE(Has(rc, "<tr><td>7</td><td>TC7 mapped to this VC</td><td>No</td></tr>"));
    EXPECT_TRUE(Has(rc, "<tr><td>16</td><td>Load Port Arbitration Table</td><td>No</td></tr>"));
    EXPECT_TRUE(Has(rc, "<tr><td>24-26</td><td>VC ID</td><td>0</td></tr>"));
    EXPECT_TRUE(Has(rc, "<tr><td>31</td><td>VC Enable</td><td>Enabled</td></tr>"));
    // The offset is counted in units of 16 bytes: 0Bh is 11, and 11 * 16 = 176.
    EXPECT_TRUE(Has(Tip(0x153, 0x0B, 0, 0x1F00, 3), "Port Arbitration Table Offset : 176"));
    EXPECT_TRUE(Has(Tip(0x1B0, 0x00010203, 0, 0x1F01, 0), "Ph003 0   Ph002 1   Ph001 2   Ph000 3"));
    EXPECT_EQ(Tip(0x304, 0x1234, 0, 0x1003, 4), "");   // device serial number
    EXPECT_EQ(Tip(0x318, 0x1234, 0, 0x1004, 8), "");   // power budgeting data
    EXPECT_TRUE(Has(Tip(0x31C, 1, 0, 0x1004, 0xC), "<tr><td>0</td><td>System Allocated</td><td>Yes</td></tr>"));

    // Port arbitration tables take the entry size from the function's Virtual Channel entry.
    auto fixtures = test::PciFixtures();
    // The fixture is picked by index and its ext is read without a check below, so the entry at
    // index 3 must keep its extended space.
    auto r = test::BuildFixture(fixtures[3]);
    RegisterList list;
    FillRegisterList(list, r.get(), fixtures[3].ext->bytes.data());
    // With 4-bit entries a dword holds eight phases. The register lies 4 bytes into the table, so
    // it starts at phase 8, and its lowest digit, 0, belongs to Ph008.
    const std::string port = Tip(0x1F4, 0x76543210, 0, 0x1F02, 4, &list);
    EXPECT_TRUE(Has(port, "Ph015 7   Ph014 6   Ph013 5   Ph012 4   Ph011 3   Ph010 2   Ph009 1   Ph008 0"));
    EXPECT_TRUE(Has(port, "<h2>VC Port Arbitration Table 0 [1]</h2>"));
    EXPECT_EQ(Tip(0x1F4, 0x76543210, 0, 0x1F02, 4), "");   // no Virtual Channel entry known
}

TEST(RegisterToolTip, FormatBitFieldRowForms) {
    // pos is the running bit position. A row starts there and the call moves it on by the last
    // argument, so consecutive calls walk through a register.
    unsigned pos = 0;
    EXPECT_EQ(FormatBitFieldRow("One", "Set", "Clear", 1, pos, 1, 1), "<tr><td>0</td><td>One</td><td>Set</td></tr>");
    EXPECT_EQ(pos, 1u);
    // The row begins at bit 1, where the first call left off: 0Eh holds 7 in bits 1-3. The step of
    // 5 is larger than the width of 3 and skips two unused bits, leaving pos at 6.
    EXPECT_EQ(FormatBitFieldRow("Field", "", "", 0xE, pos, 3, 5), "<tr><td>1-3</td><td>Field</td><td>7</td></tr>");
    EXPECT_EQ(pos, 6u);
    pos = 0;
    // For a field wider than one bit, "s" as the second text is a plural ending: 1 gives "1 bit"
    // and 2 gives "2 bits".
    EXPECT_EQ(FormatBitFieldRow("Size", "bit", "s", 1, pos, 2, 2), "<tr><td>0-1</td><td>Size</td><td>1 bit</td></tr>");
    pos = 0;
    EXPECT_EQ(FormatBitFieldRow("Size", "bit", "s", 2, pos, 2, 2), "<tr><td>0-1</td><td>Size</td><td>2 bits</td></tr>");
    pos = 0;
    // With any other second text a wide field shows just its number, so neither x nor yy appears.
    EXPECT_EQ(FormatBitFieldRow("Other", "x", "yy", 2, pos, 2, 2), "<tr><td>0-1</td><td>Other</td><td>2</td></tr>");
}

} // namespace
} // namespace busdev
