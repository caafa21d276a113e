/*
 * Turns one DWORD of PCI configuration space, or of a slot power message, into an HTML table for a
 * tooltip. ConfigRegisterTable picks the register by byte offset, gathers table rows in a string,
 * partly through helpers, and wraps them in table tags at the end. CommandStatus differs in that
 * it returns a finished table. Byte enables decide which parts appear: enable n stands for bits 8n
 * to 8n+7 of the DWORD. The header type is not known here, so several registers show a Type 0 and
 * a Type 1 reading, split by "OR" headings.
 */
#include "model/pcie/PcieConfigRegisters.h"

#include "model/pcie/PciNames.h"
#include "model/pcie/PcieClassCodes.h"
#include "platform/Text.h"

#include <utility>
#include <vector>

namespace pcie {
namespace {

using plat::Format;

// Must begin with a bare row tag and end with its closing tag, because CommandStatus cuts both off
// by length.
const char* const kBitHeader =
    "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Description</font></td>"
    "<td><font color=blue style=b>Value</font></td></tr>";

std::string Heading(const char* text, int columns) {
    return Format("<tr><td colspan=%d><center><h2>%s</h2></center></td></tr>", columns, text);
}

// Leaves out the row tags so that CommandStatus can set a command bit and a status bit side by
// side in one row.
std::string BitCells(int bit, const char* name, std::uint32_t value) {
    return Format("<td>%d</td><td>%s</td><td>%d</td>", bit, name, int(value));
}

std::string BitRow(int bit, const char* name, std::uint32_t value) {
    return "<tr>" + BitCells(bit, name, value) + "</tr>";
}

bool Enabled(std::uint32_t be, int byte) { return (be >> byte) & 1; }
bool Both(std::uint32_t be, int a, int b) { return Enabled(be, a) && Enabled(be, b); }

// The index is the bit number in the command register, and the loop in CommandStatus counts to 10,
// so array and loop must change together.
const char* const kCommandBits[10] = {"I/O Space", "Memory Space", "Bus Master", "Special Cycle",
                                      "Memory Write and Invalidate Enable", "VGA Palette Snoop",
                                      "Parity Error Response", "Wait Cycle Control", "SERR# Enable",
                                      "Fast Back-to-Back Enable"};
// Indexed by status bits 10:9; a status of 0x0200 gives 1, "Medium".
const char* const kDevselTimes[4] = {"Fast", "Medium", "Slow", "Reserved"};

// Shown status register cells of a 16-bit status value, in bit order.
std::vector<std::string> StatusCells(std::uint32_t status, std::uint32_t be, bool byte2, bool byte3,
                                     const char* bit14) {
    std::vector<std::string> cells;
    auto bit = [&](int b, const char* name) { cells.push_back(BitCells(b, name, (status >> b) & 1)); };
    // status is already shifted down by 16, so its bits 0 to 7 are byte 2 of the DWORD and its
    // bits 8 to 15 are byte 3, which is why enables 2 and 3 are tested.
    if (byte2 && Enabled(be, 2)) {
        if (bit14 == nullptr)   // the device's own status register
            bit(4, "Capabilities List");
        bit(5, "66MHz Capable");
        bit(7, "Fast Back-to-Back Capable");
    }
    if (byte3 && Enabled(be, 3)) {
        bit(8, "Master Data Parity Error");
        cells.push_back(Format("<td>%d-%d</td><td>DEVSEL# Timing</td><td>%s</td>", 9, 10,
                               kDevselTimes[(status >> 9) & 3]));
        bit(11, "Signaled Target Abort");
        bit(12, "Received Target Abort");
        bit(13, "Received Master Abort");
        // A caller that passes a name gets its own text for bit 14 and no "Capabilities List" row;
        // the secondary status of a bridge is shown this way.
        bit(14, bit14 ? bit14 : "Signaled System Error");
        bit(15, "Detected Parity Error");
    }
    return cells;
}

std::string CommandStatus(std::uint32_t d, std::uint32_t be) {
    std::vector<std::string> command;
    // Bits 0 to 7 lie in byte 0, bits 8 and 9 in byte 1; with be = 1 the list therefore ends at
    // "Wait Cycle Control".
    for (int b = 0; b < 10; ++b)
        if (Enabled(be, b < 8 ? 0 : 1))
            command.push_back(BitCells(b, kCommandBits[b], (d >> b) & 1));
    const std::vector<std::string> status = StatusCells(d >> 16, be, true, true, nullptr);
    // ConfigRegisterTable hands this result on unchanged, so without this return a table with no
    // rows would come back.
    if (command.empty() && status.empty())
        return {};
    std::string t = "<table border=1>";
    if (!command.empty() && !status.empty()) {
        t += "<tr><td colspan=3><center><h2>Command Register</h2></center></td>"
             "<td colspan=3><center><h2>Status Register</h2></center></td></tr>";
        // The count is size - 9 because 4 characters go at the front and 5 at the end; the bare
        // cells are then used twice to head six columns.
        const std::string cells = std::string(kBitHeader).substr(4, std::string(kBitHeader).size() - 9);
        t += "<tr>" + cells + cells + "</tr>";
        // Runs to the end of the longer list and fills the shorter side with three empty cells to
        // keep the columns aligned. With be = 5 there are 8 command entries and 3 status entries,
        // so the last 5 rows have an empty right half.
        for (std::size_t i = 0; i < command.size() || i < status.size(); ++i)
            t += "<tr>" + (i < command.size() ? command[i] : "<td></td><td></td><td></td>") +
                 (i < status.size() ? status[i] : "<td></td><td></td><td></td>") + "</tr>";
    } else {
        // Just one of the two lists has entries here, so a plain three-column table is enough.
        t += Heading(command.empty() ? "Status Register" : "Command Register", 3) + kBitHeader;
        for (const std::string& c : command.empty() ? status : command)
            t += "<tr>" + c + "</tr>";
    }
    return t + "</table>";
}

// The name goes into the markup as it is, so it must already be escaped; the callers pass results
// of the Html lookups.
std::string NameRow(const std::string& name, std::uint32_t id) {
    return Format("<tr><td>%s</td><td>0x%04X</td></tr>", name.c_str(), id);
}

// The DWORD alone does not tell whether it is the lower or the upper half of a 64-bit address, so
// the rows offer each reading that fits. The address rows ignore be; it filters the byte-wide Type
// 1 rows and the secondary status.
std::string BaseAddress(std::uint32_t offset, std::uint32_t d, std::uint32_t be) {
    std::string t = Heading("Base Address Register", 3);
    const bool prefetchable = d & 8;
    // Bits 2:1 are the memory type, where 2 means a 64-bit address. For d = 0xF000000C bit 0 is 0,
    // bit 3 is 1 and the type is 2, which gives "Prefetchable 64Bit Memory Lower Part" with
    // 0xF0000000.
    const bool wide = ((d >> 1) & 3) == 2;
    const char* kind = (d & 1) ? "I/O"
                       : prefetchable ? (wide ? "Prefetchable 64Bit Memory Lower Part" : "Prefetchable Memory")
                                      : (wide ? "Non-prefetchable 64Bit Memory Lower Part" : "Non-prefetchable Memory");
    // Memory with type 3 (low bits 110) and I/O with bit 1 set (low bits 11) are reserved
    // encodings, so such a value gets no lower-half row.
    if ((d & 7) != 6 && (d & 3) != 3) {
        t += Format("<tr><td></td><td>%s</td><td>0x%08X</td></tr>", kind, d & ~0xFu);
        if (offset != 0x10)
            t += Heading("OR", 3);
    }
    // The register at 0x10 is the first base address and has none before it whose upper half it
    // could be; the later ones have.
    if (offset != 0x10)
        t += Format("<tr><td></td><td>64Bit Memory Upper Part</td><td>0x%08X</td></tr>", d);
    // Offsets 0x10 and 0x14 are base addresses in both header types; from 0x18 on a Type 1 header
    // keeps other registers in these places.
    if (offset < 0x18)
        return t;
    t += Heading("OR Header Type 1", 3);
    auto decimal = [&](int byte, const char* name) {
        if (Enabled(be, byte))
            t += Format("<tr><td></td><td>%s</td><td>%d</td></tr>", name, int((d >> (8 * byte)) & 0xFF));
    };
    auto halves = [&](const char* low, const char* high) {
        t += Format("<tr><td></td><td>%s</td><td>0x%04X</td></tr>", low, d & 0xFFFF);
        t += Format("<tr><td></td><td>%s</td><td>0x%04X</td></tr>", high, d >> 16);
    };
    switch (offset) {
    case 0x18:
        decimal(0, "Primary Bus Number");
        decimal(1, "Secondary Bus Number");
        decimal(2, "Subordinate Bus Number");
        decimal(3, "Secondary Latecy Timer");
        break;
    case 0x1C: {
        for (int byte = 0; byte < 2; ++byte)
            if (Enabled(be, byte))
                t += Format("<tr><td></td><td>%s</td><td>0x%02X</td></tr>", byte ? "I/O Limit" : "I/O Base",
                            (d >> (8 * byte)) & 0xFF);
        if (Both(be, 2, 3))
            t += Heading("Secondary Status Register", 3) + kBitHeader;
        for (const std::string& c : StatusCells(d >> 16, be, true, true, "Received System Error"))
            t += "<tr>" + c + "</tr>";
        break;
    }
    case 0x20: halves("Memory Base", "Memory Limit"); break;
    case 0x24: halves("Prefetchable Memory Base", "Prefetchable Memory Limit"); break;
    }
    return t;
}

std::string InterruptAndBridge(std::uint32_t d, std::uint32_t be) {
    std::string t;
    auto byteOf = [&](int b) { return (d >> (8 * b)) & 0xFF; };
    if (Enabled(be, 0))
        t += Heading("Interrupt Line", 3) + Format("<tr><td colspan=3><center>0x%02X</td></tr>", byteOf(0));
    if (Enabled(be, 1)) {
        const std::uint32_t pin = byteOf(1);
        // Pins 1 to 4 map to INTA# to INTD# by counting up from 'A', so 2 gives INTB#; 0 means
        // that no interrupt pin is used.
        t += Heading("Interrupt Pin", 3) +
             (pin == 0                 ? std::string("<tr><td colspan=3>None</td></tr>")
              : pin <= 4               ? Format("<tr><td colspan=3><center>INT%c#</td></tr>", char('A' + pin - 1))
                                       : Format("<tr><td colspan=3><center>Reserved(0x%02X)</td></tr>", pin));
    }
    // The byte counts quarter microseconds, so 0x0A prints as 2.5 us; Min_Lat below uses the same
    // unit.
    if (Enabled(be, 2))
        t += Heading("Header Type 0 Min_Gnt", 3) +
             Format("<tr><td colspan=3><center>%g us</td></tr>", byteOf(2) * 0.25);
    if (Enabled(be, 3))
        t += Heading("Header Type 0 Min_Lat", 3) +
             Format("<tr><td colspan=3><center>%g us</td></tr>", byteOf(3) * 0.25);
    // Bytes 2 and 3 are shown a second time, because a Type 1 header has its 16-bit Bridge Control
    // register where Type 0 has Min_Gnt and Min_Lat.
    if (Both(be, 2, 3)) {
        static const std::pair<int, const char*> kBridge[] = {
            {0, "Parity Error Response"}, {1, "SERR# Enable"},           {2, "ISA Enable"},
            {3, "VGA Enable"},            {5, "Master Abort Mode"},      {6, "Secondary Bus Reset"},
            {7, "Fast Back-to-Back Enable"}, {8, "Primary Discard Timeout"}, {9, "Secondary Discard Timeout"},
            {10, "Discard Timer SERR# Enable"}};
        t += Heading("OR Header Type 1 Bridge Control", 3) + kBitHeader;
        // The bit numbers count within the 16-bit register, so each is read 16 places higher in d:
        // bit 3 is bit 19 of the DWORD. Bit 4 has no entry and so gets no row.
        for (const auto& [bit, name] : kBridge)
            t += BitRow(bit, name, (d >> (16 + bit)) & 1);
    }
    return t;
}

} // namespace

std::string SlotPowerTable(std::uint32_t d) {
    // Factors to milliwatts for scales of 1, 0.1, 0.01 and 0.001 watt. For d = 0x119 the value is
    // 25 and the scale 1, so the table shows 2500mW.
    static const int kScale[4] = {1000, 100, 10, 1};
    const int value = int(d & 0xFF), scale = int((d >> 8) & 3);
    return "<table border=1>" + Heading("Slot Power Limit", 3) +
           Format("<tr><td colspan=3><center><h2>%dmW</h2></center></td></tr>", value * kScale[scale]) +
           Format("<tr><td>7:0</td><td>Slot power value</td><td>%d</td></tr>", value) +
           Format("<tr><td>9:8</td><td>Slot power scale</td><td>%d</td></tr>", scale) +
           Format("<tr><td>9:0</td><td>Reserved</td><td>%d</td></tr>", int(d >> 10)) + "</table>";
}

std::string ConfigRegisterTable(std::uint32_t offset, std::uint32_t d, std::uint32_t be, const std::string& folder) {
    // Drops higher bits, so that the plain tests of be below mean "at least one byte enabled".
    be &= 0xF;
    std::string t;
    switch (offset) {
    case 0x00:
        if (Both(be, 0, 1))
            t += Heading("Vendor ID", 2) + NameRow(VendorNameHtml(d & 0xFFFF, folder), d & 0xFFFF);
        // A device ID has a meaning only within its vendor, so the lookup takes the vendor from
        // the low half of the same DWORD.
        if (Both(be, 2, 3))
            t += Heading("Device ID", 2) + NameRow(DeviceNameHtml(d & 0xFFFF, d >> 16, folder), d >> 16);
        break;
    case 0x04:
        // Already carries its table tags, so it must not reach the wrapping at the end.
        return CommandStatus(d, be);
    case 0x08:
        if (Enabled(be, 0))
            t += Heading("Revision ID", 3) +
                 Format("<tr><td></td><td>0x%02X</td><td>Device ID extention</td></tr>", d & 0xFF);
        // The class code fills bytes 1 to 3 and is looked up as a whole, so one disabled byte
        // hides all three rows.
        if ((be & 0xE) == 0xE) {
            const std::uint8_t base = std::uint8_t(d >> 24), sub = std::uint8_t(d >> 16), pif = std::uint8_t(d >> 8);
            const ClassCode& c = FindClassCode(base, sub, pif);
            t += Heading("Class Code", 3) +
                 Format("<tr><td>Base Class</td><td>0x%02X</td><td>%s</td></tr>", base, c.baseText) +
                 Format("<tr><td>Sub Class</td><td>0x%02X</td><td>%s</td></tr>", sub, c.subText) +
                 Format("<tr><td>Programing Interface</td><td>0x%02X</td><td>%s</td></tr>", pif, c.interfaceText);
        }
        break;
    case 0x0C: {
        static const char* const kHeaderTypes[4] = {"Standard Device", "Bridge Device", "Cardbus Device",
                                                    "Reserved"};
        for (int byte = 0; byte < 2; ++byte)
            if (Enabled(be, byte))
                t += Heading(byte ? "Latency Timer" : "Cache Line Size", 3) + kBitHeader +
                     Format("<tr><td>0-7</td><td></td><td>0x%02X</td></tr>", (d >> (8 * byte)) & 0xFF);
        if (Enabled(be, 2)) {
            // Bit 7 is the multi-function flag and the low seven bits are the layout number;
            // numbers above 2 share the last name, "Reserved". A byte of 0x81 shows the flag as 1
            // and "Bridge Device" with number 1.
            const std::uint32_t h = (d >> 16) & 0xFF;
            t += Heading("Header Type", 3) + kBitHeader + BitRow(7, "Multi Function Device", h >> 7) +
                 Format("<tr><td>0-6</td><td>Header Type : %s</td><td>%d</td></tr>",
                        kHeaderTypes[(h & 0x7F) < 3 ? (h & 0x7F) : 3], int(h & 0x7F));
        }
        if (Enabled(be, 3)) {
            const std::uint32_t b = d >> 24;
            t += Heading("BIST", 3) + kBitHeader + BitRow(7, "Capable", b >> 7) + BitRow(6, "Writing", (b >> 6) & 1) +
                 Format("<tr><td>%d-%d</td><td>Completion Code</td><td>%d</td></tr>", 0, 3, int(b & 0xF));
        }
        break;
    }
    case 0x10: case 0x14: case 0x18: case 0x1C: case 0x20: case 0x24:
        if (be)
            t = BaseAddress(offset, d, be);
        break;
    case 0x28:
        if (be)
            t = Heading("Header Type 1", 2) + Format("<tr><td>Prefetchable Upper Base</td><td>0x%08X</td></tr>", d);
        break;
    case 0x2C:
        if (!be)
            break;
        // Zero is read as no subsystem IDs and skips the name lookups; the Type 1 row is still
        // added below, since zero can be an upper limit.
        if (d == 0) {
            t = Heading("Header Type 0", 2) + "<tr><td colspan=2><center>No Subsystem IDs</center></td></tr>";
        } else {
            if (Both(be, 0, 1))
                t += Heading("Sub Vendor ID", 2) + NameRow(VendorNameHtml(d & 0xFFFF, folder), d & 0xFFFF);
            if (Both(be, 2, 3))
                t += Heading("Sub Device ID", 2) + NameRow(DeviceNameHtml(d & 0xFFFF, d >> 16, folder), d >> 16);
        }
        t += Heading("OR Header Type 1", 2) + Format("<tr><td>Prefetchable Upper Limit</td><td>0x%08X</td></tr>", d);
        break;
    case 0x30:
        if (!be)
            break;
        // Bit 0 is the ROM enable, not part of the address, so it is masked off before printing.
        t = Heading("Header Type 0 Expansion ROM Base Address", 2) +
            Format("<tr><td>%s</td><td>0x%08X</td></tr>", (d & 1) ? "Enabled" : "Disabled", d & ~1u) +
            Heading("OR Header Type 1", 2);
        if (Both(be, 0, 1))
            t += Format("<tr><td>I/O Upper Base</td><td>0x%04X</td></tr>", d & 0xFFFF);
        if (Both(be, 2, 3))
            t += Format("<tr><td>I/O Upper Limit</td><td>0x%04X</td></tr>", d >> 16);
        break;
    case 0x34:
        // This table has a single column, so it writes its own heading instead of using Heading
        // with its colspan.
        if (Enabled(be, 0))
            t = "<tr><td><center><h2>Capabilities Pointer</h2></center></td></tr>" +
                Format("<tr><td><center>0x%02X</td></tr>", d & 0xFF);
        break;
    case 0x38:
        if (be)
            t = Heading("Header Type 1 Expansion ROM Base Address", 2) +
                Format("<tr><td>%s</td><td>0x%08X</td></tr>", (d & 1) ? "Enabled" : "Disabled", d & ~1u);
        break;
    case 0x3C:
        t = InterruptAndBridge(d, be);
        break;
    default:
        break;
    }
    // No rows must stay an empty string, or the caller would get an empty table for a register
    // with nothing to show.
    return t.empty() ? t : "<table border=1>" + t + "</table>";
}

} // namespace pcie
