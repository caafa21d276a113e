#include "trace/parallel/TraceJump.h"

#include <cmath>
#include <limits>

std::int64_t TraceJumpPicoseconds(double value, int unit, std::uint32_t clockPeriodPs)
{
    double factor = 1000.0;
    switch (unit) {
    case kTraceJumpUs: factor = 1e6; break;
    case kTraceJumpMs: factor = 1e9; break;
    case kTraceJumpS: factor = 1e12; break;
    case kTraceJumpMinutes: factor = 60e12; break;
    case kTraceJumpHours: factor = 3600e12; break;
    case kTraceJumpDays: factor = 86400e12; break;
    case kTraceJumpClocks: factor = static_cast<double>(clockPeriodPs); break;
    default: break;
    }
    const double ps = value * factor;
    // 2^63 as a double: anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (std::isnan(ps))
        return 0;
    if (ps >= kLimit)
        return std::numeric_limits<std::int64_t>::max();
    if (ps <= -kLimit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(ps);
}

std::int64_t FindTraceLineAtTime(ITraceTimeSource& source, std::int64_t lineCount, std::int64_t target)
{
    if (lineCount <= 0)
        return 0;
    const std::int64_t last = lineCount - 1;
    const std::optional<std::int64_t> first = source.GetLineTime(0);
    if (!first || *first >= target)
        return 0;
    const std::optional<std::int64_t> end = source.GetLineTime(last);
    if (!end)
        return 0;
    if (*end <= target)
        return last;
    std::int64_t lo = 0, hi = last, candidate = 0;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        const std::optional<std::int64_t> t = source.GetLineTime(mid);
        if (!t)
            break;
        if (*t == target)
            return mid;
        if (*t > target) {
            hi = mid - 1;
            candidate = mid - 1;
        } else {
            lo = mid + 1;
            candidate = mid + 1;
        }
    }
    return candidate;
}

namespace {

// a + b held at the ends of the 64-bit range.
std::int64_t SaturatedAdd(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

} // namespace

std::int64_t TraceJumpTarget(const CTraceJumpRequest& request, const CTraceJumpContext& context,
                             ITraceTimeSource& source)
{
    switch (request.kind) {
    case kTraceJumpLine:
        return SaturatedAdd(context.referenceLine, request.line);
    case kTraceJumpRelativeLines:
        return SaturatedAdd(context.currentLine, request.relativeLines);
    case kTraceJumpTime:
        return FindTraceLineAtTime(source, context.lineCount,
                                   TraceJumpPicoseconds(request.time, request.timeUnit, context.clockPeriodPs));
    case kTraceJumpRelativeTime: {
        // An unreadable stamp counts as 0.
        const std::int64_t now = source.GetLineTime(context.currentLine).value_or(0);
        const std::int64_t offset =
            TraceJumpPicoseconds(request.relativeTime, request.relativeTimeUnit, context.clockPeriodPs);
        return FindTraceLineAtTime(source, context.lineCount, SaturatedAdd(now, offset));
    }
    default:
        return 0;
    }
}
