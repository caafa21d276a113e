// Compliance scripts: the input is cut at 0x01 bytes into a main script and
// up to three files it may include (a.setup, b.setup, c.setup), written to a
// private folder and parsed. Checks: a failed parse leaves a message and no
// half item; a good one gives items of the four types with statements of the
// body codes only. The parsed tests then run on the executer (a test host,
// an instant fake device, timers fired at once, a step limit), and the
// operand readers take every operand.

#include "FuzzSupport.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceOperands.h"
#include "checker/compliance/ComplianceScript.h"
#include "tests/checker/ComplianceTestHost.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace compliance;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    static const std::string folder = qbfuzz::TempFolder() + "scripts/";
    std::filesystem::create_directories(folder);
    static const char* const kNames[] = {"main.setup", "a.setup", "b.setup", "c.setup"};
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 1 && parts.size() < 4)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        std::ofstream out(folder + kNames[i], std::ios::binary | std::ios::trunc);
        if (i < parts.size())
            out << parts[i];
    }
    ComplianceScriptParser parser(folder, (size & 1) != 0, [](const std::string& id) { return id + " title"; });
    int inItem = 0, implemented = 0, body = 0;
    std::string error;
    const bool ok = parser.ParseSetupFile(folder + "main.setup", inItem, implemented, body, error);
    if (!ok && error.empty())
        std::abort();
    if (!ok)
        return 0;
    std::vector<CCompTestItem> tests;
    for (const CCompTestItem& item : parser.Items()) {
        if (item.Type < 0 || item.Type > 3 || item.Name.find(']') != std::string::npos)
            std::abort();
        if (item.Type != 3 && !item.Statements.empty())
            std::abort();
        for (const CompCheckTestStatement& s : item.Statements) {
            if (s.Type < kRestoreConfigSpace || s.Type > kIutShow)
                std::abort();
            std::uint64_t v = 0;
            ReadScriptNumber(s.Operand, v);
            std::string word, rest;
            SplitCommandWord(s.Operand, word, rest);
            if (word.size() > kMaxCommandWord)
                std::abort();
            for (const std::string& token : SplitOperand(s.Operand))
                if (token.empty())
                    std::abort();
        }
        if (item.Type == 3)
            tests.push_back(item);
    }
    if (tests.empty())
        return 0;
    checker_test::FakeFrame frame((size & 2) ? 1 : 0);
    checker_test::TestHost host;
    host.items_ = tests;
    host.boxAnswer_ = (size & 4) ? kAnswerOk : kAnswerCancel;
    {
        CComplianceTestExecuter executer(host);
        std::vector<int> selected;
        for (std::size_t i = 0; i < tests.size() && i < 8; ++i)
            selected.push_back(static_cast<int>(i));
        executer.StartTests(CompCheckDeviceInfo{}, 0, selected);
        for (int round = 0; round < 50 && executer.IsRunning(); ++round) {
            host.Drain(executer, 2000);
            host.Advance(100000);
            if (host.posts_.empty() && executer.IsRunning())
                host.PostMessage(kMsgNextStep, 0);   // as the frame does on sampling
        }
        executer.StopRun();
    }
    if (!host.timers_.empty())
        std::abort();   // the executer left a timer behind
    return 0;
}
