// The page's search and the frame's next/previous match before they reach
// a view, a trace or the instrument: setup options, enabled patterns, the
// searcher, the command, the start and the block's head words.
#include "search/TraceSearchPlan.h"
#include "tests/search/SearchTestSupport.h"

#include <gtest/gtest.h>

using namespace searchtest;
using searchrequest::InstrumentState;
using searchrequest::ReadWord;

namespace {

searchsheet::StartFacts Start(int from, bool up, bool wrap)
{
    searchsheet::StartFacts f;
    f.startFrom = from;
    f.up = up;
    f.wrap = wrap;
    f.rows = 100;
    f.markerRow[0] = 40;
    f.first = 1000;
    return f;
}

// A board that passes the instrument rule with its period exactly at the limit of 1000000, so a
// case can fail the rule by changing a single value.
const InstrumentState kBoard{0, 1000000, 1, 0};

} // namespace

TEST(TraceSearchPlan, PageSearchWithoutCheckedRowsSearchesNothing)
{
    auto s = MakeSetup(0);
    // Having no rows at all and having one unchecked row for each pattern must end the same way,
    // with the error and an empty block.
    for (const std::vector<bool>& rows : {std::vector<bool>{}, std::vector<bool>(size_t(s->GetPatternCount()), false)}) {
        const searchplan::Plan p = searchplan::PlanPageSearch(*s, 1, rows, Start(0, false, false), kBoard);
        EXPECT_EQ(p.error, "No trace search patterns defined!");
        EXPECT_TRUE(p.block.empty());
    }
}

TEST(TraceSearchPlan, PageSearchTable)
{
    // The block takes 68 bytes plus 400 for each pattern in the instrument or 200 in the trace.
    // Find sends command 306, hide and mark all send 307, and a search in the trace has command 0.
    // X on row 40 steps to 41 or 39, which gives 1041 or 1039.
    struct Case {
        int kind;
        InstrumentState board;
        bool up, wrap;
        bool instrument;
        std::uint32_t command;
        std::size_t size;
        std::uint64_t position;
        const char* what;
    };
    const Case cases[] = {
        {1, kBoard, false, false, true, 306, 68 + 2 * 400, 1041, "find in the instrument"},
        {2, kBoard, false, true, true, 307, 68 + 2 * 400, 1041, "hide in the instrument"},
        {4, kBoard, true, false, true, 307, 68 + 2 * 400, 1039, "mark all up"},
        {1, {6, 1000000, 1, 0}, false, false, false, 0, 68 + 2 * 200, 1041, "board kind 6: the trace"},
        {1, {0, 1000001, 1, 0}, false, false, false, 0, 68 + 2 * 200, 1041, "slow clock: the trace"},
        {1, {0, 1000000, 0, 0}, false, false, false, 0, 68 + 2 * 200, 1041, "no cache: the trace"},
        {1, {0, 1000000, 1, 0x80000000u}, false, false, false, 0, 68 + 2 * 200, 1041, "simulator: the trace"},
    };
    for (const Case& c : cases) {
        // Planning writes the direction, the wrap choice and the enabled patterns into the setup,
        // so each case needs a fresh one.
        auto s = MakeSetup(0);
        std::vector<bool> rows(std::size_t(s->GetPatternCount()), false);
        // Leaving row 1 out between two checked rows shows that patterns are enabled row by row
        // and not just up to a count.
        rows[0] = rows[2] = true;
        const searchplan::Plan p = searchplan::PlanPageSearch(*s, c.kind, rows, Start(0, c.up, c.wrap), c.board);
        EXPECT_EQ(p.error, "") << c.what;
        EXPECT_EQ(p.instrument, c.instrument) << c.what;
        EXPECT_EQ(p.command, c.command) << c.what;
        EXPECT_EQ(p.block.size(), c.size) << c.what;
        EXPECT_EQ(p.position, c.position) << c.what;
        EXPECT_EQ(p.relativePosition, std::int64_t(c.position) - 1000) << c.what;
        EXPECT_EQ(ReadWord(p.block, 0), c.position) << c.what;
        // Hide, show and mark all filter the whole trace: their block wraps.
        EXPECT_EQ(ReadWord(p.block, 4), c.wrap || c.kind != 1 ? 1u : 0u) << c.what;
        EXPECT_EQ(ReadWord(p.block, 8), c.up ? 1u : 0u) << c.what;
        EXPECT_EQ(ReadWord(p.block, 32), 2u) << c.what;
        EXPECT_FALSE(p.atEnd) << c.what;
        EXPECT_EQ(s->GetSearchDirection(), c.up ? 1 : 0) << c.what;
        // The setup keeps the wrap choice from the page even where the block is made to wrap:
        // "mark all up" has 1 in the block and 0 here.
        EXPECT_EQ(s->GetWrapAround(), c.wrap ? 1 : 0) << c.what;
        EXPECT_TRUE(s->IsPatternEnabled(2) && !s->IsPatternEnabled(1)) << c.what;
    }
}

TEST(TraceSearchPlan, PageFindAtAnEndOfTheTraceSearchesNothing)
{
    // The end is reported only when a find has to step from its start and cannot. Marker row 98
    // still has row 99 to search, while 99 has nothing below it. Without a trigger the start is
    // the last line, so a downward find is at the end as well.
    struct Case {
        int kind, from;
        bool up, wrap;
        std::int64_t marker;
        bool atEnd;
        const char* what;
    };
    // 100 rows; the start as the page chooses it (X 0, beginning 3, view 4, trigger 5).
    const Case cases[] = {
        {1, 0, false, false, 99, true, "down from X on the last line"},
        {1, 0, true, false, 0, true, "up from X on the first line"},
        {1, 0, false, true, 99, false, "wrap-around goes on at line 0"},
        {1, 0, false, false, 98, false, "one line before the end"},
        {1, 3, false, false, 99, false, "the beginning of the trace does not step"},
        {1, 4, true, false, 0, false, "the view does not step"},
        {1, 5, false, false, 0, true, "no trigger: from the last line"},
        {3, 0, false, false, 99, false, "Show Matches covers the whole trace"},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(0);
        std::vector<bool> rows(std::size_t(s->GetPatternCount()), false);
        rows[0] = true;
        searchsheet::StartFacts f = Start(c.from, c.up, c.wrap);
        f.markerRow[0] = c.marker;
        // Searching up from the view begins at its last visible line. Row 0 puts that on the first
        // line of the trace, where a start that did step would report the end.
        f.lastVisible = 0;
        f.firstVisible = 99;
        const searchplan::Plan p = searchplan::PlanPageSearch(*s, c.kind, rows, f, kBoard);
        EXPECT_EQ(p.atEnd, c.atEnd) << c.what;
    }
}

TEST(TraceSearchPlan, NextMatchTable)
{
    // The position is 500 plus the row after the step, so Y on row 30 gives 529 going back. When
    // the step is blocked the position stays on the marker's row and atEnd is set, as with X on
    // row 99 going forward.
    struct Case {
        bool backward;
        std::uint32_t mask;
        bool wrap;
        InstrumentState board;
        std::uint64_t position;
        int selector;
        bool instrument;
        bool atEnd;
        const char* what;
    };
    // rows 100 from line 500; slots 4 (X) 99, 3 (Y) 30, 2 (Z) 0.
    const Case cases[] = {
        {false, 1, false, kBoard, 599, 0, true, true, "next on the last row without wrap: at the end"},
        {false, 1, true, kBoard, 500, 0, true, false, "next on the last row with wrap: row 0"},
        {true, 2, false, kBoard, 529, 1, true, false, "previous with Y active: one row before Y"},
        {true, 6, false, kBoard, 529, 1, true, false, "Y and Z active: Y, the lowest, wins"},
        {true, 4, true, kBoard, 599, 2, true, false, "previous from Z at row 0 with wrap: the last row"},
        {true, 4, false, kBoard, 500, 2, true, true, "previous from Z at row 0 without wrap: at the beginning"},
        {false, 0, false, {9, 1000000, 1, 0}, 599, 0, true, true, "no marker: slot 4; the board kind is not asked"},
        {false, 1, false, {0, 1000000, 1, 0x80000000u}, 599, 0, false, true, "simulator: the trace"},
        {false, 1, false, {0, 2000000, 1, 0}, 599, 0, false, true, "slow clock: the trace"},
    };
    for (const Case& c : cases) {
        auto s = MakeSetup(0);
        s->SetWrapAround(c.wrap ? 1 : 0);
        // No case expects 5, so the check of GetStartFrom below proves that planning stored the
        // selector of the chosen marker.
        s->SetStartFrom(5);
        searchplan::NextMatchFacts f;
        f.backward = c.backward;
        f.markerMask = c.mask;
        f.markerRows[4] = 99;
        f.markerRows[3] = 30;
        f.markerRows[2] = 0;
        f.rows = 100;
        f.first = 500;
        // Board kind 9 still uses the instrument here, unlike kind 6 in the page search; the
        // period and the simulator bit do count.
        f.hardware = c.board;
        const searchplan::Plan p = searchplan::PlanNextMatch(s.get(), f);
        EXPECT_EQ(p.error, "") << c.what;
        EXPECT_EQ(p.position, c.position) << c.what;
        EXPECT_EQ(p.relativePosition, std::int64_t(c.position) - 500) << c.what;
        EXPECT_EQ(p.instrument, c.instrument) << c.what;
        EXPECT_EQ(p.command, c.instrument ? 306u : 0u) << c.what;
        // A new setup has only its first pattern enabled, so the block holds one: 68 + 400 bytes
        // for the instrument or 68 + 200 = 268 for the trace.
        EXPECT_EQ(p.block.size(), c.instrument ? 68u + 400 : 268u) << c.what;
        EXPECT_EQ(ReadWord(p.block, 0), c.position) << c.what;
        EXPECT_EQ(ReadWord(p.block, 4), c.wrap ? 1u : 0u) << c.what;
        EXPECT_EQ(ReadWord(p.block, 8), c.backward ? 1u : 0u) << c.what;
        EXPECT_EQ(s->GetStartFrom(), c.selector) << c.what;
        EXPECT_EQ(p.atEnd, c.atEnd) << c.what;
        EXPECT_EQ(s->GetSearchDirection(), c.backward ? 1 : 0) << c.what;
    }
    // A null setup is allowed and gives an error text with an empty block, so a caller has to look
    // at the error before using the plan.
    const searchplan::Plan none = searchplan::PlanNextMatch(nullptr, {});
    EXPECT_EQ(none.error, "No Search Pattern Defined!");
    EXPECT_TRUE(none.block.empty());
}
