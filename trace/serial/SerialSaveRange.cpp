/*
 * Turns the range dialog's answer into packet numbers kept in range and into the start and end
 * handed back. The stored numbers count from the first saved packet; the result holds either
 * display rows or those numbers shifted by firstSaved. A row callback that is not set counts as 0.
 */
#include "trace/serial/SerialSaveRange.h"

#include <algorithm>

namespace {

std::int64_t RowOf(const SerialSaveRangeQuery& q, std::int64_t packet, bool last)
{
    return q.packetToRow ? std::max<std::int64_t>(0, q.packetToRow(packet, last)) : 0;
}

std::int64_t PacketOf(const SerialSaveRangeQuery& q, std::int64_t row)
{
    return q.rowToPacket ? std::max<std::int64_t>(0, q.rowToPacket(row)) : 0;
}

} // namespace

SerialSavedRange ApplySerialSaveRange(CTraceSaveRange& range, const SerialSaveRangeQuery& q)
{
    range.choice = q.choice;
    SerialSavedRange saved;
    const std::int64_t count = q.count, first = q.firstSaved;
    switch (q.choice) {
    case 1: {
        const std::int64_t a = std::min(q.visibleFirst, q.visibleLast), b = std::max(q.visibleFirst, q.visibleLast);
        range.first = static_cast<std::int32_t>(PacketOf(q, a));
        range.last = static_cast<std::int32_t>(PacketOf(q, b));
        if (q.lines)
            return {a, b};
        break;
    }
    case 2: {
        const std::int64_t a = std::int64_t(q.trigger) + q.from, b = std::int64_t(q.trigger) + q.to;
        // The 64-bit sums cannot wrap, and both ends are ordered before they are clamped: trigger
        // 100, from 20, to -10 and count 110 store 90 and 109.
        range.first = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::min(a, b), 0, std::max<std::int64_t>(0, count - 1)));
        range.last = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::max(a, b), 0, std::max<std::int64_t>(0, count - 1)));
        if (q.lines)
            return {RowOf(q, range.first, false), RowOf(q, range.last, true)};
        break;
    }
    default:
        // Only range.choice changes here; first and last keep their earlier values.
        if (q.lines)
            return {RowOf(q, 0, false), RowOf(q, count - 1, true)};
        return {first, first + count - 1};
    }
    saved.start = first + range.first;
    saved.end = first + range.last;
    return saved;
}
