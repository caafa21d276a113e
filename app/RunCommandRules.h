#pragma once
// The rules behind the Run, Halt and Show commands of the main frame: which
// command is enabled in which run state and why not, the texts of the Run
// All dialog, the bus check of a setup, the free-space check of a capture,
// and the event budget of an analyzer beside a running statistics. Pure
// functions of the frame's state, so that the frame only gathers the facts.

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// What the exerciser document tells about its script.
struct ExerciserScriptState {
    bool documentOpen = false;
    bool recording = false;
    bool running = false;
    bool verifying = false;
    bool commandRunning = false;
    bool loaded = false;
};

// The frame's facts that the update handlers read.
struct RunCommandContext {
    bool connected = false;
    bool hostExerciser = false;            // capability flag 0x20000000
    int analyzer = 0;                      // 0 empty ... 5 setup error
    int statistics = 2;                    // 2 halted, other values running
    int checker = 2;                       // 2 halted; 0, 1 and 3 running
    bool serialTraceShown = false;         // a child shows a serial trace view with a valid trace
    bool liveChartShown = false;
    bool runEnabledStatisticsView = false;
    bool exerciserEnabled = false;         // with the mode check
    int productType = 0;
    ExerciserScriptState script;
};

struct CommandState {
    bool enabled = false;
    std::string reason;   // shown after "Disabled: " while the mouse rests on the button
};

inline constexpr const char* kNoHardwareText = "No hardware connected to Quorbit";

// The update rule of one Run, Halt or Show command (ids 34045-34056, 34156).
// Run All's rule sets *statisticsChoice to 1 while the statistics is halted.
CommandState EvaluateRunCommand(unsigned commandId, const RunCommandContext& context,
                                int* statisticsChoice = nullptr);

// One line of the Run All dialog: a replacement text disables the line.
struct RunAllLine {
    std::string text;      // empty: the line keeps its own caption
    int choice = 0;        // the tick, forced when text is set
};
struct RunAllLines {
    RunAllLine analyzer, statistics, checker, script;
};
// choices: the four remembered ticks (analyzer, statistics, checker, script).
RunAllLines MakeRunAllLines(const RunCommandContext& context, const int choices[4]);

// The module mask of the start and stop commands.
inline constexpr std::uint32_t kMaskAnalyzer = 1;
inline constexpr std::uint32_t kMaskChecker = 4;
inline constexpr std::uint32_t kMaskStatistics = 16;
inline constexpr std::uint32_t kMaskAll = 31;

// The board's bus mode (record) agrees with a setup's bus type.
bool BusModeAgrees(int busMode, int setupBusType);
// The setup bus type for a board's bus mode: 0, 1, 3, 100, or 200 for others.
int SetupBusTypeForBoard(int busMode);

// The capture needs trace size * 1024 + 242 bytes; the free space of the
// temporary folder's drive must exceed it. The box text when it does not.
std::optional<std::string> CheckCaptureSpace(std::uint64_t traceSize, std::uint64_t freeBytes,
                                             const std::string& systemTempFolder);

// The event budget of an analyzer (or statistics) run beside the other
// module already running. E: the model's maximum events, S: events of the
// running counter page, Q: events of the run sequencer.
struct EventBudget {
    int busType = 0;
    bool otherStartedHere = true;   // the running module's setup copy exists
    bool counterEnabled = true;     // a counter of the running statistics sub-setup is enabled
    int analyzerSubSetup = 0;
    int statisticsSubSetup = 0;
    int analyzerFrequency = 0;
    int statisticsFrequency = 0;
    int maxEvents = 0;    // E
    int statisticsEvents = 0;   // S
    int sequencerEvents = 0;    // Q
};
// Run Analyzer while the statistics runs: the box text, or none when allowed.
std::optional<std::string> CheckAnalyzerBesideStatistics(const EventBudget& budget);
// Run Statistics while the analyzer runs.
std::optional<std::string> CheckStatisticsBesideAnalyzer(const EventBudget& budget);
// PCI Express: the event usage warning opens when E/2 is below Q.
bool NeedsEventUsageWarning(int busType, int maxEvents, int sequencerEvents);

} // namespace app
