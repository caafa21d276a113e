// The search sheet's Reset during a Mark All (a find all) over a long
// generated trace: the search is cancelled (33284) before it reaches the
// end of the trace, no result list follows, and the sheet searches again
// afterwards. The trace file's reader is held in the middle of the trace
// until Reset was pressed, so no verdict depends on the machine's speed.

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/MessageBus.h"
#include "search/CSearchSetup.h"
#include "search/SearchRequest.h"
#include "search/SearchSheetRules.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPropSheet.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceFile.h"
#include "trace/TraceMessages.h"
#include "uikit/MessageBox.h"

#include <QCoreApplication>
#include <QPushButton>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A PCI trace: 242 header bytes, then records of 32 sample bytes and an 8-byte time stamp.
constexpr std::uint32_t kSamples = 1u << 20;
constexpr std::uint64_t kHeaderBytes = 242;
constexpr std::uint64_t kRecordBytes = 40;
constexpr std::uint64_t kRecordsEnd = kHeaderBytes + kSamples * kRecordBytes;
constexpr std::uint64_t kMiddle = kHeaderBytes + kSamples / 2 * kRecordBytes;

// Holds the first read of the trace file at or past the middle of its
// records until Release, and notes the furthest byte any read reached.
class ReadGate {
public:
    explicit ReadGate(std::string path) : path_(std::move(path))
    {
        CTraceFile::FaultPlan plan;
        plan.beforeRead = [this](const std::string& path, std::uint64_t position, std::size_t length) {
            if (path != path_)
                return;
            std::unique_lock<std::mutex> lock(mutex_);
            furthest_ = std::max(furthest_, position + length);
            if (position >= kMiddle && !held_) {
                held_ = true;
                changed_.notify_all();
                changed_.wait_for(lock, std::chrono::minutes(2), [this] { return released_; });
            }
        };
        CTraceFile::SetFaultPlan(std::move(plan));
    }
    ~ReadGate()
    {
        Release();
        CTraceFile::SetFaultPlan({});
    }
    bool Held()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::uint64_t Furthest()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return furthest_;
    }

private:
    std::string path_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
    std::uint64_t furthest_ = 0;
};

struct SearchEnds {
    int progress = 0;
    int resultLists = 0;
    int done = 0;
    int aborted = 0;
    int failed = 0;
    std::intptr_t found = -1;   // the count of the last find all that ended
    int Ends() const { return done + aborted + failed; }
};

QPushButton* Button(CSearchPropSheet& sheet, const char* text)
{
    for (QPushButton* b : sheet.FieldPage()->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(text))
            return b;
    return nullptr;
}

} // namespace

TEST(SearchSheetReset, ResetCancelsAMarkAllOverALongTraceAndTheSheetSearchesAgain)
{
    qbtest::RegisterBusModels();
    std::vector<std::string> boxes;
    const uikit::MessageBoxResponder oldBoxes = uikit::SetMessageBoxResponder([&](const uikit::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return uikit::IDOK;
    });
    char pattern[] = "/tmp/qb-sheetreset-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string path = folder + "/long.trc";
    ASSERT_TRUE(qbtest::WriteBigTraceFile(path, kSamples, 0));
    ASSERT_EQ(std::filesystem::file_size(path) >= kRecordsEnd, true);

    plat::MessageBus bus;
    SearchEnds ends;
    bool loaded = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        if (m.id == WM_TRACE_LOADED)
            loaded = true;
        else if (m.id == WM_TRACE_SEARCH_PROGRESS)
            ++ends.progress;
        else if (m.id == WM_TRACE_SEARCH_RESULT && m.data)
            ++ends.resultLists;
        else if (m.id == WM_TRACE_SEARCH_DONE) {
            ++ends.done;
            ends.found = m.lParam;
        } else if (m.id == WM_TRACE_SEARCH_ABORTED)
            ++ends.aborted;
        else if (m.id == WM_TRACE_SEARCH_FAILED)
            ++ends.failed;
        return false;
    });
    // Turns the GUI loop and the trace's messages until done() or a long deadline.
    auto turnUntil = [&](const std::function<bool()>& done) {
        for (const Clock::time_point end = Clock::now() + std::chrono::minutes(2); !done() && Clock::now() < end;) {
            bus.RunOnce(1);
            QCoreApplication::processEvents();
        }
        return done();
    };
    {
        CQBTrace trace(&bus);
        ASSERT_TRUE(trace.OpenFile(path));
        ASSERT_TRUE(turnUntil([&] { return loaded; }));
        CModelDefinition* model = model::GetModelDefinition(0);
        ASSERT_NE(model, nullptr);
        const CFieldDefinitionArray* columns = model->GetFieldDefinitions(1, 0, 0);
        ASSERT_NE(columns, nullptr);
        auto setup = std::make_unique<CSearchSetup>();
        setup->Init(0, 0, {*columns}, false, 0);
        // The host does what the frame does with the sheet's searches: a
        // Reset cancels the trace's search, any other kind starts one (here
        // with every field don't care, so every sample matches).
        int started = 0;
        CSearchSheetHost host;
        host.setup = [&] { return setup.get(); };
        host.waveform = [] { return false; };
        host.search = [&](int kind, const std::vector<bool>&) {
            if (kind == searchsheet::kKindReset) {
                trace.CancelSearch();
                return;
            }
            CTraceSearchRequest request;
            request.kind = kind;
            request.patterns = setup->BuildSearchPatterns(true);
            searchrequest::WriteHead(request.patterns, 0, false, false);
            if (trace.StartSearch(request))
                ++started;
        };
        auto sheet = std::make_unique<CSearchPropSheet>(host);
        sheet->FieldPage()->SetPinned(true);
        QPushButton* mark = Button(*sheet, "&Mark All");
        QPushButton* reset = Button(*sheet, "&Reset");
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(reset, nullptr);

        {
            ReadGate gate(path);
            mark->click();
            ASSERT_EQ(started, 1);
            // The search is in the middle of the trace, held there.
            ASSERT_TRUE(turnUntil([&] { return gate.Held(); }));
            reset->click();
            gate.Release();
            ASSERT_TRUE(turnUntil([&] { return ends.Ends() > 0; }));
            // Whatever would follow the end arrives too.
            for (int i = 0; i < 50; ++i)
                bus.RunOnce(2);
            EXPECT_EQ(ends.aborted, 1);
            EXPECT_EQ(ends.done, 0);
            EXPECT_EQ(ends.failed, 0);
            EXPECT_EQ(ends.resultLists, 0);
            EXPECT_GT(ends.progress, 0);   // it was running when Reset came
            // It read no further than the window it was held in.
            EXPECT_LT(gate.Furthest(), kRecordsEnd);
        }

        // The sheet searches again: the next Mark All runs over the whole
        // trace (the trace takes it once the cancelled search is gone).
        ASSERT_TRUE(turnUntil([&] {
            if (started < 2)
                mark->click();
            return started == 2;
        }));
        ASSERT_TRUE(turnUntil([&] { return ends.Ends() > 1; }));
        EXPECT_EQ(ends.done, 1);
        EXPECT_EQ(ends.found, static_cast<std::intptr_t>(kSamples));
        // Its result list follows its end. Messages keep their order, so a
        // list of the cancelled search would have come before: one in all.
        ASSERT_TRUE(turnUntil([&] { return ends.resultLists > 0; }));
        EXPECT_EQ(ends.resultLists, 1);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        sheet.reset();
    }
    bus.RemoveHandler(handler);
    uikit::SetMessageBoxResponder(oldBoxes);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
