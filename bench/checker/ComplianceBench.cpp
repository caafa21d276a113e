// Goals: a 10,000-line script with includes parses in 50 ms; a GOTO loop of
// 100,000 statements runs in 1 s on an instant fake device.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceReport.h"
#include "checker/compliance/ComplianceScript.h"
#include "comm/Message.h"
#include "checker/ScriptTempFolder.h"
#include "checker/ComplianceTestHost.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace compliance;

namespace {

// A main file including four parts of 250 tests of ten lines each.
void WriteScripts(const checker_test::ScriptTempFolder& dir)
{
    std::string main = "[MAIN_HEADER] Bench ver. 2.0\n";
    // Four parts of one header and 250 ten-line tests come to 10,004 lines. The main file adds its
    // header and four include lines, which makes 10,009 in all, just over the 10,000 of the goal.
    for (int part = 0; part < 4; ++part) {
        std::string text = "[HEADER1] Part " + std::to_string(part) + "\n";
        for (int t = 0; t < 250; ++t) {
            // The part number goes into the ID, so the tests run from T0_0 to T3_249 and no ID
            // comes up twice across the included parts.
            text += "[T" + std::to_string(part) + "_" + std::to_string(t) + "]\nIMPLEMENTED 1\nSTART_TEST\n"
                    "VALUE1 = 0x10\nIF VALUE1 == 16\nCMD_EXER rd 0 c\nENDIF\n// remark\nTEST_QUIT_PASSED\nEND_TEST\n";
        }
        const std::string name = "part" + std::to_string(part) + ".setup";
        dir.Write(name, text);
        main += "#INCLUDE " + name + "\n";
    }
    dir.Write("main.setup", main);
}

// The scripts are written once, before the timed loop. Each round builds a fresh parser, so no
// items carry over from the round before, and the time covers the parser's construction and
// destruction as well as the parse.
void BM_ParseScriptWithIncludes(benchmark::State& state)
{
    checker_test::ScriptTempFolder dir;
    WriteScripts(dir);
    for (auto _ : state) {
        ComplianceScriptParser parser(dir.Folder(), false, [](const std::string&) { return std::string(); });
        int a = 0, b = 0, c = 0;
        std::string error;
        if (!parser.ParseSetupFile(dir.Folder() + "main.setup", a, b, c, error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(parser.Items().size());
    }
}
BENCHMARK(BM_ParseScriptWithIncludes)->Unit(benchmark::kMillisecond);

void BM_GotoLoop100000Statements(benchmark::State& state)
{
    checker_test::FakeFrame frame;
    checker_test::TestHost host;
    // SECTION1:, COUNT ++, IF COUNT < 20000, GOTO SECTION1, ENDIF: five
    // statements a round, 20,000 rounds.
    host.items_ = {checker_test::MakeTest("LOOP", {{kSection1, ""},
                                                   {kCount, "++"},
                                                   {kIf, "COUNT < 20000"},
                                                   {kGoto, "SECTION1"},
                                                   {kEndIf, ""}})};
    // The executer is new in each round but the host is shared, so the results it gathered have to
    // be cleared at the end of the round or they would pile up over the run.
    for (auto _ : state) {
        CComplianceTestExecuter executer(host);
        executer.StartTests(CompCheckDeviceInfo{}, 0, {0});
        host.Drain(executer);
        // COUNT is raised before it is compared, so the first value to fail COUNT < 20000 is 20000
        // itself. A smaller value here means that the loop stopped early.
        if (executer.GetVariable(kCount) != 20000)
            state.SkipWithError("the loop did not run its rounds");
        host.results_.clear();
    }
}
BENCHMARK(BM_GotoLoop100000Statements)->Unit(benchmark::kMillisecond);

// 50 tests of exerciser reads and compares against a device that answers
// at once (goal 2 s); the peer is the same run of plain assignments.
void RunFiftyTests(benchmark::State& state, bool exerciser)
{
    checker_test::FakeFrame frame;
    checker_test::TestHost host;
    for (int t = 0; t < 50; ++t) {
        std::vector<std::pair<int, std::string>> body;
        // Twenty rounds of four statements and the closing quit make 81 statements a test, or
        // 4,050 for the fifty. Both variants have the same count and the same IF; they differ in
        // the first statement of a round, so the gap between their times is the cost of the 1,000
        // exerciser reads.
        for (int i = 0; i < 20; ++i) {
            if (exerciser)
                body.push_back({kCmdExer, "rd 0x" + std::to_string(4 * i) + " c"});
            else
                body.push_back({kValue1, "+= 1"});
            body.push_back({kIf, "EXER_CMD_STATUS == EXERCISER_STATUS_OK"});
            body.push_back({kCount, "++"});
            body.push_back({kEndIf, ""});
        }
        body.push_back({kTestQuitPassed, ""});
        host.items_.push_back(checker_test::MakeTest("T" + std::to_string(t), body));
    }
    std::vector<int> all;
    for (int t = 0; t < 50; ++t)
        all.push_back(t);
    const std::uint8_t reply[8] = {0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    for (auto _ : state) {
        CComplianceTestExecuter executer(host);
        executer.StartTests(CompCheckDeviceInfo{}, 0, all);
        // An index into the sent messages marks how far the device has answered. It is taken after
        // StartTests, so whatever the start itself sent is passed over. An index also stays good
        // if an answer makes the executer send more while the answering loop is running.
        std::size_t answered = frame.sent_.size();
        while (executer.IsRunning()) {
            host.Drain(executer);
            // The instant device: every read answered at once.
            for (; answered < frame.sent_.size(); ++answered)
                if (frame.sent_[answered].command == 555)
                    executer.OnDeviceMessage(new CMessage(555, 0, sizeof reply, reply));
            // With nothing posted and the executer still running, no further step can come.
            // Leaving here keeps the benchmark from spinning for ever, and the count of results
            // below then reports the failure.
            if (host.posts_.empty() && executer.IsRunning())
                break;
        }
        // The bar is 52 results, two more than the fifty tests. It means something in later rounds
        // because the results are cleared below; leftovers from one round would otherwise satisfy
        // the check in the next.
        if (host.results_.size() < 52)
            state.SkipWithError("the tests did not all end");
        host.results_.clear();
        frame.sent_.clear();
    }
}
void BM_FiftyTestsOnAnInstantDevice(benchmark::State& state) { RunFiftyTests(state, true); }
void BM_FiftyTestsWithoutTheDevice(benchmark::State& state) { RunFiftyTests(state, false); }
BENCHMARK(BM_FiftyTestsOnAnInstantDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiftyTestsWithoutTheDevice)->Unit(benchmark::kMillisecond);

// The HTML report of all 703 items with comments (goal 50 ms).
void BM_HtmlReportOf703Items(benchmark::State& state)
{
    CompCheckReport report;
    report.vendor = "0x8086 Vendor";
    report.device = "0x1234 Device";
    // Every test is marked in scope, run and passed, with a comment, so no row is left at its
    // defaults. The comment text holds an ampersand, a character that HTML writes as an entity.
    for (auto& r : report.tests) {
        r.InScope = r.Run = true;
        r.Result = kYes;
        r.Comment = "Value 0x1F read & compared";
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildHtmlReport(report, true, 0, 0).size());
}
BENCHMARK(BM_HtmlReportOf703Items)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
