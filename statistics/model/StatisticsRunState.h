#pragma once
// What the statistics run state (device reply 601) means to the program:
// per state the status log text, the Current Status text of line 1, the
// status bitmap and whether the texts are errors; state 0 shows the charts.
// The one table serves the statistics setup document and the main frame.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

namespace stats {

struct StatisticsRunStateText {
    int state;   // -1: any other state
    const char* logText;
    const char* statusText;
    unsigned bitmap;
    bool error;
    bool showCharts;
};

// 0 sampling, 1 triggered, 2 halted, any other value a setup error (last).
inline constexpr StatisticsRunStateText kStatisticsRunStates[] = {
    {0, "Statistics sampling...", "Sampling...", 226, false, true},
    {1, "Statistics triggered, sampling...", "Triggered, sampling...", 230, false, false},
    {2, "Statistics sampling halted", "Sampling halted", 225, false, false},
    {-1, "Error in statistics setup", "Error in setup", 228, true, false},
};

// The table's entry of a state.
constexpr const StatisticsRunStateText& FindStatisticsRunState(std::uint32_t state)
{
    for (const StatisticsRunStateText& t : kStatisticsRunStates)
        if (t.state >= 0 && static_cast<std::uint32_t>(t.state) == state)
            return t;
    return kStatisticsRunStates[std::size(kStatisticsRunStates) - 1];
}

struct StatisticsRunState {
    std::uint32_t state = 0;
    std::string logText;
    std::string statusText;
    unsigned bitmap = 0;
    bool error = false;
    bool showCharts = false;
};

StatisticsRunState DescribeStatisticsState(std::uint32_t state);
// The state of a 601 payload; none for a payload shorter than 4 bytes.
std::optional<std::uint32_t> StatisticsStateFromPayload(const std::uint8_t* payload, std::size_t length);

} // namespace stats
