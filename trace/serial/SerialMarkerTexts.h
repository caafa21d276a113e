#pragma once
// What the serial displays tell the view's header band and the packet time
// distribution pane about their markers, without widgets: the four marker
// delta texts and the marker times of the time line. Both the data and
// lane grid and the packet display use them; each gives the time of its
// own rows.
//
// Marker slots: 0 halt, 1 trigger, 2 Z, 3 Y, 4 X (-1 unset).

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace serialmarkers {

// The time (clock ticks, or symbol times in the lane display) of a row of 0 or more.
using RowTime = std::function<std::int64_t(std::int64_t row)>;
// The time of a row, or false when it cannot be read.
using RowTimeIfRead = std::function<bool(std::int64_t row, std::int64_t& time)>;

// The time line's time of an unset (or unreadable) marker: -2^31.
inline constexpr std::int64_t kUnsetTime = -(std::int64_t(1) << 31);

// The four delta texts: 0 from the trigger marker (the halt marker while the
// trigger marker is unset) to row, 1 from Y to X, 2 from Z to X, 3 from Z to
// Y (the first named marker is the reference: the difference is the other's
// time minus its own); "-" where a row is negative. units: 0 symbols, 1 time
// (the clock period in picoseconds), 2 a plain number.
std::array<std::string, 4> DeltaTexts(const std::array<std::int64_t, 5>& markers, std::int64_t row,
                                      const RowTime& timeOf, int units, std::uint32_t periodPs);

// The marker that moves with the current row for the time line: 4 X (move
// flag 1), 3 Y (flag 2), 2 Z (flag 4), 0 none.
int TimeLineActiveMarker(int moveFlags);

struct TimeLineMarkers {
    std::array<std::int64_t, 5> times{};   // relative to base, kUnsetTime for an unset marker
    std::array<int, 5> levels{};           // the markers' drawing orders
    int active = 0;
    bool operator==(const TimeLineMarkers&) const = default;
};
// The markers' times relative to base (the time of packet 0).
TimeLineMarkers MakeTimeLineMarkers(const std::array<std::int64_t, 5>& markers, const std::array<int, 5>& levels,
                                    int moveFlags, std::int64_t base, const RowTimeIfRead& timeOf);

// The start of the trace for the time line: the first packet's time stamp
// less its lane offset and its length in symbol times (symbols divided by
// the link width, rounded up; a width of 0 counts as 1).
std::int64_t TraceStartTime(std::int64_t firstStamp, std::int64_t laneOffset, std::int64_t symbols, int linkWidth);
// The absolute-time zero (the packet display's reference time stamp)
// relative to that start.
inline std::int64_t TimeZeroFromStart(std::int64_t referenceTime, std::int64_t traceStart)
{
    return referenceTime - traceStart;
}

} // namespace serialmarkers
