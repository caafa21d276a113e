#include "statistics/model/StatisticsRunState.h"

namespace stats {

StatisticsRunState DescribeStatisticsState(std::uint32_t state)
{
    StatisticsRunState r;
    r.state = state;
    switch (state) {
    case 0:
        r.logText = "Statistics sampling...";
        r.statusText = "Sampling...";
        r.bitmap = 226;
        r.showCharts = true;
        break;
    case 1:
        r.logText = "Statistics triggered, sampling...";
        r.statusText = "Triggered, sampling...";
        r.bitmap = 230;
        break;
    case 2:
        r.logText = "Statistics sampling halted";
        r.statusText = "Sampling halted";
        r.bitmap = 225;
        break;
    default:
        r.logText = "Error in statistics setup";
        r.statusText = "Error in setup";
        r.bitmap = 228;
        r.error = true;
        break;
    }
    return r;
}

std::optional<std::uint32_t> StatisticsStateFromPayload(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length < 4)
        return std::nullopt;
    return static_cast<std::uint32_t>(payload[0]) | (static_cast<std::uint32_t>(payload[1]) << 8)
           | (static_cast<std::uint32_t>(payload[2]) << 16) | (static_cast<std::uint32_t>(payload[3]) << 24);
}

} // namespace stats
