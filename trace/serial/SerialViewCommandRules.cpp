#include "trace/serial/SerialViewCommandRules.h"

#include <algorithm>

namespace serialview {

int ZoomStep(int zoom, bool in)
{
    return in ? std::min(zoom + kZoomStep, kZoomMax) : std::max(zoom - kZoomStep, kZoomMin);
}

bool ZoomEnabled(int zoom, bool in)
{
    return in ? zoom < kZoomMax : zoom > kZoomMin;
}

AbsTimeChecks AbsTimeZeroChecks(std::int64_t absTimeZero, std::int64_t triggerPacket)
{
    AbsTimeChecks c;
    c.first = absTimeZero == 0;
    c.trigger = absTimeZero == -1 || absTimeZero == triggerPacket;
    c.recorded = absTimeZero == kAbsTimeAsRecorded;
    return c;
}

std::optional<std::int64_t> StepBookmark(const std::vector<std::int64_t>& rows, std::int64_t current, bool forward)
{
    if (rows.empty())
        return std::nullopt;
    if (forward) {
        const auto next = std::upper_bound(rows.begin(), rows.end(), current);
        return next == rows.end() ? rows.front() : *next;
    }
    const auto at = std::lower_bound(rows.begin(), rows.end(), current);
    return at == rows.begin() ? rows.back() : *(at - 1);
}

}  // namespace serialview
