// The main frame's calls to an open compliance sheet (consumer slot 8): the
// analyzer's and the protocol checker's run states, the trace workers' ends,
// the board record and the connection. A recording sheet takes them.
#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "checker/compliance/IComplianceHost.h"
#include "comm/DeviceMessageConsumer.h"
#include "platform/MessageBus.h"
#include "support/BoardRecord.h"
#include "trace/TraceMessages.h"
#include "support/EventWait.h"

#include <QApplication>

#include <string>
#include <thread>
#include <vector>

namespace {

using namespace compliance;

// What the frame told the sheet, in order.
class RecordingSheet : public IComplianceHost, public IDeviceMessageConsumer {
public:
    void PostMessage(unsigned message, int wParam) override { calls.push_back("post " + std::to_string(message) + " " + std::to_string(wParam)); }
    void AddResult(int, const std::string&, const std::string&) override {}
    bool GetTestItem(int, CCompTestItem&) override { return false; }
    std::string GetTestTitle(const std::string&) override { return {}; }
    std::string GetTestDescription(const std::string&) override { return {}; }
    bool IsConnected() override { return true; }
    int MessageBox(const std::string&, const std::string&, int, int) override { return kAnswerOk; }
    IutAnswer ShowIutDialog(const IutRequest&) override { return IutAnswer::Ok; }
    std::uint64_t StartOneShotTimer(unsigned, std::function<void()>) override { return 1; }
    void CancelOneShotTimer(std::uint64_t) override {}
    void OnTriggered(int kind) override { calls.push_back("triggered " + std::to_string(kind)); }
    void OnTraceCompleted(CCommDispatcher* dispatcher) override
    {
        calls.push_back(dispatcher ? "trace completed" : "trace completed without dispatcher");
    }
    void OnTraceLoaded() override { calls.push_back("trace loaded"); }
    void OnTraceEmpty() override { calls.push_back("trace empty"); }
    void OnConnectionChanged(int state) override { calls.push_back("connection " + std::to_string(state)); }
    void OnBoardInfoChanged(const HwInfo_T& record) override
    {
        calls.push_back("board info bus " + std::to_string(record.busType));
    }
    bool OnDeviceMessage(CMessage*) override { return false; }

    std::vector<std::string> calls;
};

class ComplianceSheetCallsTest : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start({}));
        Frame()->SetDataConsumer(8, &sheet);
        ASSERT_EQ(Frame()->GetComplianceTestSheet(), &sheet);
    }
    void TearDown() override
    {
        if (Frame())
            Frame()->SetDataConsumer(8, nullptr);
        AppFixture::TearDown();
    }
    void RunState(std::uint16_t command, std::uint32_t state)
    {
        ASSERT_TRUE(Frame()->OnDeviceMessage(new CMessage(command, 0, sizeof state, &state)));
    }
    // Posts from a worker thread, as the trace cache workers do, and lets the frame take it.
    void PostFromWorker(std::uint32_t id, std::uintptr_t wParam, const char* text)
    {
        std::thread worker([=] {
            plat::BusMessage m;
            m.id = id;
            m.wParam = wParam;
            if (text)
                m.text = std::make_unique<std::string>(text);
            plat::MessageBus::Main().Post(std::move(m));
        });
        worker.join();
        const std::size_t before = sheet.calls.size();
        WaitFor([&] { return sheet.calls.size() > before; });
        qbtest::PumpEvents(20);
    }
    std::vector<std::string> TakeCalls() { return std::exchange(sheet.calls, {}); }

    RecordingSheet sheet;
};

using Calls = std::vector<std::string>;

TEST_F(ComplianceSheetCallsTest, RunStatesReachTheSheet)
{
    struct Row {
        std::uint16_t command;
        std::uint32_t state;
        Calls calls;
    };
    const std::vector<Row> rows = {
        {HOST_CMD_ANALYZER_STATUS, 0, {}},                               // trace empty: the worker says so
        {HOST_CMD_ANALYZER_STATUS, 1, {"post 33295 0"}},                 // sampling: the next step
        {HOST_CMD_ANALYZER_STATUS, 2, {"triggered 1"}},
        {HOST_CMD_ANALYZER_STATUS, 4, {"trace completed"}},              // halted: the sheet reads it
        {HOST_CMD_ANALYZER_STATUS, 3, {}},                               // completed, not asked for: kept
        {HOST_CMD_ANALYZER_STATUS, 5, {}},
        {HOST_CMD_PCHK_STATUS, 2, {"triggered 2"}},
        {HOST_CMD_PCHK_STATUS, 0, {}},
        {HOST_CMD_STATISTICS_STATUS, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.command) + " state " + std::to_string(row.state));
        RunState(row.command, row.state);
        EXPECT_EQ(TakeCalls(), row.calls);
    }
    // No trace window was opened for the sheet's runs.
    EXPECT_TRUE(DocumentsOf<uikit::Document>(res::IDR_TRACE).empty());
}

TEST_F(ComplianceSheetCallsTest, ACompletionAskedForEarlyGoesToTheSheet)
{
    RunState(HOST_CMD_ANALYZER_STATUS, 1);
    TakeCalls();
    // The halt asked for the state before the capture completed.
    EXPECT_EQ(Frame()->GetAnalyzerState(), 1);
    RunState(HOST_CMD_ANALYZER_STATUS, 3);
    EXPECT_EQ(TakeCalls(), Calls{"trace completed"});
    // Once: the next completion, not asked for, stays with the frame.
    RunState(HOST_CMD_ANALYZER_STATUS, 3);
    EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(ComplianceSheetCallsTest, TraceWorkersEndsReachTheSheet)
{
    struct Row {
        std::uint32_t id;
        const char* text;
        Calls calls;
    };
    const std::vector<Row> rows = {
        {WM_TRACE_LOADED, nullptr, {"trace loaded"}},
        {WM_TRACE_EMPTY, nullptr, {"trace empty"}},
        {WM_TRACE_SAVE_DONE, "/tmp/ComplianceTestC1.trc", {"post 33295 0"}},
        {WM_TRACE_SAVE_FAILED, "the disk is full", {"post 33295 0"}},
        {WM_TRACE_SAVE_ABORTED, nullptr, {"post 33295 0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        PostFromWorker(row.id, 1, row.text);
        EXPECT_EQ(TakeCalls(), row.calls);
    }
    // A saved trace is not opened in a window while the sheet is open.
    EXPECT_TRUE(DocumentsOf<uikit::Document>(res::IDR_TRACE).empty());
}

TEST_F(ComplianceSheetCallsTest, BoardRecordsAndConnectionChangesReachTheSheet)
{
    Frame()->OnConnectionEvent(kMsgIdentityConfirmed, 0xFFFF);
    TakeCalls();
    HwInfo_T first = qbtest::SimulatorBoardRecord(0, kProductPci);
    ASSERT_TRUE(SendBoardRecord(first));
    Calls calls = TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "connection 1");
    // The first record has no predecessor of its kind; the next one is handed on.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "board info bus 0"), 0);
    HwInfo_T next = first;
    next.busType = 1;
    ASSERT_TRUE(SendBoardRecord(next));
    calls = TakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "board info bus 1");
    EXPECT_EQ(calls.front(), "connection 1");

    Frame()->OnConnectionEvent(kMsgDisconnected, 0xFFFF);
    calls = TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "connection 0"), calls.end())
        << (calls.empty() ? std::string("no call") : calls.front());
}

TEST_F(ComplianceSheetCallsTest, WithoutASheetTheFrameKeepsItsOwnWay)
{
    Frame()->SetDataConsumer(8, nullptr);
    EXPECT_EQ(Frame()->GetComplianceTestSheet(), nullptr);
    RunState(HOST_CMD_ANALYZER_STATUS, 1);
    RunState(HOST_CMD_ANALYZER_STATUS, 2);
    EXPECT_TRUE(sheet.calls.empty());
    // A consumer in slot 8 that is no compliance sheet is not called as one.
    struct Other : IDeviceMessageConsumer {
        bool OnDeviceMessage(CMessage*) override { return false; }
    } other;
    Frame()->SetDataConsumer(8, &other);
    EXPECT_EQ(Frame()->GetComplianceTestSheet(), nullptr);
    RunState(HOST_CMD_ANALYZER_STATUS, 1);
    Frame()->SetDataConsumer(8, nullptr);
}

} // namespace
