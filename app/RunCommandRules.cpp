#include "app/RunCommandRules.h"

#include "platform/Text.h"
#include "resources/ResourceIds.h"

namespace app {

namespace {

bool RunRuleAnalyzerRuns(int state) { return state == 1 || state == 2; }
bool RunRuleAnalyzerIdle(int state) { return state == 0 || state == 3 || state == 4; }
bool RunRuleCheckerRuns(int state) { return state == 0 || state == 1 || state == 3; }

CommandState RunRuleEnabled() { return {true, {}}; }
CommandState RunRuleDisabled(std::string reason) { return {false, std::move(reason)}; }

// The exerciser script's text when the exerciser is not usable at all.
std::string RunRuleScriptUnusable(const RunCommandContext& c)
{
    return c.productType >= 6 ? "Exerciser Script (Exerciser not supported)" : "Exerciser Script (Exerciser disabled)";
}

// The Run All dialog's exerciser texts ("" when a script can run).
std::string RunRuleScriptRunText(const RunCommandContext& c)
{
    if (!c.exerciserEnabled)
        return RunRuleScriptUnusable(c);
    const ExerciserScriptState& s = c.script;
    if (!s.documentOpen)
        return "Exerciser Script (Exerciser not open)";
    if (s.recording)
        return "Exerciser Script (Recording)";
    if (s.running)
        return "Exerciser Script (Running)";
    if (s.verifying)
        return "Exerciser Script (Verifying)";
    if (s.loaded && s.commandRunning)
        return "Exerciser Script (Command running)";
    if (!s.loaded)
        return "Exerciser Script (Not loaded)";
    return {};
}

std::string RunRuleScriptHaltText(const RunCommandContext& c)
{
    if (!c.exerciserEnabled)
        return RunRuleScriptUnusable(c);
    if (!c.script.documentOpen)
        return "Exerciser Script (Exerciser not open)";
    return c.script.running ? std::string() : "Exerciser Script (No script running)";
}

std::string RunRuleScriptShowText(const RunCommandContext& c)
{
    if (!c.exerciserEnabled)
        return RunRuleScriptUnusable(c);
    const ExerciserScriptState& s = c.script;
    if (!s.documentOpen)
        return "Exerciser Script (Exerciser not open)";
    if (s.running)
        return "Exerciser Script (Script already running)";
    if (s.verifying)
        return "Exerciser Script (Verifying script)";
    if (s.commandRunning)
        return "Exerciser Script (Exerciser Command is running)";
    if (!s.loaded)
        return "Exerciser Script (No script loaded)";
    return {};
}

CommandState RunRuleHostExerciserAll(unsigned id, const RunCommandContext& c)
{
    std::string script;
    if (id == res::ID_RUN_ALL)
        script = RunRuleScriptRunText(c);
    else if (id == res::ID_HALT_ALL)
        script = RunRuleScriptHaltText(c);
    else
        script = RunRuleScriptShowText(c);
    if (script.empty())
        return RunRuleEnabled();
    const char* format = id == res::ID_SHOW_ALL ? "%s, Analyzer and Statistics not supported"
                                                : "%s, Analyzer, Statistics and Protocol Checker not supported";
    return RunRuleDisabled(plat::Format(format, script.c_str()));
}

CommandState RunRuleBoardAll(unsigned id, const RunCommandContext& c, int* statisticsChoice)
{
    const std::string script = "Exerciser Script (Exerciser not supported)";
    if (id == res::ID_RUN_ALL) {
        const bool enabled = RunRuleAnalyzerIdle(c.analyzer) || c.checker == 2;
        const std::string a = RunRuleAnalyzerRuns(c.analyzer) ? "Analyzer (Sampling)" : "";
        const std::string s = c.statistics != 2 ? "Statistics (Sampling)" : "";
        const std::string p = RunRuleCheckerRuns(c.checker) ? "Protocol Checker (Sampling)" : "";
        if (c.statistics == 2 && statisticsChoice)
            *statisticsChoice = 1;
        if (enabled)
            return RunRuleEnabled();
        return RunRuleDisabled(plat::Format("%s %s %s %s", a.c_str(), s.c_str(), p.c_str(), script.c_str()));
    }
    if (id == res::ID_HALT_ALL) {
        const bool enabled = RunRuleAnalyzerRuns(c.analyzer) || c.statistics != 2 || RunRuleCheckerRuns(c.checker);
        if (enabled)
            return RunRuleEnabled();
        const std::string a = RunRuleAnalyzerIdle(c.analyzer) ? "Analyzer (Already halted)" : "";
        return RunRuleDisabled(plat::Format("%s, %s, %s, %s", a.c_str(), "Statistics (Already halted)",
                                     "Protocol Checker (Already halted)", script.c_str()));
    }
    // Show All.
    std::string a;
    bool analyzerCan = false;
    if (c.serialTraceShown)
        a = "Analyzer (Trace already shown)";
    else if (c.analyzer == 0)
        a = "Analyzer (Trace buffer is empty)";
    else
        analyzerCan = c.analyzer >= 1 && c.analyzer <= 4;
    std::string s;
    bool statisticsCan = false;
    if (c.liveChartShown)
        s = "Statistics (Already shown)";
    else if (c.statistics == 2)
        s = "Statistics (Cannot show when halted)";
    else if (!c.runEnabledStatisticsView)
        s = "Statistics (No statistics setup exists)";
    else
        statisticsCan = true;
    if (analyzerCan || statisticsCan)
        return RunRuleEnabled();
    return RunRuleDisabled(plat::Format("%s, %s, %s", a.c_str(), s.c_str(), script.c_str()));
}

} // namespace

CommandState EvaluateRunCommand(unsigned id, const RunCommandContext& c, int* statisticsChoice)
{
    if (!c.connected)
        return RunRuleDisabled(kNoHardwareText);
    if (id == res::ID_RUN_ALL || id == res::ID_HALT_ALL || id == res::ID_SHOW_ALL)
        return c.hostExerciser ? RunRuleHostExerciserAll(id, c) : RunRuleBoardAll(id, c, statisticsChoice);

    const char* analyzerHost = "The Host Exerciser does not support use of the analyzer";
    const char* statisticsHost = "The Host Exerciser does not support use of the statistics";
    const char* checkerHost = "The Host Exerciser does not support use of the protocol checker";
    switch (id) {
    case res::ID_RUN_ANALYZER:
        if (c.hostExerciser)
            return RunRuleDisabled(analyzerHost);
        if (RunRuleAnalyzerRuns(c.analyzer))
            return RunRuleDisabled("Analyzer already sampling");
        return RunRuleAnalyzerIdle(c.analyzer) ? RunRuleEnabled() : RunRuleDisabled({});
    case res::ID_HALT_ANALYZER:
        if (c.hostExerciser)
            return RunRuleDisabled(analyzerHost);
        if (RunRuleAnalyzerRuns(c.analyzer))
            return RunRuleEnabled();
        return RunRuleAnalyzerIdle(c.analyzer) ? RunRuleDisabled("Analyzer already halted") : RunRuleDisabled({});
    case res::ID_RUN_STATISTICS:
        if (c.hostExerciser)
            return RunRuleDisabled(statisticsHost);
        return c.statistics == 2 ? RunRuleEnabled() : RunRuleDisabled("Statistics already sampling");
    case res::ID_HALT_STATISTICS:
        if (c.hostExerciser)
            return RunRuleDisabled(statisticsHost);
        return c.statistics == 2 ? RunRuleDisabled("Statistics already halted") : RunRuleEnabled();
    case res::ID_RUN_PROTOCOL_CHECKER:
        if (c.hostExerciser)
            return RunRuleDisabled(checkerHost);
        if (c.checker == 2)
            return RunRuleEnabled();
        return RunRuleCheckerRuns(c.checker) ? RunRuleDisabled("Protocol Checker already sampling") : RunRuleDisabled({});
    case res::ID_HALT_PROTOCOL_CHECKER:
        if (c.hostExerciser)
            return RunRuleDisabled(checkerHost);
        if (c.checker == 2)
            return RunRuleDisabled("Protocol Checker already halted");
        return RunRuleCheckerRuns(c.checker) ? RunRuleEnabled() : RunRuleDisabled({});
    case res::ID_SHOW_TRACE:
        if (c.hostExerciser)
            return RunRuleDisabled(analyzerHost);
        if (c.serialTraceShown)
            return RunRuleDisabled("Trace already shown");
        if (c.analyzer == 0)
            return RunRuleDisabled("Trace buffer is empty");
        return c.analyzer >= 1 && c.analyzer <= 4 ? RunRuleEnabled() : RunRuleDisabled({});
    case res::ID_SHOW_STATISTICS:
        if (c.hostExerciser)
            return RunRuleDisabled(statisticsHost);
        if (c.liveChartShown)
            return RunRuleDisabled("Statistics already shown");
        if (c.statistics == 2)
            return RunRuleDisabled("Cannot show when halted");
        if (!c.runEnabledStatisticsView)
            return RunRuleDisabled("Cannot show when no statistics setup exists");
        return RunRuleEnabled();
    default:
        return RunRuleDisabled({});
    }
}

RunAllLines MakeRunAllLines(const RunCommandContext& c, const int choices[4])
{
    RunAllLines lines;
    lines.analyzer.choice = choices[0];
    lines.statistics.choice = choices[1];
    lines.checker.choice = choices[2];
    lines.script.choice = choices[3];
    auto set = [](RunAllLine& line, const char* text, int choice) {
        line.text = text;
        line.choice = choice;
    };
    if (c.hostExerciser)
        set(lines.analyzer, "Analyzer (Not supported)", 0);
    else if (RunRuleAnalyzerRuns(c.analyzer))
        set(lines.analyzer, "Analyzer (Sampling)", 1);
    if (c.hostExerciser)
        set(lines.statistics, "Statistics (Not supported)", 0);
    else if (c.statistics != 2)
        set(lines.statistics, "Statistics (Sampling)", 1);
    if (c.hostExerciser)
        set(lines.checker, "Protocol Checker (Not Supported)", 0);
    else if (RunRuleCheckerRuns(c.checker))
        set(lines.checker, "Protocol Checker (Sampling)", 1);
    const std::string script = RunRuleScriptRunText(c);
    if (!script.empty()) {
        lines.script.text = script;
        lines.script.choice = 0;
    }
    return lines;
}

bool BusModeAgrees(int busMode, int setupBusType)
{
    switch (busMode) {
    case 0: return setupBusType == 0;
    case 1: return setupBusType == 1;
    case 2: return setupBusType == 3;
    case 4: return setupBusType == 100;
    default: return false;
    }
}

int SetupBusTypeForBoard(int busMode)
{
    switch (busMode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 3;
    case 4: return 100;
    default: return 200;
    }
}

std::optional<std::string> CheckCaptureSpace(std::uint64_t traceSize, std::uint64_t freeBytes,
                                             const std::string& systemTempFolder)
{
    // A trace size past what 64 bits can multiply needs more than any drive has.
    const std::uint64_t limit = (UINT64_MAX - 242) / 1024;
    const std::uint64_t needed = traceSize > limit ? UINT64_MAX : traceSize * 1024 + 242;
    if (freeBytes > needed)
        return std::nullopt;
    return plat::Format("Not enough disk space on system TEMP directory (%s) to run the analyzer.\n"
                        "%lld KB needed but only %lld KB available.",
                        systemTempFolder.c_str(), static_cast<long long>(needed / 1024),
                        static_cast<long long>(freeBytes / 1024));
}

namespace {

struct RunRuleBesideTexts {
    const char* notStartedHere;
    const char* samplingMode;
    const char* frequency;
    const char* pcieTwice;
    const char* sum;
};

std::optional<std::string> RunRuleCheckBeside(const EventBudget& b, const RunRuleBesideTexts& t)
{
    if (!b.otherStartedHere)
        return std::string(t.notStartedHere);
    if (!b.counterEnabled)
        return std::nullopt;
    const int e = b.maxEvents, s = b.statisticsEvents, q = b.sequencerEvents;
    if (b.busType == 3) {
        if (b.analyzerSubSetup != b.statisticsSubSetup)
            return std::string(t.samplingMode);
        if (b.analyzerSubSetup == 1 && b.statisticsFrequency != b.analyzerFrequency)
            return std::string(t.frequency);
    } else if (b.busType > 99 && q != 0 && e / 2 >= q) {
        if (static_cast<long long>(e) >= 2LL * q + s)
            return std::nullopt;
        return plat::Format(t.pcieTwice, e);
    }
    if (static_cast<long long>(e) < static_cast<long long>(s) + q)
        return plat::Format(t.sum, e);
    return std::nullopt;
}

} // namespace

std::optional<std::string> CheckAnalyzerBesideStatistics(const EventBudget& budget)
{
    static constexpr RunRuleBesideTexts texts{
        "You can not run the analyzer, because the running statistics is not started by this Quorbit session.\n"
        "You must halt the statistics to be able to start the analyzer.",
        "You can not run the analyzer, because the statistics run with another sampling mode.",
        "You can not run the analyzer, because the statistics run with another sampling frequency.",
        "You can not run the analyzer, because number of events used by the\nrunning event statistics and twice the "
        "number of events selected\nin the sequencer are greater than %d.",
        "You can not run the analyzer, because number of events used by the\nrunning event statistics and the "
        "selected sequencer are greater than %d."};
    return RunRuleCheckBeside(budget, texts);
}

std::optional<std::string> CheckStatisticsBesideAnalyzer(const EventBudget& budget)
{
    static constexpr RunRuleBesideTexts texts{
        "You can not run the statistics, because the running analyzer is not started by this Quorbit session.\n"
        "You must halt the analyzer to be able to start the statistics.",
        "You can not run the statistics, because the analyzer run with another sampling mode.",
        "You can not run the statistics, because the analyzer run with another sampling frequency.",
        "You can not run the statistics, because twice the number of events used by the\nrunning analyzer with the "
        "selected sequencer and the event statistics are greater than %d.",
        "You can not run the statistics, because number of events used by the\nrunning analyzer with the selected "
        "sequencer and the event statistics are greater than %d."};
    return RunRuleCheckBeside(budget, texts);
}

bool NeedsEventUsageWarning(int busType, int maxEvents, int sequencerEvents)
{
    return busType > 99 && maxEvents / 2 < sequencerEvents;
}

} // namespace app
