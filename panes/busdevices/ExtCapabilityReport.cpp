/*
 * Writes the text report of a device's PCI Express extended capabilities, in the order of the
 * entries stored in its record. ShowExtendedCapabilities prints a title for each entry, then calls
 * the decoder for its ID, which reads registers at offsets counted from the start of the
 * capability and adds lines through the shared ReportWriter. The decoders keep no state between
 * calls. If the walk that gathered the entries stopped early, an error line follows them, and the
 * page is scrolled to the top last.
 */
#include "panes/busdevices/RegisterTexts.h"
#include "panes/busdevices/Reports.h"

#include "model/pcie/PciNames.h"
#include "platform/Text.h"

namespace busdev {

namespace {

using plat::Format;
using report::Bit;
using report::kPowerScale;
using report::EnabledDisabled;
using report::YesNo;

// Pairs a register bit with a complete format string. The label must hold exactly one %s, because
// BitBlock passes Format a single text.
struct BitLabel {
    unsigned bit;
    const char* label;
};

// Shared by the uncorrectable status, mask and severity registers, which use the same bit
// positions, so a change here alters three blocks. Positions left out, such as 1 to 3, get no line
// even when set.
constexpr BitLabel kUncorrectable[] = {
    {0, "  Training Error                : %s"}, {4, "  Data Link Protocol Error      : %s"},
    {12, "  Poisoned TLP                  : %s"}, {13, "  Flow Control Protocol Error   : %s"},
    {14, "  Completion Timeout            : %s"}, {15, "  Completer Abort               : %s"},
    {16, "  Unexpected Completion         : %s"}, {17, "  Receiver Overflow             : %s"},
    {18, "  Malformed TLP                 : %s"}, {19, "  ECRC Error                    : %s"},
    {20, "  Unsupported Request Error     : %s"},
};
constexpr BitLabel kCorrectable[] = {
    {0, "  Receiver Error                : %s"}, {6, "  Bad TLP                       : %s"},
    {7, "  Bad DLLP                      : %s"}, {8, "  REPLAY_NUM Rollover           : %s"},
    {12, "  Replay Timer Timeout          : %s"},
};

// The lookup tables from here to kSubState have one entry for each value of their bit field (4 for
// two bits, 8 for three), so an index masked to the field width can't run past the end. Keep these
// sizes when changing an entry.
constexpr const char* kRefClock[4] = {"100ns", "Reserved", "Reserved", "Reserved"};
constexpr unsigned kVcPhases[8] = {0, 32, 64, 128, 0, 0, 0, 0};
// Indexed by Port Arbitration Select. Selections 3 and 4 both give 128 phases, 4 being the
// time-based form; 0 marks a selection without a phase table.
constexpr unsigned kPortPhases[8] = {0, 32, 64, 128, 128, 256, 0, 0};
constexpr const char* kRail[8] = {"12V", "3.3V", "1.8V", "?.?V", "?.?V", "?.?V", "?.?V", "Thermal"};
constexpr const char* kPmState[4] = {"D0", "D1", "D2", "D3"};
constexpr const char* kPowerType[8] = {"PME Aux", "Auxiliary", "Idle", "Substained",
                                       "Reserved4", "Reserved5", "Reserved6", "Maximum"};
constexpr const char* kSubState[8] = {"Default Sub State",          "Device Special 1 Sub State",
                                      "Device Special 2 Sub State", "Device Special 3 Sub State",
                                      "Device Special 4 Sub State", "Device Special 5 Sub State",
                                      "Device Special 6 Sub State", "Device Special 7 Sub State"};


// Prints one register as a heading and a line per table entry. The title is itself a format string
// and needs one hex conversion for value. The words for a 1 and a 0 bit come from the caller,
// which lets one table read as Error/Ok for status and Fatal/Non-Fatal for severity.
template <std::size_t N>
void BitBlock(ReportWriter& w, const char* title, std::uint32_t value, const BitLabel (&bits)[N], const char* set,
              const char* clear) {
    w.Heading(Format(title, value));
    w.Dashes();
    for (const BitLabel& b : bits) w.Line(Format(b.label, Bit(value, b.bit) ? set : clear));
    w.Blank();
}

void Aer(ReportWriter& w, const ExtCapEntry& e, const PciDeviceRecord& r) {
    w.Blank();
    BitBlock(w, "Uncorrectable Error Status      : %08Xh", e.Dword(4), kUncorrectable, "Error", "Ok");
    BitBlock(w, "Uncorrectable Error Mask        : %08Xh", e.Dword(8), kUncorrectable, "Maksked", "Logged");
    BitBlock(w, "Uncorrectable Error Severity    : %08Xh", e.Dword(0xC), kUncorrectable, "Fatal", "Non-Fatal");
    BitBlock(w, "Correctable Error Status        : %08Xh", e.Dword(0x10), kCorrectable, "Error", "Ok");
    BitBlock(w, "Correctable Error Mask          : %08Xh", e.Dword(0x14), kCorrectable, "Maksked", "Logged");
    const std::uint32_t cc = e.Dword(0x18);
    w.Heading(Format("Capabilities and Control        : %08Xh", cc));
    w.Dashes();
    // The pointer is the bit number of the first uncorrectable error, so it can be looked up in
    // kUncorrectable: 18 is Malformed TLP.
    w.Line(Format("  First Error Pointer (ROS)     : %d", cc & 0x1F));
    w.Line(Format("  ECRC Generation Capable       : %s", YesNo(Bit(cc, 5))));
    w.Line(Format("  ECRC Generation Enable        : %s", EnabledDisabled(Bit(cc, 6))));
    w.Line(Format("  ECRC Check Capable            : %s", YesNo(Bit(cc, 7))));
    w.Line(Format("  ECRC Check Enable             : %s", EnabledDisabled(Bit(cc, 8))));
    w.Blank();
    for (unsigned dw = 0; dw < 4; ++dw)
        w.Heading(Format("Header Log DW%d                  : %08Xh", dw, e.Dword(0x1C + 4 * dw)));
    // Port type 4 is a root port. The registers from 0x2C on are printed for that type alone; for
    // others the section ends with the header log.
    if (r.PciePortType() != 4) return;
    w.Blank();
    const std::uint32_t cmd = e.Dword(0x2C);
    w.Heading(Format("Root Error Command              : %08Xh", cmd));
    w.Dashes();
    w.Line(Format("  Correctable Error Reporting   : %s", EnabledDisabled(Bit(cmd, 0))));
    w.Line(Format("  Non-Fatal Error Reporting     : %s", EnabledDisabled(Bit(cmd, 1))));
    w.Line(Format("  Fatal Error Reporting         : %s", EnabledDisabled(Bit(cmd, 2))));
    w.Blank();
    const std::uint32_t sta = e.Dword(0x30);
    w.Heading(Format("Root Error Status               : %08Xh", sta));
    w.Dashes();
    w.Line(Format("  Correctable Error             : %s", YesNo(Bit(sta, 0))));
    w.Line(Format("  Multiple Correctable Error    : %s", YesNo(Bit(sta, 1))));
    w.Line(Format("  Uncorrectable Error           : %s", YesNo(Bit(sta, 2))));
    w.Line(Format("  Multiple Uncorrectable Error  : %s", YesNo(Bit(sta, 3))));
    w.Line(Format("  First Uncorrectable Fatal     : %s", YesNo(Bit(sta, 4))));
    w.Line(Format("  Non-Fatal Error               : %s", YesNo(Bit(sta, 5))));
    w.Line(Format("  Fatal Error                   : %s", YesNo(Bit(sta, 6))));
    w.Line(Format("  Interrupt Message Number      : %d", sta >> 27));
    w.Blank();
    // The two IDs share the dword at 0x34, the correctable one in the low half. Each packs bus,
    // device and function into 8, 5 and 3 bits: 0208h is bus 2, device 1, function 0.
    w.Heading(Format("Correctable Error Source REQID  : %04Xh", e.Word(0x34)));
    w.Heading(Format("Uncorrectable Error Source REQID: %04Xh", e.Word(0x36)));
}

void VirtualChannel(ReportWriter& w, const ExtCapEntry& e) {
    w.Blank();
    const std::uint32_t pvc1 = e.Dword(4), pvc2 = e.Dword(8);
    // Width in bits of one port arbitration table entry. It is a divisor further down, so
    // kEntryBits must hold no zero.
    const unsigned entryBits = texts::kEntryBits[(pvc1 >> 10) & 3];
    w.Heading(Format("Port VC Capability 1            : %08Xh", pvc1));
    w.Dashes();
    w.Line(Format("  Extended VC Count             : %d", pvc1 & 7));
    w.Line(Format("  Low Priority Extended VC Count: %d", (pvc1 >> 4) & 7));
    w.Line(Format("  Reference Clock               : %s", kRefClock[(pvc1 >> 8) & 3]));
    w.Line(Format("  Arbitration Table Enrtry Size : %d  bit%s", entryBits, entryBits == 1 ? "" : "s"));
    w.Blank();
    w.Heading(Format("Port VC Capability 2            : %08Xh", pvc2));
    w.Dashes();
    w.Line(Format("  Fixed Arbitration Scheme      : %s", YesNo(Bit(pvc2, 0))));
    w.Line(Format("  WRR with 32 Phases            : %s", YesNo(Bit(pvc2, 1))));
    w.Line(Format("  WRR with 64 Phases            : %s", YesNo(Bit(pvc2, 2))));
    w.Line(Format("  WRR with 128 Phases           : %s", YesNo(Bit(pvc2, 3))));
    w.Line(Format("  VC Arbitration Table Offset   : %d", pvc2 >> 24));
    w.Blank();
    const std::uint16_t ctl = e.Word(0xC), sta = e.Word(0xE);
    w.Heading(Format("Port VC Control                 : %04Xh", ctl));
    w.Dashes();
    w.Line(Format("  Load VC Arbitration Table     : %s", Bit(ctl, 0) ? "Set" : "Cleared"));
    w.Line(Format("  VC Arbitration Select         : %d", (ctl >> 1) & 7));
    w.Blank();
    w.Heading(Format("Port VC Status                  : %04Xh", sta));
    w.Dashes();
    w.Line(Format("  Load VC Arbitration Table     : %s", Bit(sta, 0) ? "Loading" : "Loaded"));
    const unsigned vcPhases = kVcPhases[(ctl >> 1) & 7];
    // Both tests are needed: a zero offset means there is no table, and a zero phase count means
    // the selected scheme uses none.
    if ((pvc2 >> 24) != 0 && vcPhases != 0) {
        w.Blank();
        w.Heading("VC Arbitration Table");
        w.Dashes();
        for (unsigned row = 0; row < vcPhases / 4; ++row) w.Line(texts::PhasePairs(e.Dword(0x70 + 4 * row), 4 * row, 4, 8));
    }
    // The field counts the channels beyond VC0, hence the <= in the loop: 0 still prints one
    // block, and the maximum of 7 prints eight.
    const unsigned count = pvc1 & 7;
    for (unsigned n = 0; n <= count; ++n) {
        // Resource blocks lie 12 bytes apart from 0x10. For n = 2 the capability is at 0x28, the
        // control at 0x2C and the status at 0x32. The eighth block ends at 0x6F, just below the VC
        // arbitration table at 0x70.
        const std::uint32_t cap = e.Dword(0x10 + 0xC * n), control = e.Dword(0x14 + 0xC * n);
        const std::uint16_t status = e.Word(0x1A + 0xC * n);
        w.Blank();
        w.Heading(Format("VC Resource Capabilities        : %08Xh", cap));
        w.Dashes();
        w.Line(Format("  Port Fixed Arbitration Scheme : %s", YesNo(Bit(cap, 0))));
        w.Line(Format("  Port WRR with 32 Phases       : %s", YesNo(Bit(cap, 1))));
        w.Line(Format("  Port WRR with 64 Phases       : %s", YesNo(Bit(cap, 2))));
        w.Line(Format("  Port WRR with 128 Phases      : %s", YesNo(Bit(cap, 3))));
        w.Line(Format("  Port Time-based WRR 128 Phases: %s", YesNo(Bit(cap, 4))));
        w.Line(Format("  Port WRR with 256 Phases      : %s", YesNo(Bit(cap, 5))));
        w.Line(Format("  Advanced Packet Switching     : %s", YesNo(Bit(cap, 14))));
        w.Line(Format("  Reject Snoop Transactions     : %s", YesNo(Bit(cap, 15))));
        w.Line(Format("  Maximum Time Slots            : %d", (cap >> 16) & 0x7F));
        w.Line(Format("  Port Arbitration Table Offset : %d", cap >> 24));
        w.Blank();
        w.Heading(Format("VC Resource Control             : %08Xh", control));
        w.Dashes();
        for (unsigned tc = 0; tc < 8; ++tc)
            w.Line(Format("  TC%u mapped to this VC         : %s", tc, YesNo(Bit(control, tc))));
        w.Line(Format("  Load Port Arbitration Table   : %s", YesNo(Bit(control, 16))));
        w.Line(Format("  Port Arbitration Select       : %d", (control >> 17) & 7));
        w.Line(Format("  VC ID                         : %d", (control >> 24) & 7));
        w.Line(Format("  VC Enable                     : %s", EnabledDisabled(Bit(control, 31))));
        w.Blank();
        w.Heading(Format("VC Resource Control             : %04Xh", status));
        w.Dashes();
        w.Line(Format("  Load Port Arbitration Table   : %s", Bit(status, 0) ? "Loading" : "Loaded"));
        w.Line(Format("  VC Negotiation Pending        : %s", YesNo(Bit(status, 1))));
        const unsigned phases = kPortPhases[(control >> 17) & 7];
        if ((cap >> 24) != 0 && phases != 0) {
            w.Blank();
            w.Heading("Port Arbitration Table");
            w.Dashes();
            // Entries are packed into dwords. With 4-bit entries a dword holds 8, so 128 phases
            // take 16 rows and row 3 starts at phase 24.
            const unsigned perWord = 32 / entryBits;
            for (unsigned row = 0; row < phases / perWord; ++row) {
                const unsigned at = 0xB0 + 0x80 * n + 4 * row;
                // Offsets count the 4-byte capability header, which the body size leaves out, so 4
                // is added to the limit; at + 4 makes sure the whole dword fits.
                if (at + 4 > 4 + kExtCapBodySize) break;   // the table stops at the end of the entry
                w.Line(texts::PhasePairs(e.Dword(at), row * perWord, perWord, entryBits));
            }
        }
    }
}

void PowerBudgeting(ReportWriter& w, const ExtCapEntry& e) {
    w.Blank();
    const std::uint8_t pbc = e.Byte(0xC);
    w.Heading(Format("Power Budgeting Capabilities Reg: %02Xh", pbc));
    w.Dashes();
    w.Line(Format("  System Allocated              : %s", YesNo(Bit(pbc, 0))));
    w.Blank();
    for (unsigned i = 0; i < 256; ++i) {
        const std::uint32_t v = e.Dword(16 + 4 * i);
        // A zero dword ends the list, so nothing behind it is shown; 256 is just the upper bound.
        if (v == 0) break;
        // The column header waits for the first nonzero entry, so an empty table prints no header.
        if (i == 0) {
            w.Line("PowerRail PMState Type       PMSubState                 Power");
            w.Dashes();
        }
        // As an example, 78019h splits into rail 1 (3.3V), type 7 (Maximum), state 0 (D0), sub
        // state 0 and base power 19h, which is 25, multiplied by entry 0 of kPowerScale.
        w.Line(Format("%9s %7s %10s %26s %dmW", kRail[(v >> 18) & 7], kPmState[(v >> 13) & 3], kPowerType[(v >> 15) & 7],
                      kSubState[(v >> 10) & 7], (v & 0xFF) * kPowerScale[(v >> 8) & 3]));
    }
}

} // namespace

// A null record, or one without extended capabilities, leaves the page untouched, without even the
// scroll.
void ShowExtendedCapabilities(ReportSink& page, const PciDeviceRecord* record, const ReportContext& context) {
    if (!record || !record->extCaps) return;
    ReportWriter w(page);
    for (const ExtCapEntry& e : record->extCaps->entries) {
        const char* title = nullptr;
        // The title is chosen apart from the decoding, so unknown IDs get the same opening lines
        // as known ones. A newly decoded ID needs a case in both switches.
        switch (e.Id()) {
        case 1: title = "Advanced Error Reporting Capabilities"; break;
        case 2: title = "Virtual Channel Capabilities"; break;
        case 3: title = "Device Serial Number Capabilities"; break;
        case 4: title = "Power Budgeting Capabilities"; break;
        default: title = "Unknown PCI Express Extended Capability List Found"; break;
        }
        w.Blank();
        w.Heading(title);
        w.Stars();
        switch (e.Id()) {
        case 1: Aer(w, e, *record); break;
        case 2: VirtualChannel(w, e); break;
        case 3: {
            // The dword at 8 is the upper half, and the cast makes the shift by 32 a 64-bit one.
            // With 12345678h at 8 and 9ABCDEF0h at 4, the company is the top 24 bits, 123456h, and
            // the extension the low 40 bits, 789ABCDEF0h.
            const std::uint64_t serial = static_cast<std::uint64_t>(e.Dword(8)) << 32 | e.Dword(4);
            const std::uint32_t company = static_cast<std::uint32_t>(serial >> 40);
            w.Blank();
            w.Heading(Format("IEEE Company ID                 : %06X - %s", company,
                             pcie::IeeeCompanyName(company, context.nameFolder).c_str()));
            w.Heading(Format("Comany Assigned Extention       : %010llXh",
                             static_cast<unsigned long long>(serial & 0xFFFFFFFFFFull)));
            break;
        }
        case 4: PowerBudgeting(w, e); break;
        default:
            w.Line(Format("  Capability ID                 : %04Xh", e.Id()));
            w.Blank();
            break;
        }
    }
    // Entries gathered before an early stop are still shown above; this line adds where and why
    // the walk ended.
    const WalkStop& stop = record->extCaps->stop;
    if (stop.reason != WalkEnd::Complete)
        w.Error(Format("Extended capability list ends at %03Xh: %s", stop.offset, WalkEndText(stop.reason)));
    page.ScrollToTop();
}

} // namespace busdev
