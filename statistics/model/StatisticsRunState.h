#pragma once
// What the statistics run state (device reply 601) means to the program:
// per state the status log text, the Current Status text of line 1, the
// status bitmap and whether the texts are errors; state 0 shows the charts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace stats {

struct StatisticsRunState {
    std::uint32_t state = 0;
    std::string logText;
    std::string statusText;
    unsigned bitmap = 0;
    bool error = false;
    bool showCharts = false;
};

// 0 sampling, 1 triggered, 2 halted, any other value a setup error.
StatisticsRunState DescribeStatisticsState(std::uint32_t state);
// The state of a 601 payload; none for a payload shorter than 4 bytes.
std::optional<std::uint32_t> StatisticsStateFromPayload(const std::uint8_t* payload, std::size_t length);

} // namespace stats
