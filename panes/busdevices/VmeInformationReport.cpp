/*
 * Writes the text report for one VME slot from the fixed byte offsets of its scan entry.
 * ShowVmeInformation clears the page, prints the identification lines, then the CR part and the
 * CSR part, and scrolls back to the top. The helpers above it turn single code bytes into texts.
 * The specification ID at byte 12 steers the report: the value 2 adds the VME64x fields to both
 * parts, and any other value leaves them out.
 */
#include "panes/busdevices/Reports.h"

#include "model/pcie/PciNames.h"
#include "platform/Text.h"

namespace busdev {

namespace {

using plat::Format;
using report::Bit;
using report::kPowerScale;

// 00h and FFh both count as not defined, and codes without a case of their own get the reserved
// text. The same table serves the CR, CSR, CRAM, function and master widths.
const char* AccessWidth(std::uint8_t v) {
    switch (v) {
    case 0x00: case 0xFF: return "Not defined";
    case 0x81: return "Only use D08(E0), every fourth byte";
    case 0x82: return "Only use D08(E0), every other byte";
    case 0x83: return "Use D16 or D08(E0), every byte used";
    case 0x84: return "Use D32, D16 or D08(E0), every byte used";
    case 0x85: return "Use MD32, D16 or D08(E0), every byte used";
    default: return "Reserved for future use";
    }
}

const char* SpecificationId(std::uint8_t v) {
    switch (v) {
    case 0x00: case 0xFF: return "Not defined";
    case 0x01: return "VME64-1994 version";
    case 0x02: return "VME64x-1997 version";
    default: return "Reserved for future use";
    }
}

// The tests run in rising order, so each one needs just its upper limit: 50h fails the 4Fh test
// and gives "User defined". 00h and FFh must be sorted out first, or they would land in the first
// and last ranges. What remains for the last line is F0h to FEh.
const char* ProgramId(std::uint8_t v) {
    if (v == 0x00 || v == 0xFF) return "Not defined";
    if (v == 0x01) return "No program, ID ROM only";
    if (v <= 0x4F) return "Manufacturer defined";
    if (v <= 0x7F) return "User defined";
    if (v <= 0xEF) return "Reserved for future use";
    return "Reserved by Boot Firmware (P1275)";
}


// Decodes bits 7 to 1 of a characteristics byte; bit 0 is not shown. The slave byte at 72 and the
// master byte at 74 share this layout.
void Characteristics(ReportWriter& w, std::uint8_t v) {
    w.Line(Format("   Unaligned Transfers Supported: %s", report::YesNo(Bit(v, 7))));
    w.Line(Format("   RMW Supported                : %s", report::YesNo(Bit(v, 6))));
    w.Line(Format("   ADO Supported                : %s", report::YesNo(Bit(v, 5))));
    w.Line(Format("   ADOH Supported               : %s", report::YesNo(Bit(v, 4))));
    w.Line(Format("   RETRY*/RESP* Supported       : %s", report::YesNo(Bit(v, 3))));
    w.Line(Format("   P2 Connector Implemented     : %s", report::YesNo(Bit(v, 2))));
    w.Line(Format("   Transceiver Types            : %s", Bit(v, 1) ? "ETL" : "TTL"));
}

// A 256-bit mask as 64 hex digits. The highest of the four 64-bit words is printed first so that
// the digits read as one number: for at = 152 the words come from offsets 176, 168, 160 and 152.
std::string Xam(const VmeScanEntry& e, std::size_t at) {
    auto word = [&](unsigned n) { return static_cast<unsigned long long>(e.U64(at + 8 * n)); };
    return Format("%016llX%016llX%016llX%016llXh", word(3), word(2), word(1), word(0));
}

} // namespace

void ShowVmeInformation(ReportSink& page, const VmeScanEntry* entry, const ReportContext& context) {
    // Without an entry the page is left empty, so no report of an earlier slot stays visible.
    if (!entry) {
        page.Clear();
        page.ScrollToTop();
        return;
    }
    const VmeScanEntry& e = *entry;
    ReportWriter w(page);
    // The key is both printed and used to look up the device name, so it has to be made before
    // deviceName.
    const std::string vendorKey = pcie::VmeVendorKey(e.ManufacturerId(), e.BoardId(), e.HasRom());
    const std::string vendorName = pcie::VmeVendorName(e.ManufacturerId(), e.BoardId(), e.HasRom(), context.nameFolder);
    const std::string boardKey = Format("%08X", e.BoardId());
    const std::string deviceName = pcie::VmeDeviceName(vendorKey, e.BoardId(), context.nameFolder);
    page.Clear();
    w.Heading(deviceName);
    w.Heading(Format("Slot %d", e.Slot()));
    // Each slot has a window of 80000h bytes, so slot 5 starts at 280000h. The highest VME slot,
    // 21, gives A80000h, which still fits the six digits.
    w.Heading(Format("Configuration Base Address : %06Xh", e.Slot() * 0x80000u));
    w.Stars();
    w.Line(Format("Manufacturer's ID               : %s %s", vendorKey.c_str(), vendorName.c_str()));
    w.Line(Format("Board ID                        : %s %s", boardKey.c_str(), deviceName.c_str()));
    w.Line(Format("Revision ID                     : %08Xh", e.U32(23)));
    // The slot's text is converted from code page 1252, so characters above 7Fh come out as valid
    // UTF-8.
    w.Line(plat::Cp1252ToUtf8(e.Text()));
    w.Blank();
    w.Heading("---CR---------------------------------------------------------------------------");
    w.Line(Format("Checksum                        : %02Xh", e.U8(5)));
    // A 24-bit field read through a 32-bit access; the mask drops the byte that does not belong to
    // it.
    w.Line(Format("Length of checksummed ROM       : %06Xh", e.U32(6) & 0xFFFFFF));
    w.Line(Format("CR data access width            : %s", AccessWidth(e.U8(10))));
    w.Line(Format("CSR data access width           : %s", AccessWidth(e.U8(11))));
    w.Line(Format("CR/CSR Space Specification ID   : %s", SpecificationId(e.U8(12))));
    // The tag bytes as characters; a control character shows as '.'.
    auto tag = [&](std::uint8_t c) { return c < 0x20 || c >= 0x7F ? '.' : static_cast<char>(c); };
    w.Line(Format("Configuration ROM tag           : %c%c", tag(e.U8(13)), tag(e.U8(14))));
    w.Line(Format("Program ID Code                 : %s", ProgramId(e.U8(39))));
    const bool vme64x = e.U8(12) == 2;
    if (vme64x) {
        w.Blank();
        // Each string is used as a format with one 32-bit argument, so each must keep exactly one
        // %06X. Their order follows the entry: index i reads offset 40 + 4 * i, from 40 up to 68,
        // just before the slave characteristics at 72.
        static const char* const kOffsets[8] = {
            "Offset to BEG_USER_CR           : %06Xh", "Offset to END_USER_CR           : %06Xh",
            "Offset to BEG_CRAM              : %06Xh", "Offset to END_CRAM              : %06Xh",
            "Offset to BEG_USER_CSR          : %06Xh", "Offset to END_USER_CSR          : %06Xh",
            "Offset to BEG_SN                : %06Xh", "Offset to END_SN                : %06Xh"};
        for (unsigned i = 0; i < 8; ++i) w.Line(Format(kOffsets[i], e.U32(40 + 4 * i) & 0xFFFFFF));
        w.Blank();
        w.Heading(Format("Slave Characteristics           : %02Xh", e.U8(72)));
        w.Dashes();
        Characteristics(w, e.U8(72));
        w.Blank();
        w.Line(Format("User Slave Characteristics      : %02Xh", e.U8(73)));
        w.Blank();
        w.Heading(Format("Master Characteristics          : %02Xh", e.U8(74)));
        w.Dashes();
        Characteristics(w, e.U8(74));
        w.Blank();
        w.Line(Format("User Master Characteristics     : %02Xh", e.U8(75)));
        w.Line(Format("Interrupt Handler Capabilities  : %02Xh", e.U8(76)));
        w.Line(Format("Interrupter Capabilities        : %02Xh", e.U8(77)));
        w.Line(Format("CRAM data access width          : %s", AccessWidth(e.U8(79))));
        w.Blank();
        for (unsigned n = 0; n < 8; ++n) w.Line(Format("Function %d data access width    : %s", n, AccessWidth(e.U8(80 + n))));
        w.Blank();
        for (unsigned n = 0; n < 8; ++n)
            w.Line(Format("Function %d AM Code Mask         : %016llXh", n, static_cast<unsigned long long>(e.U64(88 + 8 * n))));
        w.Blank();
        // Each function's mask takes 32 bytes, so function 7 starts at 376 and the table ends at
        // 408, where the ADEM words begin.
        for (unsigned n = 0; n < 8; ++n) w.Line(Format("Function %d XAM Code Mask        : %s", n, Xam(e, 152 + 32 * n).c_str()));
        w.Blank();
        for (unsigned n = 0; n < 8; ++n) {
            const std::uint32_t adem = e.U32(408 + 4 * n);
            w.Line(Format("Function %d ADEM                 : %08Xh", n, adem));
            // Bit 0 of an ADEM says that the next word continues its mask. If function 0's word
            // has it set, function 1's word is printed whole as upper mask bits and its flag lines
            // are skipped. Testing n first keeps function 0 from looking at the bytes before the
            // table.
            if (n >= 1 && (e.U32(408 + 4 * (n - 1)) & 1)) {
                w.Line(Format("   Upper Mask bits               : %08Xh", adem));
                continue;
            }
            w.Line(Format("   Mask bits                    : %08Xh", adem & 0xFFFFFF));
            if (Bit(adem, 3)) w.Line("   Fixed Address Function");
            if (Bit(adem, 1)) w.Line("   Extra Function Decoder in next ADEM");
            if (Bit(adem, 0)) w.Line("   Extra Function Mask in next ADEM for 40-bit or 64-bit decoder");
        }
        w.Blank();
        w.Line(Format("Master data access width        : %s", AccessWidth(e.U8(443))));
        w.Line(Format("Master AM Code Mask             : %016llXh", static_cast<unsigned long long>(e.U64(444))));
        w.Line(Format("Master XAM Code Mask            : %s", Xam(e, 452).c_str()));
    }
    w.Blank();
    w.Blank();
    w.Heading("---CSR--------------------------------------------------------------------------");
    w.Line(Format("CR/CSR Base Address register    : %02Xh", e.U8(484)));
    const std::uint8_t bitSet = e.U8(485);
    w.Heading(Format("Status from bit set or clear reg: %02Xh", bitSet));
    w.Dashes();
    w.Line(Format("   Boards in reset mode         : %s", report::YesNo(Bit(bitSet, 7))));
    w.Line(Format("   SYSFAIL driver               : %s", report::EnabledDisabled(Bit(bitSet, 6))));
    w.Line(Format("   Module Status                : %s", Bit(bitSet, 5) ? "Failed" : "OK"));
    // Bits 4 to 2 of the status byte, the CRAM owner and user bit registers, and the ADERs are
    // shown just for VME64x boards.
    if (vme64x) {
        w.Line(Format("   Module                       : %s", report::EnabledDisabled(Bit(bitSet, 4))));
        w.Line(Format("   BERR* Status                 : %s", Bit(bitSet, 3) ? "Issued" : "Not Issued"));
        w.Line(Format("   CRAM_OWNER Status            : %s", Bit(bitSet, 2) ? "Owned" : "Available"));
        w.Blank();
        w.Line(Format("CRAM_OWNER register             : %02Xh", e.U8(487)));
        w.Line(Format("User def bit set or clear reg   : %02Xh", e.U8(488)));
        w.Blank();
        // The words are stored in reverse function order: function 0 reads offset 520 and function
        // 7 offset 492.
        for (unsigned n = 0; n < 8; ++n) {
            // Function n's ADER lies at 7FF63h + 10h * n: the (7 - n)-th ADER word.
            const std::uint32_t ader = e.U32(492 + 4 * (7 - n));
            w.Heading(Format("Function %d ADER                 : %08Xh", n, ader));
            w.Dashes();
            w.Line(Format("   Compare bits                 : %08Xh", ader & (ader & 1 ? 0xFFFFFCu : 0xFFFFFFu)));
            // Bit 0 selects the kind of code: set, bits 9-2 hold an 8-bit XAM code; clear, bits
            // 7-2 hold a 6-bit AM code. An ADER ending in F4h has bit 0 clear and gives AM code
            // 3Dh.
            if (ader & 1)
                w.Line(Format("   XAM code                     : %02Xh", (ader >> 2) & 0xFF));
            else
                w.Line(Format("   AM code                      : %02Xh", (ader >> 2) & 0x3F));
            w.Blank();
        }
    }
    // Done last, so that the reader starts at the headings whatever position the added lines left.
    page.ScrollToTop();
}

} // namespace busdev
