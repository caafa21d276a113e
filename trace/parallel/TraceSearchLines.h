#pragma once
// Where the searches of a parallel-bus trace view start and land: the line
// of the active marker, the start of an edge search and of a compare step,
// the line offset between a trace and the trace it is compared with, and
// the nearest split completion or split response.

#include <cstdint>
#include <optional>
#include <vector>

// The marker slot a search starts from (4 X, 3 Y, 2 Z) for the grid's
// marker mask: X when bit 0 is set, else Y for bit 1, else Z for bit 2;
// X without any of them.
int TraceSearchMarkerSlot(int markerMask);

// Absolute start line of an edge search from the marker's line (relative to
// the first line; an unset marker counts as line 0): the marker's line, and
// backwards one line less unless that would pass the first line.
std::uint32_t TraceEdgeSearchStart(std::int64_t markerLine, std::uint32_t firstLine, int direction);

// Absolute start line of a compare step. includeCurrent moves it one line
// against the direction so that the marker's own line is compared first,
// wrapping from the first to the last line (forward) or from the last to
// the first (backward). lines: the number of lines of the trace.
std::uint32_t TraceCompareStart(std::int64_t markerLine, std::uint32_t firstLine, std::uint32_t lines, int direction,
                                bool includeCurrent);

// Sync points of a compare: 0 the trigger line, 1 the first line, 2 a line
// counted from the trigger line (from the last line without a trigger).
struct TraceCompareSync {
    int sync = 0;
    std::int64_t line = 0;        // for sync 2
    std::int64_t reference = 0;   // the trigger line, else the last line
};

// The offset x -> x + offset from own lines to the other trace's lines; an
// unknown sync point on either side keeps current.
std::int64_t TraceCompareOffset(const TraceCompareSync& own, const TraceCompareSync& other, std::int64_t current);

// The reference line of a trace: the trigger line when it lies in the
// trace, else the last line.
std::int64_t TraceReferenceLine(std::int64_t trigger, std::int64_t lines);

// The split completion or response to go to from line current (relative
// lines, each list sorted): next (direction 0) the nearer of the first
// later entries of the two lists, previous the nearer of the last earlier
// ones; none when neither list has one.
std::optional<std::int64_t> FindTraceSplitCycle(const std::vector<std::int64_t>& completions,
                                                const std::vector<std::int64_t>& responses, std::int64_t current,
                                                int direction);
