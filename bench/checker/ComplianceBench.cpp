// Goals: a 10,000-line script with includes parses in 50 ms; a GOTO loop of
// 100,000 statements runs in 1 s on an instant fake device.
#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceScript.h"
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
    for (int part = 0; part < 4; ++part) {
        std::string text = "[HEADER1] Part " + std::to_string(part) + "\n";
        for (int t = 0; t < 250; ++t) {
            text += "[T" + std::to_string(part) + "_" + std::to_string(t) + "]\nIMPLEMENTED 1\nSTART_TEST\n"
                    "VALUE1 = 0x10\nIF VALUE1 == 16\nCMD_EXER rd 0 c\nENDIF\n// remark\nTEST_QUIT_PASSED\nEND_TEST\n";
        }
        const std::string name = "part" + std::to_string(part) + ".setup";
        dir.Write(name, text);
        main += "#INCLUDE " + name + "\n";
    }
    dir.Write("main.setup", main);
}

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
    for (auto _ : state) {
        CComplianceTestExecuter executer(host);
        executer.StartTests(CompCheckDeviceInfo{}, 0, {0});
        host.Drain(executer);
        if (executer.GetVariable(kCount) != 20000)
            state.SkipWithError("the loop did not run its rounds");
        host.results_.clear();
    }
}
BENCHMARK(BM_GotoLoop100000Statements)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
