#pragma once
// What the analyzer's run status (device message 202) means to the program:
// per state the texts of the status log and the Current Status page, the
// indicator bitmap, the run time stamps to take and whether the trace is
// shown afterwards.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace setup {

enum RunStamp : unsigned { kStampNone = 0, kStampStart = 1, kStampTrigger = 2, kStampEnd = 4 };

struct AnalyzerRunStatus {
    int state = 0;
    std::string logText;      // status log line
    std::string shortText;    // the analyzer's line on the Current Status page
    unsigned indicator = 0;   // status bar pane 5 and status bitmap; 0 the default
    unsigned stamps = kStampNone;
    bool error = false;       // log and status texts as errors
    bool showTrace = false;   // the trace is complete: show it
};

// The meaning of an analyzer state (0 empty, 1 sampling, 2 triggered,
// 3 completed, 4 halted, 5 setup error; other values empty texts).
AnalyzerRunStatus DescribeAnalyzerState(int state);

// The state of a run status payload; none for a payload shorter than 4 bytes.
std::optional<int> AnalyzerStateFromPayload(const std::uint8_t* payload, std::size_t length);

} // namespace setup
