/*
 * Turns the value of one PCI capability register into the rows of a tool tip. CapabilityRows picks
 * a decoder by capability ID, the decoder picks a case by the register's offset inside the
 * capability, and that case joins its rows into one string. Nothing is kept between calls, since
 * the tables used here are constant. A register without a case yields an empty string, and the
 * column header is added only when there are rows to put under it.
 */
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/ToolTipMarkup.h"

namespace busdev::tip {

namespace {

using plat::Format;
using namespace texts;



// The field value is used directly as the index, so the table needs an entry for each value the
// bits can hold: four for bits 3 to 4, eight for bits 0 to 2, sixteen for bits 6 to 9.
std::string Text(std::uint32_t v, unsigned lo, unsigned hi, const char* d, const char* const* texts) {
    return FieldRow(v, lo, hi, d, texts[Field(v, lo, hi)]);
}
// Takes a three-bit field whose lowest bit is lo, so kPayload is indexed with 0 to 7. The PCI
// Express control word at 08h uses it twice, for bits 5 to 7 and bits 12 to 14.
std::string Payload(std::uint32_t v, unsigned lo, const char* d) {
    return FieldRow(v, lo, lo + 2, d, std::string(kPayload[Field(v, lo, lo + 2)]) + " Byte");
}
// Bits 0 to 3 hold a code, not a rate: 1 means 2.5 Gb/s, and the other fifteen values, 0 included,
// read as Reserved.
std::string Speed(std::uint32_t v, const char* d) {
    return FieldRow(v, 0, 3, d, Field(v, 0, 3) == 1 ? "2.5 Gb/s" : "Reserved");
}
// The six bits are the lane count itself and sit next to the speed code. With v = 41h, bits 4 to 9
// hold 4 and the text is "x4", while Speed finds 1 in bits 0 to 3.
std::string Width(std::uint32_t v, const char* d) { return FieldRow(v, 4, 9, d, Format("x%d", Field(v, 4, 9))); }
// The two bits count doublings of 512: 0 gives 512, 1 gives 1024, 2 gives 2048 and 3 gives 4096.
std::string ReadByteCount(std::uint32_t v, unsigned lo, const char* d) {
    return FieldRow(v, lo, lo + 1, d, std::to_string(512u << Field(v, lo, lo + 1)));
}
// The three bits hold the base-2 logarithm of the message count, so 3 reads as 8 messages and the
// highest value, 7, as 128.
std::string Messages(std::uint32_t v, unsigned lo, const char* d) {
    return FieldRow(v, lo, lo + 2, d, Format("%d Message(s)", 1 << Field(v, lo, lo + 2)));
}
// Covers bits 0 to 21, which PCI-X devices and bridges lay out alike. From bit 22 on they differ,
// so the callers add those rows themselves.
std::string EccRows(std::uint32_t v) {
    return FieldRow(v, 0, 7, "Syndrome", Format("%02Xh", Field(v, 0, 7))) +
           FieldRow(v, 8, 11, "Error First Command", Format("%Xh", Field(v, 8, 11))) +
           FieldRow(v, 12, 15, "Error Second Command", Format("%Xh", Field(v, 12, 15))) +
           Text(v, 16, 18, "Error Phase", kEccPhase) + Yes(v, 19, "Error Corrected") +
           Yes(v, 20, "Additional Correctable Error") + Yes(v, 21, "Additional Unorrectable Error");
}
// Covers bits 0 to 19, the part that the device status and the bridge status have in common. Bit
// 20 already differs (device complexity or split completion overrun), so the rows from there on
// belong to the caller.
std::string PcixStatusHead(std::uint32_t v) {
    return NumberRow(v, 0, 2, "Function Number") + NumberRow(v, 3, 7, "Device Number") + NumberRow(v, 8, 15, "Bus Number") +
           Yes(v, 16, "64-bit Device") + Yes(v, 17, "133MHz Capable") + Yes(v, 18, "Split Completion Discarded") +
           Yes(v, 19, "Unexpected Split Completion");
}

// Decodes the words at offsets 2 and 4 and the byte-sized extension at 6. Bit numbers start at 0
// in the register at off, not in the dword that contains it.
std::string PowerManagement(unsigned off, std::uint32_t v) {
    switch (off) {
    case 2: {
        std::string states;
        static const char* const kStates[5] = {"D0, ", "D1, ", "D2, ", "D3hot, ", "D3cold, "};
        // Bits 11 to 15 stand for D0, D1, D2, D3hot and D3cold in that order. With v = 4800h, bits
        // 11 and 14 are set and the text is "D0, D3hot, "; with none set it stays empty.
        for (unsigned b = 0; b < 5; ++b)
            if ((v >> (11 + b)) & 1) states += kStates[b];
        // The auxiliary current in bits 6 to 8 is looked up only when bit 15, the D3cold entry of
        // the list above, is set. Otherwise the field is ignored and the row says "Not used".
        return Text(v, 0, 2, "Version", kPmVersions) + BitRow(v, 3, "PME Clock") + BitRow(v, 5, "Device Specific Initialization") +
               Row("6", "Aux Current", (v >> 15) & 1 ? kAuxCurrent[Field(v, 6, 8)] : "Not used") + BitRow(v, 9, "D1 Support") +
               BitRow(v, 10, "D2 Support") + FieldRow(v, 11, 15, "States that may assert PME#", states);
    }
    // The state field has two bits, so it prints D0 to D3. D3 is not split into hot and cold here,
    // unlike in the PME list at offset 2.
    case 4:
        return FieldRow(v, 0, 1, "Current power state", Format("D%d", Field(v, 0, 1))) +
               En(v, 8, "Is enabled to assert PME#") + FieldRow(v, 9, 12, "Data Select", Format("%01Xh", Field(v, 9, 12))) +
               NumberRow(v, 13, 14, "Scaling factor") + Yes(v, 15, "Normally assert the PME#");
    case 6:
        return BitRow(v, 6, "B2/B3 support for D3hot", "B2 (clock off and Vcc on)", "B3 (clock off and Vcc off)") +
               En(v, 7, "Bus Power/Clock Control");
    default: return {};
    }
}

// Offset 4 (what the device can do) and offset 8 (what is switched on) share their bit positions;
// offset 8 adds bit 8, the overall enable. That is why similar rows appear once with Yes and once
// with En.
std::string Agp(unsigned off, std::uint32_t v) {
    static const char* const kRate[8] = {"1X", "2X", "4X", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved"};
    switch (off) {
    // The upper four bits are the major number and the lower four the minor one, so v = 35h prints
    // 3.5.
    case 2: return Format("<tr><td>Revision</td><td>%d.%d</td></tr>", Field(v, 4, 7), Field(v, 0, 3));
    case 4:
        return Text(v, 0, 2, "Data transfer RATE", kRate) + Yes(v, 4, "Fast Write transactions") +
               Yes(v, 5, "Addresses greater than 4GB") + Yes(v, 9, "Sideband addressesing") +
               NumberRow(v, 24, 31, "Max depth of AGP request queue");
    case 8:
        return Text(v, 0, 2, "Data Rate", kRate) + En(v, 4, "Fast Write transactions") +
               En(v, 5, "Addresses greater than 4GB") + En(v, 8, "AGP Operations") + En(v, 9, "Sideband addressesing") +
               NumberRow(v, 24, 31, "Max depth of AGP request queue");
    default: return {};
    }
}

// Devices and bridges use the same capability ID but different registers, so the same offset can
// mean something else: offset 8 is the ECC register of a device but a split transaction register
// of a bridge. The bridge flag therefore has to be settled before the offset is looked at.
std::string Pcix(unsigned off, std::uint32_t v, bool bridge) {
    if (!bridge) {
        switch (off) {
        case 2:
            return En(v, 0, "Data Error Recovery") + En(v, 1, "Relaxed Ordering") + ReadByteCount(v, 2, "Maximum Read Byte Count") +
                   Text(v, 4, 6, "Maximum split transactions", kSplitTransactions) + NumberRow(v, 14, 15, "PCI-X Capabilities Version");
        // The cumulative read size is a power of two shown in two units, with 8 ADQs to the KByte.
        // A field value of 3 gives 8 << 3 = 64 ADQs and 1 << 3 = 8 KBytes.
        case 4:
            return PcixStatusHead(v) + BitRow(v, 20, "Device Complexity", "Bridge", "Simple") +
                   ReadByteCount(v, 21, "Maximum Read Byte Count") + Text(v, 23, 25, "Maximum split transactions", kSplitTransactions) +
                   FieldRow(v, 26, 28, "Maximum Cumulative Read Size",
                            Format("%d ADQs - %d KBytes", 8 << Field(v, 26, 28), 1 << Field(v, 26, 28))) +
                   Yes(v, 29, "Split Completion Error Msg") + Yes(v, 30, "266MHz Capable") + Yes(v, 31, "533MHz Capable");
        case 8: return EccRows(v) + Text(v, 22, 23, "ECC Control", kEccControl);
        default: return {};
        }
    }
    switch (off) {
    case 2:
        return Yes(v, 0, "64-bit Device") + Yes(v, 1, "133MHz Capable") + Yes(v, 2, "Split Completion Discarded") +
               Yes(v, 3, "Unexpected Split Completion") + Yes(v, 4, "Split Completion Overrun") +
               Yes(v, 5, "Reg Mode Frequency") + Text(v, 6, 9, "Bus Mode and Frequency", kBusMode) +
               Yes(v, 10, "266MHz Capable") + Yes(v, 11, "533MHz Capable") + Yes(v, 12, "Secondary ECC Error") +
               NumberRow(v, 14, 15, "PCI-X Capabilities Version");
    case 4:
        return PcixStatusHead(v) + Yes(v, 20, "Split Completion Overrun") + Yes(v, 21, "Split Request Delayed") +
               Yes(v, 22, "Primary ECC Error") + Yes(v, 23, "Select Secondary ECC Registers") +
               Yes(v, 24, "266MHz Capable") + Yes(v, 25, "533MHz Capable");
    // Both registers have one layout, capacity in the low half and commitment limit in the high
    // half. For example, 00200010h reads as a capacity of 16 ADQs and a limit of 32 ADQs.
    case 8:
    case 0xC:
        return FieldRow(v, 0, 15, "Split Transaction Capacity", Format("%d ADQs", Field(v, 0, 15))) +
               FieldRow(v, 16, 31, "Split Transaction Commitment Limit", Format("%d ADQs", Field(v, 16, 31)));
    // On a bridge four attribute bits come first, which moves ECC Control from bits 22 to 23, its
    // place on a device, to bits 26 to 27.
    case 0x10:
        return EccRows(v) + FieldRow(v, 22, 25, "Error Upper Attributes", Format("%Xh", Field(v, 22, 25))) +
               Text(v, 26, 27, "ECC Control", kEccControl);
    default: return {};
    }
}

// Control and status words that share a dword have separate cases, such as 08h and 0Ah, and each
// counts its bits from 0. The caller must pass the word that starts at off, or the status rows
// would show control bits.
std::string PciExpress(unsigned off, std::uint32_t v) {
    switch (off) {
    case 0x02:
        return NumberRow(v, 0, 3, "Capability Version") + Text(v, 4, 7, "Device Port Type", kPortTypes) +
               Yes(v, 8, "Slot Implemented") + NumberRow(v, 9, 13, "Interrupt Message Number");
    // The slot power limit is an eight-bit value times a factor chosen by two scale bits. The row
    // names the whole range 18 to 27, and since the product is printed as mW, kPowerScale must
    // hold factors that lead to milliwatts.
    case 0x04:
        return Payload(v, 0, "Max Payload Size Supported") + Text(v, 3, 4, "Phantom Functions Supported", kPhantom) +
               Yes(v, 5, "Extended Tag Field Supported") + Text(v, 6, 8, "Endpt L0s Acceptable Latency", kLatency) +
               Text(v, 9, 11, "Endpt L1s Acceptable Latency", kLatency) + Yes(v, 12, "Attention Button Present") +
               Yes(v, 13, "Attention Indicator Present") + Yes(v, 14, "Power Indicator Present") +
               FieldRow(v, 18, 27, "Captured Slot Power Limit",
                        Format("%dmW", Field(v, 18, 25) * report::kPowerScale[Field(v, 26, 27)]));
    case 0x08:
        return En(v, 0, "Correctable Error Reporting") + En(v, 1, "Non-Fatal Error Reporting") +
               En(v, 2, "Fatal Error Reporting") + En(v, 3, "Unsupported Request Reporting") + En(v, 4, "Relaxed Ordering") +
               Payload(v, 5, "Max Payload Size") + En(v, 8, "Extended Tag Field") + En(v, 9, "Phantom Functions") +
               En(v, 10, "AUX Power PM") + En(v, 11, "No Snoop") + Payload(v, 12, "Max Read Request Size");
    case 0x0A:
        return Yes(v, 0, "Correctable Error Detected") + Yes(v, 1, "Non-Fatal Error Detected") +
               Yes(v, 2, "Fatal Error Detected") + Yes(v, 3, "Unsupported Request Detected") +
               Yes(v, 4, "AUX Power Detected") + Yes(v, 5, "Transactions Pending");
    // Speed and Width fit here and at 12h because the link capability and link status registers
    // keep both fields in the same bits.
    case 0x0C:
        return Speed(v, "Maximum Link Speed") + Width(v, "Maximum Link Width") + Text(v, 10, 11, "Active State PM Support", kAspmSupport) +
               Text(v, 12, 14, "L0s Exit Latency", kLatency) + Text(v, 15, 17, "L1s Exit Latency", kLatency) +
               NumberRow(v, 24, 31, "Port Number");
    case 0x10:
        return Text(v, 0, 1, "Active State PM Support", kAspmSupport) +
               Row("3", "Read Completion Boundary", std::string((v >> 3) & 1 ? "128" : "64") + " Byte") +
               Yes(v, 4, "Link Disable") + Yes(v, 5, "Retrain Link") + BitRow(v, 6, "Clock Configuration", "Common", "Separate") +
               Yes(v, 7, "Extended Sync");
    case 0x12:
        return Speed(v, "Link Speed") + Width(v, "Link Width") + Yes(v, 10, "Training Error") +
               Yes(v, 11, "Link Training in Progress") + BitRow(v, 12, "Slot Clock Configuration", "Common", "Separate");
    // The power limit is coded as at 04h, but its value is in bits 7 to 14 and its scale in bits
    // 15 to 16.
    case 0x14:
        return Yes(v, 0, "Attention Button Present") + Yes(v, 1, "Power Controller Present") + Yes(v, 2, "MRL Sensor Present") +
               Yes(v, 3, "Attention Indicator Present") + Yes(v, 4, "Power Indicator Presentr") +
               Yes(v, 5, "Hot-Plug Surprise") + Yes(v, 6, "Hot-Plug Capable") +
               FieldRow(v, 7, 16, "Slot Power Limit", Format("%dmW", Field(v, 7, 14) * report::kPowerScale[Field(v, 15, 16)])) +
               NumberRow(v, 19, 31, "Physical Slot Number");
    // Bits 0 to 4 enable the events that the status word at 1Ah reports in the same bits 0 to 4,
    // so the two lists should stay in step.
    case 0x18:
        return En(v, 0, "Attention Button Pressed") + En(v, 1, "Power Fault Detected") + En(v, 2, "MRL Sensor Changed") +
               En(v, 3, "Presence Detect Changed") + En(v, 4, "Command Completed Interrupt") + En(v, 5, "Hot-Plug Interrupt") +
               Text(v, 6, 7, "Attention Indicator Control", kIndicator) + Text(v, 8, 9, "Power Indicator Control", kIndicator) +
               Row("10", "Power Controller Control", (v >> 10) & 1 ? "Power Off" : "Power On");
    case 0x1A:
        return Yes(v, 0, "Attention Button Pressed") + Yes(v, 1, "Power Fault Detected") + Yes(v, 2, "MRL Sensor Changed") +
               Yes(v, 3, "Presence Detect Changed") + Yes(v, 4, "Command Completed") +
               BitRow(v, 5, "MRL Sensor State", "Open", "Closed") +
               BitRow(v, 6, "Presence Detect State", "Card Present in Slot", "Slot Empty");
    case 0x1C:
        return En(v, 0, "SERR on Correctable Error") + En(v, 1, "SERR on Non-Fatal Error") + En(v, 2, "SERR on Fatal Error") +
               En(v, 3, "PME Interrupt");
    case 0x20:
        return NumberRow(v, 0, 15, "PME Requester ID") + BitRow(v, 16, "PME Status", "PME Pending", "PME Ok") +
               BitRow(v, 17, "PME Pending", "On", "Off");
    default: return {};
    }
}

} // namespace

// Takes the capability ID, the register's offset from the start of that capability and its value.
// headerType matters only for ID 7. An unknown ID or offset is no error: it gives an empty string.
std::string CapabilityRows(unsigned id, unsigned off, std::uint32_t v, unsigned headerType) {
    std::string rows;
    switch (id) {
    case 1: rows = PowerManagement(off, v); break;
    case 2: rows = Agp(off, v); break;
    case 4:
        if (off == 2) rows = NumberRow(v, 0, 4, "Number of Slots") + BitRow(v, 5, "First-In-Chassis");
        break;
    // Both message counts use the same coding. With v = 27h, bit 0 is set, bits 1 to 3 hold 3 for
    // 8 messages offered, and bits 4 to 6 hold 2 for 4 messages enabled.
    case 5:
        if (off == 2)
            rows = En(v, 0, "Message Signaled Interrupts") + Messages(v, 1, "Multi Message Capable") +
                   Messages(v, 4, "Multi Message Enable") + Yes(v, 7, "64-bit Address Capable");
        break;
    case 6:
        if (off == 2)
            rows = BitRow(v, 1, "ENUM# Interrupt Mask", "Masked", "Enabled") + BitRow(v, 3, "LED", "On", "Off") +
                   BitRow(v, 6, "ENUM# Status - Extraction", "ENUM# driven", "Not driven") +
                   BitRow(v, 7, "ENUM# Status - Insertion", "ENUM# driven", "Not driven");
        break;
    // Header layout 1 is the PCI-to-PCI bridge, which selects the bridge half of the PCI-X
    // decoder; other layouts are read as plain devices.
    case 7: rows = Pcix(off, v, HeaderLayout(static_cast<std::uint8_t>(headerType)) == 1); break;
    case 16: rows = PciExpress(off, v); break;
    // The table size is stored as one less than the number of entries, hence the + 1: 0 means 1
    // entry and 7FFh means 2048. The dwords at 4 and 8 both keep the BIR in the low three bits and
    // an offset above it.
    case 17:
        if (off == 2)
            rows = FieldRow(v, 0, 10, "Table Size", std::to_string(Field(v, 0, 10) + 1)) +
                   BitRow(v, 14, "Function Mask", "All Masked", "Per-vector Masked") + En(v, 15, "MSI-X Enable");
        else if (off == 4 || off == 8)
            rows = NumberRow(v, 0, 2, "BIR") + NumberRow(v, 3, 31, "Table Offset");
        break;
    default: break;
    }
    // The header goes on last, so that the empty string still tells the caller that there is
    // nothing to show.
    return rows.empty() ? rows : ColumnHeader() + rows;
}

} // namespace busdev::tip
