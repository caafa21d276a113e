/*
 * Builds the HTML tooltip for one register of the register list. GetRegisterToolTip collects table
 * rows from the common header, from the part of the header that depends on its layout, and from
 * the capability the register belongs to. It then puts the register's name from the list's tables
 * in front and wraps the result in a table. Helpers return an empty string for registers they have
 * no rows for, and if nothing was collected the tooltip is empty too. The device record is
 * optional; it supplies neighbouring registers that one value cannot be decoded without.
 */
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/ToolTipMarkup.h"

#include "model/pcie/PciNames.h"

namespace busdev {

namespace {

using namespace tip;
using plat::Format;

// The two-bit field keeps the index within the four texts: 0x0200 has only bit 9 set, giving 1,
// "Medium".
const char* Devsel(std::uint32_t v) {
    static const char* const kTexts[4] = {"Fast", "Medium", "Slow", "Reserved"};
    return kTexts[Field(v, 9, 10)];
}

// Cuts the value to 16 bits, because an ID register may arrive here as part of a wider read.
std::string NameRow(const std::string& name, std::uint32_t value) {
    return Format("<tr><td>%s</td><td>0x%04X</td></tr>", name.c_str(), value & 0xFFFF);
}

// Covers offsets 0x00 to 0x0F, which mean the same in every header layout. The number shown comes
// from v, while class texts are looked up with the three class bytes of the record, since one byte
// alone does not identify a class entry. Without a record those bytes count as 0.
std::string CommonHeader(unsigned offset, std::uint32_t v, const PciDeviceRecord* r, const ReportContext& context) {
    const std::uint8_t pif = r ? r->Config8(9) : 0, sub = r ? r->Config8(0x0A) : 0, base = r ? r->Config8(0x0B) : 0;
    switch (offset) {
    case 0x00: return Title2("Vendor ID") + NameRow(pcie::VendorNameHtml(v, context.nameFolder), v);
    case 0x02:
        // Device IDs are only unique within a vendor, so the vendor ID is taken from the record;
        // it is 0 when there is none.
        return Title2("Device ID") + NameRow(pcie::DeviceNameHtml(r ? r->VendorId() : 0, v, context.nameFolder), v);
    case 0x04: {
        static const char* const kBits[10] = {"I/O Space",         "Memory Space",          "Bus Master",
                                              "Special Cycle",     "Memory Write and Invalidate Enable",
                                              "VGA Palette Snoop", "Parity Error Response", "Wait Cycle Control",
                                              "SERR# Enable",      "Fast Back-to-Back Enable"};
        std::string t = Title3("Command Register") + ColumnHeader();
        for (unsigned b = 0; b < 10; ++b) t += BitRow(v, b, kBits[b]);
        return t;
    }
    case 0x06: {
        std::string t = Title3("Status Register") + ColumnHeader();
        t += BitRow(v, 3, "Interrupt Status") + BitRow(v, 4, "Capabilities List") + BitRow(v, 5, "66MHz Capable");
        t += BitRow(v, 7, "Fast Back-to-Back Capable") + BitRow(v, 8, "Master Data Parity Error");
        t += FieldRow(v, 9, 10, "DEVSEL# Timing", Devsel(v));
        t += BitRow(v, 11, "Signaled Target Abort") + BitRow(v, 12, "Received Target Abort");
        t += BitRow(v, 13, "Received Master Abort") + BitRow(v, 14, "Signaled System Error");
        t += BitRow(v, 15, "Detected Parity Error");
        return t;
    }
    case 0x09:
        return Title2("Programing Interface") +
               Format("<tr><td>0x%02X</td><td>%s</td></tr>", v & 0xFF, FindClassEntry(pif, sub, base).interfaceText);
    case 0x0A:
        return Title2("Sub Class Code") +
               Format("<tr><td>0x%02X</td><td>%s</td></tr>", v & 0xFF, FindClassEntry(pif, sub, base).subText);
    case 0x0B:
        return Title2("Base Class Code") +
               Format("<tr><td>0x%02X</td><td>%s</td></tr>", v & 0xFF, FindClassEntry(pif, sub, base).baseText);
    case 0x0E: {
        static const char* const kNames[4] = {"Standard Device", "Bridge Device", "Cardbus Device", "Reserved"};
        // Bit 7 is the multi-function flag and must be masked off first: 0x81 is type 1, "Bridge
        // Device", with the flag set. Types above 3 share the "Reserved" text but still show their
        // number.
        const unsigned type = v & 0x7F;
        return Title3("Header Type") + ColumnHeader() + BitRow(v, 7, "Multi Function Device") +
               Format("<tr><td>0-6</td><td>Header Type : %s</td><td>%d</td></tr>", kNames[type > 3 ? 3 : type], type);
    }
    case 0x0F:
        return Title3("BIST") + ColumnHeader() + BitRow(v, 7, "Capable") + BitRow(v, 6, "Writing") +
               NumberRow(v, 0, 3, "Completion Code");
    // Offsets without a case add no rows, which lets the caller notice that there is nothing to
    // show.
    default: return {};
    }
}

// Expects offset to be at or above 0x10, as HeaderTypeRows ensures; below that the unsigned slot
// number would wrap.
std::string BarRow(unsigned offset, std::uint32_t v, const PciDeviceRecord* r) {
    const unsigned n = (offset - 0x10) / 4;
    // Low bits 100b in the previous slot mark a 64-bit memory BAR, so this slot holds address bits
    // 63:32. This must be tested before v's own low bits, which are then address and not flags.
    // Without a record the slot is decoded by itself.
    if (n > 0 && r && (r->BarValue(n - 1) & 7) == 4)
        return Format("<tr><td>%srefetchable 64Bit Memory Upper Part</td><td>0x%08X</td></tr>",
                      r->BarValue(n - 1) & 8 ? "P" : "Non-p", v);
    // An I/O BAR has two flag bits, a memory BAR four, hence the different masks here and below.
    if (v & 1) return Format("<tr><td>%s</td><td>0x%08X</td></tr>", "I/O", v & ~3u);
    const bool prefetchable = v & 8, wide = ((v >> 1) & 3) == 2;
    const char* kind = prefetchable ? (wide ? "Prefetchable 64Bit Memory Lower Part" : "Prefetchable Memory")
                                    : (wide ? "Non-prefetchable 64Bit Memory Lower Part" : "Non-prefetchable Memory");
    // 0xFEB0000C has bit 3 set and type 2, so it shows as "Prefetchable 64Bit Memory Lower Part"
    // with 0xFEB00000.
    return Format("<tr><td>%s</td><td>0x%08X</td></tr>", kind, v & ~0xFu);
}

// base is where the vendor/device ID pair starts: 0x2C in the standard header, 0x40 in the CardBus
// one. Both halves are read even though only one is shown, because the "No Subsystem IDs" row
// needs both to be 0. A missing record gives that row as well.
std::string Subsystem(bool vendor, std::uint32_t v, const PciDeviceRecord* r, unsigned base, const ReportContext& context) {
    const std::uint16_t subVendor = r ? r->Config16(base) : 0, subDevice = r ? r->Config16(base + 2) : 0;
    if (subVendor == 0 && subDevice == 0) return "<tr><td colspan=2><center>No Subsystem IDs</center></td></tr>";
    if (vendor) return Title2("Sub Vendor ID") + NameRow(pcie::VendorNameHtml(v, context.nameFolder), v);
    // The name is looked up under the subsystem vendor, not the vendor of the chip.
    return Title2("Sub Device ID") + NameRow(pcie::DeviceNameHtml(subVendor, v, context.nameFolder), v);
}

std::string InterruptPin(std::uint32_t v) {
    const unsigned pin = v & 0xFF;
    std::string t = Title3("Interrupt Pin");
    if (pin == 0) return t + "<tr><td colspan=3>None</td></tr>";
    // Pins 1 to 4 become letters by adding 0x40: 1 gives 0x41, 'A', and 4 gives 'D'.
    if (pin <= 4) return t + Format("<tr><td colspan=3><center>INT%c#</td></tr>", static_cast<char>(pin + 0x40));
    return t + Format("<tr><td colspan=3><center>Reserved(0x%02X)</td></tr>", pin);
}

// Same bit positions as the primary status register, except that bit 14 here reports a system
// error received from the secondary side. The 66MHz row is left out for CardBus bridges.
std::string SecondaryStatus(std::uint32_t v, bool cardBus) {
    std::string t = Title3("Secondary Status Register") + ColumnHeader();
    if (!cardBus) t += BitRow(v, 5, "66MHz Capable");
    t += BitRow(v, 7, "Fast Back-to-Back Capable") + BitRow(v, 8, "Master Data Parity Error");
    t += FieldRow(v, 9, 10, "DEVSEL# Timing", Devsel(v));
    t += BitRow(v, 11, "Signaled Target Abort") + BitRow(v, 12, "Received Target Abort");
    t += BitRow(v, 13, "Received Master Abort") + BitRow(v, 14, "Received System Error");
    return t + BitRow(v, 15, "Detected Parity Error");
}

std::string BridgeControl(std::uint32_t v, bool cardBus) {
    std::string t = Title3("Bridge Control Register") + ColumnHeader();
    t += BitRow(v, 0, "Parity Error Response") + BitRow(v, 1, "SERR# Enable") + BitRow(v, 2, "ISA Enable");
    t += BitRow(v, 3, "VGA Enable") + BitRow(v, 5, "Master Abort Mode");
    // Bits 0 to 3 and 5 are shared by both bridge kinds; from bit 6 on the meanings differ, so the
    // rows split here.
    if (cardBus)
        return t + BitRow(v, 6, "CardBus Reset") + BitRow(v, 7, "IREQ/INT Enable") + BitRow(v, 8, "Memory Type for Range 0") +
               BitRow(v, 9, "Memory Type for Range 1") + BitRow(v, 10, "Write Posting Enable");
    return t + BitRow(v, 6, "Secondary Bus Reset") + BitRow(v, 7, "Fast Back-to-Back Enable") +
           BitRow(v, 8, "Primary Discard Timeout") + BitRow(v, 9, "Secondary Discard Timeout") +
           BitRow(v, 10, "Discard Timer SERR# Enable");
}

// Picks the decoder for registers whose meaning depends on the header layout. Layout 1 is a PCI
// bridge and 2 a CardBus bridge; other values are decoded as a standard device.
std::string HeaderTypeRows(unsigned offset, std::uint32_t v, unsigned layout, const PciDeviceRecord* r,
                           const ReportContext& context) {
    // The interrupt pin sits at the same offset in the three layouts, so it is handled before the
    // switch.
    if (offset == 0x3D) return InterruptPin(v);
    switch (layout) {
    case 1:
        if (offset == 0x10 || offset == 0x14) return BarRow(offset, v, r);
        if (offset == 0x1E) return SecondaryStatus(v, false);
        // Bit 0 is the ROM enable and not part of the address: 0xFFF00001 shows as "Enabled" with
        // 0xFFF00000.
        if (offset == 0x38) return Format("<tr><td>%s</td><td>0x%08X</td></tr>", v & 1 ? "Enabled" : "Disabled", v & ~1u);
        if (offset == 0x3E) return BridgeControl(v, false);
        return {};
    case 2:
        if (offset == 0x16) return SecondaryStatus(v, true);
        if (offset == 0x3E) return BridgeControl(v, true);
        if (offset == 0x40 || offset == 0x42) return Subsystem(offset == 0x40, v, r, 0x40, context);
        return {};
    default:
        // The six BARs lie at 0x10 to 0x24; the modulo test admits only their first bytes.
        if (offset >= 0x10 && offset <= 0x24 && offset % 4 == 0) return BarRow(offset, v, r);
        if (offset == 0x2C || offset == 0x2E) return Subsystem(offset == 0x2C, v, r, 0x2C, context);
        // The register counts in quarter microseconds, so 10 shows as 2.5 us.
        if (offset == 0x3E) return Title3("Header Type 0 Min_Gnt") + Format("<tr><td colspan=3><center>%g us</td></tr>", (v & 0xFF) * 0.25);
        if (offset == 0x3F) return Title3("Header Type 0 Min_Lat") + Format("<tr><td colspan=3><center>%g us</td></tr>", (v & 0xFF) * 0.25);
        return {};
    }
}

} // namespace

// Formats one row and moves pos on by step, so calls in sequence walk through a register; step is
// separate from width so that a caller can skip bits. For a single bit the two strings are the
// texts for set and clear. For a wider field they are a unit and its plural suffix: value 0x30,
// pos 4, width 4, "clock" and "s" give "4-7" and "3 clocks".
std::string FormatBitFieldRow(const char* description, const char* setOrUnit, const char* clearOrSuffix,
                              std::uint32_t value, unsigned& pos, unsigned width, unsigned step) {
    std::string row;
    if (width <= 1) {
        // Shifting by 32 or more is undefined, so a position past bit 31 counts as clear.
        row = Format("<tr><td>%d</td><td>%s</td><td>%s</td></tr>", pos, description,
                     pos < 32 && ((value >> pos) & 1) ? setOrUnit : clearOrSuffix);
    } else {
        // A field that runs past bit 31 is read up to bit 31 only, while the row still prints the
        // range as asked for.
        const std::uint32_t field = pos >= 32 ? 0 : Field(value, pos, pos + width - 1 > 31 ? 31 : pos + width - 1);
        const std::string unit = setOrUnit ? setOrUnit : "", suffix = clearOrSuffix ? clearOrSuffix : "";
        // Only an empty suffix or "s" is taken as a plural ending; with any other second string,
        // or no unit, the bare number is printed.
        if (unit.empty() || (!suffix.empty() && suffix != "s"))
            row = Format("<tr><td>%d-%d</td><td>%s</td><td>%d</td></tr>", pos, pos + width - 1, description, field);
        else
            row = Format("<tr><td>%d-%d</td><td>%s</td><td>%d %s%s</td></tr>", pos, pos + width - 1, description, field,
                         unit.c_str(), field == 1 ? "" : suffix.c_str());
    }
    // The row already holds the old position, so the advance has to come last.
    pos += step;
    return row;
}

// capId tells which chain the register belongs to: 1 to 255 is a standard capability, above 0x1000
// an extended one stored as 0x1000 plus its ID, and other values mean header rows only.
// offsetInCap counts from the start of that capability.
std::string GetRegisterToolTip(std::uint32_t offset, std::uint32_t value, std::uint8_t headerType, std::uint16_t capId,
                               std::uint16_t offsetInCap, const RegisterList& list, const ReportContext& context) {
    const PciDeviceRecord* r = list.record;
    std::string text;
    if (offset < 0x10) text += CommonHeader(offset, value, r, context);
    text += HeaderTypeRows(offset, value, HeaderLayout(headerType), r, context);
    if (capId >= 1 && capId <= 255)
        text += tip::CapabilityRows(capId, offsetInCap, value, headerType);
    else if (capId > 0x1000)
        text += tip::ExtCapabilityRows(capId, offsetInCap, value, r);
    // Checked before the name is added; otherwise a register without decoded rows would give a
    // tooltip holding just a title.
    if (text.empty()) return {};
    if (capId >= 1 && capId <= 255) {
        for (const CAPADR& c : list.caps) {
            if (c.id != capId) continue;
            for (unsigned i = 0; i < c.count; ++i)
                if (c.table[i].offset == offsetInCap) {
                    text = Title3(c.table[i].name) + text;
                    break;
                }
        }
    } else if (capId > 0x1000) {
        for (const EXTCAPADR& e : list.extCaps) {
            // Takes the 0x1000 bias off again: 0x1002 matches the entry with extended ID 2.
            if (e.Id() != static_cast<unsigned>(capId - 0x1000)) continue;
            for (std::size_t i = 0; i < e.count; ++i) {
                // Port arbitration rows are placed by index, one dword each, so row 3 is at offset
                // 12; other tables carry their own offsets.
                const unsigned at = e.Id() == kPortArbitrationId ? static_cast<unsigned>(4 * i) : e.table[i].offset;
                if (at == offsetInCap) {
                    text = Title3(e.RowName(i)) + text;
                    break;
                }
            }
        }
    }
    return "<table border=1>" + text + "</table>";
}

} // namespace busdev
