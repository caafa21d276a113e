// The list view's line visibility: collapse, exceptions, filters and the
// search modes give an exact set of shown lines.

#include "trace/parallel/TraceRowVisibility.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Lines = std::vector<std::int32_t>;

Lines Range(std::int32_t a, std::int32_t b)
{
    Lines l;
    for (std::int32_t i = a; i <= b; ++i)
        l.push_back(i);
    return l;
}

// The parts are appended in the order given, neither sorted nor cleared of duplicates. The
// expected lists are compared element by element with rows in rising order, so the parts must be
// written in rising order too.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines l;
    for (const Lines& p : parts)
        l.insert(l.end(), p.begin(), p.end());
    return l;
}

// A PCI trace of 30 lines starting at sample 1000.
struct VisibilityCase {
    std::string name;
    CTraceFilterState filters;
    std::map<std::int32_t, std::int32_t> exceptions;
    Lines shown;
};

class TraceRowVisibility : public ::testing::TestWithParam<VisibilityCase> {};

TEST_P(TraceRowVisibility, GivesTheShownLines)
{
    const VisibilityCase& c = GetParam();
    const std::uint32_t f = 1000;
    const std::vector<CTraceRun> groups = {{f + 0, 5}, {f + 5, 1}, {f + 6, 6}, {f + 12, 8}, {f + 20, 10}};
    const std::vector<CTraceRun> wait = {{f + 2, 2}, {f + 14, 3}};
    const std::vector<CTraceRun> idle = {{f + 8, 2}, {f + 18, 4}, {f + 23, 3}};
    const std::vector<CTraceRun> split1 = {{f + 3, 2}};
    const std::vector<CTraceRun> split2 = {{f + 25, 3}};
    CTraceVisibilityInput in;
    in.firstSample = f;
    in.lineCount = 30;
    in.filters = c.filters;
    // The input holds pointers to these local vectors, so they have to live until both calls below
    // are done.
    in.groups = &groups;
    in.wait = &wait;
    in.idle = &idle;
    in.split1 = &split1;
    in.split2 = &split2;
    in.exceptions = &c.exceptions;
    CTraceRowFlags rows(30);
    ApplyTraceRowVisibility(in, rows);
    EXPECT_EQ(rows.ShownLines(), c.shown);
    // The groups handed over one by one give the same rows.
    in.groups = nullptr;
    // The pointer is cleared first, so the groups can only come from this callback. It captures
    // the vector by reference and passes the runs on in the same order.
    in.eachGroup = [&groups](const TraceRunVisitor& visit) {
        for (const CTraceRun& g : groups)
            visit(g);
    };
    // A fresh set of rows is needed here, as lines hidden by the first call could otherwise cover
    // up a difference in the second.
    CTraceRowFlags visited(30);
    ApplyTraceRowVisibility(in, visited);
    EXPECT_EQ(visited.ShownLines(), c.shown);
}

CTraceFilterState Filters(bool collapse, bool idle = false, bool wait = false, bool both = false, bool split = false)
{
    CTraceFilterState s;
    s.collapse = collapse;
    s.filterIdle = idle;
    s.filterWait = wait;
    s.filterIdleAndWait = both;
    s.filterSplitComp = split;
    return s;
}

// Closing a group keeps its first line: with collapse off, {12, 8} hides 13 to 19 and leaves 12.
// Filters then take lines away from what is open: group 12-19 without its wait run 14-16 leaves
// 12, 13 and 17 to 19.
INSTANTIATE_TEST_SUITE_P(
    Table, TraceRowVisibility,
    ::testing::Values(
        VisibilityCase{"CollapsedShowsGroupStarts", Filters(true), {}, {0, 5, 6, 12, 20}},
        VisibilityCase{"AnOpenedGroupShowsItsLines", Filters(true), {{6, 6}}, Join({{0, 5}, Range(6, 11), {12, 20}})},
        VisibilityCase{"OpenedGroupHidesItsWaitRuns", Filters(true, false, true), {{12, 8}},
                       Join({{0, 5, 6}, {12, 13}, Range(17, 19), {20}})},
        // The idle run 18..21 ends beyond the group 12..19: the scan stops there.
        VisibilityCase{"IdleScanStopsAtARunEndingBeyond", Filters(true, true), {{12, 8}},
                       Join({{0, 5, 6}, Range(12, 19), {20}})},
        VisibilityCase{"ExpandedShowsAll", Filters(false), {}, Range(0, 29)},
        VisibilityCase{"AClosedExceptionHidesItsLines", Filters(false), {{12, 8}}, Join({Range(0, 12), Range(20, 29)})},
        VisibilityCase{"IdleAndWaitHidesBoth", Filters(false, false, false, true), {},
                       Join({{0, 1}, Range(4, 7), Range(10, 13), {17}, {22}, Range(26, 29)})},
        VisibilityCase{"SplitCollapsedShowsRunStarts", Filters(true, false, false, false, true), {}, {3, 25}},
        VisibilityCase{"SplitCollapsedOpenedRun", Filters(true, false, false, false, true), {{25, 3}},
                       {3, 25, 26, 27}},
        VisibilityCase{"SplitExpandedShowsRuns", Filters(false, false, false, false, true), {}, {3, 4, 25, 26, 27}},
        VisibilityCase{"SplitExpandedClosedRun", Filters(false, false, false, false, true), {{3, 2}},
                       {3, 25, 26, 27}},
        VisibilityCase{"SplitExpandedHidesWait", Filters(false, false, true, false, true), {}, {4, 25, 26, 27}}),
    [](const auto& info) { return info.param.name; });

struct SearchCase {
    std::string name;
    int direction;
    int match;
    std::int32_t start;
    // Listed in the order the search found them, so a backward search has falling lines, while the
    // shown lines are in rising order.
    Lines results;
    Lines shown;
};

class TraceSearchVisibility : public ::testing::TestWithParam<SearchCase> {};

TEST_P(TraceSearchVisibility, ShowOnlyHidesWhatTheSearchCovered)
{
    const SearchCase& c = GetParam();
    CTraceSearchState s;
    s.showOnly = true;
    s.direction = c.direction;
    s.matchValue = c.match;
    s.startLine = c.start;
    s.results = c.results;
    CTraceRowFlags rows(20);
    ApplyTraceSearchVisibility(s, 20, rows);
    EXPECT_EQ(rows.ShownLines(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TraceSearchVisibility,
    ::testing::Values(
        // Forward from 5, no wrap: the lines before 5 stay as they were.
        SearchCase{"ForwardNoWrap", 0, -1, 5, {7, 12}, Join({Range(0, 4), {7, 12}})},
        SearchCase{"ForwardAllBeforeStart", 0, 0, 10, {3, 7}, {3, 7}},
        SearchCase{"ForwardWrappedMidway", 0, 1, 10, {15, 3}, {3, 15}},
        SearchCase{"ForwardWrappedWithAllAfter", 0, 2, 10, {12, 15}, {12, 15}},
        SearchCase{"BackwardNoWrap", 1, -1, 10, {7, 3}, Join({{3, 7}, Range(11, 19)})},
        SearchCase{"BackwardAllAfterStart", 1, 0, 10, {15, 12}, {12, 15}},
        SearchCase{"BackwardWrappedMidway", 1, 1, 10, {7, 15}, {7, 15}},
        SearchCase{"BackwardWrappedWithAllBefore", 1, 2, 10, {7, 3}, {3, 7}}),
    [](const auto& info) { return info.param.name; });

TEST(TraceSearchVisibilityModes, HideHidesTheResultsAndMarkNothing)
{
    CTraceSearchState s;
    s.hide = true;
    s.results = {3, 7};
    CTraceRowFlags rows(10);
    ApplyTraceSearchVisibility(s, 10, rows);
    EXPECT_EQ(rows.ShownLines(), (Lines{0, 1, 2, 4, 5, 6, 8, 9}));
    // The state is used again, so the previous mode has to be switched off before the next is set.
    s.hide = false;
    s.mark = true;
    CTraceRowFlags marked(10);
    ApplyTraceSearchVisibility(s, 10, marked);
    EXPECT_EQ(marked.ShownLines(), Range(0, 9));
    // Show only without results hides nothing.
    s.mark = false;
    s.showOnly = true;
    s.results.clear();
    CTraceRowFlags none(10);
    ApplyTraceSearchVisibility(s, 10, none);
    EXPECT_EQ(none.ShownLines(), Range(0, 9));
}

TEST(TraceGroupCommands, CollapseAllAndExpandAllReachTheirStateOrToggle)
{
    // {collapse before, exceptions, groups} -> Collapse after.
    struct Row { bool collapse; std::size_t ex, groups; bool collapseAll, expandAll; };
    // As many exceptions as groups means that the view is entirely the opposite of its collapse
    // setting. The results describe a view without exceptions: in the last row all groups are
    // closed although collapse is off, and false stands for all open.
    const Row rows[] = {
        {true, 0, 5, false, false},   // all collapsed: Collapse All toggles to open
        {true, 1, 5, true, false},    // one open group: closes it, stays on
        {true, 5, 5, true, true},     // every group opened by an exception: Expand All toggles back
        {false, 0, 5, true, true},    // all open: Expand All toggles to collapsed
        {false, 2, 5, true, false},   // some closed: Collapse All closes all
        {false, 5, 5, false, false},  // every group closed by an exception: Collapse All toggles
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.collapse) + " " + std::to_string(r.ex));
        EXPECT_EQ(CollapseAllResult(r.collapse, r.ex, r.groups), r.collapseAll);
        EXPECT_EQ(ExpandAllResult(r.collapse, r.ex, r.groups), r.expandAll);
    }
    EXPECT_TRUE(AllGroupsCollapsed(true, 0, 5));
    EXPECT_TRUE(AllGroupsCollapsed(false, 5, 5));
    // Four exceptions among five groups leave one group open, so the count must match exactly.
    EXPECT_FALSE(AllGroupsCollapsed(false, 4, 5));
    EXPECT_TRUE(AllGroupsExpanded(false, 0, 5));
    EXPECT_TRUE(AllGroupsExpanded(true, 5, 5));
}

TEST(TraceGroupCommands, GroupStateIsRecordedAgainstTheCollapseSetting)
{
    std::map<std::int32_t, std::int32_t> ex;
    RecordGroupState(ex, true, 6, 6, true);
    EXPECT_EQ(ex, (std::map<std::int32_t, std::int32_t>{{6, 6}}));
    EXPECT_TRUE(IsGroupOpen(ex, true, 6));
    EXPECT_FALSE(IsGroupOpen(ex, true, 12));
    // Closed is the normal state while collapse is on, so the entry is removed instead of being
    // stored as closed.
    RecordGroupState(ex, true, 6, 6, false);
    EXPECT_TRUE(ex.empty());
    // With collapse off the same kind of entry records a closed group. This step relies on the map
    // being empty again, since an entry left from the other setting would change its meaning.
    RecordGroupState(ex, false, 12, 8, false);
    EXPECT_FALSE(IsGroupOpen(ex, false, 12));
    EXPECT_TRUE(IsGroupOpen(ex, false, 6));
}

TEST(TraceFilters, IdleWaitAndBothExcludeOneAnotherSplitTogglesAlone)
{
    CTraceFilterState f;
    ToggleTraceFilter(f, TraceFilter::kWait);
    ToggleTraceFilter(f, TraceFilter::kSplitComp);
    // Switching on idle clears wait, which was set before it, but leaves the split filter as it
    // was.
    ToggleTraceFilter(f, TraceFilter::kIdle);
    EXPECT_TRUE(f.filterIdle);
    EXPECT_FALSE(f.filterWait);
    EXPECT_FALSE(f.filterIdleAndWait);
    EXPECT_TRUE(f.filterSplitComp);
    ToggleTraceFilter(f, TraceFilter::kIdleAndWait);
    EXPECT_FALSE(f.filterIdle);
    EXPECT_TRUE(f.filterIdleAndWait);
    // Toggling the active filter again switches it off and does not bring back the idle filter it
    // replaced.
    ToggleTraceFilter(f, TraceFilter::kIdleAndWait);
    EXPECT_FALSE(f.filterIdleAndWait);
}

TEST(TraceFilters, EnabledByViewModeAndBus)
{
    EXPECT_FALSE(IsTraceFilterEnabled(TraceFilter::kIdle, false, 0, 0));
    EXPECT_TRUE(IsTraceFilterEnabled(TraceFilter::kIdle, false, 1, 3));
    EXPECT_FALSE(IsTraceFilterEnabled(TraceFilter::kIdle, true, 1, 0));
    // This call and the next differ in the last argument alone, so that value decides whether the
    // wait filter is offered. The two split calls below make the same comparison.
    EXPECT_TRUE(IsTraceFilterEnabled(TraceFilter::kWait, false, 2, 1));
    EXPECT_FALSE(IsTraceFilterEnabled(TraceFilter::kWait, false, 2, 3));
    EXPECT_FALSE(IsTraceFilterEnabled(TraceFilter::kIdleAndWait, false, 0, 0));
    EXPECT_TRUE(IsTraceFilterEnabled(TraceFilter::kSplitComp, false, 0, 1));
    EXPECT_FALSE(IsTraceFilterEnabled(TraceFilter::kSplitComp, false, 0, 0));
}

} // namespace

TEST(TraceFilterIndicator, NamesTheFiltersThatHideLines)
{
    struct Case {
        bool hide, show, mark, results, idle, wait, idleWait, split;
        const char* text;
    };
    // The search mode is named before the filters, and several names are joined by commas in a
    // fixed order. Show and hide count only when there are results, whereas the line filters are
    // named without any.
    const Case cases[] = {
        {false, false, false, true, false, false, false, false, ""},
        {false, false, true, true, false, false, false, false, ""},   // Mark All hides nothing
        {false, true, false, true, false, false, false, false, "Filter active: Show Matches"},
        {false, true, false, false, false, false, false, false, ""},  // no results: nothing hidden
        {true, false, false, true, false, false, false, false, "Filter active: Hide Matches"},
        {false, false, false, false, true, false, false, false, "Filter active: Filter Idle"},
        {false, true, false, true, false, true, false, true,
         "Filter active: Show Matches, Filter Wait States, Filter None Split Cycles"},
        {false, false, false, false, false, false, true, false, "Filter active: Filter Wait and Idle"},
    };
    for (const Case& c : cases) {
        CTraceFilterState f;
        f.filterIdle = c.idle;
        f.filterWait = c.wait;
        f.filterIdleAndWait = c.idleWait;
        f.filterSplitComp = c.split;
        CTraceSearchState s;
        s.hide = c.hide;
        s.showOnly = c.show;
        s.mark = c.mark;
        // The two lines are arbitrary, as the text depends on whether there are results and not on
        // which they are.
        if (c.results)
            s.results = {3, 7};
        EXPECT_EQ(TraceFilterIndicator(f, s), c.text) << c.text;
    }
}
