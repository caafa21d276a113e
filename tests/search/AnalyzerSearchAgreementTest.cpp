// Blocks built by the search setup drive the analyzer trace's own search
// over a generated trace file: find next and find all, forward, backward
// and with wrap, equality, ranges and negation, equal a brute-force match
// of the fields' decoded values in the walk's order.

#include "SearchTestSupport.h"

#include "search/SearchRequest.h"
#include "support/GoldenTraceFile.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceSearch.h"
#include "trace/TraceDownloadSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace searchtest;
using namespace tracetest;

namespace {

// Fills a 300-sample trace with seeded random bytes, opens it from a file through CQBTrace, and
// checks its searches against an independent scan of the same bytes. For each field case and walk
// the test builds a block, fills its head, collects the expected positions with Brute and hands
// the block to Run. Results come back as notes in rec, whose bus the trace was given, so Run has
// to wait for them. The start word counts samples from kFirst, while result positions count from
// 0.
constexpr std::uint32_t kFirst = 1000;
constexpr std::uint32_t kSamples = 300;

struct FieldCase {
    const char* field;
    std::uint64_t value, mask, high;
    int negate, range;
};

struct AnalyzerAgreement : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    std::shared_ptr<CQBTrace> trace;
    qbtest::GoldenTrace golden;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        golden = qbtest::MakeGoldenTrace(0, kSamples, kFirst);
        std::mt19937 rng(5);
        // An upper bit of a byte survives only when two draws both set it, about one time in four;
        // a lower four bit needs one draw, about one in two.
        for (auto& s : golden.samples)
            for (auto& b : s)
                b = static_cast<std::uint8_t>(rng() & (rng() | 0x0F));   // bits set less often: fields repeat
        trace = std::make_shared<CQBTrace>(&rec.bus);
        const std::string path = folder.path + "agree.trc";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(golden)));
        ASSERT_TRUE(trace->OpenFile(path));
        ASSERT_TRUE(WaitFor(rec, [&] { return trace->IsComplete(); }));
    }
    // Lets go of the trace while rec, whose bus it was given, and the folder with its file still
    // exist.
    void TearDown() override { trace.reset(); }

    std::vector<std::uint32_t> Run(int kind, const std::vector<std::uint8_t>& block)
    {
        // Notes of earlier searches stay in rec; starting here keeps an old result from being
        // taken for the new one.
        const std::size_t before = rec.notes.size();
        CTraceSearchRequest request;
        request.receiver = this;
        request.kind = kind;
        request.patterns = block;
        EXPECT_TRUE(trace->StartSearch(request));
        EXPECT_TRUE(WaitFor(rec, [&] { return !trace->GetCache().HasSearchJob(); }, 30000));
        // The job being gone does not prove that its result note has been recorded, hence a second
        // wait.
        EXPECT_TRUE(WaitFor(rec, [&] {
            for (std::size_t i = before; i < rec.notes.size(); ++i)
                if (rec.notes[i].id == WM_TRACE_SEARCH_RESULT && rec.notes[i].traceId != 0)
                    return true;
            return false;
        }, 30000));
        for (std::size_t i = before; i < rec.notes.size(); ++i) {
            const Note& n = rec.notes[i];
            EXPECT_NE(n.id, WM_TRACE_SEARCH_FAILED) << n.text;
            if (n.id == WM_TRACE_SEARCH_RESULT && n.traceId != 0) {
                std::vector<std::uint32_t> list = n.results;
                if (!list.empty())
                    list.pop_back();   // the wrap index
                return list;
            }
        }
        // Reached only when no result came. The caller's expected list is never empty, so its
        // comparison fails too.
        return {};
    }

    bool Brute(const CSearchField& f, std::size_t i) const
    {
        const std::vector<std::uint8_t> r = qbtest::GoldenRecordBytes(golden, i);
        std::vector<std::uint32_t> words(r.size() / 4);
        std::memcpy(words.data(), r.data(), words.size() * 4);
        const FieldPattern& p = f.Pattern();
        // Decodes with definition 1, the trace column's, and masks before comparing. Range bounds
        // are inclusive and used unmasked; negation flips the outcome last.
        const std::uint64_t v = f.GetFieldDefinition(1)->ExtractValue(words, nullptr, 0) & p.mask;
        const bool hit = p.range ? (v >= p.value && v <= p.high) : v == (p.value & p.mask);
        return hit != (p.negate != 0);
    }
};

TEST_F(AnalyzerAgreement, FindNextAndFindAllEqualABruteForceMatch)
{
    const FieldCase fields[] = {
        // Values taken from record 37; ranges around it.
        {"Command", 0, 0xF, 0, 0, 0},        // equality above the first two words
        {"BE#", 0, 0xFF, 0, 0, 0},
        {"Address", 0, 0xFF, 0, 0, 0},       // the first word, its low byte
        {"Address", 0, 0xFF, 0, 1, 0},       // negated
        {"Address", 0, ~0ull, 1, 0, 1},      // a range: record 37's address and what lies above it
    };
    struct Walk {
        std::uint32_t start;
        bool backward, wrap;
    } walks[] = {{0, false, false}, {150, false, false}, {150, false, true}, {150, true, false}, {150, true, true}};
    for (const FieldCase& c : fields) {
        auto s = MakeSetup(0);
        for (int i = 0; i < s->GetPatternCount(); ++i)
            s->SetPatternEnabled(i, i == 0);
        CSearchEventPattern* p = s->GetPattern(0);
        const int fi = FieldIndex(*p, c.field);
        ASSERT_GE(fi, 0) << c.field;
        // Cleared fields are not encoded, so the block compares the case's field alone, just as
        // Brute does.
        for (int i = 0; i < p->GetFieldCount(); ++i)
            p->GetField(i)->SetCleared(i != fi);
        CSearchField& f = *p->GetField(fi);
        f.SetWidthFlag(1);
        const std::vector<std::uint8_t> r37 = qbtest::GoldenRecordBytes(golden, 37);
        std::vector<std::uint32_t> w37(r37.size() / 4);
        std::memcpy(w37.data(), r37.data(), w37.size() * 4);
        const std::uint64_t v37 = f.GetFieldDefinition(1)->ExtractValue(w37, nullptr, 0) & c.mask;
        f.SetPattern(v37, c.mask, c.range ? v37 + (std::uint64_t(1) << 62) : 0, c.negate, c.range, 0, 2);
        for (const Walk& w : walks) {
            std::vector<std::uint8_t> block = s->BuildSearchPatterns(true);
            // The head is filled after the build: a walk from 150 writes start word 1150, yet its
            // hits are expected as 150 and up.
            searchrequest::WriteHead(block, kFirst + w.start, w.wrap, w.backward);
            std::vector<std::uint32_t> expected;
            auto visit = [&](std::int64_t from, std::int64_t to) {
                // The index is signed because a backward walk to 0 ends by stepping to -1.
                for (std::int64_t i = from; w.backward ? i >= to : i <= to; i += w.backward ? -1 : 1)
                    if (Brute(f, std::size_t(i)))
                        expected.push_back(std::uint32_t(i));
            };
            visit(w.start, w.backward ? 0 : kSamples - 1);
            // The second leg stops just short of the start, so no sample is visited twice: forward
            // from 150 gives 150..299 then 0..149, backward 150..0 then 299..151.
            if (w.wrap)
                visit(w.backward ? kSamples - 1 : 0, w.backward ? w.start + 1 : std::int64_t(w.start) - 1);
            const std::string what = std::string(c.field) + (c.negate ? " negated" : "") + " from " +
                                     std::to_string(w.start) + (w.backward ? " back" : " fwd") +
                                     (w.wrap ? " wrap" : "");
            // With no match or 300 matches, a search that ignores the pattern could agree by
            // accident.
            ASSERT_GT(expected.size(), 0u) << what;
            ASSERT_LT(expected.size(), std::size_t(kSamples)) << what;
            EXPECT_EQ(Run(CTraceSearch::kFindAll, block), expected) << what;
            EXPECT_EQ(Run(CTraceSearch::kFindNext, block), std::vector<std::uint32_t>{expected.front()}) << what;
        }
    }
}

} // namespace
