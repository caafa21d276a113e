/*
 * Builds the marker delta texts and the time line's marker times from five marker rows, reading
 * row times through the caller's callback. Negative rows are filtered out first, so the callback
 * sees only rows of 0 or more.
 */
#include "trace/serial/SerialMarkerTexts.h"

#include "trace/serial/SerialGridRules.h"

namespace serialmarkers {

namespace {

constexpr int kHalt = 0, kTrigger = 1, kZ = 2, kY = 3, kX = 4;

} // namespace

std::array<std::string, 4> DeltaTexts(const std::array<std::int64_t, 5>& markers, std::int64_t row,
                                      const RowTime& timeOf, int units, std::uint32_t periodPs)
{
    const auto delta = [&](std::int64_t to, std::int64_t from) {
        if (to < 0 || from < 0)
            return std::string("-");
        return serialgrid::DeltaText(to, from, timeOf(to), timeOf(from), units, periodPs);
    };
    const std::int64_t reference = markers[kTrigger] >= 0 ? markers[kTrigger] : markers[kHalt];
    return {delta(row, reference), delta(markers[kX], markers[kY]), delta(markers[kX], markers[kZ]),
            delta(markers[kY], markers[kZ])};
}

int TimeLineActiveMarker(int moveFlags)
{
    // The lowest flag wins when several are set: flags 3 give marker 4, not 3.
    return (moveFlags & 1) ? 4 : (moveFlags & 2) ? 3 : (moveFlags & 4) ? 2 : 0;
}

TimeLineMarkers MakeTimeLineMarkers(const std::array<std::int64_t, 5>& markers, const std::array<int, 5>& levels,
                                    int moveFlags, std::int64_t base, const RowTimeIfRead& timeOf)
{
    TimeLineMarkers out;
    out.levels = levels;
    out.active = TimeLineActiveMarker(moveFlags);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        out.times[i] = kUnsetTime;
        std::int64_t time = 0;
        // A failed read leaves kUnsetTime in place; base is subtracted only from a time that was
        // read.
        if (markers[i] >= 0 && timeOf(markers[i], time))
            out.times[i] = time - base;
    }
    return out;
}

std::int64_t TraceStartTime(std::int64_t firstStamp, std::int64_t laneOffset, std::int64_t symbols, int linkWidth)
{
    const std::int64_t width = linkWidth <= 0 ? 1 : linkWidth;
    // Adding width - 1 rounds the division up: 10 symbols on 4 lanes last 3 symbol times, so a
    // first stamp of 100 with lane offset 2 starts the trace at 95.
    const std::int64_t length = symbols <= 0 ? 0 : (symbols + width - 1) / width;
    return firstStamp - laneOffset - length;
}

} // namespace serialmarkers
