// A compliance script against the real main frame and the 25x simulator:
// a test host in consumer slot 8 owns the executer, takes the frame's posts
// and calls, and steps the script; the analyzer's sampling report posts the
// next step, the halted trace is read through the dispatcher, the protocol
// checker's messages go out in order and the test passes.
#include "SimulatorSessionFixture.h"

#include "checker/compliance/CComplianceTestExecuter.h"
#include "checker/compliance/ComplianceCatalogue.h"
#include "checker/compliance/ComplianceScript.h"
#include "checker/compliance/IComplianceHost.h"
#include "comm/CommDispatcher.h"
#include "comm/DeviceCommands.h"
#include "comm/DeviceMessageConsumer.h"
#include "comm/Message.h"
#include "trace/TraceRunLink.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <memory>

namespace {

using namespace compliance;

// The compliance sheet's part as this test plays it.
class SlotEightHost : public IComplianceHost, public IDeviceMessageConsumer {
public:
    SlotEightHost() : executer(std::make_unique<CComplianceTestExecuter>(*this)) {}
    ~SlotEightHost() override
    {
        executer.reset();
        timers_.clear();
    }

    void PostMessage(unsigned message, int wParam) override
    {
        std::weak_ptr<bool> alive = alive_;
        QTimer::singleShot(0, qApp, [this, alive, message, wParam] {
            if (alive.expired() || !executer)
                return;
            posts.push_back(message);
            if (message == kMsgEndOfTest)
                executer->OnEndOfTest();
            else if (message == kMsgNextStep)
                executer->OnNextStep();
            else
                executer->ExecuteStatement(wParam);
        });
    }
    void AddResult(int kind, const std::string& text, const std::string& test) override
    {
        results.push_back({kind, text + (test.empty() ? "" : " [" + test + "]")});
    }
    bool GetTestItem(int index, CCompTestItem& item) override
    {
        if (!items.empty()) {
            if (index < 0 || static_cast<std::size_t>(index) >= items.size())
                return false;
            item = items[static_cast<std::size_t>(index)];
            return true;
        }
        if (index != 0)
            return false;
        item = test;
        return true;
    }
    std::vector<int> GetSelectedTestIndices() override { return selected; }
    std::vector<int> GetAllTestIndices() override
    {
        std::vector<int> all;
        for (std::size_t i = 0; i < items.size(); ++i)
            all.push_back(static_cast<int>(i));
        return all;
    }
    int FindTestIndex(const std::string& id) override { return FindCatalogueIndex(id); }
    std::string GetTestTitle(const std::string&) override { return {}; }
    std::string GetTestDescription(const std::string&) override { return {}; }
    bool IsConnected() override { return true; }
    int MessageBox(const std::string&, const std::string&, int, int) override { return kAnswerOk; }
    IutAnswer ShowIutDialog(const IutRequest&) override { return IutAnswer::Ok; }
    std::uint64_t StartOneShotTimer(unsigned ms, std::function<void()> fire) override
    {
        const std::uint64_t token = ++lastToken_;
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, [this, token, fire = std::move(fire)] {
            // A timer is not deleted inside its own signal.
            if (auto it = timers_.find(token); it != timers_.end()) {
                it->second.release()->deleteLater();
                timers_.erase(it);
            }
            fire();
        });
        timer->start(static_cast<int>(ms));
        timers_[token] = std::move(timer);
        return token;
    }
    void CancelOneShotTimer(std::uint64_t token) override { timers_.erase(token); }

    void OnTriggered(int kind) override { executer->OnTriggered(kind); }
    void OnTraceCompleted(CCommDispatcher* dispatcher) override
    {
        ++traceCompleted;
        // The old sender lives until the executer's old trace is gone.
        auto old = std::move(sender_);
        sender_ = std::make_unique<CDispatcherTraceSender>(dispatcher);
        traceOpened = executer->OpenTrace(sender_.get());
    }
    // The sheet saves the loaded trace (a full run) and the save's end posts
    // the next step; without a run folder the step is posted at once.
    void OnTraceLoaded() override
    {
        ++traceLoaded;
        if (!saveTraces || !executer->SaveTrace())
            PostMessage(kMsgNextStep, 0);
    }
    void OnTraceEmpty() override { executer->OnTraceEmpty(); }

    bool OnDeviceMessage(CMessage* message) override
    {
        if (message->GetCommand() >= 301 && message->GetCommand() <= 310)
            ++traceReplies;
        return executer && executer->OnDeviceMessage(message) != 0;
    }

    struct Line {
        int kind;
        std::string text;
    };
    CCompTestItem test;
    std::vector<CCompTestItem> items;
    std::vector<int> selected;
    bool saveTraces = false;
    std::unique_ptr<CComplianceTestExecuter> executer;
    std::vector<unsigned> posts;
    std::vector<Line> results;
    int traceCompleted = 0;
    int traceLoaded = 0;
    int traceReplies = 0;
    bool traceOpened = false;

private:
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::uint64_t, std::unique_ptr<QTimer>> timers_;
    std::uint64_t lastToken_ = 0;
    std::unique_ptr<CDispatcherTraceSender> sender_;
};

class ComplianceScriptRunTest : public qbtest::SimulatorSessionFixture {};

CCompTestItem checker_test_item()
{
    CCompTestItem item;
    item.Type = 3;
    item.Implemented = 1;
    item.Name = "C1";
    item.Statements = {{kCmdAna, "run"},          {kWaitEvent, "3000 ANA"}, {kCmdAna, "halt"},
                       {kCmdPchk, "run 1 2 3"},   {kWaitEvent, "0"},        {kCmdPchk, "halt"},
                       {kTestQuitPassed, ""}};
    return item;
}

std::vector<std::uint8_t> Words(std::uint32_t a, std::uint32_t b)
{
    std::vector<std::uint8_t> p(8, 0);
    std::memcpy(p.data(), &a, 4);
    std::memcpy(p.data() + 4, &b, 4);
    return p;
}


TEST_F(ComplianceScriptRunTest, AnalyzerAndCheckerStatementsRunAgainstTheSimulatedBoard)
{
    ASSERT_TRUE(StartConnected());
    std::vector<qbtest::SentMessage> messages;
    Frame()->SetSendObserver([&messages](const CMessage& m) {
        const std::uint16_t c = m.GetCommand();
        if (c == HOST_CMD_RUN || c == HOST_CMD_HALT || c == HOST_CMD_ANALYZER_SETUP || (c >= 404 && c <= 407))
            messages.push_back({c, std::vector<std::uint8_t>(m.GetPayload(), m.GetPayload() + m.GetPayloadLength())});
    });
    auto host = std::make_unique<SlotEightHost>();
    host->test = checker_test_item();
    Frame()->SetDataConsumer(8, host.get());
    ASSERT_EQ(Frame()->GetComplianceTestSheet(), host.get());

    host->executer->StartTests(CompCheckDeviceInfo{}, 0, {0});
    const bool ended = WaitFor([&] { return !host->executer->IsRunning(); });
    Frame()->SetSendObserver({});
    Frame()->SetDataConsumer(8, nullptr);
    ASSERT_TRUE(ended) << "stopped at statement " << host->executer->GetStatementIndex();

    ASSERT_FALSE(host->results.empty());
    EXPECT_EQ(host->results[0].kind, kResultPassed) << host->results[0].text;
    EXPECT_EQ(host->results[0].text, " [C1]");
    // The halt finds the simulator's capture either still running (102; its
    // halted trace then comes to the sheet) or already complete (the frame
    // kept the completed trace for the sheet; the halt opens it at once).
    ASSERT_GE(messages.size(), 8u);
    EXPECT_EQ(messages[0].command, HOST_CMD_ANALYZER_SETUP);
    EXPECT_EQ(messages[1].command, HOST_CMD_RUN);
    EXPECT_EQ(messages[1].payload, Words(1, 0));
    std::size_t at = 2;
    if (messages[2].command == HOST_CMD_HALT) {
        EXPECT_EQ(messages[2].payload, Words(1, 0));
        EXPECT_EQ(host->traceCompleted, 1);
        EXPECT_TRUE(host->traceOpened);
        at = 3;
    } else {
        EXPECT_EQ(host->traceCompleted, 0);
    }
    EXPECT_NE(host->executer->GetTrace(), nullptr);
    EXPECT_GT(host->traceReplies, 0);   // the upload's requests were answered into slot 8
    EXPECT_EQ(host->traceLoaded, 1);
    ASSERT_GE(messages.size(), at + 5);
    EXPECT_EQ(messages[at].command, HOST_CMD_PCHK_SETUP);
    EXPECT_EQ(messages[at + 1].command, HOST_CMD_PCHK_CLEAR);
    EXPECT_EQ(messages[at + 2].command, HOST_CMD_PCHK_SELECT);
    EXPECT_EQ(messages[at + 2].payload, (std::vector<std::uint8_t>{6, 0x0E, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messages[at + 3].command, HOST_CMD_RUN);
    EXPECT_EQ(messages[at + 3].payload, Words(4, 0));
    EXPECT_EQ(messages[at + 4].command, HOST_CMD_HALT);
    EXPECT_EQ(messages[at + 4].payload, Words(4, 0));
    // The first step after the analyzer's start came from its sampling report.
    EXPECT_GE(host->posts.size(), 7u);
    EXPECT_NE(Log().find("Analyzer sampling..."), std::string::npos);
}

// A whole run of the PCI 2.2 sample scripts on the simulator: the device is
// prepared (its configuration space is the bus memory at the IUT's address),
// every implemented test runs, the totals line, the report in the run folder
// and the recording of the preparation saved.
TEST_F(ComplianceScriptRunTest, TheSampleScriptsRunThroughThePreparationAgainstTheSimulatedBoard)
{
    ASSERT_TRUE(StartConnected());
    auto host = std::make_unique<SlotEightHost>();
    std::string error;
    ASSERT_TRUE(LoadTests(std::string(QB_TEST_PROGRAM_DIR) + "/", false, 0,
                          [](const std::string&) { return std::string(); }, host->items, error))
        << error;
    for (std::size_t i = 0; i < host->items.size(); ++i)
        if (host->items[i].Type == 3 && host->items[i].Implemented == 1)
            host->selected.push_back(static_cast<int>(i));
    host->saveTraces = true;
    Frame()->SetDataConsumer(8, host.get());
    const std::string report = std::string(::testing::TempDir()) + "qb-compliance-run-" + std::to_string(::getpid());
    std::filesystem::remove_all(report);
    CompCheckRunSettings settings;
    settings.reportFolder = report;
    settings.ioStart = 0x1000;
    settings.memoryStart = 0x01000000;
    // The simulator's data acquisition controller at device 3 (IDSEL AD14),
    // with its 16 MiB memory BAR.
    CompCheckDeviceInfo device;
    device.configAddress = 0x00004000;
    device.barCount = 1;
    device.barKinds = 2;
    device.memBars = 1;
    device.bars[0].kind = 2;
    device.bars[0].size = 0x1000000;
    host->executer->StartRun(device, 0, settings);
    const bool ended = WaitFor([&] { return !host->executer->IsRunning(); });
    Frame()->SetDataConsumer(8, nullptr);
    ASSERT_TRUE(ended) << "stopped in preparation state " << host->executer->GetPreInitState();
    std::vector<std::string> lines;
    for (const auto& line : host->results)
        lines.push_back(line.text);
    const auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    ASSERT_TRUE(has("Compliance Checker Initialization done!")) << ::testing::PrintToString(lines);
    const auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    EXPECT_LT(at("Compliance Checker Initialization..."), at("Compliance Checker Initialization done!"));
    EXPECT_LT(at("Compliance Checker Initialization done!"), at("Test Run Start:"));
    int testLines = 0;
    for (const auto& line : host->results)
        testLines += line.kind >= kResultPassed && line.kind <= kResultFailed;
    EXPECT_EQ(testLines, 31);
    bool totals = false;
    for (const std::string& line : lines)
        totals = totals || line.rfind("Total: 31,  Passed: ", 0) == 0;
    EXPECT_TRUE(totals) << ::testing::PrintToString(lines);
    const std::string folder = host->executer->GetReportFolder();
    EXPECT_EQ(folder.rfind(report + "/PCI/", 0), 0u) << folder;
    std::ifstream html(folder + "CompTestResult.htm", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(html)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<TITLE>PCI Compliance Checklist</TITLE>"), std::string::npos);
    EXPECT_NE(text.rfind("</BODY></HTML>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder + "ComplianceTestInit.trc"));
    std::filesystem::remove_all(report);
}

} // namespace
