#include "trace/serial/SerialPrintRange.h"

namespace serialprint {

Rows PrintRows(int kind, bool packetDisplay, int layer, std::int64_t firstPacket, std::int64_t lastPacket,
               std::int64_t top, std::int64_t bottom, const RowOfPacket& rowOf, const PacketOfRow& packetOf)
{
    Rows rows;
    if (kind == kCurrentView && !packetDisplay) {
        rows.first = top;
        rows.last = bottom;
        return rows;
    }
    if (packetDisplay && layer == 0) {
        rows.first = firstPacket;
        rows.last = lastPacket;
        return rows;
    }
    if (!rowOf)
        return rows;
    rows.first = rowOf(firstPacket, false);
    rows.last = rowOf(lastPacket, true);
    if (packetOf) {
        while (rows.last >= rows.first && packetOf(rows.last) > lastPacket)
            --rows.last;
        while (rows.first <= rows.last && packetOf(rows.first) < firstPacket)
            ++rows.first;
    }
    return rows;
}

} // namespace serialprint
