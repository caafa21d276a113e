/*
 * Turns the data of a configuration access, a special cycle or a PCI-X split completion into an
 * HTML table for a tooltip. DataValueToolTip formats the plain value, collects command, address,
 * byte enables and flags from the field's sub-fields, and hands them to ConfigValueToolTip, which
 * picks a decoder by command; Register then picks a builder by register offset. A builder that
 * finds too few enabled bytes returns nothing, and the plain text stays. One access does not
 * reveal the header type, so registers whose layout depends on it show both readings, joined by an
 * "OR" heading.
 */
#include "model/services/ConfigRegisterDecoder.h"

#include "model/CFieldDefinition.h"
#include "model/pcie/CPCIePayloadFieldDefinition.h"
#include "model/pcie/PciNames.h"
#include "model/pcie/PcieClassCodes.h"
#include "platform/Text.h"

#include <optional>
#include <utility>
#include <vector>

namespace services {
namespace {

using plat::Format;

constexpr const char* kOpen = "<table border=1>";
constexpr const char* kClose = "</table>";
constexpr const char* kHeaderCells =
    "<td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Description</font></td>"
    "<td><font color=blue style=b>Value</font></td>";
// Fills the place of a missing row when two registers stand side by side. It must have as many
// cells as kHeaderCells, or the right-hand columns would slide to the left.
constexpr const char* kEmptyCells = "<td></td><td></td><td></td>";

std::string Title2(const char* title)
{
    return Format("<tr><td colspan=2><center><h2>%s</h2></center></td></tr>", title);
}

std::string Title3(const char* title)
{
    return Format("<tr><td colspan=3><center><h2>%s</h2></center></td></tr>", title);
}

std::string Header3() { return std::string("<tr>") + kHeaderCells + "</tr>"; }

// One register access: the data word and which of its bytes are enabled.
class Access {
public:
    Access(const ConfigAccess& a) : a_(a) {}

    std::uint32_t Data() const { return a_.data; }
    std::uint32_t Byte(int k) const { return (a_.data >> (8 * k)) & 0xFF; }
    std::uint32_t Bit(int n) const { return (a_.data >> n) & 1; }
    std::uint32_t Low16() const { return a_.data & 0xFFFF; }
    std::uint32_t High16() const { return a_.data >> 16; }
    // Byte enables are active low, so a 0 bit means the byte takes part. With byteEnables 0xC,
    // bytes 0 and 1 are enabled: LowComplete is true and HighComplete false. With 0xF no byte is.
    bool Enabled(int k) const { return ((a_.byteEnables >> k) & 1) == 0; }
    bool LowComplete() const { return Enabled(0) && Enabled(1); }
    bool HighComplete() const { return Enabled(2) && Enabled(3); }
    bool NoneEnabled() const { return (a_.byteEnables & 0xF) == 0xF; }
    bool Pcix() const { return a_.bus == ConfigBus::Pcix; }

    // The cells of a bit row: printed bit number, label, value of data bit.
    std::string BitCells(int printed, const char* label, int bit) const
    {
        // The printed number and the data bit are separate because a 16-bit register in the upper
        // half is numbered from 0 in the table: its bit 4 is data bit 20.
        return Format("<td>%d</td><td>%s</td><td>%d</td>", printed, label, int(Bit(bit)));
    }
    std::string BitRow(int printed, const char* label, int bit) const
    {
        return "<tr>" + BitCells(printed, label, bit) + "</tr>";
    }
    // DEVSEL# timing of data bits 26-25: a word on PCI, a letter on PCI-X.
    std::string DevselCells() const
    {
        static const char* const kTiming[4] = {"Fast", "Medium", "Slow", "Reserved"};
        const unsigned timing = (a_.data >> 25) & 3;
        if (Pcix())
            return Format("<td>%d-%d</td><td>DEVSEL# Timing</td><td>%c</td>", 9, 10, char('A' + timing));
        return Format("<td>%d-%d</td><td>DEVSEL# Timing</td><td>%s</td>", 9, 10, kTiming[timing]);
    }

private:
    // Held by reference, so the ConfigAccess has to outlive this object. The constructor converts
    // implicitly, which would also let a temporary in, and that would be gone after the full
    // expression.
    const ConfigAccess& a_;
};

std::string ValueRow(const char* label, const std::string& value)
{
    return "<tr><td></td><td>" + std::string(label) + "</td><td>" + value + "</td></tr>";
}

std::string NameRow(const std::string& nameHtml, std::uint32_t id)
{
    return Format("<tr><td>%s</td><td>0x%04X</td></tr>", nameHtml.c_str(), id);
}

// The interface text of a class code. The parallel-bus tables name the
// two wireless Ethernet interfaces "None"; otherwise the table is the one
// the PCI Express tooltips use.
const char* InterfaceText(const pcie::ClassCode& c)
{
    if (c.baseClass == 0x0D && (c.subClass == 0x20 || c.subClass == 0x31))
        return "None";
    return c.interfaceText;
}

std::optional<std::string> SpecialCycle(const Access& a, const std::string& valueText)
{
    // The message code is the low word, so both of its bytes must be enabled. The upper word is
    // shown as data without a check of its enables.
    if (!a.LowComplete())
        return std::nullopt;
    const std::uint32_t message = a.Low16();
    const char* name = message == 0 ? "Shutdown message"
                     : message == 1 ? "Halt message"
                     : message == 2 ? "x86-spesific message"
                                    : "Reserved";
    // The digits come from the shown text while the name comes from the data word. For "12340001"
    // the table reads "Halt message" 0x0001 and "Data" 0x1234. The length test matters because
    // size() - 4 would wrap around for a shorter text and substr would throw; such a text is used
    // whole in both rows.
    const std::string last4 = valueText.size() >= 4 ? valueText.substr(valueText.size() - 4) : valueText;
    const std::string first4 = valueText.substr(0, 4);
    return kOpen + Title2("Special Cycle Message") +
           Format("<tr><td>%s</td><td>0x%s</td></tr>", name, plat::EscapeMarkup(last4).c_str()) +
           Format("<tr><td>%s</td><td>0x%s</td></tr>", "Data", plat::EscapeMarkup(first4).c_str()) + kClose;
}

std::optional<std::string> SplitCompletion(const ConfigAccess& access)
{
    // The message fills the whole data word, so all four enables must be 0, and without the
    // message flag the data is not a message at all.
    if ((access.byteEnables & 0xF) != 0 || !access.scm)
        return std::nullopt;
    const std::uint32_t d = access.data;
    // For 0x20010004 the class is 2, the index 0, the remaining address 0x10 and the byte count 4,
    // which reads "Completer Error" and "Byte Count Out of Range". Bit 19 belongs to none of the
    // rows.
    const std::uint32_t cls = d >> 28;
    const std::uint32_t index = (d >> 20) & 0xFF;
    static const char* const kClasses[3] = {"Write Completion", "PCI-X Bridge Error", "Completer Error"};
    const char* classText = cls < 3 ? kClasses[cls] : "Reserved";
    const char* indexText = "Reserved";
    if (cls == 0 && index == 0) {
        indexText = "Normal Completion";
    } else if (cls == 1) {
        static const char* const kBridge[3] = {"Master Abort", "Target Abort", "Write Data Parity Error"};
        if (index < 3)
            indexText = kBridge[index];
    } else if (cls == 2) {
        // Index values 2 to 0x7F keep the preset "Reserved"; from 0x80 on they are device
        // specific.
        if (index == 0)
            indexText = "Byte Count Out of Range";
        else if (index == 1)
            indexText = "Split Write Data Parity Error";
        else if (index >= 0x80)
            indexText = "Device Specific Error";
    }
    auto row = [](const char* bits, const char* field, const char* text, std::uint32_t value) {
        return Format("<tr><td>%s</td><td>%s</td><td>%s</td><td>0x%X</td></tr>", bits, field, text, value);
    };
    // The heading follows the error flag of the access, not the message class, so the two are
    // independent of each other.
    return kOpen +
           Format("<tr><td colspan=4><center><h2>%s</h2></center></td></tr>",
                  access.sce ? "Error Completion" : "Write Completion") +
           "<tr><td><font color=blue style=b>Bit</font></td><td><font color=blue style=b>Field</font></td>"
           "<td><font color=blue style=b>Description</font></td><td><font color=blue style=b>Value</font></td></tr>" +
           row("28-31", "Message Class", classText, cls) + row("20-27", "Message Index", indexText, index) +
           row("12-18", "Remaining Lowe Address", "", (d >> 12) & 0x7F) +
           row("0-11", "Remaining Byte Count", "", d & 0xFFF) + kClose;
}

std::optional<std::string> VendorDevice(const Access& a, const std::string& folder, const char* vendorTitle,
                                        const char* deviceTitle, const std::string& tail)
{
    // An ID is shown only when both of its bytes are enabled. If neither half is complete the
    // whole table is dropped, the caller's tail included.
    if (!a.LowComplete() && !a.HighComplete())
        return std::nullopt;
    std::string t = kOpen;
    if (a.LowComplete())
        t += Title2(vendorTitle) + NameRow(pcie::VendorNameHtml(a.Low16(), folder), a.Low16());
    if (a.HighComplete())
        t += Title2(deviceTitle) + NameRow(pcie::DeviceNameHtml(a.Low16(), a.High16(), folder), a.High16());
    return t + tail + kClose;
}

std::string CommandStatus(const Access& a)
{
    static const char* const kCommand[10] = {"I/O Space", "Memory Space", "Bus Master", "Special Cycle",
                                             "Memory Write and Invalidate Enable", "VGA Palette Snoop",
                                             "Parity Error Response", "Wait Cycle Control", "SERR# Enable",
                                             "Fast Back-to-Back Enable"};
    std::vector<std::string> command, status;
    // Command bits 0 to 7 travel in byte 0, bits 8 and 9 in byte 1, so an access to byte 1 alone
    // lists just the last two.
    for (int n = 0; n < 10; ++n)
        if (a.Enabled(n < 8 ? 0 : 1))
            command.push_back(a.BitCells(n, kCommand[n], n));
    auto statusBit = [&](int n, const char* label) { status.push_back(a.BitCells(n, label, n + 16)); };
    if (a.Enabled(2)) {
        statusBit(4, "Capabilities List");
        statusBit(5, "66MHz Capable");
        statusBit(7, "Fast Back-to-Back Capable");
    }
    if (a.Enabled(3)) {
        statusBit(8, "Master Data Parity Error");
        status.push_back(a.DevselCells());
        statusBit(11, "Signaled Target Abort");
        statusBit(12, "Received Target Abort");
        statusBit(13, "Received Master Abort");
        statusBit(14, "Signaled System Error");
        statusBit(15, "Detected Parity Error");
    }
    std::string t = kOpen;
    // Side by side needs rows on both sides. With bytes 0 and 3 enabled there are 8 command rows
    // and 7 status rows, so the last line gets empty cells on the right. Otherwise a single
    // register is shown, and the check for no enabled byte in Register ensures that one of the
    // lists has rows.
    if (!command.empty() && !status.empty()) {
        t += "<tr><td colspan=3><center><h2>Command Register</h2></center></td>"
             "<td colspan=3><center><h2>Status Register</h2></center></td></tr>";
        t += std::string("<tr>") + kHeaderCells + kHeaderCells + "</tr>";
        for (std::size_t k = 0; k < command.size() || k < status.size(); ++k)
            t += "<tr>" + (k < command.size() ? command[k] : kEmptyCells) +
                 (k < status.size() ? status[k] : kEmptyCells) + "</tr>";
    } else {
        t += Title3(command.empty() ? "Status Register" : "Command Register") + Header3();
        for (const std::string& cells : command.empty() ? status : command)
            t += "<tr>" + cells + "</tr>";
    }
    return t + kClose;
}

std::optional<std::string> RevisionClass(const Access& a)
{
    const bool revision = a.Enabled(0);
    // The class code is looked up as a triple, so it takes all three bytes or is left out; the
    // revision in byte 0 stands on its own. Data 0x01060100 gives revision 0, base 0x01, sub 0x06
    // and interface 0x01.
    const bool classCode = a.Enabled(1) && a.Enabled(2) && a.Enabled(3);
    if (!revision && !classCode)
        return std::nullopt;
    std::string t = kOpen;
    if (revision)
        t += Title3("Revision ID") + Format("<tr><td></td><td>%d</td><td></td></tr>", int(a.Byte(0)));
    if (classCode) {
        const std::uint8_t base = std::uint8_t(a.Byte(3)), sub = std::uint8_t(a.Byte(2)),
                           pif = std::uint8_t(a.Byte(1));
        const pcie::ClassCode& c = pcie::FindClassCode(base, sub, pif);
        t += Title3("Class Code") +
             Format("<tr><td>Base Class</td><td>0x%02X</td><td>%s</td></tr>", base, c.baseText) +
             Format("<tr><td>Sub Class</td><td>0x%02X</td><td>%s</td></tr>", sub, c.subText) +
             Format("<tr><td>Programing Interface</td><td>0x%02X</td><td>%s</td></tr>", pif, InterfaceText(c));
    }
    return t + kClose;
}

std::string CacheLatencyHeaderBist(const Access& a)
{
    std::string t = kOpen;
    if (a.Enabled(0))
        t += Title3("Cache Line Size") + Header3() +
             Format("<tr><td>0-7</td><td></td><td>0x%02X</td></tr>", a.Byte(0));
    if (a.Enabled(1))
        t += Title3("Latency Timer") + Header3() +
             Format("<tr><td>0-7</td><td></td><td>0x%02X</td></tr>", a.Byte(1));
    if (a.Enabled(2)) {
        static const char* const kTypes[3] = {"Standard Device", "Bridge Device", "Cardbus Device"};
        // Bit 7 of the byte is the multi-function flag and has its own row, so it is removed
        // before the type is looked up: 0x81 shows flag 1 and type 1, "Bridge Device". Types from
        // 3 on read "Reserved", which also keeps the index inside kTypes.
        const std::uint32_t type = a.Byte(2) & 0x7F;
        t += Title3("Header Type") + Header3() + a.BitRow(7, "Multi Function Device", 23) +
             Format("<tr><td>0-6</td><td>Header Type : %s</td><td>%d</td></tr>", type < 3 ? kTypes[type] : "Reserved",
                    int(type));
    }
    if (a.Enabled(3))
        t += Title3("BIST") + Header3() + a.BitRow(7, "Capable", 31) + a.BitRow(6, "Writing", 30) +
             Format("<tr><td>%d-%d</td><td>Completion Code</td><td>%d</td></tr>", 0, 3, int(a.Byte(3) & 0xF));
    return t + kClose;
}

// Appends the header type 1 reading to a table the caller has opened and will close. Offsets 0x10
// and 0x14 have no case because BaseAddress calls this from 0x18 on.
void BridgeRows(const Access& a, std::uint32_t r, std::string& t)
{
    switch (r) {
    case 0x18: {
        static const char* const kBus[4] = {"Primary Bus Number", "Secondary Bus Number", "Subordinate Bus Number",
                                            "Secondary Latecy Timer"};
        for (int k = 0; k < 4; ++k)
            if (a.Enabled(k))
                t += ValueRow(kBus[k], Format("%d", int(a.Byte(k))));
        break;
    }
    case 0x1C:
        if (a.Enabled(0))
            t += ValueRow("I/O Base", Format("0x%02X", a.Byte(0)));
        if (a.Enabled(1))
            t += ValueRow("I/O Limit", Format("0x%02X", a.Byte(1)));
        if (a.HighComplete())
            t += Title3("Secondary Status Register") + Header3();
        if (a.Enabled(2))
            t += a.BitRow(5, "66MHz Capable", 21) + a.BitRow(7, "Fast Back-to-Back Capable", 23);
        if (a.Enabled(3))
            t += a.BitRow(8, "Master Data Parity Error", 24) + "<tr>" + a.DevselCells() + "</tr>" +
                 a.BitRow(11, "Signaled Target Abort", 27) + a.BitRow(12, "Received Target Abort", 28) +
                 a.BitRow(13, "Received Master Abort", 29) + a.BitRow(14, "Received System Error", 30) +
                 a.BitRow(15, "Detected Parity Error", 31);
        break;
    case 0x20:
        t += ValueRow("Memory Base", Format("0x%04X", a.Low16())) +
             ValueRow("Memory Limit", Format("0x%04X", a.High16()));
        break;
    case 0x24:
        t += ValueRow("Prefetchable Memory Base", Format("0x%04X", a.Low16())) +
             ValueRow("Prefetchable Memory Limit", Format("0x%04X", a.High16()));
        break;
    default:
        break;
    }
}

std::string BaseAddress(const Access& a, std::uint32_t r)
{
    const std::uint32_t d = a.Data();
    const bool io = d & 1;
    const bool prefetchable = d & 8;
    // Bits 2-1 equal to 2 mark a 64-bit memory address. So 0xFEB0000C is "Prefetchable 64Bit
    // Memory Lower Part" at 0xFEB00000, with the four low flag bits cleared; for I/O just the two
    // lowest are cleared.
    const bool wide = ((d >> 1) & 3) == 2;
    const char* kind = io ? "I/O"
                     : prefetchable ? (wide ? "Prefetchable 64Bit Memory Lower Part" : "Prefetchable Memory")
                                    : (wide ? "Non-prefetchable 64Bit Memory Lower Part" : "Non-prefetchable Memory");
    std::string t = kOpen + Title3("Base Address Register");
    // Skips values that cannot be a lower part: memory with both type bits set, or I/O with bit 1
    // set. They can still be the upper half of a 64-bit address.
    if ((d & 7) != 6 && (d & 3) != 3) {
        t += Format("<tr><td></td><td>%s</td><td>0x%08X</td></tr>", kind, io ? d & ~3u : d & ~0xFu);
        if (r != 0x10)
            t += Title3("OR");
    }
    // The upper half sits in the register after its lower half, so the first base register, 0x10,
    // cannot hold one. It has no flag bits, and the word is printed unchanged.
    if (r != 0x10)
        t += Format("<tr><td></td><td>64Bit Memory Upper Part</td><td>0x%08X</td></tr>", d);
    if (r >= 0x18) {
        t += Title3("OR Header Type 1");
        BridgeRows(a, r, t);
    }
    return t + kClose;
}

std::string RomRow(const Access& a)
{
    // Bit 0 is the enable flag and not part of the address: 0xFFF00001 reads "Enabled" with
    // 0xFFF00000.
    return Format("<tr><td>%s</td><td>0x%08X</td></tr>", a.Bit(0) ? "Enabled" : "Disabled", a.Data() & ~1u);
}

std::string UpperLimitRow(std::uint32_t value)
{
    return Format("<tr><td>Prefetchable Upper Limit</td><td>0x%08X</td></tr>", value);
}

std::optional<std::string> Subsystem(const Access& a, const std::string& folder)
{
    // A zero word means there are no IDs to look up, so the header type 0 part says so, while the
    // bridge reading still shows an upper limit of 0. This is decided before the byte enables are
    // looked at.
    if (a.Data() == 0)
        return kOpen + Title2("Header Type 0") + "<tr><td colspan=2><center>No Subsystem IDs</center></td></tr>" +
               Title2("OR Header Type 1") + UpperLimitRow(0) + kClose;
    return VendorDevice(a, folder, "Sub Vendor ID", "Sub Device ID",
                        Title2("OR Header Type 1") + UpperLimitRow(a.Data()));
}

std::string RomUpperIo(const Access& a)
{
    std::string t = kOpen + Title2("Header Type 0 Expansion ROM Base Address") + RomRow(a) + Title2("OR Header Type 1");
    if (a.LowComplete())
        t += Format("<tr><td>I/O Upper Base</td><td>0x%04X</td></tr>", a.Low16());
    if (a.HighComplete())
        t += Format("<tr><td>I/O Upper Limit</td><td>0x%04X</td></tr>", a.High16());
    return t + kClose;
}

std::string InterruptBridge(const Access& a)
{
    std::string t = kOpen;
    if (a.Enabled(0))
        t += Title3("Interrupt Line") + Format("<tr><td colspan=3><center>0x%02X</td></tr>", a.Byte(0));
    if (a.Enabled(1)) {
        const std::uint32_t pin = a.Byte(1);
        t += Title3("Interrupt Pin");
        // Pin values 1 to 4 become INTA# to INTD# through 'A' + pin - 1; 0 means no pin is used,
        // and larger values are shown in hexadecimal as reserved.
        if (pin == 0)
            t += "<tr><td colspan=3>None</td></tr>";
        else if (pin <= 4)
            t += Format("<tr><td colspan=3><center>INT%c#</td></tr>", char('A' + pin - 1));
        else
            t += Format("<tr><td colspan=3><center>Reserved(0x%02X)</td></tr>", pin);
    }
    // The byte counts quarter microseconds, so 8 is shown as 2 us.
    if (a.Enabled(2))
        t += Title3("Header Type 0 Min_Gnt") + Format("<tr><td colspan=3><center>%g us</td></tr>", a.Byte(2) * 0.25);
    if (a.Enabled(3))
        t += Title3("Header Type 0 Min_Lat") + Format("<tr><td colspan=3><center>%g us</td></tr>", a.Byte(3) * 0.25);
    if (a.HighComplete()) {
        static const std::pair<int, const char*> kBridge[] = {
            {0, "Parity Error Response"},    {1, "SERR# Enable"},           {2, "ISA Enable"},
            {3, "VGA Enable"},               {5, "Master Abort Mode"},      {6, "Secondary Bus Reset"},
            {7, "Fast Back-to-Back Enable"}, {8, "Primary Discard Timeout"}, {9, "Secondary Discard Timeout"},
            {10, "Discard Timer SERR# Enable"}};
        t += Title3("OR Header Type 1 Bridge Control") + Header3();
        // The labels are numbered within the 16-bit bridge control register, which is the upper
        // half of the word, hence the 16. Bit 4 has no entry in the list and gets no row.
        for (const auto& [bit, label] : kBridge)
            t += a.BitRow(bit, label, bit + 16);
    }
    return t + kClose;
}

std::optional<std::string> Register(const Access& a, std::uint32_t r, const std::string& folder)
{
    if (r == 0x34) {
        if (!a.Enabled(0))
            return std::nullopt;
        return kOpen + std::string("<tr><td><center><h2>Capabilities Pointer</h2></center></td></tr>") +
               Format("<tr><td><center>0x%02X</td></tr>", a.Byte(0)) + kClose;
    }
    // Builders such as CommandStatus and CacheLatencyHeaderBist return a table unconditionally and
    // rely on this test; without it they would produce one with no values. The capabilities
    // pointer above needs just byte 0 and checks that itself.
    if (a.NoneEnabled())
        return std::nullopt;
    switch (r) {
    case 0x00: return VendorDevice(a, folder, "Vendor ID", "Device ID", {});
    case 0x04: return CommandStatus(a);
    case 0x08: return RevisionClass(a);
    case 0x0C: return CacheLatencyHeaderBist(a);
    case 0x10: case 0x14: case 0x18: case 0x1C: case 0x20: case 0x24: return BaseAddress(a, r);
    case 0x28:
        return kOpen + Title2("Header Type 1") +
               Format("<tr><td>Prefetchable Upper Base</td><td>0x%08X</td></tr>", a.Data()) + kClose;
    case 0x2C: return Subsystem(a, folder);
    case 0x30: return RomUpperIo(a);
    case 0x38: return kOpen + Title2("Header Type 1 Expansion ROM Base Address") + RomRow(a) + kClose;
    case 0x3C: return InterruptBridge(a);
    default: return std::nullopt;
    }
}

// Value of sub-field i, or nothing for an empty entry.
std::optional<std::uint64_t> SubValue(const CFieldDefinition& field, int i, SampleWords sample)
{
    // An empty entry has to stay distinct from a value of 0, which is a valid command or address.
    const CFieldDefinition* sub = field.GetSubField(i);
    if (!sub)
        return std::nullopt;
    return sub->ExtractValue(sample, nullptr, 0);
}

} // namespace

std::string ConfigValueToolTip(const ConfigAccess& access, const std::string& valueText,
                               const std::string& nameFolder)
{
    const Access a(access);
    const std::uint32_t command = access.command & 0xFF;
    std::optional<std::string> table;
    if (command == 1)
        table = SpecialCycle(a, valueText);
    else if (command == 10 || command == 11) {
        // Keeps the dword offset within the low address byte: 0x00010806 becomes 0x04, the command
        // and status registers. Offsets from 0x40 on lie past the standard header and keep the
        // plain text.
        const std::uint32_t r = access.address & 0xFC;
        if (r <= 0x3C)
            table = Register(a, r, nameFolder);
    } else if (command == 12 && access.bus == ConfigBus::Pcix)
        table = SplitCompletion(access);
    return table ? *table : valueText;
}

int DataValueToolTip(ConfigBus bus, CFieldDefinition& field, const std::function<std::uint8_t()>& lastByteEnables,
                     std::string& text, SampleWords sample, int mode, std::uint32_t factor,
                     const CAddrMnemonicArray* mnemonics, const DecodeContext* context,
                     const std::string& nameFolder)
{
    // Has to run first: the text it makes is both the fallback and the source of the digits in the
    // special cycle table. Its return value is passed on whether or not a table replaces the text.
    const int result = field.FormatValue(text, sample, (mode ^ kModeDecode) | kModeToolTip, factor, mnemonics,
                                         context, {});
    const bool pcix = bus == ConfigBus::Pcix;
    const auto command = SubValue(field, 2, sample);
    const auto address = SubValue(field, pcix ? 4 : 5, sample);
    // Preset to 0 so that on PCI, where these two are not read, the test below does not take them
    // for missing entries.
    std::optional<std::uint64_t> sce = 0, scm = 0;
    if (pcix) {
        sce = SubValue(field, 8, sample);
        scm = SubValue(field, 9, sample);
    }
    if (!command || !address || !sce || !scm)
        return result;
    ConfigAccess access;
    access.bus = bus;
    access.command = std::uint32_t(*command & 0xFF);
    access.address = std::uint32_t(*address);
    access.data = std::uint32_t(field.ExtractValue(sample, nullptr, 0));
    // The callback is used only after the needed sub-fields are known to exist. Without one the
    // enables are 0, which, being active low, means all four bytes are enabled.
    access.byteEnables = lastByteEnables ? lastByteEnables() & 0x0F : 0;
    access.sce = *sce & 1;
    access.scm = *scm & 1;
    text = ConfigValueToolTip(access, text,
                              nameFolder.empty() ? CPCIePayloadFieldDefinition::NameFileFolder() : nameFolder);
    return result;
}

} // namespace services
