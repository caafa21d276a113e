#pragma once
// Texts of the serial trace packet display's cells that come from the
// packet's kind and position, without widgets: the kind label of the
// "Packet" column and its bitmap, the colour-list key of column 0, the
// packet number relative to the trigger ("TRIG", "HALT") and the "Status"
// rule that a transaction whose first link distance is 0 shows ".".

#include "trace/serial/SerialGridRules.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace serialpacketlabels {

// Bitmaps of the kinds, in the order the display registers them.
enum class KindBitmap { Tlp = 0, Dllp, Plp, LinkChange, Link, Split, Other };

struct KindLabel {
    const char* label;
    KindBitmap bitmap;
};

// " TLP  ", " DLLP ", " PLP  ", "LNKCHG", " LINK ", " SPLIT", " UDEF ",
// " OTHER" by what the model's type name contains ("Link Change" tested
// before "Link").
KindLabel PacketKindLabel(std::string_view typeName);
// "TLP", "DLLP", "PLP", "Link Change", "Link", "Split", else "Undefined"
// when the name holds it, else "Other".
std::string ColourKey(std::string_view typeName);
// packet - trigger; at the trigger "TRIG" when the trace was triggered,
// else "HALT" (the data display's numbering).
using serialgrid::PacketNumberText;
// The packet a "Status" cell formats: the forward link distances followed
// from packet to packet until one is 0; -1 when the first is already 0 (the
// cell shows "."). distance(p) gives packet p's forward distance; a walk
// past packetCount or longer than packetCount steps ends at the last good
// packet.
template <class Distance>
std::int64_t StatusPacket(std::int64_t packet, std::int64_t packetCount, Distance distance)
{
    std::uint32_t d = distance(packet);
    if (d == 0)
        return -1;
    for (std::int64_t steps = 0; d != 0 && steps < packetCount; ++steps) {
        if (packet + d >= packetCount)
            break;
        packet += d;
        d = distance(packet);
    }
    return packet;
}
inline constexpr const char* kStatusNone = ".";

} // namespace serialpacketlabels
