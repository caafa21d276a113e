#pragma once
// The rows a print of the serial trace view prints, from the range kind
// chosen (0 All, 1 Current View, 2 From/To) and the packets of the range:
// the packet display's rows in the packet layer are the packet numbers, in
// the split and link layers (where rows and packets differ) they run from
// the first row of the first packet to the last row of the last; the data
// and lane displays print from the first row of the first packet to the
// last row of the last, or, for Current View, the rows in view.

#include <cstdint>
#include <functional>

namespace serialprint {

inline constexpr const char* kDialogTitle = "Print Trace Lines";
inline constexpr const char* kPageNumberFormat = "- %d -";
inline constexpr int kMarginMm = 7;
enum Kind : int { kAll = 0, kCurrentView = 1, kFromTo = 2 };

struct Rows {
    std::int64_t first = 0;
    std::int64_t last = -1;
    bool operator==(const Rows&) const = default;
};

// The display: packetDisplay with its layer (0 packets), or a grid display.
// firstPacket..lastPacket: the range's packet indexes (All: the whole trace);
// top and bottom: the rows in view; rowOf (packet, last) the first or last
// row of a packet in the display's rows, packetOf the packet of a row. A
// packet without rows of its own (the data display shows data packets only)
// answers a row of a neighbour: the rows are cut to the range's packets.
using RowOfPacket = std::function<std::int64_t(std::int64_t packet, bool last)>;
using PacketOfRow = std::function<std::int64_t(std::int64_t row)>;
Rows PrintRows(int kind, bool packetDisplay, int layer, std::int64_t firstPacket, std::int64_t lastPacket,
               std::int64_t top, std::int64_t bottom, const RowOfPacket& rowOf, const PacketOfRow& packetOf);

} // namespace serialprint
