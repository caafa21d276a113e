#pragma once
// Look-ups in a trace's group list (the header data list: groups of lines
// that the list view collapses into one). The list ascends by first sample;
// both look-ups bisect it, reading O(log n) entries, so they serve a list
// kept in the trace file as well as one in memory.

#include "trace/TraceFileFormat.h"

#include <cstdint>
#include <functional>

struct CTraceGroupHit {
    bool found = false;
    std::int64_t firstLine = 0;   // row index (first sample - the trace's first sample)
    std::uint32_t count = 0;
    std::uint32_t size = 0;       // the group record's third value
};

// Entry i of the list; false when it cannot be read.
using TraceGroupReader = std::function<bool(std::uint32_t, HeaderDataReply_T&)>;

// The group containing the line; when none does, the values of the last
// group probed with found false.
CTraceGroupHit FindTraceGroup(std::uint32_t groupCount, const TraceGroupReader& read, std::uint32_t firstSample,
                              std::int64_t line);
// The group that starts exactly at the line (found false when none).
CTraceGroupHit GetTraceGroupAt(std::uint32_t groupCount, const TraceGroupReader& read, std::uint32_t firstSample,
                               std::int64_t line);
