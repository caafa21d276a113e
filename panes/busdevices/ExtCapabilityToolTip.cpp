/*
 * Builds the markup rows for a tooltip over one register of an extended capability.
 * ExtCapabilityRows picks a decoder by ID, and the decoder picks the register by offset. The value
 * passed along begins at that offset, so a register in the upper half of a dword is still decoded
 * from bit 0. Some IDs stand for areas inside the Virtual Channel capability, and their offsets
 * count from the start of the area. An ID or offset without a decoder gives an empty string.
 */
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/ToolTipMarkup.h"

namespace busdev::tip {

namespace {

using plat::Format;

// Holds a bare description, without padding or a %s, since BitRow puts the row together.
struct FlagBit {
    unsigned bit;
    const char* description;
};
constexpr FlagBit kUncorrectable[] = {{0, "Training Error"},       {4, "Data Link Protocol Error"},
                                  {12, "Poisoned TLP"},        {13, "Flow Control Protocol Error"},
                                  {14, "Completion Timeout"},  {15, "Completer Abort"},
                                  {16, "Unexpected Completion"}, {17, "Receiver Overflow"},
                                  {18, "Malformed TLP"},       {19, "ECRC Error"},
                                  {20, "Unsupported Request Error"}};
constexpr FlagBit kCorrectable[] = {{0, "Receiver Error"}, {6, "Bad TLP"}, {7, "Bad DLLP"},
                                {8, "REPLAY_NUM Rollover"}, {12, "Replay Timer Timeout"}};

template <std::size_t N>
std::string Bits(std::uint32_t v, const FlagBit (&bits)[N], const char* set, const char* clear) {
    std::string rows;
    for (const FlagBit& b : bits) rows += BitRow(v, b.bit, b.description, set, clear);
    return rows;
}


// These rows name their bit positions outright and share no running position, so they may be
// joined with + in one expression, unlike the rows that advance pos. The header log from 0x1C has
// no case and yields no rows.
std::string Aer(unsigned off, std::uint32_t v) {
    switch (off) {
    case 0x04: return Bits(v, kUncorrectable, "Error", "Ok");
    case 0x08: return Bits(v, kUncorrectable, "Maksked", "Logged");
    case 0x0C: return Bits(v, kUncorrectable, "Fatal", "Non-Fatal");
    case 0x10: return Bits(v, kCorrectable, "Error", "Ok");
    case 0x14: return Bits(v, kCorrectable, "Maksked", "Logged");
    case 0x18:
        return NumberRow(v, 0, 4, "First Error Pointer (ROS)") + Yes(v, 5, "ECRC Generation Capable") +
               En(v, 6, "ECRC Generation Enable") + Yes(v, 7, "ECRC Check Capable") + En(v, 8, "ECRC Check Enable");
    case 0x2C:
        return En(v, 0, "Correctable Error Reporting") + En(v, 1, "Non-Fatal Error Reporting") + En(v, 2, "Fatal Error Reporting");
    case 0x30:
        return Yes(v, 0, "Correctable Error") + Yes(v, 1, "Multiple Correctable Error") + Yes(v, 2, "Uncorrectable Error") +
               Yes(v, 3, "Multiple Uncorrectable Error") + Yes(v, 4, "First Uncorrectable Fatal") +
               Yes(v, 5, "Non-Fatal Error") + Yes(v, 6, "Fatal Error") + NumberRow(v, 27, 31, "Interrupt Message Number");
    default: return {};
    }
}

std::string VirtualChannel(unsigned off, std::uint32_t v) {
    // The next bit to decode. The last two arguments of FormatBitFieldRow are the width of the
    // field and the distance to the next one; a distance greater than the width skips the bits
    // between.
    unsigned pos = 0;
    switch (off) {
    case 0x04: {
                const unsigned size = texts::kEntryBits[Field(v, 10, 11)];
        // Width 3 with step 4 passes over bit 3, so the two counts are read from bits 0 to 2 and 4
        // to 6. The clock and entry size rows below give their bits directly and don't use pos.
        std::string rows = FormatBitFieldRow("Extended VC Count", "", "", v, pos, 3, 4);
        rows += FormatBitFieldRow("Low Priority Extended VC Count", "", "", v, pos, 3, 4);
        rows += FieldRow(v, 8, 9, "Reference Clock", Field(v, 8, 9) == 0 ? "100ns" : "Reserved");
        rows += FieldRow(v, 10, 11, "Arbitration Table Enrtry Size", Format("%d bit%s", size, size == 1 ? "" : "s"));
        return rows;
    }
    // Each row moves pos on, so the rows are made one statement after the
    // other (the operands of + have no order of evaluation).
    case 0x08: {
        std::string rows = FormatBitFieldRow("Fixed Arbitration Scheme", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("WRR with 32 Phases", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("WRR with 64 Phases", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("WRR with 128 Phases", "Yes", "No", v, pos, 1, 1);
        return rows;
    }
    case 0x0C: {
        std::string rows = FormatBitFieldRow("Load VC Arbitration Table", "Set", "Cleared", v, pos, 1, 1);
        rows += FormatBitFieldRow("VC Arbitration Select", "", "", v, pos, 3, 3);
        return rows;
    }
    case 0x0E: return FormatBitFieldRow("Load VC Arbitration Table", "Loading", "Loaded", v, pos, 1, 1);
    default: return {};
    }
}

// Offsets are relative to one 12-byte resource block, so the same cases serve whichever channel is
// pointed at: capability at 0, control at 4, status at 0x0A.
std::string VcResource(unsigned off, std::uint32_t v) {
    unsigned pos = 0;
    switch (off) {
    case 0x00: {
        std::string rows = FormatBitFieldRow("Port Fixed Arbitration Scheme", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Port WRR with 32 Phases", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Port WRR with 64 Phases", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Port WRR with 128 Phases", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Port Time-based WRR with 128 Phases", "Yes", "No", v, pos, 1, 1);
        // The step of 9 leads from bit 5 to bit 14, the next field in use.
        rows += FormatBitFieldRow("Port WRR with 256 Phases", "Yes", "No", v, pos, 1, 9);
        rows += FormatBitFieldRow("Advanced Packet Switching", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Reject Snoop Transactions", "Yes", "No", v, pos, 1, 1);
        rows += FormatBitFieldRow("Maximum Time Slots", "", "", v, pos, 7, 7);
        return rows;
    }
    // This is the top byte of the capability dword, taken as a value of its own. It counts units
    // of 16 bytes, so 5 is shown as 80.
    case 0x03: return Format("Port Arbitration Table Offset : %d", (v & 0xFF) * 16);
    case 0x04: {
        std::string rows;
        for (unsigned tc = 0; tc < 8; ++tc) {
            const std::string d = Format("TC%u mapped to this VC", tc);
            // TC7 is bit 7 and the load bit that follows is bit 16, hence the step of 9 after the
            // last class.
            rows += FormatBitFieldRow(d.c_str(), "Yes", "No", v, pos, 1, tc == 7 ? 9 : 1);
        }
        rows += FormatBitFieldRow("Load Port Arbitration Table", "Yes", "No", v, pos, 1, 1);
        // Starts at bit 17; the step of 7 reaches VC ID at bit 24, and the same step from there
        // reaches VC Enable at bit 31.
        rows += FormatBitFieldRow("Port Arbitration Select", "", "", v, pos, 3, 7);
        rows += FormatBitFieldRow("VC ID", "", "", v, pos, 3, 7);
        rows += FormatBitFieldRow("VC Enable", "Enabled", "Disabled", v, pos, 1, 1);
        return rows;
    }
    case 0x0A: {
        std::string rows = FormatBitFieldRow("Load Port Arbitration Table", "Loading", "Loaded", v, pos, 1, 1);
        return rows + FormatBitFieldRow("VC Negotiation Pending", "Yes", "No", v, pos, 1, 1);
    }
    default: return {};
    }
}

// A table dword doesn't tell how wide its entries are, so the width is looked up in the Virtual
// Channel entry of the device record. Without a record, its extended capabilities or that entry,
// the result is empty.
std::string PortArbitration(unsigned off, std::uint32_t v, const PciDeviceRecord* r) {
    if (!r || !r->extCaps) return {};
    const ExtCapEntry* vc = nullptr;
    // There is no break, so if several entries have ID 2 the last one supplies the width.
    for (const ExtCapEntry& e : r->extCaps->entries)
        if (e.Id() == 2) vc = &e;
    if (!vc) return {};
        const unsigned bits = texts::kEntryBits[(vc->Dword(4) >> 10) & 3];
    // Gives the same phase numbers as the report. With 4-bit entries a dword holds 8 phases, so
    // offset 8 is the third dword and starts at phase 16. Offsets 8 to 11 give the same start, as
    // the division drops the byte part.
    const unsigned perWord = 32 / bits;
    return texts::PhasePairs(v, perWord * (off / 4), perWord, bits);
}

} // namespace

std::string ExtCapabilityRows(unsigned id, unsigned off, std::uint32_t v, const PciDeviceRecord* record) {
    std::string rows;
    switch (id) {
    case 0x1001: rows = Aer(off, v); break;
    case 0x1002: rows = VirtualChannel(off, v); break;
    case 0x1004:
        if (off == 0x0C) {
            unsigned pos = 0;
            rows = FormatBitFieldRow("System Allocated", "Yes", "No", v, pos, 1, 1);
        }
        break;
    case 0x1000 + kVcResourceId: rows = VcResource(off, v); break;
    case 0x1000 + kVcArbitrationId: rows = texts::PhasePairs(v, 4 * (off / 4), 4, 8); break;
    case 0x1000 + kPortArbitrationId: rows = PortArbitration(off, v, record); break;
    default: break;
    }
    // The column header is added only above real rows, so an empty result still tells the caller
    // that there is nothing to show.
    return rows.empty() ? rows : ColumnHeader() + rows;
}

} // namespace busdev::tip
