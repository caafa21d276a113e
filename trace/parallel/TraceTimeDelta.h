#pragma once
// The time between two trace lines as the marker deltas, the RelTime cells
// and the hints show it. Time stamps are picoseconds.

#include <cstdint>
#include <optional>
#include <string>

enum TraceDeltaFormat : int { kTraceDeltaClocks = 0, kTraceDeltaTime = 1, kTraceDeltaNumber = 2 };

// The text for two time stamps: clocks ("%lld clks", the difference divided
// by the clock period as a real number, truncated; 0 for period 0), time
// (ns, us, ms, s, minutes or hours by size) or the plain clock count.
std::string FormatTraceTimeDifference(std::int64_t timeA, std::int64_t timeB, std::uint32_t clockPeriodPs,
                                      int format);

// Reads the time stamp of a line; nullopt when the sample cannot be read
// (it then counts as 0).
class ITraceTimeSource {
public:
    virtual ~ITraceTimeSource() = default;
    virtual std::optional<std::int64_t> GetLineTime(std::int64_t line) = 0;
};

// "-" when either line is negative; otherwise the difference A - B.
std::string FormatTraceTimeDelta(ITraceTimeSource& source, std::int64_t lineA, std::int64_t lineB,
                                 std::uint32_t clockPeriodPs, int format);
