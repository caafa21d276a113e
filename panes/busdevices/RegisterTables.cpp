/*
 * Holds the register layouts as constant rows of offset, name and size, and picks one by header
 * layout, capability ID or extended capability ID. Offsets count from the start of the structure,
 * so the caller adds the capability's own position. Rows ascend without gaps or overlaps, and
 * callers shorten a table by lowering the count, so optional registers must stand at the end. The
 * capability tables also end on a dword boundary, which keeps the filler rows that follow them
 * aligned. The selectors return a pointer to static rows with their count, so a result stays valid
 * for the whole run.
 */
#include "panes/busdevices/RegisterTables.h"

namespace busdev {

namespace {

// The closing "Device Specific" row is not a header register: FillRegisterList skips it in the
// header pass and borrows its name and size for filler rows, so it has to stay last. The same
// holds for the other two header tables.
constexpr RegisterDesc kHeader0[] = {
    {0x00, "Vendor ID", 2},
    {0x02, "Device ID", 2},
    {0x04, "Command Register", 2},
    {0x06, "Status Register", 2},
    {0x08, "Revision ID", 1},
    {0x09, "Programming Interface", 1},
    {0x0A, "Sub Class Code", 1},
    {0x0B, "Base Class Code", 1},
    {0x0C, "Cache Line Size", 1},
    {0x0D, "Latency Timer", 1},
    {0x0E, "Header Type", 1},
    {0x0F, "BIST", 1},
    {0x10, "Base Address 0", 4},
    {0x14, "Base Address 1", 4},
    {0x18, "Base Address 2", 4},
    {0x1C, "Base Address 3", 4},
    {0x20, "Base Address 4", 4},
    {0x24, "Base Address 5", 4},
    {0x28, "CardBus CIS", 4},
    {0x2C, "Subsytem Vendor ID", 2},
    {0x2E, "Subsytem Device ID", 2},
    {0x30, "Expansion ROM Base Address", 4},
    {0x34, "Capabilities Pointer", 1},
    {0x35, "Reserved", 1},
    {0x36, "Reserved", 2},
    {0x38, "Reserved", 4},
    {0x3C, "Interrupt Line", 1},
    {0x3D, "Interrupt Pin", 1},
    {0x3E, "Min_Gnt", 1},
    {0x3F, "Max_Lat", 1},
    {0x40, "Device Specific", 4},
};
// Only 10h and 14h are base addresses here; from 18h on the bytes are bus numbers and windows.
// FillRegisterList chooses its base address rows by the record's BarCount, which therefore has to
// agree with this layout.
constexpr RegisterDesc kHeader1[] = {
    {0x00, "Vendor ID", 2},
    {0x02, "Device ID", 2},
    {0x04, "Command Register", 2},
    {0x06, "Status Register", 2},
    {0x08, "Revision ID", 1},
    {0x09, "Programming Interface", 1},
    {0x0A, "Sub Class Code", 1},
    {0x0B, "Base Class Code", 1},
    {0x0C, "Cache Line Size", 1},
    {0x0D, "Latency Timer", 1},
    {0x0E, "Header Type", 1},
    {0x0F, "BIST", 1},
    {0x10, "Base Address 0", 4},
    {0x14, "Base Address 1", 4},
    {0x18, "Primary Bus Number", 1},
    {0x19, "Secondary Bus Number", 1},
    {0x1A, "Subordinate Bus Number", 1},
    {0x1B, "Secondary Latency Timer", 1},
    {0x1C, "I/O Base Address", 1},
    {0x1D, "I/O Limit Address", 1},
    {0x1E, "Secondary Status Register", 2},
    {0x20, "Memory Base", 2},
    {0x22, "Memory Limit", 2},
    {0x24, "Prefetchable Memory Base", 2},
    {0x26, "Prefetchable Memory Limit", 2},
    {0x28, "Prefetchable Base Upper 32 Bits", 4},
    {0x2C, "Prefetchable Limit Upper 32 Bits", 4},
    {0x30, "I/O Base Upper 16 Bits", 2},
    {0x32, "I/O Limit Upper 16 Bits", 2},
    {0x34, "Capabilities Pointer", 1},
    {0x35, "Reserved", 1},
    {0x36, "Reserved", 2},
    {0x38, "Expansion ROM Base Address", 4},
    {0x3C, "Interrupt Line", 1},
    {0x3D, "Interrupt Pin", 1},
    {0x3E, "Bridge Control Register", 2},
    {0x40, "Device Specific", 4},
};
// This header runs to 7Fh, twice as long as the others, so its filler row is at 80h, matching the
// start FillRegisterList uses for layout 2. The capabilities pointer is at 14h, not at 34h as in
// the other layouts.
constexpr RegisterDesc kHeader2[] = {
    {0x00, "Vendor ID", 2},
    {0x02, "Device ID", 2},
    {0x04, "Command Register", 2},
    {0x06, "Status Register", 2},
    {0x08, "Revision ID", 1},
    {0x09, "Programming Interface", 1},
    {0x0A, "Sub Class Code", 1},
    {0x0B, "Base Class Code", 1},
    {0x0C, "Cache Line Size", 1},
    {0x0D, "Latency Timer", 1},
    {0x0E, "Header Type", 1},
    {0x0F, "BIST", 1},
    {0x10, "ExCA Base Address", 4},
    {0x14, "Capabilities Pointer", 1},
    {0x15, "Reserved", 1},
    {0x16, "Secondary Status Register", 2},
    {0x18, "Primary Bus Number", 1},
    {0x19, "CardBus Bus Number", 1},
    {0x1A, "Subordinate Bus Number", 1},
    {0x1B, "CardBus Latency Timer", 1},
    {0x1C, "Memory Base  0", 4},
    {0x20, "Memory Limit 0", 4},
    {0x24, "Memory Base  1", 4},
    {0x28, "Memory Limit 1", 4},
    {0x2C, "I/O Base 0", 4},
    {0x30, "I/O Limit 0", 4},
    {0x34, "I/O Base 1", 4},
    {0x38, "I/O Limit 1", 4},
    {0x3C, "Interrupt Line", 1},
    {0x3D, "Interrupt Pin", 1},
    {0x3E, "Bridge Control Register", 2},
    {0x40, "Sub Systen VendorID", 2},
    {0x42, "Sub System Device ID", 2},
    {0x44, "16-Bit PC Card Legacy Mode Base", 4},
    {0x48, "Reserved", 4},
    {0x4C, "Reserved", 4},
    {0x50, "Reserved", 4},
    {0x54, "Reserved", 4},
    {0x58, "Reserved", 4},
    {0x5C, "Reserved", 4},
    {0x60, "Reserved", 4},
    {0x64, "Reserved", 4},
    {0x68, "Reserved", 4},
    {0x6C, "Reserved", 4},
    {0x70, "Reserved", 4},
    {0x74, "Reserved", 4},
    {0x78, "Reserved", 4},
    {0x7C, "Reserved", 4},
    {0x80, "Device Specific", 4},
};
// The two single bytes at 06h and 07h complete the second dword, giving a length of 7 + 1 = 8.
constexpr RegisterDesc kCap1[] = {
    {0x00, "Power Management Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "PM Capabilities", 2},
    {0x04, "PM Control & Status", 2},
    {0x06, "PM Bridge Support Extentions", 1},
    {0x07, "PM Data", 1},
};
constexpr RegisterDesc kCap2[] = {
    {0x00, "AGP Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "AGP Revision", 1},
    {0x03, "AGP Reserved ", 1},
    {0x04, "AGP Status", 4},
    {0x08, "AGP Command", 4},
};
constexpr RegisterDesc kCap3[] = {
    {0x00, "VPD Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "VPD Address", 2},
    {0x04, "VPD Data", 4},
};
constexpr RegisterDesc kCap4[] = {
    {0x00, "Slot Identification Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "SI Expansion Slot", 1},
    {0x03, "SI Chassis Number", 1},
};
// Form with a 32-bit address: the data word follows directly at 08h. The closing two-byte row pads
// the length to 0Ch; without it the range would end at 0Ah and later filler rows would be
// misaligned.
constexpr RegisterDesc kCap5[] = {
    {0x00, "Message Signaled Interrupts Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "MSI Control", 2},
    {0x04, "MSI Address", 4},
    {0x08, "MSI Data", 2},
    {0x0A, "Device Specific", 2},
};
constexpr RegisterDesc kCap6[] = {
    {0x00, "Hot Swap Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "Hot Swap Control & Status", 1},
    {0x03, "Hot Swap Reserved", 1},
};
// The last four rows are the ECC registers that PcixRows drops by count. Without them the range
// ends after the status dword, at 08h.
constexpr RegisterDesc kCap7[] = {
    {0x00, "PCI-X Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "PCI-X Command", 2},
    {0x04, "PCI-X Status", 4},
    {0x08, "PCI-X ECC Contol & Status", 4},
    {0x0C, "PCI-X ECC Address Low", 4},
    {0x10, "PCI-X ECC Address High", 4},
    {0x14, "PCI-X ECC Attribute", 4},
};
// Fallback for IDs with no table of their own, including 18, under which FillRegisterList stores
// all higher IDs. It claims just the first dword; what follows appears as filler.
constexpr RegisterDesc kCap8[] = {
    {0x00, "Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "Device Specific", 2},
};
// The length register is listed but not used to size the range, so the vendor's bytes after the
// first dword are shown as filler rows.
constexpr RegisterDesc kCap9[] = {
    {0x00, "Vendor Specific Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "Vendor Cap Length", 2},
};
// FillRegisterList cuts this table to 15, 12 or 9 rows by port type, and those counts are
// positions in this list: row 9 ends with Link Status and row 12 with Slot Status. Inserting or
// removing a row means changing the counts there too.
constexpr RegisterDesc kCap16[] = {
    {0x00, "PCI Express Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "PCIe Capabilities", 2},
    {0x04, "PCIe Device Capabilities", 4},
    {0x08, "PCIe Device Control", 2},
    {0x0A, "PCIe Device Status", 2},
    {0x0C, "PCIe Link Capabilities", 4},
    {0x10, "PCIe Link Control", 2},
    {0x12, "PCIe Link Status", 2},
    {0x14, "PCIe Slot Capabilities", 4},
    {0x18, "PCIe Slot Control", 2},
    {0x1A, "PCIe Slot Status", 2},
    {0x1C, "PCIe Root Control", 2},
    {0x1E, "PCIe Root Reserved", 2},
    {0x20, "PCIe Root Status", 4},
};
constexpr RegisterDesc kCap17[] = {
    {0x00, "Extended Message Signaled Interrupts Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "MSI-X Control", 2},
    {0x04, "MSI-X Table Offset BIR", 4},
    {0x08, "MSI-X PBA Offset BIR", 4},
};
// Form with a 64-bit address: the high half takes 08h and moves the data word to 0Ch, so the
// length grows from 0Ch to 10h.
constexpr RegisterDesc kCap5Wide[] = {
    {0x00, "Message Signaled Interrupts Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "MSI Control", 2},
    {0x04, "MSI Address Low", 4},
    {0x08, "MSI Address High", 4},
    {0x0C, "MSI Data", 2},
    {0x0E, "Device Specific", 2},
};
// Bridges have two split transaction registers before the ECC group, which starts at 10h instead
// of 08h. That is the dword PcixRows reads for layout 1, and the group must remain the last four
// rows.
constexpr RegisterDesc kCap7Bridge[] = {
    {0x00, "PCI-X Bridge Capability ID", 1},
    {0x01, "Pointer to next Capability", 1},
    {0x02, "PCI-X Secondary Status", 2},
    {0x04, "PCI-X Bridge Status", 4},
    {0x08, "PCI-X Upstream Split Trans", 4},
    {0x0C, "PCI-X Downstream Split Trans", 4},
    {0x10, "PCI-X ECC Contol & Status", 4},
    {0x14, "PCI-X ECC Address Low", 4},
    {0x18, "PCI-X ECC Address High", 4},
    {0x1C, "PCI-X ECC Attribute", 4},
};
// The last four rows, from 2Ch on, belong to root ports, and ListExtended removes them by count
// for other port types. A register added behind them would be cut in their place.
constexpr RegisterDesc kExt1[] = {
    {0x00, "Advanced Error Reporting (AER) Capability ID", 2},
    {0x02, "Pointer to next Capability/Capability Version", 2},
    {0x04, "AER Uncorrectable Error Status", 4},
    {0x08, "AER Uncorrectable Error Mask", 4},
    {0x0C, "AER Uncorrectable Error Severity", 4},
    {0x10, "AER Correctable Error Status", 4},
    {0x14, "AER Correctable Error Mask", 4},
    {0x18, "AER Error Capability & Control", 4},
    {0x1C, "AER Header Log 0", 4},
    {0x20, "AER Header Log 1", 4},
    {0x24, "AER Header Log 2", 4},
    {0x28, "AER Header Log 3", 4},
    {0x2C, "AER Root Error Command", 4},
    {0x30, "AER Root Error Status", 4},
    {0x34, "AER Correctable Error Source ID", 2},
    {0x36, "AER Error Source ID", 2},
};
// The dword at 08h is split into three bytes and one, because its top byte is a separate value:
// the arbitration table's offset in 16-byte units, which ListExtended reads as cap2 >> 24. The
// resource groups start right after this table, at 10h.
constexpr RegisterDesc kExt2[] = {
    {0x00, "Virtual Channel (VC) Capability ID", 2},
    {0x02, "Pointer to next Capability/Capability Version", 2},
    {0x04, "VC Port Capability 1", 4},
    {0x08, "VC Port Capability 2", 3},
    {0x0B, "VC Arbitration Table Offset", 1},
    {0x0C, "VC Port Control", 2},
    {0x0E, "VC Port Status", 2},
};
constexpr RegisterDesc kExt3[] = {
    {0x00, "Device Serial Number(DSN) Capability ID", 2},
    {0x02, "Pointer to next Capability/Capability Version", 2},
    {0x04, "DSN Serial Number Low DWORD", 4},
    {0x08, "DSN Serial Number High DWORD", 4},
};
constexpr RegisterDesc kExt4[] = {
    {0x00, "Power Budgeting Enahanced (PBE) Capability ID", 2},
    {0x02, "Pointer to next Capability/Capability Version", 2},
    {0x04, "PBE Data Select", 1},
    {0x05, "PBE Reserved", 3},
    {0x08, "PBE Data", 4},
    {0x0C, "PBE Capability", 1},
    {0x0D, "PBE Reserved", 3},
};
// Just the dword that extended capabilities have in common, as two halves: the ID, then the
// version with the next pointer.
constexpr RegisterDesc kExtOther[] = {
    {0x00, "Enhanced Capability ID", 2},
    {0x02, "Pointer to next Capability/Capability Version", 2},
};
// One 12-byte group, reused for each Virtual Channel. EXTCAPADR::RowName formats these names with
// the channel number, so each needs exactly one %d.
constexpr RegisterDesc kVcResource[] = {
    {0x00, "VC Resource Cap %d", 3},
    {0x03, "VC Port Table Offset %d", 1},
    {0x04, "VC Resource Control %d", 4},
    {0x08, "VC Reserved %d", 2},
    {0x0A, "VC Resource Status %d", 2},
};
// The 16 rows match the largest count ListExtended asks for; smaller tables use the first 4 or 8.
// A higher count there would read past this array.
constexpr RegisterDesc kVcArbitration[] = {
    {0x00, "VC Arbitration Table[0]", 4},
    {0x04, "VC Arbitration Table[1]", 4},
    {0x08, "VC Arbitration Table[2]", 4},
    {0x0C, "VC Arbitration Table[3]", 4},
    {0x10, "VC Arbitration Table[4]", 4},
    {0x14, "VC Arbitration Table[5]", 4},
    {0x18, "VC Arbitration Table[6]", 4},
    {0x1C, "VC Arbitration Table[7]", 4},
    {0x20, "VC Arbitration Table[8]", 4},
    {0x24, "VC Arbitration Table[9]", 4},
    {0x28, "VC Arbitration Table[10]", 4},
    {0x2C, "VC Arbitration Table[11]", 4},
    {0x30, "VC Arbitration Table[12]", 4},
    {0x34, "VC Arbitration Table[13]", 4},
    {0x38, "VC Arbitration Table[14]", 4},
    {0x3C, "VC Arbitration Table[15]", 4},
};
// A single template row: the first %d takes the running table number and the second the dword
// index. The offset 00h holds for the first dword only, so callers compute 4 * i for the others.
constexpr RegisterDesc kPortArbitration[] = {{0x00, "VC Port Arbitration Table %d [%d]", 4}};

// Takes the array by reference so that N is deduced, and the count follows when rows are added or
// removed.
template <std::size_t N>
constexpr RegisterTable T(const RegisterDesc (&rows)[N]) { return {rows, N}; }

} // namespace

// Layouts other than 1 and 2 get the type 0 table, so the result is never empty and its last row
// can be read without a check.
RegisterTable HeaderTable(unsigned layout) {
    return layout == 1 ? T(kHeader1) : layout == 2 ? T(kHeader2) : T(kHeader0);
}

// The layout matters only for ID 7 and wideMsi only for ID 5. The default case never returns an
// empty table, which callers depend on when they index rows[count - 1].
RegisterTable CapabilityTable(unsigned id, unsigned layout, bool wideMsi) {
    switch (id) {
    case 1: return T(kCap1);
    case 2: return T(kCap2);
    case 3: return T(kCap3);
    case 4: return T(kCap4);
    case 5: return wideMsi ? T(kCap5Wide) : T(kCap5);
    case 6: return T(kCap6);
    case 7: return layout == 1 ? T(kCap7Bridge) : T(kCap7);
    case 9: return T(kCap9);
    case 16: return T(kCap16);
    case 17: return T(kCap17);
    default: return T(kCap8);
    }
}

// Besides real IDs this accepts three internal ones for the parts of a Virtual Channel capability,
// which have no ID of their own in configuration space. Other values, 0 among them, give the
// generic two rows.
RegisterTable ExtCapabilityTable(unsigned id) {
    switch (id) {
    case 1: return T(kExt1);
    case 2: return T(kExt2);
    case 3: return T(kExt3);
    case 4: return T(kExt4);
    case kVcResourceId: return T(kVcResource);
    case kVcArbitrationId: return T(kVcArbitration);
    case kPortArbitrationId: return T(kPortArbitration);
    default: return T(kExtOther);
    }
}

} // namespace busdev
