#pragma once
// Scripted PCI Express traffic of the simulated 27x board: both directions
// of a link (link 0 downstream, link 1 upstream) as the link carries them,
// with every symbol's data byte, K flag and running disparity, the
// scrambler position of every packet, the CRCs of the PCI Express model,
// and the counters, relations and times the board's trace index derives
// from them.
//
// The symbols follow the lanes: symbol k of a packet that starts on lane s
// at symbol time S goes out on lane (s + k) mod W at symbol time
// S + (s + k) div W; an ordered set repeats its symbols on every lane
// (symbol j of lane l is packet symbol j * W + l). Data bytes are recorded
// descrambled; the disparity bit (bit 9) is the lane's running disparity
// before the code group of the byte as sent (scrambled with the model's
// sequence 1 unless it is a K symbol or part of an ordered set). Between
// packets every lane carries logical idle (scrambled D0.0), which the trace
// does not hold but which the disparity runs over.
//
// Scrambler positions count lane symbol times since the last COM (the COM
// itself is position 0), the SKP symbols of a skip ordered set excluded; a
// skip ordered set goes out before a packet would reach position 1000.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace simdata {

// Where the trigger packet lies.
enum PcieTriggerPlace : int { kPcieTriggerEarly = 0, kPcieTriggerMiddle = 50, kPcieTriggerLate = 100 };

struct PcieTrafficOptions {
    int width = 4;                  // lanes: 1, 4 or 8
    int trigger = kPcieTriggerEarly;
    std::uint32_t packets = 4000;   // about this many packets (at least 200)
    // On a x8 link, let a packet of link 0 start on lane 4 right after one
    // that ends on lane 3 (an odd-word start in the trace memory) instead of
    // padding. Only a raw trace memory file can hold such a start.
    bool oddStarts = false;
    // Now and then the receiver answers a TLP with a Nak and the sender
    // replays it, as after a damaged TLP. Off: the recorded traces of the
    // simulated board are of an error-free link, whose sequence numbers
    // follow each other in each direction.
    bool naks = false;
    // Percent of the steps that are only a flow control update, as on a
    // lightly loaded link (0: the recorded traces' mix).
    std::uint32_t flowControlShare = 0;
    std::uint32_t seed = 1;
};

struct PciePacket {
    int link = 0;                    // 0 downstream, 1 upstream
    std::uint64_t start = 0;         // S: symbol time of the first symbol
    std::uint64_t end = 0;           // E: start + symbol times - 1 (start for 0)
    std::uint32_t symbolTimes = 0;   // as the board counts them
    std::uint64_t stamp = 0;         // time stamp in ticks (S = (stamp * 125 + 66) / 133)
    int startLane = 0;               // 0, or 4 on x8 (odd-word start)
    std::uint16_t position = 0;      // scrambler position of the first symbol
    std::vector<std::uint16_t> symbols;   // 10-bit symbols, PAD included
    bool pad = false;                // four PAD symbols end the packet

    // What the board's decoder reports for it.
    int packetClass = 0;             // 1 TLP, 2 DLLP, 3 ordered set, 4 link event
    int kind = 0;                    // kind 0..30 of the trace index
    std::uint8_t fmtType = 0;        // TLP: bits 0-6 of header byte 0
    std::uint16_t sequence = 0;      // TLP: 12-bit sequence; DLLP: bytes 2-3
    std::uint32_t transactionId = 0; // requests: header bytes 4-6; completions 8-10

    // What the PCI Express model makes of its record.
    int modelType = 0;               // packet type index (never 40)
    std::uint32_t modelLength = 0;   // packet length in symbols (0 for a link event)

    // Relations of the trace index, in packet numbers (0 = none).
    std::uint16_t linkDistance = 0;
    std::uint16_t splitForward = 0;
    std::uint16_t splitBackward = 0;

    std::uint32_t Length() const { return std::uint32_t(symbols.size()); }
    std::uint32_t PackedBytes() const { return Length() * 10 / 8; }
    // 22-bit status of the packet's first trace memory entry (bits 11-20
    // the scrambler position).
    std::uint32_t Status() const { return std::uint32_t(position) << 11; }
    // The record of a recorded packet trace file: 48-bit time stamp, byte 6
    // the start lane group in bits 1-3, bytes 7-9 the status, then the
    // symbols packed four per five bytes.
    std::vector<std::uint8_t> FileRecord() const;
    // The record as the board uploads it: bytes 0-6 E (bit 49 set for an
    // odd-word start of link 0 on x8), bytes 7-9 the status, the symbols.
    std::vector<std::uint8_t> UploadRecord() const;
};

struct PcieTrace {
    int width = 4;
    int trigger = kPcieTriggerEarly;
    // Merged by E; on equal E the link 0 packet first. The index's order.
    std::vector<PciePacket> packets;
    std::uint32_t triggerPacket = 0;
    // The 60 counters of the board's trace header, as the trace index counts
    // them (not filtered).
    std::array<std::uint32_t, 60> census{};
    // Bytes of all packet records (packed lengths + 10 each).
    std::uint64_t PacketDataBytes() const;
};

PcieTrace BuildPcieTrace(const PcieTrafficOptions& options);

// The board's counters and relations of a merged packet list (the rules of
// its trace index, not filtered): fills census and the relations.
void ComputePcieIndexResults(PcieTrace& trace);

// The trace the simulated board serves of a recorded trace at a setup's
// depth: trace memory bytes of both directions, half of them per
// direction in 16-byte entries (PcieMemoryEntries each packet), post of
// them after the trigger. The packets from the one that puts the recorded
// trigger where the setup's lies, on until a direction is full; past the
// recording's end it plays again from its start, each pass later by the
// span of its stamps and 16 x 133 ticks, its TLPs and Acks numbered on by
// as many TLPs as the recording has per direction (CRCs made anew). Times
// begin at the played packets' earliest stamp, taken down to a multiple of
// 133 ticks. The relations and counters are the index's (not filtered).
PcieTrace PlayPcieTrace(const PcieTrace& recorded, std::uint32_t depth, std::uint32_t post);
std::uint32_t PcieMemoryEntries(const PciePacket& p, int width);

// Packs 10-bit symbols four per five bytes, little-endian.
void PackSymbols(const std::vector<std::uint16_t>& symbols, std::vector<std::uint8_t>& out);

// The recorded packet trace file (511-byte serial trace header with the
// board's 304-byte trace header image, packet records, packet table).
std::vector<std::uint8_t> PcieTraceFileImage(const PcieTrace& trace);
// The raw trace memory file of version 3: 2400-byte header with both
// links' register blocks, then the memory of link 0 and of link 1.
std::vector<std::uint8_t> PcieRawTraceImage(const PcieTrace& trace);

// One direction's trace memory as the board fills it from a raw file:
// 16-byte entries from byte 16 on (see PcieRawTraceImage).
struct PcieLinkMemory {
    std::vector<std::uint8_t> bytes;
    std::uint32_t triggerWord = 0;
    bool triggered = false;
    std::uint64_t newestStamp = 0;
};
PcieLinkMemory PcieRawLinkMemory(const PcieTrace& trace, int link);

// "PCIe/pcie_transfer_0.trc", _50, _100.
std::string PcieTraceFileName(int trigger);
// The link width each generated file has: x4, the simulated board's link.
int PcieTraceFileWidth(int trigger);

// The protocol checker sample file of the 27x board, "PCIE/PCIe.pcs": a
// line "UP" selects link 1, "DOWN" link 0, for the rule lines that follow.
struct PcieCheckerScript {
    std::string text;
    std::vector<std::vector<int>> up;     // rows of link 1
    std::vector<std::vector<int>> down;   // rows of link 0
};
PcieCheckerScript BuildPcieCheckerScript();
std::string PcieCheckerFileName();

} // namespace simdata
