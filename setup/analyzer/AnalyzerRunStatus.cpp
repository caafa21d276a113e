#include "setup/analyzer/AnalyzerRunStatus.h"

namespace setup {

AnalyzerRunStatus DescribeAnalyzerState(int state)
{
    AnalyzerRunStatus s;
    s.state = state;
    switch (state) {
    case 0:
        s.logText = "Analyzer trace empty";
        s.shortText = "Trace empty";
        break;
    case 1:
        s.logText = "Analyzer sampling...";
        s.shortText = "Sampling...";
        s.indicator = 226;
        s.stamps = kStampStart;
        break;
    case 2:
        s.logText = "Analyzer triggered, sampling...";
        s.shortText = "Triggered, sampling...";
        s.indicator = 230;
        s.stamps = kStampTrigger;
        break;
    case 3:
        s.logText = "Analyzer trace completed";
        s.shortText = "Trace completed";
        s.indicator = 225;
        s.stamps = kStampEnd;
        s.showTrace = true;
        break;
    case 4:
        s.logText = "Analyzer sampling halted";
        s.shortText = "Sampling halted";
        s.indicator = 225;
        s.stamps = kStampTrigger | kStampEnd;
        break;
    case 5:
        s.logText = "Error in analyzer setup";
        s.shortText = "Error in setup";
        s.indicator = 228;
        s.error = true;
        break;
    default:
        break;
    }
    return s;
}

std::optional<int> AnalyzerStateFromPayload(const std::uint8_t* payload, std::size_t length)
{
    if (!payload || length < 4)
        return std::nullopt;
    const std::uint32_t v = std::uint32_t(payload[0]) | std::uint32_t(payload[1]) << 8
                            | std::uint32_t(payload[2]) << 16 | std::uint32_t(payload[3]) << 24;
    return static_cast<int>(v);
}

} // namespace setup
