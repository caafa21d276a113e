// The update rules of the Run, Halt and Show commands, the Run All lines,
// the bus check, the free-space check and the event budget of an analyzer
// beside a running statistics.
#include "app/RunCommandRules.h"

#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using app::RunCommandContext;

struct RuleStateRow {
    const char* name;
    unsigned command;
    bool hostExerciser;
    int analyzer, statistics, checker;
    bool enabled;
    const char* reason;
};

RunCommandContext RuleBoard(bool host, int a, int s, int p) {
    RunCommandContext c;
    c.connected = true;
    c.hostExerciser = host;
    c.analyzer = a;
    c.statistics = s;
    c.checker = p;
    c.productType = 0;
    c.exerciserEnabled = false;
    return c;
}

const RuleStateRow kRuleStateRows[] = {
    {"RunAnalyzerHost", res::ID_RUN_ANALYZER, true, 0, 2, 2, false, "The Host Exerciser does not support use of the analyzer"},
    {"RunAnalyzerSampling1", res::ID_RUN_ANALYZER, false, 1, 2, 2, false, "Analyzer already sampling"},
    {"RunAnalyzerSampling2", res::ID_RUN_ANALYZER, false, 2, 2, 2, false, "Analyzer already sampling"},
    {"RunAnalyzerEmpty", res::ID_RUN_ANALYZER, false, 0, 2, 2, true, ""},
    {"RunAnalyzerCompleted", res::ID_RUN_ANALYZER, false, 3, 2, 2, true, ""},
    {"RunAnalyzerHalted", res::ID_RUN_ANALYZER, false, 4, 2, 2, true, ""},
    {"RunAnalyzerSetupError", res::ID_RUN_ANALYZER, false, 5, 2, 2, false, ""},
    {"HaltAnalyzerHost", res::ID_HALT_ANALYZER, true, 1, 2, 2, false, "The Host Exerciser does not support use of the analyzer"},
    {"HaltAnalyzerSampling", res::ID_HALT_ANALYZER, false, 2, 2, 2, true, ""},
    {"HaltAnalyzerIdle", res::ID_HALT_ANALYZER, false, 3, 2, 2, false, "Analyzer already halted"},
    {"HaltAnalyzerSetupError", res::ID_HALT_ANALYZER, false, 5, 2, 2, false, ""},
    {"RunStatisticsHost", res::ID_RUN_STATISTICS, true, 0, 2, 2, false, "The Host Exerciser does not support use of the statistics"},
    {"RunStatisticsHalted", res::ID_RUN_STATISTICS, false, 0, 2, 2, true, ""},
    {"RunStatisticsRunning", res::ID_RUN_STATISTICS, false, 0, 0, 2, false, "Statistics already sampling"},
    {"HaltStatisticsHalted", res::ID_HALT_STATISTICS, false, 0, 2, 2, false, "Statistics already halted"},
    {"HaltStatisticsRunning", res::ID_HALT_STATISTICS, false, 0, 1, 2, true, ""},
    {"RunCheckerHost", res::ID_RUN_PROTOCOL_CHECKER, true, 0, 2, 2, false, "The Host Exerciser does not support use of the protocol checker"},
    {"RunCheckerHalted", res::ID_RUN_PROTOCOL_CHECKER, false, 0, 2, 2, true, ""},
    {"RunCheckerRunning", res::ID_RUN_PROTOCOL_CHECKER, false, 0, 2, 3, false, "Protocol Checker already sampling"},
    {"RunCheckerOther", res::ID_RUN_PROTOCOL_CHECKER, false, 0, 2, 7, false, ""},
    {"HaltCheckerHalted", res::ID_HALT_PROTOCOL_CHECKER, false, 0, 2, 2, false, "Protocol Checker already halted"},
    {"HaltCheckerRunning", res::ID_HALT_PROTOCOL_CHECKER, false, 0, 2, 1, true, ""},
    {"HaltCheckerOther", res::ID_HALT_PROTOCOL_CHECKER, false, 0, 2, 9, false, ""},
    {"ShowTraceHost", res::ID_SHOW_TRACE, true, 3, 2, 2, false, "The Host Exerciser does not support use of the analyzer"},
    {"ShowTraceEmpty", res::ID_SHOW_TRACE, false, 0, 2, 2, false, "Trace buffer is empty"},
    {"ShowTraceSampling", res::ID_SHOW_TRACE, false, 1, 2, 2, true, ""},
    {"ShowTraceHalted", res::ID_SHOW_TRACE, false, 4, 2, 2, true, ""},
    {"ShowTraceSetupError", res::ID_SHOW_TRACE, false, 5, 2, 2, false, ""},
    {"ShowStatisticsHalted", res::ID_SHOW_STATISTICS, false, 0, 2, 2, false, "Cannot show when halted"},
    {"ShowStatisticsNoSetup", res::ID_SHOW_STATISTICS, false, 0, 0, 2, false, "Cannot show when no statistics setup exists"},
    {"ShowStatisticsHost", res::ID_SHOW_STATISTICS, true, 0, 0, 2, false, "The Host Exerciser does not support use of the statistics"},
    // The three "All" commands on a board.
    {"RunAllIdle", res::ID_RUN_ALL, false, 0, 2, 2, true, ""},
    {"RunAllAnalyzerSampling", res::ID_RUN_ALL, false, 1, 2, 2, true, ""},
    {"RunAllEverythingRuns", res::ID_RUN_ALL, false, 1, 0, 0, false,
     "Analyzer (Sampling) Statistics (Sampling) Protocol Checker (Sampling) Exerciser Script (Exerciser not supported)"},
    {"RunAllSetupErrorCheckerRuns", res::ID_RUN_ALL, false, 5, 2, 1, false,
     "  Protocol Checker (Sampling) Exerciser Script (Exerciser not supported)"},
    {"HaltAllIdle", res::ID_HALT_ALL, false, 3, 2, 2, false,
     "Analyzer (Already halted), Statistics (Already halted), Protocol Checker (Already halted), Exerciser Script (Exerciser not supported)"},
    {"HaltAllSampling", res::ID_HALT_ALL, false, 1, 2, 2, true, ""},
    {"HaltAllStatistics", res::ID_HALT_ALL, false, 0, 0, 2, true, ""},
    {"ShowAllEmpty", res::ID_SHOW_ALL, false, 0, 2, 2, false,
     "Analyzer (Trace buffer is empty), Statistics (Cannot show when halted), Exerciser Script (Exerciser not supported)"},
    {"ShowAllStatisticsWithoutSetup", res::ID_SHOW_ALL, false, 0, 1, 2, false,
     "Analyzer (Trace buffer is empty), Statistics (No statistics setup exists), Exerciser Script (Exerciser not supported)"},
    {"ShowAllCompleted", res::ID_SHOW_ALL, false, 3, 2, 2, true, ""},
    {"ShowAllSetupError", res::ID_SHOW_ALL, false, 5, 2, 2, false,
     ", Statistics (Cannot show when halted), Exerciser Script (Exerciser not supported)"},
    // On the host exerciser only the script counts (exerciser disabled, product type 0).
    {"RunAllHost", res::ID_RUN_ALL, true, 0, 2, 2, false,
     "Exerciser Script (Exerciser disabled), Analyzer, Statistics and Protocol Checker not supported"},
    {"HaltAllHost", res::ID_HALT_ALL, true, 0, 2, 2, false,
     "Exerciser Script (Exerciser disabled), Analyzer, Statistics and Protocol Checker not supported"},
    {"ShowAllHost", res::ID_SHOW_ALL, true, 0, 2, 2, false,
     "Exerciser Script (Exerciser disabled), Analyzer and Statistics not supported"},
};

class CommandStates : public ::testing::TestWithParam<RuleStateRow> {};

TEST_P(CommandStates, EnabledAndReason) {
    const RuleStateRow& r = GetParam();
    const app::CommandState s = app::EvaluateRunCommand(r.command, RuleBoard(r.hostExerciser, r.analyzer, r.statistics, r.checker));
    EXPECT_EQ(s.enabled, r.enabled);
    EXPECT_EQ(s.reason, r.reason);
}

INSTANTIATE_TEST_SUITE_P(Table, CommandStates, ::testing::ValuesIn(kRuleStateRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandStates, NotConnectedDisablesEveryCommand) {
    for (unsigned id : {res::ID_RUN_ALL, res::ID_RUN_ANALYZER, res::ID_RUN_STATISTICS, res::ID_RUN_PROTOCOL_CHECKER,
                        res::ID_HALT_ALL, res::ID_HALT_ANALYZER, res::ID_HALT_STATISTICS, res::ID_HALT_PROTOCOL_CHECKER,
                        res::ID_SHOW_ALL, res::ID_SHOW_TRACE, res::ID_SHOW_STATISTICS}) {
        RunCommandContext c = RuleBoard(false, 3, 2, 2);
        c.connected = false;
        const app::CommandState s = app::EvaluateRunCommand(id, c);
        EXPECT_FALSE(s.enabled) << id;
        EXPECT_EQ(s.reason, "No hardware connected to Quorbit") << id;
    }
}

TEST(CommandStates, SerialTraceShownAndLiveChart) {
    RunCommandContext c = RuleBoard(false, 3, 0, 2);
    c.serialTraceShown = true;
    c.liveChartShown = true;
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_SHOW_TRACE, c).reason, "Trace already shown");
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_SHOW_STATISTICS, c).reason, "Statistics already shown");
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_SHOW_ALL, c).reason,
              "Analyzer (Trace already shown), Statistics (Already shown), Exerciser Script (Exerciser not supported)");
}

TEST(CommandStates, RunAllResetsTheStatisticsChoiceWhileHalted) {
    int choice = 0;
    app::EvaluateRunCommand(res::ID_RUN_ALL, RuleBoard(false, 0, 2, 2), &choice);
    EXPECT_EQ(choice, 1);
    choice = 0;
    app::EvaluateRunCommand(res::ID_RUN_ALL, RuleBoard(false, 0, 0, 2), &choice);
    EXPECT_EQ(choice, 0);
}

TEST(CommandStates, HostExerciserScriptTexts) {
    RunCommandContext c = RuleBoard(true, 0, 2, 2);
    c.exerciserEnabled = true;
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_RUN_ALL, c).reason,
              "Exerciser Script (Exerciser not open), Analyzer, Statistics and Protocol Checker not supported");
    c.script.documentOpen = true;
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_RUN_ALL, c).reason,
              "Exerciser Script (Not loaded), Analyzer, Statistics and Protocol Checker not supported");
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_HALT_ALL, c).reason,
              "Exerciser Script (No script running), Analyzer, Statistics and Protocol Checker not supported");
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_SHOW_ALL, c).reason,
              "Exerciser Script (No script loaded), Analyzer and Statistics not supported");
    c.script.loaded = true;
    EXPECT_TRUE(app::EvaluateRunCommand(res::ID_RUN_ALL, c).enabled);
    EXPECT_TRUE(app::EvaluateRunCommand(res::ID_SHOW_ALL, c).enabled);
    c.script.running = true;
    EXPECT_TRUE(app::EvaluateRunCommand(res::ID_HALT_ALL, c).enabled);
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_SHOW_ALL, c).reason,
              "Exerciser Script (Script already running), Analyzer and Statistics not supported");
    c.exerciserEnabled = false;
    c.productType = 6;
    EXPECT_EQ(app::EvaluateRunCommand(res::ID_RUN_ALL, c).reason,
              "Exerciser Script (Exerciser not supported), Analyzer, Statistics and Protocol Checker not supported");
}

TEST(RunAllLines, Texts) {
    const int choices[4] = {1, 0, 1, 1};
    app::RunAllLines idle = app::MakeRunAllLines(RuleBoard(false, 0, 2, 2), choices);
    EXPECT_EQ(idle.analyzer.text, "");
    EXPECT_EQ(idle.analyzer.choice, 1);
    EXPECT_EQ(idle.statistics.choice, 0);
    EXPECT_EQ(idle.checker.text, "");
    EXPECT_EQ(idle.script.text, "Exerciser Script (Exerciser disabled)");
    EXPECT_EQ(idle.script.choice, 0);

    app::RunAllLines busy = app::MakeRunAllLines(RuleBoard(false, 2, 1, 3), choices);
    EXPECT_EQ(busy.analyzer.text, "Analyzer (Sampling)");
    EXPECT_EQ(busy.statistics.text, "Statistics (Sampling)");
    EXPECT_EQ(busy.statistics.choice, 1);
    EXPECT_EQ(busy.checker.text, "Protocol Checker (Sampling)");

    app::RunAllLines host = app::MakeRunAllLines(RuleBoard(true, 2, 1, 3), choices);
    EXPECT_EQ(host.analyzer.text, "Analyzer (Not supported)");
    EXPECT_EQ(host.analyzer.choice, 0);
    EXPECT_EQ(host.statistics.text, "Statistics (Not supported)");
    EXPECT_EQ(host.checker.text, "Protocol Checker (Not Supported)");
    EXPECT_EQ(host.checker.choice, 0);

    RunCommandContext c = RuleBoard(false, 0, 2, 2);
    c.exerciserEnabled = true;
    c.script.documentOpen = true;
    c.script.loaded = true;
    c.script.commandRunning = true;
    EXPECT_EQ(app::MakeRunAllLines(c, choices).script.text, "Exerciser Script (Command running)");
    c.script.verifying = true;
    EXPECT_EQ(app::MakeRunAllLines(c, choices).script.text, "Exerciser Script (Verifying)");
    c.script.commandRunning = false;
    c.script.verifying = false;
    EXPECT_EQ(app::MakeRunAllLines(c, choices).script.text, "");
    EXPECT_EQ(app::MakeRunAllLines(c, choices).script.choice, 1);
}

TEST(RunBusCheck, ModesAgree) {
    EXPECT_TRUE(app::BusModeAgrees(0, 0));
    EXPECT_TRUE(app::BusModeAgrees(1, 1));
    EXPECT_TRUE(app::BusModeAgrees(2, 3));
    EXPECT_TRUE(app::BusModeAgrees(4, 100));
    EXPECT_FALSE(app::BusModeAgrees(2, 0));   // a PCI setup on a VME board
    EXPECT_FALSE(app::BusModeAgrees(3, 3));
    EXPECT_FALSE(app::BusModeAgrees(5, 200));
    EXPECT_EQ(app::SetupBusTypeForBoard(2), 3);
    EXPECT_EQ(app::SetupBusTypeForBoard(4), 100);
    EXPECT_EQ(app::SetupBusTypeForBoard(5), 200);
}

TEST(RunCaptureSpace, NeededBytesMustBeExceeded) {
    const std::uint64_t size = 4096;   // KB of trace
    const std::uint64_t needed = size * 1024 + 242;
    const auto shortBy100 = app::CheckCaptureSpace(size, needed - 100, "/tmp/");
    ASSERT_TRUE(shortBy100);
    EXPECT_EQ(*shortBy100, "Not enough disk space on system TEMP directory (/tmp/) to run the analyzer.\n"
                           "4096 KB needed but only 4096 KB available.");
    const auto equal = app::CheckCaptureSpace(size, needed, "/tmp/");
    ASSERT_TRUE(equal);
    EXPECT_EQ(*equal, "Not enough disk space on system TEMP directory (/tmp/) to run the analyzer.\n"
                      "4096 KB needed but only 4096 KB available.");
    EXPECT_FALSE(app::CheckCaptureSpace(size, needed + 1, "/tmp/"));
    EXPECT_TRUE(app::CheckCaptureSpace(UINT64_MAX, UINT64_MAX - 1, "/tmp/"));
}

// The analyzer beside a running statistics: (E, S, Q) and the bus type.
struct RuleBudgetRow {
    const char* name;
    int busType, e, s, q;
    const char* analyzerText;     // "" allowed
    const char* statisticsText;   // "" allowed
};

const RuleBudgetRow kRuleBudgetRows[] = {
    {"PcieTwiceFits", 100, 16, 2, 6, "", ""},
    {"PcieTwiceExactlyFits", 100, 16, 4, 6, "", ""},
    {"PcieTwiceTooMany", 100, 16, 5, 6,
     "You can not run the analyzer, because number of events used by the\nrunning event statistics and twice the number "
     "of events selected\nin the sequencer are greater than 16.",
     "You can not run the statistics, because twice the number of events used by the\nrunning analyzer with the "
     "selected sequencer and the event statistics are greater than 16."},
    {"PcieHalfBelowQFallsToTheSum", 100, 16, 4, 9,
     "", ""},
    {"PcieHalfBelowQSumTooBig", 100, 16, 8, 9,
     "You can not run the analyzer, because number of events used by the\nrunning event statistics and the selected "
     "sequencer are greater than 16.",
     "You can not run the statistics, because number of events used by the\nrunning analyzer with the selected sequencer "
     "and the event statistics are greater than 16."},
    {"PcieNoSequencerEvents", 100, 16, 16, 0, "", ""},
    {"PcieNoSequencerEventsTooMany", 100, 16, 17, 0,
     "You can not run the analyzer, because number of events used by the\nrunning event statistics and the selected "
     "sequencer are greater than 16.",
     "You can not run the statistics, because number of events used by the\nrunning analyzer with the selected sequencer "
     "and the event statistics are greater than 16."},
    {"PciSumFits", 0, 8, 4, 4, "", ""},
    {"PciSumTooBig", 0, 8, 5, 4,
     "You can not run the analyzer, because number of events used by the\nrunning event statistics and the selected "
     "sequencer are greater than 8.",
     "You can not run the statistics, because number of events used by the\nrunning analyzer with the selected sequencer "
     "and the event statistics are greater than 8."},
};

class EventBudgets : public ::testing::TestWithParam<RuleBudgetRow> {};

TEST_P(EventBudgets, Table) {
    const RuleBudgetRow& r = GetParam();
    app::EventBudget b;
    b.busType = r.busType;
    b.maxEvents = r.e;
    b.statisticsEvents = r.s;
    b.sequencerEvents = r.q;
    EXPECT_EQ(app::CheckAnalyzerBesideStatistics(b).value_or(""), r.analyzerText);
    EXPECT_EQ(app::CheckStatisticsBesideAnalyzer(b).value_or(""), r.statisticsText);
}

INSTANTIATE_TEST_SUITE_P(Table, EventBudgets, ::testing::ValuesIn(kRuleBudgetRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EventBudgets, VmeSamplingModeAndFrequency) {
    app::EventBudget b;
    b.busType = 3;
    b.maxEvents = 8;
    b.analyzerSubSetup = 0;
    b.statisticsSubSetup = 1;
    EXPECT_EQ(app::CheckAnalyzerBesideStatistics(b).value_or(""),
              "You can not run the analyzer, because the statistics run with another sampling mode.");
    b.analyzerSubSetup = 1;
    b.analyzerFrequency = 2;
    b.statisticsFrequency = 3;
    EXPECT_EQ(app::CheckAnalyzerBesideStatistics(b).value_or(""),
              "You can not run the analyzer, because the statistics run with another sampling frequency.");
    EXPECT_EQ(app::CheckStatisticsBesideAnalyzer(b).value_or(""),
              "You can not run the statistics, because the analyzer run with another sampling frequency.");
    b.statisticsFrequency = 2;
    b.statisticsEvents = 5;
    b.sequencerEvents = 4;
    EXPECT_EQ(app::CheckAnalyzerBesideStatistics(b).value_or(""),
              "You can not run the analyzer, because number of events used by the\nrunning event statistics and the "
              "selected sequencer are greater than 8.");
    b.counterEnabled = false;
    EXPECT_FALSE(app::CheckAnalyzerBesideStatistics(b));
    b.otherStartedHere = false;
    EXPECT_EQ(app::CheckAnalyzerBesideStatistics(b).value_or(""),
              "You can not run the analyzer, because the running statistics is not started by this Quorbit session.\n"
              "You must halt the statistics to be able to start the analyzer.");
}

TEST(EventBudgets, UsageWarningOnlyForPcieWhenHalfIsBelowQ) {
    EXPECT_TRUE(app::NeedsEventUsageWarning(100, 16, 9));
    EXPECT_FALSE(app::NeedsEventUsageWarning(100, 16, 8));
    EXPECT_FALSE(app::NeedsEventUsageWarning(0, 16, 9));
}

} // namespace
