/*
 * Turns a raw run state into an owned copy of its table entry, and reads such a state from reply
 * bytes.
 */
#include "statistics/model/StatisticsRunState.h"

namespace stats {

StatisticsRunState DescribeStatisticsState(std::uint32_t state)
{
    const StatisticsRunStateText& t = FindStatisticsRunState(state);
    StatisticsRunState r;
    // Keeps the value as received: state 7 gets the error entry's texts but stays 7, not -1.
    r.state = state;
    r.logText = t.logText;
    r.statusText = t.statusText;
    r.bitmap = t.bitmap;
    r.error = t.error;
    r.showCharts = t.showCharts;
    return r;
}

std::optional<std::uint32_t> StatisticsStateFromPayload(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length < 4)
        return std::nullopt;
    // Each byte is widened before its shift, so a high byte of 0x80 or more cannot overflow a
    // signed int.
    return static_cast<std::uint32_t>(payload[0]) | (static_cast<std::uint32_t>(payload[1]) << 8)
           | (static_cast<std::uint32_t>(payload[2]) << 16) | (static_cast<std::uint32_t>(payload[3]) << 24);
}

} // namespace stats
