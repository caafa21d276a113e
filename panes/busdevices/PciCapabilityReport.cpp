/*
 * Writes the report text for a device's conventional PCI capability list. CapabilitySections takes
 * the entries in their stored order and sends each to a section writer by ID. The writers read
 * registers at offsets counted from the capability's ID byte, so the first data is at 2, and
 * append lines to the shared ReportWriter. IDs without field decoding get a title and their
 * number, and VPD gets a pointer to its own page. If the walk of the list ended early, an error
 * line closes the output.
 */
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/Reports.h"

#include "platform/Text.h"

namespace busdev {

namespace {

using plat::Format;
using report::Bit;
using report::kPowerScale;
using report::EnabledDisabled;
using report::YesNo;
using namespace texts;


// Gives the sections a common opening. The leading blank line parts a section from whatever was
// written before, so it has to be called ahead of the section's own lines.
void Head(ReportWriter& w, const char* title) {
    w.Blank();
    w.Heading(title);
    w.Stars();
}


// The registers are PMC at 2, PMCSR at 4, the bridge byte at 6 and the data byte at 7. The data
// byte is printed ahead of the bridge byte, right after the PMCSR fields that select and scale it.
void PowerManagement(ReportWriter& w, const PciCapEntry& c) {
    Head(w, "PCI Power Management Capabilities");
    const std::uint16_t pmc = c.Word(2), pmcsr = c.Word(4);
    w.Line(Format("Version                         : %s", kPmVersions[pmc & 7]));
    w.Blank();
    w.Heading(Format("The Power Management Capabilities register: %04Xh", pmc));
    w.Dashes();
    w.Line(Format("  %sPCI clock is required for the function to generate PME#", Bit(pmc, 3) ? "" : "No "));
    w.Line(Format("  The DSI bit                   : %d", Bit(pmc, 5)));
    w.Line(Format("  D1 Power Management State     : %s", Bit(pmc, 9) ? "Supported" : "Not Supported"));
    w.Line(Format("  D2 Power Management State     : %s", Bit(pmc, 10) ? "Supported" : "Not Supported"));
    // Bits 11 to 15 each add one state name with its comma, or nothing. A PMC of C800h has bits
    // 11, 14 and 15 set and lists D0, D3hot and D3cold; with none set the list is empty.
    w.Line(Format("  States that may assert PME#   : %s%s%s%s%s", Bit(pmc, 11) ? "D0, " : "", Bit(pmc, 12) ? "D1, " : "",
                  Bit(pmc, 13) ? "D2, " : "", Bit(pmc, 14) ? "D3hot, " : "", Bit(pmc, 15) ? "D3cold, " : ""));
    // The auxiliary current matters only to a function that can signal PME# from D3cold, where
    // main power is off, so the line depends on bit 15.
    if (Bit(pmc, 15)) w.Line(Format("  Aux_Current                   : %s", kAuxCurrent[(pmc >> 6) & 7]));
    w.Blank();
    w.Heading(Format("Power Management Control/Status : %04Xh", pmcsr));
    w.Dashes();
    w.Line(Format("  Current power state           : D%d", pmcsr & 3));
    w.Line(Format("  Is enabled to assert PME#     : %s", EnabledDisabled(Bit(pmcsr, 8))));
    w.Line(Format("  Data Select                   : %01Xh", (pmcsr >> 9) & 0xF));
    const unsigned scale = (pmcsr >> 13) & 3;
    w.Line(Format("  Scaling factor                : %d", scale));
    w.Line(Format("  Normally assert the PME#      : %s", YesNo(Bit(pmcsr, 15))));
    w.Blank();
    const std::uint8_t data = c.Byte(7);
    std::string scaled;
    // Scale 0 means that no factor is given: the text stays empty and just the raw byte is
    // printed. Otherwise the table turns the byte into Watts, so data 32h, which is 50, with scale
    // 2 gives 50 * 0.01 = 0.5.
    if (scale >= 1) {
        static const double kScale[4] = {0, 0.1, 0.01, 0.001};
        scaled = Format("(Scaled: %g Watts", data * kScale[scale]);
    }
    w.Line(Format("State dependent data requested  : %02Xh%s", data, scaled.c_str()));
    w.Blank();
    // Bit 7 enables the bus power and clock control. Bit 6 has a meaning only while bit 7 is set,
    // so the B2/B3 line is left out otherwise.
    const std::uint8_t bse = c.Byte(6);
    w.Heading(Format("Bridge support extentions       : %02Xh", bse));
    w.Dashes();
    w.Line(Format("  Bus Power/Clock Control       : %s", EnabledDisabled(Bit(bse, 7))));
    // B2_B3#: set, the secondary bus goes to B2 in D3hot; clear, to B3.
    if (Bit(bse, 7))
        w.Line(Format("  B2/B3 support for D3hot       : %s",
                      Bit(bse, 6) ? "B2 (clock off and Vcc on)" : "B3 (clock off and Vcc off)"));
    w.Blank();
}

// Status tells what the device is able to do, so its flags read Yes or No. Command holds what has
// been switched on, so the same bit positions read Enabled or Disabled there.
void Agp(ReportWriter& w, const PciCapEntry& c) {
    Head(w, "AGP Capabilities");
    w.Blank();
    const std::uint8_t rev = c.Byte(2);
    // Major and minor revision are the two halves of the byte: 35h prints 3.5.
    w.Line(Format("Revision                        : %d.%d", rev >> 4, rev & 0xF));
    w.Blank();
    const std::uint32_t status = c.Dword(4), command = c.Dword(8);
    // The 04 in the format is a minimum width, so a status with upper bits set still prints all
    // its digits.
    w.Heading(Format("AGP Status register             : %04Xh", status));
    w.Dashes();
    w.Line(Format("  Data transfer RATE            : %dX", status & 7));
    w.Line(Format("  Fast Write transactions       : %s", YesNo(Bit(status, 4))));
    w.Line(Format("  Addresses greater than 4GB    : %s", YesNo(Bit(status, 5))));
    w.Line(Format("  Sideband addressesing         : %s", YesNo(Bit(status, 9))));
    // The register stores the depth less one: 1Fh in the top byte means 32 requests. The command
    // register below uses the same form.
    w.Line(Format("  Max depth of AGP request queue: %d", (status >> 24) + 1));
    w.Blank();
    w.Heading(Format("AGP Command register            : %04Xh", command));
    w.Dashes();
    w.Line(Format("  Data Rate                     : %dX", command & 7));
    w.Line(Format("  Fast Write transactions       : %s", EnabledDisabled(Bit(command, 4))));
    w.Line(Format("  Addresses greater than 4GB    : %s", EnabledDisabled(Bit(command, 5))));
    w.Line(Format("  AGP Operations                : %s", EnabledDisabled(Bit(command, 8))));
    w.Line(Format("  Sideband addressesing         : %s", EnabledDisabled(Bit(command, 9))));
    w.Line(Format("  Depth of AGP request queue    : %d", (command >> 24) + 1));
    w.Blank();
}

void Msi(ReportWriter& w, const PciCapEntry& c) {
    Head(w, "Message Signaled Interrupts Capabilities");
    w.Blank();
    const std::uint16_t control = c.Word(2);
    w.Heading(Format("Message Control register        : %04Xh", control));
    w.Dashes();
    w.Line(Format("  Message Signaled Interrupts   : %s", EnabledDisabled(Bit(control, 0))));
    // Both message counts are stored as powers of two, so a field value of 3 prints 8 and 0 prints
    // 1.
    w.Line(Format("  Multi Message Capable         : %d Message(s)", 1 << ((control >> 1) & 7)));
    w.Line(Format("  Multi Message Enable          : %d Message(s)", 1 << ((control >> 4) & 7)));
    w.Blank();
    // The upper dword joins the address only if bit 7 of the control register marks a 64-bit
    // address. It is widened before the shift, because shifting a 32-bit value by 32 is undefined.
    const std::uint32_t address = c.Dword(4), upper = c.Dword(8);
    if (Bit(control, 7))
        w.Line(Format("Message Address                 : %08llXh",
                      static_cast<unsigned long long>(upper) << 32 | address));
    else
        w.Line(Format("Message Address                 : %04Xh", address));
    w.Line(Format("Message Data                    : %04Xh", c.Word(12)));
    w.Blank();
}

// Prints the four ECC dwords starting at the given offset: control/status, address low, address
// high and attributes. The start is a parameter because the two PCI-X layouts place the block
// differently, at 8 in layout 0 and at 16 in layout 1.
void EccBlock(ReportWriter& w, const PciCapEntry& c, unsigned at) {
    const std::uint32_t ecc = c.Dword(at);
    w.Heading(Format("ECC Control/Status Register     : %08Xh", ecc));
    w.Dashes();
    w.Line(Format("  Syndrome                      : %02Xh", ecc & 0xFF));
    w.Line(Format("  Error First Command           : %Xh", (ecc >> 8) & 0xF));
    w.Line(Format("  Error Second Command          : %Xh", (ecc >> 12) & 0xF));
    w.Line(Format("  Error Phase                   : %s", kEccPhase[(ecc >> 16) & 7]));
    w.Line(Format("  Error Corrected               : %s", YesNo(Bit(ecc, 19))));
    w.Line(Format("  Additional Correctable Error  : %s", YesNo(Bit(ecc, 20))));
    w.Line(Format("  Additional Unorrectable Error : %s", YesNo(Bit(ecc, 21))));
    w.Line(Format("  Error Upper Attributes        : %01Xh", (ecc >> 24) & 0xF));
    w.Line(Format("  ECC Control                   : %s", kEccControl[(ecc >> 30) & 3]));
    w.Blank();
    // The high half is printed only when it isn't zero, so an address below 4 GB shows as eight
    // digits rather than sixteen.
    const std::uint32_t low = c.Dword(at + 4), high = c.Dword(at + 8);
    if (high != 0)
        w.Line(Format("ECC Address Register            : %08Xh%08Xh", high, low));
    else
        w.Line(Format("ECC Address Register            : %08Xh", low));
    w.Line(Format("ECC Attribute Register          : %08Xh", c.Dword(at + 12)));
    w.Blank();
}

// Covers the low 16 bits of the PCI-X status, which both layouts share; the callers print the
// rest, as the bits from 20 up differ. A low half of 0208h is bus 2, device 1, function 0.
void PcixStatusHead(ReportWriter& w, std::uint32_t status) {
    w.Heading(Format("Status Register                 : %08Xh", status));
    w.Dashes();
    w.Line(Format("  Function Number               : %d", status & 7));
    w.Line(Format("  Device Number                 : %d", (status >> 3) & 0x1F));
    w.Line(Format("  Bus Number                    : %d", (status >> 8) & 0xFF));
}

// Layout 0 has a command register at 2, layout 1, the bridge form, has the secondary status there.
// Any other layout prints nothing, not even the section title.
void Pcix(ReportWriter& w, const PciCapEntry& c, unsigned layout) {
    if (layout == 0) {
        Head(w, "PCI-X Capabilities");
        w.Blank();
        const std::uint16_t command = c.Word(2);
        w.Heading(Format("Command Register                : %04Xh", command));
        w.Dashes();
        w.Line(Format("  Data Error Recovery           : %s", EnabledDisabled(Bit(command, 0))));
        w.Line(Format("  Relaxed Ordering              : %s", EnabledDisabled(Bit(command, 1))));
        // The field counts doublings of 512 bytes: 0 gives 512, 2 gives 1 << 11 = 2048 and 3 gives
        // 4096. The status register codes its own maximum in the same way.
        w.Line(Format("  Maximum Read Byte Count       : %d", 1 << (9 + ((command >> 2) & 3))));
        w.Line(Format("  Maximum split transactions    : %s", kSplitTransactions[(command >> 4) & 7]));
        w.Line(Format("  PCI-X Capabilities Version    : %d", (command >> 14) & 3));
        w.Blank();
        const std::uint32_t status = c.Dword(4);
        PcixStatusHead(w, status);
        w.Line(Format("  64-bit Device                 : %s", YesNo(Bit(status, 16))));
        w.Line(Format("  133MHz Capable                : %s", YesNo(Bit(status, 17))));
        w.Line(Format("  Split Completion Discarded    : %s", YesNo(Bit(status, 18))));
        w.Line(Format("  Unexpected Split Completion   : %s", YesNo(Bit(status, 19))));
        w.Line(Format("  Device Complexity             : %s", Bit(status, 20) ? "Bridge" : "Simple"));
        w.Line(Format("  Maximum Read Byte Count       : %d", 1 << (9 + ((status >> 21) & 3))));
        w.Line(Format("  Maximum split transactions    : %s", kSplitTransactions[(status >> 23) & 7]));
        // One ADQ is 128 bytes, so 8 of them make a KByte and the two numbers always differ by a
        // factor of 8. A field value of 3 prints 64 ADQs and 8 KBytes.
        const unsigned n = (status >> 26) & 7;
        w.Line(Format("  Maximum Cumulative Read Size  : %d ADQs - %d KBytes", 1 << (n + 3), 1 << n));
        w.Line(Format("  Split Completion Error Msg    : %s", YesNo(Bit(status, 29))));
        w.Line(Format("  266MHz Capable                : %s", YesNo(Bit(status, 30))));
        w.Line(Format("  533MHz Capable                : %s", YesNo(Bit(status, 31))));
        w.Blank();
        if (((command >> 14) & 3) == 1) EccBlock(w, c, 8);
        return;
    }
    if (layout != 1) return;
    Head(w, "PCI-X Capabilities");
    w.Blank();
    // Describes the bridge's secondary bus; the dword at 4 further down describes its primary
    // side. The capability version sits in the top two bits here, as it does in the command
    // register of layout 0.
    const std::uint16_t secondary = c.Word(2);
    w.Heading(Format("Secondary Status Register       : %04Xh", secondary));
    w.Dashes();
    w.Line(Format("  64-bit Device                 : %s", YesNo(Bit(secondary, 0))));
    w.Line(Format("  133MHz Capable                : %s", YesNo(Bit(secondary, 1))));
    w.Line(Format("  Split Completion Discarded    : %s", YesNo(Bit(secondary, 2))));
    w.Line(Format("  Unexpected Split Completion   : %s", YesNo(Bit(secondary, 3))));
    w.Line(Format("  Split Completion Overrun      : %s", YesNo(Bit(secondary, 4))));
    w.Line(Format("  Reg Mode Frequency            : %s", YesNo(Bit(secondary, 5))));
    // The mode is a four-bit field, bits 6 to 9, so kBusMode needs 16 entries.
    w.Line(Format("  Bus Mode and Frequency        : %s", kBusMode[(secondary >> 6) & 0xF]));
    w.Line(Format("  266MHz Capable                : %s", YesNo(Bit(secondary, 10))));
    w.Line(Format("  533MHz Capable                : %s", YesNo(Bit(secondary, 11))));
    w.Line(Format("  Secondary ECC Error           : %s", YesNo(Bit(secondary, 12))));
    w.Line(Format("  PCI-X Capabilities Version    : %d", (secondary >> 14) & 3));
    w.Blank();
    const std::uint32_t status = c.Dword(4);
    PcixStatusHead(w, status);
    w.Line(Format("  64-bit Device                 : %s", YesNo(Bit(status, 16))));
    w.Line(Format("  133MHz Capable                : %s", YesNo(Bit(status, 17))));
    w.Line(Format("  Split Completion Discarded    : %s", YesNo(Bit(status, 18))));
    w.Line(Format("  Unexpected Split Completion   : %s", YesNo(Bit(status, 19))));
    w.Line(Format("  Split Completion Overrun      : %s", YesNo(Bit(status, 20))));
    w.Line(Format("  Split Request Delayed         : %s", YesNo(Bit(status, 21))));
    w.Line(Format("  Primary ECC Error.            : %s", YesNo(Bit(status, 22))));
    w.Line(Format("  Select Secondary ECC Registers: %s", YesNo(Bit(status, 29))));
    w.Line(Format("  266MHz Capable                : %s", YesNo(Bit(status, 30))));
    w.Line(Format("  533MHz Capable                : %s", YesNo(Bit(status, 31))));
    w.Blank();
    // The two split transaction dwords at 8 and 12 have the same form, upstream first. They fill
    // the space up to 16, where the ECC registers of this layout begin.
    for (unsigned k = 0; k < 2; ++k) {
        const std::uint32_t split = c.Dword(8 + 4 * k);
        w.Heading(Format(k == 0 ? "Upstream Split Transaction      : %08Xh" : "Downstream Split Transaction    : %08Xh",
                         split));
        w.Dashes();
        // The low half is the capacity and the high half the commitment limit: 00200010h prints 16
        // and 32 ADQs.
        w.Line(Format("  Split Transaction Capacity        : %d ADQs", split & 0xFFFF));
        w.Line(Format("  Split Transaction Commitment Limit: %d ADQs", split >> 16));
        w.Blank();
    }
    if (((secondary >> 14) & 3) == 1) EccBlock(w, c, 16);
}

// Stands in for a decoder where the fields of a capability aren't broken down, so the reader still
// sees that the entry is in the list.
void Simple(ReportWriter& w, const char* title, std::uint8_t id) {
    Head(w, title);
    w.Line(Format("  Capability ID                 : %02Xh", id));
    w.Blank();
}

void VendorSpecific(ReportWriter& w, const PciCapEntry& c) {
    Head(w, "Vendor Specific Capabilities");
    // The length counts the whole capability, including the ID, the next pointer and the length
    // byte itself, so 3 is taken off for the data: a length of 8 means 5 data bytes, the first at
    // offset 3. It is kept as a signed int so that a length below 3 gives a negative count and the
    // loop doesn't run.
    const int length = c.Byte(2);
    w.Line(Format("  Length of Data (in bytes)     : %02Xh", static_cast<unsigned>(length - 3) & 0xFF));
    // One data byte means a length of 4, which is the case for the singular.
    w.Line(Format("  Length of Data                : %d Byte%s", length - 3, length == 4 ? "" : "s"));
    // The entry holds the bytes its length covers up to capability offset 35
    // (fewer at the end of the readable space): the data lines stop there.
    for (int i = 0; i < length - 3 && 3 + i < 2 + static_cast<int>(c.captured); ++i)
        w.Line(Format("    Data Byte %2d                : %02Xh", i, c.Byte(static_cast<unsigned>(3 + i))));
    w.Blank();
}

void MsiX(ReportWriter& w, const PciCapEntry& c) {
    Head(w, "MSI-X Capabilities");
    w.Blank();
    const std::uint16_t control = c.Word(2);
    w.Heading(Format("Message Control Register        : %02Xh", control));
    w.Dashes();
    w.Line(Format("  MSI-X Enable                  : %s", EnabledDisabled(Bit(control, 15))));
    w.Line(Format("  Function Mask                 : %s", Bit(control, 14) ? "All Masked" : "Per-vector Masked"));
    // The table size is stored less one in the low 11 bits: 03Fh means 64 vectors, and the largest
    // value gives 2048.
    w.Line(Format("  Table Size                    : %d", (control & 0x7FF) + 1));
    w.Blank();
    // Each dword packs two things. The structures start on 8-byte boundaries, so the low three
    // bits are free to hold the number of the BAR they lie in. 00002003h is offset 2000h in BAR 3.
    const std::uint32_t table = c.Dword(4), pba = c.Dword(8);
    w.Heading(Format("Table Offset/Table BIR Register : %02Xh", table));
    w.Dashes();
    w.Line(Format("  Table Offset                  : %08Xh", table & 0xFFFFFFF8u));
    w.Line(Format("  BIR                           : %d", table & 7));
    w.Heading(Format("PBA Offset/PBA BIR Register : %02Xh", pba));
    w.Dashes();
    w.Line(Format("  Table Offset                  : %08Xh", pba & 0xFFFFFFF8u));
    w.Line(Format("  BIR                           : %d", pba & 7));
}

} // namespace

namespace report {

// Writes the sections one after another without reordering or merging, so an ID that occurs twice
// in the list gets two sections. A device with no entries adds nothing, unless its walk stopped
// early.
void CapabilitySections(ReportWriter& w, const PciDeviceRecord& r, const ReportContext& context) {
    for (const PciCapEntry& c : r.caps) {
        switch (c.id) {
        case 1: PowerManagement(w, c); break;
        case 2: Agp(w, c); break;
        case 3:
            // The VPD contents aren't read here; the section only tells the reader that the
            // capability exists and which page shows its data.
            w.Blank();
            w.Heading("VPD Capabilities supported, see VPD page");
            w.Stars();
            w.Blank();
            break;
        case 4:
            Head(w, "Slot Identification Capabilities");
            w.Blank();
            w.Heading(Format("Expansion Slot                  : %02Xh", c.Byte(2)));
            w.Dashes();
            // The slot byte holds the slot count in bits 0 to 4 and the first-in-chassis flag in
            // bit 5, so 23h prints 1 for the flag and 3 slots.
            w.Line(Format("  First-In-Chassis              : %d", Bit(c.Byte(2), 5)));
            w.Line(Format("  Number of Slots               : %d", c.Byte(2) & 0x1F));
            w.Blank();
            w.Line(Format("Chassis Number                  : %02Xh", c.Byte(3)));
            w.Blank();
            break;
        case 5: Msi(w, c); break;
        case 6: {
            Head(w, "CompactPCI Hot Swap Capabilities");
            w.Blank();
            // Control and status bits share this byte. Bits 6 and 7 report why ENUM# is driven,
            // extraction and insertion in that order, while bits 1 and 3 are settings.
            const std::uint8_t cs = c.Byte(2);
            w.Heading(Format("Control / Status Register       : %02Xh", cs));
            w.Dashes();
            // Bit 1 set masks the ENUM# interrupt.
            w.Line(Format("  ENUM# Interrupt Mask          : %s", Bit(cs, 1) ? "Masked" : "Enabled"));
            w.Line(Format("  LED                           : %s", Bit(cs, 3) ? "On" : "Off"));
            w.Line(Format("  ENUM# Status - Extraction     : %s", Bit(cs, 6) ? "ENUM# driven" : "Not driven"));
            w.Line(Format("  ENUM# Status - Insertion      : %s", Bit(cs, 7) ? "ENUM# driven" : "Not driven"));
            w.Blank();
            break;
        }
        // The same ID covers two register forms, so the layout of the device record has to go
        // along with the entry.
        case 7: Pcix(w, c, r.Layout()); break;
        case 8: Simple(w, "HyperTransport Capabilities (was AMD Reserved), to be supported!", c.id); break;
        case 9: VendorSpecific(w, c); break;
        case 10: Simple(w, "Debug Port Capabilities", c.id); break;
        case 11: Simple(w, "CompactPCI Central Resource Control Capabilities, to be supported!", c.id); break;
        case 12: Simple(w, "PCI Hot-Plug Resource Control Capabilities, to be supported!", c.id); break;
        case 13: Simple(w, "PCI Bridge Subsystem Vendor ID Capabilities, to be supported!", c.id); break;
        case 14: Simple(w, "AGP 8x Capabilities, to be supported!", c.id); break;
        case 15: Simple(w, "Secure Device Capabilities, to be supported!", c.id); break;
        // The IDs in this switch are decimal, so this is capability 10h, PCI Express, and the next
        // one is 11h, MSI-X.
        case 16: PcieCapabilitySection(w, c); break;
        case 17: MsiX(w, c); break;
        default: Simple(w, "Unknown Capability List Found", c.id); break;
        }
    }
    // Sections found before the stop have already been written, so a damaged list still shows its
    // readable part, followed by the offset and the reason.
    if (r.capStop.reason != WalkEnd::Complete)
        w.Error(Format("Capability list ends at %02Xh: %s", r.capStop.offset, WalkEndText(r.capStop.reason)));
    (void)context;
}

} // namespace report

} // namespace busdev
