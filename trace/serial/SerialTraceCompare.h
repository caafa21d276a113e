#pragma once
// The compare of two serial traces as the view sets it up: the packet
// offset between them and the row offsets of the data and lane displays
// from the two alignments, the start packet of a difference search (with
// the step beside the last position, wrapping at either end) and the
// request bytes of that search.

#include "model/DecodeContext.h"
#include "model/FieldTypes.h"

#include <cstdint>
#include <functional>
#include <vector>

class CModelDefinition;

namespace serialcompare {

inline constexpr const char* kNoCompareFileText = "No trace compare file defined!";
inline constexpr std::size_t kRequestSize = 69;
inline constexpr int kDataRows = 3;   // the data display's rows
inline constexpr int kLaneRows = 4;   // the lane display's rows

// Where a trace is aligned: 0 its trigger packet, 1 its first packet, 2 the
// packet `offset` from its trigger; any other kind aligns nothing.
struct Alignment {
    int kind = 0;
    std::int64_t offset = 0;
};

struct Offsets {
    std::int64_t packet = 0;     // packet i of this trace meets packet i + packet of the other
    std::int64_t dataRows = 0;   // the same in the data display's rows
    std::int64_t laneRows = 0;   // and in the lane display's rows
    bool operator==(const Offsets&) const = default;
};

// The first row of a packet in the rows of mode 3 (data) or 4 (lane).
using RowOfPacket = std::function<std::int64_t(std::int64_t packet, int mode)>;

// own and other: the alignments; ownTrigger and otherTrigger: the trigger
// packet indexes; the row functions of each trace. An alignment of an
// unknown kind gives 0 throughout.
Offsets CompareOffsets(const Alignment& own, std::int64_t ownTrigger, const RowOfPacket& ownRow,
                       const Alignment& other, std::int64_t otherTrigger, const RowOfPacket& otherRow);

// The trace's packet number where a difference search starts: the marker's
// packet index plus the first packet number; with step, for direction 0 one
// packet back (from the first packet number to the last), for direction 1
// one on (from the last to the first). count: the trace's packets (at least 1).
std::uint32_t CompareStart(std::int64_t markerPacket, std::uint32_t firstPacket, std::uint32_t count, int direction,
                           bool step);

// The 69 bytes of the search: zero but for the start packet, 1 (wrap) and
// the direction in the first three little-endian words.
std::vector<std::uint8_t> CompareRequest(std::uint32_t start, int direction);

// The payload of a packet as the bus model extracts it (its packet tool
// tip): the bytes of its double words.
std::vector<std::uint8_t> PacketPayload(CModelDefinition& model, DecodeContext context, SampleWords record,
                                        const CAddrMnemonicArray* mnemonics);
// Whether two packets' payloads differ in their double-word counts or bytes
// (a payload column's compared text is then emptied, so that it differs).
bool PayloadsDiffer(CModelDefinition& model, const DecodeContext& contextA, SampleWords recordA,
                    const CAddrMnemonicArray* mnemonicsA, const DecodeContext& contextB, SampleWords recordB,
                    const CAddrMnemonicArray* mnemonicsB);

} // namespace serialcompare
