// Searching analyzer traces: pattern matching (ranges and equality on the
// first two words, equality above), find next and find all with wrap and
// direction, edges, comparing two traces, and the failures, refusals,
// progress and cancelling of a search.

#include "TraceDownloadSupport.h"
#include "TraceSearchSupport.h"

#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceSearch.h"

#include <unistd.h>

#include <algorithm>
#include <thread>

using namespace tracetest;

namespace {

std::uint64_t GoldenWord(const qbtest::GoldenTrace& t, std::size_t i, int k)
{
    const auto r = qbtest::GoldenRecordBytes(t, i);
    std::uint64_t v = 0;
    std::memcpy(&v, r.data() + 8 * k, 8);
    return v;
}

} // namespace

struct TraceSearch : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    std::shared_ptr<CQBTrace> trace;
    static constexpr std::uint32_t kFirst = 1000;   // first saved line of the test traces

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        trace = std::make_shared<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
    }
    void TearDown() override { trace.reset(); }

    std::string Open(const qbtest::GoldenTrace& t, std::shared_ptr<CQBTrace> into = nullptr,
                     const std::string& name = "source.trc")
    {
        const std::string path = folder.path + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        CQBTrace& target = into ? *into : *trace;
        EXPECT_TRUE(target.OpenFile(path));
        EXPECT_TRUE(WaitFor(rec, [&] { return target.IsComplete(); }));
        return path;
    }
    int Ends()
    {
        return rec.Count(WM_TRACE_SEARCH_RESULT) + rec.Count(WM_TRACE_SEARCH_DONE) +
               rec.Count(WM_TRACE_EDGE_RESULT) + rec.Count(WM_TRACE_COMPARE_RESULT) +
               rec.Count(WM_TRACE_SEARCH_FAILED) + rec.Count(WM_TRACE_SEARCH_ABORTED);
    }
    struct Outcome {
        std::uint32_t message = 0;
        std::intptr_t count = -1;
        std::string text;
        std::vector<std::uint32_t> results;   // the list, wrap index last
        bool listPosted = false;
    };
    // Runs one search to its end: the job's message and the list the worker posts.
    Outcome Run(int kind, const std::vector<std::uint8_t>& block, std::shared_ptr<CQBTrace> other = nullptr,
                std::int32_t offset = 0)
    {
        Outcome out;
        const std::size_t notesBefore = rec.notes.size();
        const int before = Ends();
        CTraceSearchRequest request;
        request.receiver = this;
        request.kind = kind;
        request.patterns = block;
        request.other = std::move(other);
        request.offset = offset;
        EXPECT_TRUE(trace->StartSearch(request));
        EXPECT_TRUE(WaitFor(rec, [&] { return Ends() > before; }, 30000));
        // The list follows the job's message; wait until the job is gone.
        EXPECT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 30000));
        rec.Pump();
        for (std::size_t i = notesBefore; i < rec.notes.size(); ++i) {
            const Note& n = rec.notes[i];
            if (n.id == WM_TRACE_SEARCH_PROGRESS)
                continue;
            if (n.id == WM_TRACE_SEARCH_RESULT && n.traceId != 0) {
                out.results = n.results;
                out.listPosted = true;
            } else if (out.message == 0) {
                out.message = n.id;
                out.count = n.lParam;
                out.text = n.text;
            }
        }
        return out;
    }
};

TEST_F(TraceSearch, PatternsMatchRangesAndEqualityOnTheirWords)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 100, kFirst);
    Open(t);
    auto byte0 = [&](std::size_t i) { return GoldenWord(t, i, 0) & 0xFF; };
    auto where = [&](const std::function<bool(std::size_t)>& f) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < 100; ++i)
            if (f(i))
                out.push_back(i);
        return out;
    };
    const std::uint64_t word2of37 = GoldenWord(t, 37, 2);
    const std::uint64_t byte9of3 = GoldenWord(t, 3, 1) & 0xFF00;
    const struct {
        const char* name;
        std::vector<std::vector<PatternWord>> patterns;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"equality above word 1", {{{2, ~0ull, word2of37}}}, {37}},
        {"range on word 0", {{{0, 0xFF, 10, 50}}}, where([&](std::size_t i) { return byte0(i) >= 10 && byte0(i) <= 50; })},
        {"outside the range", {{{0, 0xFF, 10, 50, 1}}}, where([&](std::size_t i) { return byte0(i) < 10 || byte0(i) > 50; })},
        {"equality on word 1 (high below low)", {{{1, 0xFF00, byte9of3, 0}}}, {3}},
        {"difference on word 1", {{{1, 0xFF00, byte9of3, 0, 1}}}, where([](std::size_t i) { return i != 3; })},
        {"high = low = 0 is equality with 0", {{{0, 0xFF, 0, 0}}}, where([&](std::size_t i) { return byte0(i) == 0; })},
        {"an empty mask matches every sample", {{{0, 0, 0, 0}}}, where([](std::size_t) { return true; })},
        {"any of two patterns", {{{2, ~0ull, word2of37}}, {{1, 0xFF00, byte9of3, 0}}}, {3, 37}},
        {"word 2 is never a range", {{{2, ~0ull, 0, ~0ull}}}, {}},
    };
    for (const auto& c : cases) {
        PatternBlock block(kFirst, false, false);
        for (const auto& p : c.patterns)
            block.Add(p);
        const Outcome o = Run(CTraceSearch::kFindAll, block.bytes);
        EXPECT_EQ(o.message, WM_TRACE_SEARCH_DONE) << c.name;
        EXPECT_EQ(o.count, static_cast<std::intptr_t>(c.expected.size())) << c.name;
        std::vector<std::uint32_t> expected = c.expected;
        expected.push_back(CTraceSearch::kNoWrap);
        EXPECT_EQ(o.results, expected) << c.name;
    }
    EXPECT_FALSE(where([&](std::size_t i) { return byte0(i) == 0; }).empty());
}

TEST_F(TraceSearch, FindNextAndFindAllWalkFromTheStartAndWrap)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 100, kFirst);
    Open(t);
    const std::vector<PatternWord> only37 = {{2, ~0ull, GoldenWord(t, 37, 2)}};
    const std::vector<PatternWord> low = {{0, 0xFF, 0, 127}};
    std::vector<std::uint32_t> lowAtOrAbove50;
    std::vector<std::uint32_t> lowBelow50;
    for (std::uint32_t i = 0; i < 100; ++i)
        if ((GoldenWord(t, i, 0) & 0xFF) <= 127)
            (i >= 50 ? lowAtOrAbove50 : lowBelow50).push_back(i);
    std::vector<std::uint32_t> wrapped = lowAtOrAbove50;
    wrapped.insert(wrapped.end(), lowBelow50.begin(), lowBelow50.end());
    wrapped.push_back(static_cast<std::uint32_t>(lowAtOrAbove50.size()));
    const struct {
        const char* name;
        int kind;
        std::uint32_t start;   // relative
        bool wrap, backward;
        std::vector<PatternWord> pattern;
        std::vector<std::uint32_t> results;   // with the wrap index
    } cases[] = {
        {"find next at a matching start", CTraceSearch::kFindNext, 37, false, false, only37, {37, CTraceSearch::kNoWrap}},
        {"find next after it", CTraceSearch::kFindNext, 38, false, false, only37, {CTraceSearch::kNoWrap}},
        {"find next wraps to the start", CTraceSearch::kFindNext, 38, true, false, only37, {37, 0}},
        {"find next backward", CTraceSearch::kFindNext, 60, false, true, only37, {37, CTraceSearch::kNoWrap}},
        {"backward before it", CTraceSearch::kFindNext, 36, false, true, only37, {CTraceSearch::kNoWrap}},
        {"backward wraps to the end", CTraceSearch::kFindNext, 36, true, true, only37, {37, 0}},
        {"find all from the middle, wrapping", CTraceSearch::kFindAll, 50, true, false, low, wrapped},
        {"find all from the middle", CTraceSearch::kFindAll, 50, false, false, low,
         [&] { auto v = lowAtOrAbove50; v.push_back(CTraceSearch::kNoWrap); return v; }()},
    };
    for (const auto& c : cases) {
        PatternBlock block(kFirst + c.start, c.wrap, c.backward);
        block.Add(c.pattern);
        const Outcome o = Run(c.kind, block.bytes);
        EXPECT_EQ(o.message, c.kind == CTraceSearch::kFindNext ? WM_TRACE_SEARCH_RESULT : WM_TRACE_SEARCH_DONE)
            << c.name;
        EXPECT_EQ(o.count, static_cast<std::intptr_t>(c.results.size() - 1)) << c.name;
        EXPECT_TRUE(o.listPosted) << c.name;
        EXPECT_EQ(o.results, c.results) << c.name;
    }
}

TEST_F(TraceSearch, EdgesBothWays)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 100, kFirst);
    for (std::size_t i = 0; i < t.samples.size(); ++i) {
        std::fill(t.samples[i].begin(), t.samples[i].end(), 0);
        t.samples[i][0] = static_cast<std::uint8_t>(i / 10);   // runs of ten equal samples
    }
    Open(t);
    const std::vector<PatternWord> all = {{0, ~0ull}, {1, ~0ull}, {2, ~0ull}, {3, ~0ull}};
    const struct {
        const char* name;
        std::uint32_t start;
        bool backward;
        std::vector<PatternWord> mask;
        std::vector<std::uint32_t> results;
    } cases[] = {
        {"forward: the next run's first sample", 15, false, all, {20}},
        {"backward: the first sample of the run before the start", 15, true, all, {10}},
        {"backward from a run's first sample", 20, true, all, {10}},
        {"none backward from the first line", 0, true, all, {}},
        {"none in the last run", 95, false, all, {}},
        {"a masked-out change is no edge", 15, false, {{0, 0xFFFFFFFFFFFF0000ull}}, {}},
    };
    for (const auto& c : cases) {
        PatternBlock block(kFirst + c.start, false, c.backward);
        block.Add(c.mask);
        const Outcome o = Run(CTraceSearch::kEdge, block.bytes);
        EXPECT_EQ(o.message, WM_TRACE_EDGE_RESULT) << c.name;
        std::vector<std::uint32_t> expected = c.results;
        expected.push_back(CTraceSearch::kNoWrap);
        EXPECT_EQ(o.results, expected) << c.name;
    }
}

TEST_F(TraceSearch, CompareFindsTheFirstDecodedDifference)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 100, kFirst);
    Open(t);
    qbtest::GoldenTrace changed = t;
    for (auto& b : changed.samples[40])
        b = static_cast<std::uint8_t>(~b);
    auto other = std::make_shared<CQBTrace>(&rec.bus);
    Open(changed, other, "changed.trc");
    PatternBlock from10(kFirst + 10, false, false);
    PatternBlock from90Backward(kFirst + 90, false, true);
    PatternBlock from50Wrap(kFirst + 50, true, false);
    const struct {
        const char* name;
        int kind;
        const PatternBlock& block;
        std::shared_ptr<CQBTrace> other;
        std::int32_t offset;
        std::vector<std::uint32_t> results;
    } cases[] = {
        {"itself", CTraceSearch::kComparePrimary, from10, nullptr, 0, {CTraceSearch::kNoWrap}},
        {"itself, the secondary columns", CTraceSearch::kCompareSecondary, from10, nullptr, 0, {CTraceSearch::kNoWrap}},
        {"itself one sample on", CTraceSearch::kComparePrimary, from10, nullptr, 1, {11, CTraceSearch::kNoWrap}},
        {"another trace", CTraceSearch::kComparePrimary, from10, other, 0, {40, CTraceSearch::kNoWrap}},
        {"another trace backward", CTraceSearch::kComparePrimary, from90Backward, other, 0, {40, CTraceSearch::kNoWrap}},
        {"another trace, wrapping", CTraceSearch::kComparePrimary, from50Wrap, other, 0, {40, 0}},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(c.kind, c.block.bytes, c.other, c.offset);
        EXPECT_EQ(o.message, WM_TRACE_COMPARE_RESULT) << c.name << " " << o.text;
        EXPECT_EQ(o.results, c.results) << c.name;
    }
}

TEST_F(TraceSearch, ACompareWithATraceWhoseLoadFailsEndsWithItsText)
{
    Open(qbtest::MakeGoldenTrace(0, 50, kFirst));
    RecordingSender sender;
    auto other = std::make_shared<CQBTrace>(&rec.bus);
    ASSERT_TRUE(other->OpenCacheFile(&sender));   // still loading
    CTraceSearchRequest request;
    request.kind = CTraceSearch::kComparePrimary;
    request.patterns = PatternBlock(kFirst, false, false).bytes;
    request.other = other;
    ASSERT_TRUE(trace->StartSearch(request));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(rec.Count(WM_TRACE_COMPARE_RESULT) + rec.Count(WM_TRACE_SEARCH_FAILED), 0);   // it waits
    // The other trace's header is refused: its load fails, and so does the compare.
    ScriptedTrace bad;
    bad.width = 40;
    EXPECT_TRUE(other->OnDeviceMessage(Reply(HOST_CMD_TRACE_301, bad.Header())));
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_FAILED) > 0; }, 30000));
    EXPECT_TRUE(rec.Last(WM_TRACE_SEARCH_FAILED)->hasText);
    EXPECT_FALSE(rec.Last(WM_TRACE_SEARCH_FAILED)->text.empty());
    EXPECT_EQ(rec.Count(WM_TRACE_COMPARE_RESULT), 0);
}

TEST_F(TraceSearch, TheComparedTraceLivesAsLongAsTheCompare)
{
    Open(qbtest::MakeGoldenTrace(0, 50, kFirst));
    RecordingSender sender;
    auto other = std::make_shared<CQBTrace>(&rec.bus);
    ASSERT_TRUE(other->OpenCacheFile(&sender));
    CTraceSearchRequest request;
    request.kind = CTraceSearch::kComparePrimary;
    request.patterns = PatternBlock(kFirst, false, false).bytes;
    request.other = other;
    ASSERT_TRUE(trace->StartSearch(request));
    std::weak_ptr<CQBTrace> watch = other;
    other.reset();   // its document closed: the compare still holds it
    request.other.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(watch.expired());
    trace->CancelSearch();
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_ABORTED) > 0; }, 30000));
    ASSERT_TRUE(WaitFor(rec, [&] { return watch.expired(); }, 30000));
}

TEST_F(TraceSearch, AFileCutUnderTheSearchFailsWithAText)
{
    const std::string path = Open(qbtest::MakeGoldenTrace(0, 100, kFirst));
    ASSERT_EQ(::truncate(path.c_str(), 242 + 50 * 40), 0);
    PatternBlock block(kFirst, false, false);
    block.Add({{0, 0, 0, 0}});
    const Outcome o = Run(CTraceSearch::kFindAll, block.bytes);
    EXPECT_EQ(o.message, WM_TRACE_SEARCH_FAILED);
    EXPECT_FALSE(o.text.empty());
}

TEST_F(TraceSearch, ASecondSearchIsRefusedWhileOneWaits)
{
    RecordingSender sender;
    ASSERT_TRUE(trace->OpenCacheFile(&sender));   // never complete: the search waits
    CTraceSearchRequest request;
    request.patterns = PatternBlock(0, false, false).bytes;
    ASSERT_TRUE(trace->StartSearch(request));
    EXPECT_FALSE(trace->StartSearch(request));
    trace.reset();   // the end of the trace aborts the waiting search
    EXPECT_EQ(rec.Count(WM_TRACE_SEARCH_ABORTED), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_SEARCH_RESULT), 0);
}

TEST_F(TraceSearch, ProgressWhileItRunsAndACancelPostsNoResults)
{
    ASSERT_TRUE(qbtest::WriteBigTraceFile(folder.path + "big.trc", 1000000));
    ASSERT_TRUE(trace->OpenFile(folder.path + "big.trc"));
    ASSERT_TRUE(WaitFor(rec, [&] { return trace->IsComplete(); }, 30000));
    // Many patterns that fail only at their last word: a long walk.
    PatternBlock block(0, false, false);
    for (int p = 0; p < 64; ++p)
        block.Add({{4, 0, 1}});
    CTraceSearchRequest request;
    request.kind = CTraceSearch::kFindAll;
    request.patterns = block.bytes;
    ASSERT_TRUE(trace->StartSearch(request));
    ASSERT_TRUE(WaitFor(rec, [&] {
        const Note* p = rec.Last(WM_TRACE_SEARCH_PROGRESS);
        return p && p->wParam >= 1;
    }, 30000));
    trace->CancelSearch();
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SEARCH_ABORTED) > 0; }, 30000));
    ASSERT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 30000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.Count(WM_TRACE_SEARCH_DONE), 0);
    EXPECT_EQ(rec.Count(WM_TRACE_SEARCH_RESULT), 0);   // no result list for an aborted search
    EXPECT_LT(rec.Last(WM_TRACE_SEARCH_PROGRESS)->wParam, 100u);
}
