#pragma once
// Where a jump of the parallel-bus trace view lands: a line counted from the
// reference line, a number of lines from the current one, or the line of a
// time (absolute, or relative to the current line's time stamp), found by a
// binary search over the lines' time stamps (picoseconds).

#include "trace/parallel/TraceTimeDelta.h"

#include <cstdint>

// Kinds and units as the jump dialog offers them.
enum TraceJumpKind : int { kTraceJumpLine = 0, kTraceJumpRelativeLines = 1, kTraceJumpTime = 2, kTraceJumpRelativeTime = 3 };
enum TraceJumpUnit : int {
    kTraceJumpNs = 0, kTraceJumpUs = 1, kTraceJumpMs = 2, kTraceJumpS = 3, kTraceJumpMinutes = 4,
    kTraceJumpHours = 5, kTraceJumpDays = 6, kTraceJumpClocks = 7
};

// The jump dialog's answer (and the view's memory of it between jumps).
struct CTraceJumpRequest {
    int kind = kTraceJumpLine;
    int line = 0;
    int relativeLines = 100;
    double time = 0.0;
    int timeUnit = kTraceJumpMs;
    double relativeTime = 1.0;
    int relativeTimeUnit = kTraceJumpMs;
};

// The lines of the trace the jump works on.
struct CTraceJumpContext {
    std::int64_t lineCount = 0;
    std::int64_t referenceLine = 0;   // the trigger line, else the last line
    std::int64_t currentLine = 0;
    std::uint32_t clockPeriodPs = 0;
};

// A value in a unit of the dialog as picoseconds (any other unit counts as
// ns); values beyond the 64-bit range are held at its ends.
std::int64_t TraceJumpPicoseconds(double value, int unit, std::uint32_t clockPeriodPs);

// The line of a time: line 0 when the first line is at or after it, the
// last line when the last line is at or before it, else the last candidate
// of the binary search (an equal stamp ends it there). At most
// ceil(log2 lineCount) + 2 stamps are read; an unreadable stamp ends the
// search at the last candidate (line 0 when an end cannot be read).
std::int64_t FindTraceLineAtTime(ITraceTimeSource& source, std::int64_t lineCount, std::int64_t target);

// The line a jump goes to before the view limits it to the trace; any other
// kind goes to line 0.
std::int64_t TraceJumpTarget(const CTraceJumpRequest& request, const CTraceJumpContext& context,
                             ITraceTimeSource& source);
