// A find-all over a long trace grows its list of matching lines as it finds
// them: its largest single allocation stays far below one entry per sample
// when only a few samples match. This program replaces the global operator
// new (support/LargestAllocation.h), so it runs apart from the other tests.
// The search runs on the trace's worker thread; the counter sees every
// thread's allocations.

#include "../TraceDownloadSupport.h"
#include "../TraceSearchSupport.h"

#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "support/LargestAllocation.h"
#include "trace/CTraceSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace tracetest;

namespace {

constexpr std::uint32_t kSamples = 300000;
// A result entry per sample would take this many bytes.
constexpr std::size_t kOneEntryPerSample = std::size_t(kSamples) * sizeof(std::uint32_t);

// The time stamp WriteBigTraceFile gives sample i (word 4 of its record).
std::uint64_t BigTraceStamp(std::uint32_t i) { return 7000000ull + std::uint64_t(i) * 30; }

} // namespace

struct TraceSearchAllocation : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    std::shared_ptr<CQBTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_shared<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        ASSERT_TRUE(qbtest::WriteBigTraceFile(folder.path + "big.trc", kSamples));
        ASSERT_TRUE(trace->OpenFile(folder.path + "big.trc"));
        ASSERT_TRUE(WaitFor(rec, [&] { return trace->IsComplete(); }, 60000));
    }
    void TearDown() override { trace.reset(); }
};

TEST_F(TraceSearchAllocation, FindAllGrowsItsResultsAsItFindsThem)
{
    // Equality on the time stamp with its low byte masked out: the samples
    // whose stamps share the upper bits of sample 150000's.
    const std::uint64_t highBits = ~0xFFull;
    const std::uint64_t near150000 = BigTraceStamp(150000) & highBits;
    std::vector<std::uint32_t> few;
    for (std::uint32_t i = 0; i < kSamples; ++i)
        if ((BigTraceStamp(i) & highBits) == near150000)
            few.push_back(i);
    ASSERT_GE(few.size(), 2u);
    ASSERT_LE(few.size(), 16u);
    std::vector<std::uint32_t> all(kSamples);
    for (std::uint32_t i = 0; i < kSamples; ++i)
        all[i] = i;

    const struct {
        const char* name;
        PatternWord word;
        const std::vector<std::uint32_t>& lines;
        bool small;   // the largest allocation stays under a quarter of an entry per sample
    } cases[] = {
        {"a handful of matches", {4, highBits, near150000}, few, true},
        // Every sample matches: the list itself reaches an entry per sample,
        // which shows the counter sees the worker thread's allocations.
        {"every sample matches", {0, 0, 0}, all, false},
    };
    for (const auto& c : cases) {
        PatternBlock block(0, false, false);
        block.Add({c.word});
        CTraceSearchRequest request;
        request.receiver = this;
        request.kind = CTraceSearch::kFindAll;
        request.patterns = block.bytes;
        const std::size_t notesBefore = rec.notes.size();
        bool started = false;
        bool ended = false;
        const std::size_t largest = qbtest::LargestAllocation([&] {
            started = trace->StartSearch(request);
            ended = started && WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_DONE) > 0; }, 120000) &&
                    WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 120000);
        });
        ASSERT_TRUE(started) << c.name;
        ASSERT_TRUE(ended) << c.name;
        rec.Pump();

        std::vector<std::uint32_t> expected = c.lines;
        expected.push_back(CTraceSearch::kNoWrap);
        bool listPosted = false;
        for (std::size_t i = notesBefore; i < rec.notes.size(); ++i) {
            const Note& n = rec.notes[i];
            if (n.id == WM_TRACE_SEARCH_DONE) {
                EXPECT_EQ(n.lParam, static_cast<std::intptr_t>(c.lines.size())) << c.name;
            }
            if (n.id == WM_TRACE_SEARCH_RESULT && n.traceId != 0) {
                listPosted = true;
                EXPECT_TRUE(n.results == expected) << c.name << ": " << n.results.size() << " entries";
            }
        }
        EXPECT_TRUE(listPosted) << c.name;
        if (c.small) {
            EXPECT_LT(largest, kOneEntryPerSample / 4) << c.name;
        } else {
            EXPECT_GE(largest, kOneEntryPerSample) << c.name;
        }
        rec.notes.clear();
    }
}
