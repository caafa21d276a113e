/*
 * Turns one configuration-space record into a formatted text page. ShowPciInformation is the
 * entry: it prints the identity, class and header-type lines, picks a block for the header layout
 * (bridge windows, CardBus windows or plain BARs), then runs the command and status decoder and
 * finally the capability sections. The blocks write through one shared ReportWriter, so the order
 * of calls is the order of the text. Registers are read by raw offset, and the same offset means
 * different things in different layouts, so a block fits only the layout it is called for.
 */
#include "panes/busdevices/DeviceNames.h"
#include "panes/busdevices/Reports.h"

#include "model/pcie/PciNames.h"
#include "platform/Text.h"

#include <array>

namespace busdev {

namespace {

using plat::Format;

// Indexed by command register bit, so the order is fixed. The labels are two characters narrower
// than those of the unindented lines because DeviceConfigBlock puts two spaces in front, which
// lines up the colons.
constexpr const char* kCommandLabels[11] = {
    "I/O space access              : ", "Memory space access           : ", "Bus master                    : ",
    "Special cycles operations     : ", "Memory write and Invalidate   : ", "VGA palette snoop             : ",
    "Parity error response         : ", "Wait cycle control   (PCI 2.2): ", "System error line #SERR       : ",
    "Fast back-to-back transaction : ", "Interrupt Disable    (PCI 2.3): ",
};

// Indexed by status register bit. Entry 10 is blank because bits 9 and 10 form one field, printed
// under entry 9; the blank keeps bits 11 to 15 at their own index.
constexpr const char* kStatusLabels[16] = {
    "Reserved 0                    : ", "Reserved 1                    : ", "Reserved 2                    : ",
    "Interrupt Status     (PCI 2.3): ", "Capabilities List             : ", "Capable of running at 66MHz   : ",
    "UDF Supported                 : ", "Fast back-to-back Capable     : ", "Data Parity Error Detected    : ",
    "Device Select timing          : ", "",                                 "Signalled Target Abort        : ",
    "Received Target Abort         : ", "Received Master Abort         : ", "Signalled System Error        : ",
    "Detected Parity Error         : ",
};

constexpr const char* kHeaderTypeNames[4] = {"Standard Device", "Bridge Device", "Cardbus Device", "Reserved"};

// Indexed by Bridge Control bit for layout 1. Entry 4 only holds its place, as DeviceConfigBlock
// skips that bit.
constexpr const char* kBridgeLabels[12] = {
    "Parity Error Response         : ", "Secondary SERR# Enable        : ", "ISA I/O Address Routing       : ",
    "VGA I/O Address Routing       : ", "Reserved 4                    : ", "Master Abort Mode             : ",
    "Secondary Bus Reset           : ", "Fast Back to Back Enable      : ", "Primary Discard Timer Value   : ",
    "Secondary Discard Timer Value : ", "Discard Timer Status          : ", "Discard Timer SERR# Enable    : ",
};

// The same register in the CardBus layout. Bits 0 to 5 read as in the bridge table, but the
// meanings part from bit 6 on, hence a second table.
constexpr const char* kCardBusBridgeLabels[11] = {
    "Parity Error Response         : ", "Secondary SERR# Enable        : ", "ISA I/O Address Routing       : ",
    "VGA I/O Address Routing       : ", "Reserved 4                    : ", "Master Abort Mode             : ",
    "CardBus Reset                 : ", "IREQ/INT Enable               : ", "Memory Type for Range 0       : ",
    "Memory Type for Range 1       : ", "Write Posting Enable          : ",
};

// The two-bit device select field names a speed on conventional PCI and a timing letter on PCI-X.
// Only 1 and 2 are tested, so 0 and 3 both end as "Fast" or "A".
const char* DevselText(unsigned field, std::uint32_t busKind) {
    if (busKind == kBusKindPcix) return field == 1 ? "B" : field == 2 ? "C" : "A";
    return field == 1 ? "Medium" : field == 2 ? "Slow" : "Fast";
}

// Adds the separator only after real text, so that a row without a size text does not begin its
// comment with a comma.
std::string WithComma(std::string text) {
    if (!text.empty()) text += ", ";
    return text;
}

// Prints a row for each base address register in use. A 64-bit memory BAR fills two slots: the
// first sets upper, and the next pass then prints its slot as the high half instead of decoding it
// as a BAR of its own. The column heading waits for the first row, so a device without BARs gets
// no table.
void BarTable(ReportWriter& w, const PciDeviceRecord& r) {
    // The I/O rule below trims the sizing value: it works on a copy.
    std::array<std::uint32_t, 6> sizes{};
    // The array has six slots, so BarCount must not exceed six.
    for (unsigned i = 0; i < r.BarCount(); ++i) sizes[i] = r.BarSize(i);
    bool upper = false;
    bool header = false;
    const std::uint16_t command = r.Command();
    for (unsigned i = 0; i < r.BarCount(); ++i) {
        const std::uint32_t value = r.BarValue(i);
        std::uint32_t size = sizes[i];
        // Size zero marks an unused slot, except in a 64-bit pair, where either half may have size
        // zero by itself. Skipping a low half here would leave upper unset, and the next slot
        // would be taken for a separate BAR.
        if (size == 0 && !upper && !(value & 4)) continue;
        if (!header) {
            header = true;
            w.Dashes();
            w.Heading("BAR Type Access    Base        Limit       Size        Comments");
            w.Dashes();
        }
        if (upper) {
            // The high slot's size counts units of 4 GBytes: 2 stands for 8 GBytes. The cast has
            // to come before the shift, since shifting a 32-bit value by 32 is undefined.
            const std::string text = WithComma(FormatRegionSize(static_cast<std::uint64_t>(size) << 32));
            // With size zero the usual formula would give an address one below the base, so the
            // value itself serves as the limit.
            const std::uint32_t limit = size == 0 ? value : value + size - 1;
            w.Line(Format(" %d  MEM            %08Xh   %08Xh   %08Xh   %s%s", i, value, limit, size, text.c_str(),
                          "64 bit upper part"));
            upper = false;
        } else if (value & 1) {
            // A device may leave the upper 16 bits of an I/O BAR unimplemented, which can fill the
            // top half of the size with ones: FFFF0020h is cut to 20h. If the low half is zero the
            // size stays whole, as cutting it would leave nothing.
            if (size & 0xFFFF) size &= 0xFFFF;
            // The low two bits of an I/O BAR are flags, not address. E001h with size 20h gives
            // E000h to E01Fh.
            const std::uint32_t base = value & 0xFFFFFFFCu;
            const std::uint32_t limit = base + size - 1;
            const std::string text = r.Layout() == 1 ? std::string() : FormatRegionSize(size);
            // The access column comes from the command register, not from the BAR: bit 0 switches
            // I/O decoding for the whole function, and bit 1 does the same for the memory rows
            // below.
            w.Line(Format(" %d  I/O  %s  %08Xh   %08Xh   %08Xh   %s", i, command & 1 ? "Enabled " : "Disabled", base,
                          limit, size, text.c_str()));
        } else {
            const std::string text = WithComma(FormatRegionSize(size));
            // A memory BAR has four flag bits. D000000Ch with size 10000000h gives D0000000h to
            // DFFFFFFFh, and its bits 2 and 3 print as 64 bit lower part and prefetchable.
            const std::uint32_t base = value & 0xFFFFFFF0u;
            const std::uint32_t limit = base + size - 1;
            w.Line(Format(" %d  MEM  %s  %08Xh   %08Xh   %08Xh   %s%s, %s", i, command & 2 ? "Enabled " : "Disabled",
                          base, limit, size, text.c_str(), value & 4 ? "64 bit lower part" : "32 bit",
                          value & 8 ? "Prefetchable" : "Non-prefetchable"));
            if (value & 4) upper = true;
        }
    }
}

// Title and column heading shared by both window tables. The caller prints its rows directly
// afterwards, in widths that match the columns text it passes.
void FilterHead(ReportWriter& w, const char* columns) {
    w.Heading("Filter Settings");
    w.Stars();
    w.Blank();
    w.Dashes();
    w.Heading(columns);
    w.Dashes();
}

// Decodes the layout 1 header. The window registers hold only the top address bits, so each limit
// is filled up with ones below the step size, FFFh for I/O and FFFFFh for memory, to reach the
// last address inside the window.
void BridgeBlock(ReportWriter& w, const PciDeviceRecord& r) {
    w.Heading("Bridging Information");
    w.Stars();
    w.Line(Format("Primary bus number              : %02Xh", r.Config8(0x18)));
    w.Line(Format("Secondary bus number            : %02Xh", r.Config8(0x19)));
    w.Line(Format("Subordinate bus number          : %02Xh", r.Config8(0x1A)));
    w.Blank();
    BarTable(w, r);
    w.Blank();
    FilterHead(w, "Type             Base                Limit               Size      Comment");
    const std::uint8_t ioBase = r.Config8(0x1C), ioLimit = r.Config8(0x1D);
    // Bit 0 of the base register selects the width for base and limit alike. When it is set,
    // address bits 16 to 31 come from the registers at 30h and 32h.
    if (ioBase & 1) {
        // With 21h at 1Ch, 31h at 1Dh and 0001h in both upper registers, base is 00012000h, limit
        // is 00013FFFh and size is 2000h.
        const std::uint32_t base = static_cast<std::uint32_t>(r.Config16(0x30)) << 16 | (ioBase & 0xF0u) << 8;
        std::uint32_t limit = (static_cast<std::uint32_t>(r.Config16(0x32)) << 16 | (ioLimit & 0xF0u) << 8) + 0xFFF;
        // A limit below the base would make the size wrap round to a huge number. The row shows a
        // single step instead: base F000h with limit 0FFFh becomes F000h to FFFFh, size 1000h. The
        // other windows in this block follow the same rule with their own step.
        if (limit < base) limit = base + 0xFFF;
        const std::uint32_t size = limit - base + 1;
        w.Line(Format(" I/O           %08Xh           %08Xh           %08Xh   %s, 32-bit", base, limit, size,
                      FormatRegionSize(size).c_str()));
    } else {
        const std::uint32_t base = (ioBase & 0xF0u) << 8;
        std::uint32_t limit = ((ioLimit & 0xF0u) << 8) + 0xFFF;
        if (limit < base) limit = base + 0xFFF;
        const std::uint32_t size = limit - base + 1;
        w.Line(Format(" I/O               %04Xh               %04Xh               %04Xh   %s, 16-bit", base, limit,
                      size, FormatRegionSize(size).c_str()));
    }
    {
        // The upper 12 bits of the register are address bits 20 to 31. FDE0h and FDF0h give
        // FDE00000h to FDFFFFFFh, size 200000h.
        const std::uint32_t base = (r.Config16(0x20) & 0xFFF0u) << 16;
        std::uint32_t limit = ((r.Config16(0x22) & 0xFFF0u) << 16) + 0xFFFFF;
        if (limit < base) limit = base + 0xFFFFF;
        const std::uint32_t size = limit - base + 1;
        w.Line(Format(" MEM           %08Xh           %08Xh           %08Xh   %s, 32-bit", base, limit, size,
                      FormatRegionSize(size).c_str()));
    }
    const std::uint16_t prefBase = r.Config16(0x24), prefLimit = r.Config16(0x26);
    // As with I/O, bit 0 of the base register tells the width, here 64 or 32 bits. The upper
    // halves are separate DWORDs at 28h and 2Ch.
    if (prefBase & 1) {
        // Both parts are widened before they are shifted; in 32 bits the upper half could not be
        // moved into place.
        const std::uint64_t base =
            static_cast<std::uint64_t>(r.Config32(0x28)) << 32 | static_cast<std::uint64_t>(prefBase & 0xFFF0u) << 16;
        std::uint64_t limit =
            (static_cast<std::uint64_t>(r.Config32(0x2C)) << 32 | static_cast<std::uint64_t>(prefLimit & 0xFFF0u) << 16) +
            0xFFFFF;
        if (limit < base) limit = base + 0xFFFFF;
        const std::uint64_t size = limit - base + 1;
        w.Line(Format(" PREF  %016llXh   %016llXh   %016llXh   %s, 64-bit", static_cast<unsigned long long>(base),
                      static_cast<unsigned long long>(limit), static_cast<unsigned long long>(size),
                      FormatRegionSize(size).c_str()));
    } else {
        const std::uint32_t base = (prefBase & 0xFFF0u) << 16;
        std::uint32_t limit = ((prefLimit & 0xFFF0u) << 16) + 0xFFFFF;
        if (limit < base) limit = base + 0xFFFFF;
        const std::uint32_t size = limit - base + 1;
        w.Line(Format(" PREF          %08Xh           %08Xh           %08Xh   %s, 32-bit", base, limit, size,
                      FormatRegionSize(size).c_str()));
    }
}

// Decodes the layout 2 header. It has one register window at 10h, printed directly, so BarTable is
// not used here.
void CardBusBlock(ReportWriter& w, const PciDeviceRecord& r) {
    w.Heading("Bridging Information");
    w.Stars();
    w.Line(Format("PCI bus number                  : %02Xh", r.Config8(0x18)));
    w.Line(Format("CardBus bus number              : %02Xh", r.Config8(0x19)));
    w.Line(Format("Subordinate bus number          : %02Xh", r.Config8(0x1A)));
    w.Blank();
    w.Dashes();
    w.Heading("Type         Base        Limit       Size        Comments");
    w.Dashes();
    const std::uint32_t exca = r.Config32(0x10), legacy = r.Config32(0x44);
    w.Line(Format("Socket/ExCA  %08Xh   %08Xh   4 KBytes", exca, exca + 0xFFF));
    w.Line(Format("Legacy Mode  %08Xh   %08Xh   8 Bytes     DWORD 0 is the address reg, and DWORD 1 is the data reg",
                  legacy, legacy + 7));
    w.Blank();
    FilterHead(w, "Type     Base        Limit       Size        Comment");
    // Base and limit registers alternate, so a pair takes 8 bytes: 2Ch and 30h for window 0, 34h
    // and 38h for window 1.
    for (unsigned n = 0; n < 2; ++n) {
        const std::uint32_t baseReg = r.Config32(0x2C + 8 * n), limitReg = r.Config32(0x30 + 8 * n);
        const std::uint32_t base = baseReg & 0xFFFF & 0xFFFC;
        // I/O windows move in 4-byte steps, so the limit gets its low two bits back as ones. 1000h
        // and 10FCh give 1000h to 10FFh, size 100h.
        const std::uint32_t limit = (limitReg & 0xFFFF & 0xFFFC) + 3;
        const std::uint32_t size = limit - base + 1;
        if ((baseReg & 3) == 1)
            w.Line(Format("I/O%u     %08Xh   %08Xh   %08Xh   %s, 32-bit", n, base, limit, size,
                          FormatRegionSize(size).c_str()));
        else
            w.Line(Format("I/O%u         %04Xh       %04Xh   %08Xh   %s, 16-bit", n, base, limit, size,
                          FormatRegionSize(size).c_str()));
    }
    for (unsigned n = 0; n < 2; ++n) {
        const std::uint32_t base = r.Config32(0x1C + 8 * n);
        // The limit register names the last 4-KByte page, and FFFh extends it to the end of that
        // page.
        const std::uint32_t limit = r.Config32(0x20 + 8 * n) + 0xFFF;
        const std::uint32_t size = limit - base + 1;
        w.Line(Format("MEM%u     %08Xh   %08Xh   %08Xh   %s, 32-bit", n, base, limit, size,
                      FormatRegionSize(size).c_str()));
    }
}

// Prints a status register from firstBit up to bit 15. Bits 9 and 10 are read together at bit 9,
// so bit 10 gets no line: 0200h has field value 1, "Medium" on conventional PCI. The cardBus flag
// changes only the label of bit 14.
void StatusLines(ReportWriter& w, std::uint16_t value, unsigned firstBit, std::uint32_t busKind, bool cardBus) {
    for (unsigned bit = firstBit; bit < 16; ++bit) {
        if (bit == 10) continue;
        if (bit == 9)
            w.Line(Format("  %s%s", kStatusLabels[9], DevselText((value >> 9) & 3, busKind)));
        else if (cardBus && bit == 14)
            w.Line(Format("  Received System Error         : %s", report::YesNo(value & (1u << bit))));
        else
            w.Line(Format("  %s%s", kStatusLabels[bit], report::YesNo(value & (1u << bit))));
    }
}

// Prints the command and status registers, which sit at the same place in all layouts, then the
// bridge control and secondary status of layouts that have a second bus.
void DeviceConfigBlock(ReportWriter& w, const PciDeviceRecord& r, std::uint32_t busKind) {
    w.Blank();
    w.Heading("Device Configuration");
    w.Stars();
    w.Blank();
    const std::uint16_t command = r.Command();
    w.Heading(Format("Command register                : %04Xh", command));
    w.Dashes();
    for (unsigned bit = 0; bit <= 10; ++bit)
        w.Line(Format("  %s%s", kCommandLabels[bit], report::EnabledDisabled(command & (1u << bit))));
    w.Blank();
    w.Heading(Format("Device Status Register          : %04Xh", r.Status()));
    w.Dashes();
    // Starts at bit 3 to include Interrupt Status. The calls for a secondary status register start
    // at bit 4, as that register has no such bit.
    StatusLines(w, r.Status(), 3, busKind, false);
    w.Blank();
    // The register counts DWORDs.
    w.Line(Format("Cache Line Size                 : %d DWORDs (%d bytes)", r.Config8(0x0C), 4 * r.Config8(0x0C)));
    w.Line(Format("Latency Timer                   : %d (PCI bus clocks)", r.Config8(0x0D)));
    const unsigned layout = r.Layout();
    // In layout 0 the bytes at 3Eh and 3Fh are MIN_GNT and MAX_LAT, so reading them as Bridge
    // Control would print nonsense.
    if (layout == 0) return;
    const std::uint16_t control = r.Config16(0x3E);
    w.Blank();
    w.Heading(Format("Bridge Control register         : %04Xh", control));
    w.Dashes();
    if (layout == 1) {
        for (unsigned bit = 0; bit <= 11; ++bit)
            if (bit != 4) w.Line(Format("  %s%s", kBridgeLabels[bit], report::EnabledDisabled(control & (1u << bit))));
        w.Blank();
        w.Heading("Secondary Bus Configuration");
        w.Stars();
        w.Blank();
        w.Heading(Format("Secondary Status Register       : %04Xh", r.Config16(0x1E)));
        w.Dashes();
        StatusLines(w, r.Config16(0x1E), 4, busKind, false);
        w.Blank();
        w.Line(Format("Secondary bus latency timer     : %d (PCI bus clocks)", r.Config8(0x1B)));
    } else {
        for (unsigned bit = 0; bit <= 10; ++bit) {
            if (bit == 4) continue;
            const bool set = control & (1u << bit);
            // Bits 8 and 9 choose the memory type of the two CardBus memory windows, so "Enabled"
            // would say nothing useful about them.
            const char* text = bit == 8 || bit == 9 ? (set ? "Prefetchable" : "Non-Prefetchable")
                                                    : report::EnabledDisabled(set);
            w.Line(Format("  %s%s", kCardBusBridgeLabels[bit], text));
        }
        w.Blank();
        w.Heading("CardBus Configuration");
        w.Stars();
        w.Blank();
        w.Heading(Format("Secondary Status Register       : %04Xh", r.Config16(0x16)));
        w.Dashes();
        // The CardBus layout keeps its secondary status at 16h. The bridge's offset, 1Eh, falls
        // inside the first memory window's base register here.
        StatusLines(w, r.Config16(0x16), 4, busKind, true);
        w.Blank();
        w.Line(Format("Cardbus latency timer           : %d (PCI bus clocks)", r.Config8(0x1B)));
    }
}

} // namespace

namespace report {

const char* YesNo(bool set) { return set ? "Yes" : "No"; }
const char* EnabledDisabled(bool set) { return set ? "Enabled" : "Disabled"; }

std::string PciDeviceName(const PciDeviceRecord& record, const ReportContext& context) {
    return pcie::DeviceName(record.VendorId(), record.DeviceId(), context.nameFolder);
}

// An empty result means there is nothing to warn about, and ShowPciInformation tests for that. All
// ones is checked first because it calls for a different message than a short read.
std::string ReadableNote(const PciDeviceRecord& record) {
    if (record.ReadsAllOnes()) return "The function reads all ones (FFh): nothing is decoded";
    const unsigned readable = record.ReadableBytes();
    if (readable >= kConfigHeaderSize) return {};
    // The count of readable bytes is also the offset of the first unknown one, so it is passed
    // twice: 16 prints as "Only 16" and "bytes 10h-FFh".
    return Format("Only %u of 256 configuration bytes could be read: bytes %02Xh-FFh are unknown and show as 00h",
                  readable, readable);
}

} // namespace report

// Rebuilds the whole page for one device. A null record is allowed and leaves the page empty.
void ShowPciInformation(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context) {
    if (!record) {
        page.Clear();
        page.ScrollToTop();
        return;
    }
    const PciDeviceRecord& r = *record;
    ReportWriter w(page);
    const std::string note = report::ReadableNote(r);
    // With all registers at FFh each decoded field would be meaningless, so the page stops after
    // the location and the note.
    if (r.ReadsAllOnes()) {
        page.Clear();
        w.Heading(Format("Bus %02Xh : Device %02Xh : Function %02Xh", r.Bus(), r.Device(), r.Function()));
        w.Heading(Format("Configuration Space Base Address : %08Xh",
                         ConfigAddressKey(r.Bus(), r.Device(), r.Function(), 0, context.busKind)));
        w.Stars();
        w.Error(note);
        page.ScrollToTop();
        return;
    }
    const std::string vendorKey = Format("%04X", r.VendorId());
    const std::string deviceKey = Format("%04X", r.DeviceId());
    const std::string vendorName = pcie::VendorName(r.VendorId(), context.nameFolder);
    const std::string deviceName = report::PciDeviceName(r, context);
    // The arguments run from programming interface through sub-class to base class, the order of
    // the registers at 09h to 0Bh. The class lines further down print the codes of the entry
    // found, not the registers themselves.
    const pcie::ClassCode& cls = FindClassEntry(r.Config8(9), r.Config8(0x0A), r.Config8(0x0B));
    page.Clear();

    w.Heading(deviceName);
    w.Heading(cls.baseText);
    w.Heading(Format("Bus %02Xh : Device %02Xh : Function %02Xh", r.Bus(), r.Device(), r.Function()));
    w.Heading(Format("Configuration Space Base Address : %08Xh",
                     ConfigAddressKey(r.Bus(), r.Device(), r.Function(), 0, context.busKind)));
    w.Stars();
    if (!note.empty()) w.Error(note);
    w.Line(Format("Vendor ID                       : %s %s", vendorKey.c_str(), vendorName.c_str()));
    w.Line(Format("Device ID                       : %s %s", deviceKey.c_str(), deviceName.c_str()));
    const std::uint8_t headerType = r.HeaderType();
    // Bit 7 is the multi-function flag and is masked off. Layout 1 is left out because its 2Ch
    // belongs to the prefetchable window; CardBus keeps the subsystem IDs at 40h and 42h.
    if ((headerType & 0x7F) != 1) {
        const bool cardBus = (headerType & 0x7F) == 2;
        const std::uint16_t subVendor = r.Config16(cardBus ? 0x40 : 0x2C);
        const std::uint16_t subDevice = r.Config16(cardBus ? 0x42 : 0x2E);
        // The lines are dropped when the ID reads as absent (FFFFh, or both IDs zero) and when the
        // subsystem vendor is the device's own vendor.
        if (subVendor != 0xFFFF && subVendor != r.VendorId() && !(subVendor == 0 && subDevice == 0)) {
            w.Line(Format("Subvendor ID                    : %04X %s", subVendor,
                          pcie::VendorName(subVendor, context.nameFolder).c_str()));
            w.Line(Format("Subdevice ID                    : %04X %s", subDevice,
                          pcie::DeviceName(subVendor, subDevice, context.nameFolder).c_str()));
        }
    }
    w.Line(Format("Revision ID                     : %02Xh", r.Config8(8)));
    w.Blank();
    w.Line(Format("Base Class Code                 : %02Xh %s", cls.baseClass, cls.baseText));
    w.Line(Format("Sub-Class Code                  : %02Xh %s", cls.subClass, cls.subText));
    w.Line(Format("Programming Interface           : %02Xh %s", cls.interface, cls.interfaceText));
    w.Blank();
    // The mask keeps the index within the four names. 81h prints "Bridge Device, Multiple
    // functions".
    w.Line(Format("Header Type                     : %02Xh %s%s", headerType, kHeaderTypeNames[headerType & 3],
                  headerType & 0x80 ? ", Multiple functions" : ", Single"));
    const std::uint8_t bist = r.Config8(0x0F);
    const std::string bistText = bist == 0 ? "No" : (bist & 0x47) == 0 ? "Passed" : Format("Failed with code %02Xh", bist & 0x47);
    w.Line(Format("Built-In Self-Test              : %s", bistText.c_str()));
    w.Blank();

    switch (r.Layout()) {
    case 1: BridgeBlock(w, r); break;
    case 2: CardBusBlock(w, r); break;
    default: {
        BarTable(w, r);
        w.Blank();
        w.Heading("Desirable settings for Latency Timer values");
        w.Stars();
        // These bytes have this meaning only in the plain layout. They count quarter microseconds,
        // so 8 prints as 2.00, and zero means that the device states no requirement.
        const std::uint8_t minGnt = r.Config8(0x3E), maxLat = r.Config8(0x3F);
        w.Line(minGnt == 0 ? std::string("MIN_GNT                         : No requirement")
                           : Format("MIN_GNT                         : %2.2f  micro-secs", minGnt * 0.25));
        w.Line(maxLat == 0 ? std::string("MAX_LAT                         : No requirement")
                           : Format("MAX_LAT                         : %2.2f  micro-secs", maxLat * 0.25));
        break;
    }
    }
    DeviceConfigBlock(w, r, context.busKind);
    report::CapabilitySections(w, r, context);
    // Scrolling comes last, when the page has its full text.
    page.ScrollToTop();
}

} // namespace busdev
