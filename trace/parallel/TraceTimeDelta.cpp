#include "trace/parallel/TraceTimeDelta.h"

#include "platform/Text.h"

#include <cmath>

std::string FormatTraceTimeDifference(std::int64_t timeA, std::int64_t timeB, std::uint32_t clockPeriodPs,
                                      int format)
{
    const double d = double(timeA - timeB) / 1000.0;   // ns
    if (format == kTraceDeltaClocks || format == kTraceDeltaNumber) {
        // The period is taken as a real number of nanoseconds: an integer
        // division would turn 7500 ps into 7 ns and count wrong clocks.
        long long clocks = 0;
        if (clockPeriodPs != 0)
            clocks = static_cast<long long>(std::trunc(d / (double(clockPeriodPs) / 1000.0)));
        return format == kTraceDeltaClocks ? plat::Format("%lld clks", clocks) : plat::Format("%lld", clocks);
    }
    if (d > -999.95 && d < 99.95)
        return plat::Format("%.1fns", d);
    if (d > -999999.5 && d < 999999.5)
        return plat::Format("%.3fus", d / 1000.0);
    if (d > -9.999995e8 && d < 9.999995e8)
        return plat::Format("%.3fms", d / 1e6);
    if (d > -5.99995e10 && d < 5.99995e10)
        return plat::Format("%.3fs", d / 1e9);
    const char sign = d < 0 ? '-' : ' ';
    const double a = std::fabs(d);
    if (d > -3.5999995e12 && d < 3.5999995e12) {
        const int minutes = static_cast<int>((a + 500000.0) / 6e10);
        return plat::Format("%c%dm%06.3fs", sign, minutes, a / 1e9 - minutes * 60.0);
    }
    const double hoursReal = (a + 5e7) / 3.6e12;
    const int hours = static_cast<int>(hoursReal);
    const int minutes = static_cast<int>((hoursReal - hours) * 60.0);
    return plat::Format("%c%dh%02dm%04.1fs", sign, hours, minutes, a / 1e9 - hours * 3600.0 - minutes * 60.0);
}

std::string FormatTraceTimeDelta(ITraceTimeSource& source, std::int64_t lineA, std::int64_t lineB,
                                 std::uint32_t clockPeriodPs, int format)
{
    if (lineA < 0 || lineB < 0)
        return "-";
    const std::int64_t a = source.GetLineTime(lineA).value_or(0);
    const std::int64_t b = source.GetLineTime(lineB).value_or(0);
    return FormatTraceTimeDifference(a, b, clockPeriodPs, format);
}
