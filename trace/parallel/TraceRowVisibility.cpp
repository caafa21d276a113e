#include "trace/parallel/TraceRowVisibility.h"

#include <algorithm>
#include <cstdint>

namespace {

const std::vector<CTraceRun> kNoTraceRuns;

const std::vector<CTraceRun>& RunsOr(const std::vector<CTraceRun>* runs)
{
    return runs ? *runs : kNoTraceRuns;
}

// Hides or shows the inclusive line range [a, b]; nothing when b < a.
void SetLineRange(ITraceRowSink& sink, std::int64_t a, std::int64_t b, bool shown)
{
    if (b < a || a < 0)
        return;
    sink.SetRows(a, b - a + 1, shown);
}

// The first run of a list whose first sample lies after `sample`.
std::vector<CTraceRun>::const_iterator FirstRunAfter(const std::vector<CTraceRun>& runs, std::uint32_t sample)
{
    return std::upper_bound(runs.begin(), runs.end(), sample,
                            [](std::uint32_t s, const CTraceRun& r) { return s < r.first; });
}

// Hides the runs that begin after `first` (absolute) and, when `stopAtEnd`,
// ends the scan at the first run that ends beyond first + count.
void HideRunsInside(ITraceRowSink& sink, const std::vector<CTraceRun>& runs, std::uint32_t firstSample,
                    std::uint32_t first, std::uint64_t count, bool stopAtEnd)
{
    const std::uint64_t end = std::uint64_t(first) + count;
    for (auto it = FirstRunAfter(runs, first); it != runs.end(); ++it) {
        if (stopAtEnd && std::uint64_t(it->first) + it->count > end)
            break;
        sink.SetRows(std::int64_t(it->first) - firstSample, it->count, false);
    }
}

void HideAllRuns(ITraceRowSink& sink, const std::vector<CTraceRun>& runs, std::uint32_t firstSample)
{
    for (const CTraceRun& r : runs)
        sink.SetRows(std::int64_t(r.first) - firstSample, r.count, false);
}

bool HidesWait(const CTraceFilterState& f)
{
    return f.filterWait || f.filterIdleAndWait;
}

bool HidesIdle(const CTraceFilterState& f)
{
    return f.filterIdle || f.filterIdleAndWait;
}

void ShowOnlyForward(const CTraceSearchState& s, std::int64_t lines, ITraceRowSink& sink)
{
    const auto& r = s.results;
    const std::int64_t n = static_cast<std::int64_t>(r.size());
    const std::int64_t m = std::clamp<std::int64_t>(s.matchValue, -1, n);
    const std::int64_t start = s.startLine;
    if (m == 0) {
        SetLineRange(sink, start, lines - 1, false);
        SetLineRange(sink, 0, std::int64_t(r[0]) - 1, false);
    } else {
        SetLineRange(sink, start, std::int64_t(r[0]) - 1, false);
    }
    for (std::int64_t i = 1; i < n; ++i) {
        const std::int64_t p = r[i - 1], c = r[i];
        if (c > p) {
            SetLineRange(sink, p + 1, c - 1, false);
        } else if (c < p) {
            SetLineRange(sink, p + 1, lines - 1, false);
            SetLineRange(sink, 0, c - 1, false);
        }
    }
    const std::int64_t p = r[n - 1];
    if (m == -1 || m == n) {
        SetLineRange(sink, p + 1, lines - 1, false);
        if (m == n)
            SetLineRange(sink, 0, start - 1, false);
    } else {
        SetLineRange(sink, p + 1, start - 1, false);
    }
}

void ShowOnlyBackward(const CTraceSearchState& s, std::int64_t lines, ITraceRowSink& sink)
{
    const auto& r = s.results;
    const std::int64_t n = static_cast<std::int64_t>(r.size());
    const std::int64_t m = std::clamp<std::int64_t>(s.matchValue, -1, n);
    const std::int64_t start = s.startLine;
    if (m == 0) {
        SetLineRange(sink, 0, start, false);
        SetLineRange(sink, std::int64_t(r[0]) + 1, lines - 1, false);
    } else {
        SetLineRange(sink, std::int64_t(r[0]) + 1, start, false);
    }
    for (std::int64_t i = 1; i < n; ++i) {
        const std::int64_t p = r[i - 1], c = r[i];
        if (c < p) {
            SetLineRange(sink, c + 1, p - 1, false);
        } else if (c > p) {
            SetLineRange(sink, 0, p - 1, false);
            SetLineRange(sink, c + 1, lines - 1, false);
        }
    }
    const std::int64_t p = r[n - 1];
    if (m == -1 || m == n) {
        SetLineRange(sink, 0, p - 1, false);
        if (m == n)
            SetLineRange(sink, start + 1, lines - 1, false);
    } else {
        SetLineRange(sink, start + 1, p - 1, false);
    }
}

} // namespace

void ApplyTraceSearchVisibility(const CTraceSearchState& search, std::int64_t lineCount, ITraceRowSink& sink)
{
    if (search.hide) {
        for (std::int32_t line : search.results)
            sink.SetRows(line, 1, false);
        return;
    }
    if (search.showOnly && !search.results.empty()) {
        if (search.direction == 0)
            ShowOnlyForward(search, lineCount, sink);
        else
            ShowOnlyBackward(search, lineCount, sink);
    }
}

void ApplyTraceRowVisibility(const CTraceVisibilityInput& in, ITraceRowSink& sink)
{
    static const std::map<std::int32_t, std::int32_t> kNoExceptions;
    const auto& exceptions = in.exceptions ? *in.exceptions : kNoExceptions;
    const auto& idle = RunsOr(in.idle);
    const auto& wait = RunsOr(in.wait);
    const CTraceFilterState& f = in.filters;
    const std::uint32_t first = in.firstSample;
    auto applySearch = [&] {
        if (in.search)
            ApplyTraceSearchVisibility(*in.search, in.lineCount, sink);
    };

    sink.ResetAll(!(f.collapse || f.filterSplitComp));

    if (f.filterSplitComp) {
        bool any = false;
        for (const std::vector<CTraceRun>* list : {in.split1, in.split2}) {
            for (const CTraceRun& run : RunsOr(list)) {
                any = true;
                const std::int64_t row = std::int64_t(run.first) - first;
                const bool excepted = row >= 0 && row <= INT32_MAX && exceptions.count(std::int32_t(row)) != 0;
                if (f.collapse) {
                    sink.SetRows(row, excepted ? run.count : 1, true);
                    if (HidesWait(f))
                        HideRunsInside(sink, wait, first, run.first, run.count, true);
                    if (HidesIdle(f))
                        HideRunsInside(sink, idle, first, run.first, run.count, true);
                } else {
                    sink.SetRows(row, excepted ? 1 : run.count, true);
                }
            }
        }
        if (!f.collapse) {
            if (HidesWait(f))
                HideAllRuns(sink, wait, first);
            if (HidesIdle(f))
                HideAllRuns(sink, idle, first);
        }
        // With Collapse on the search applies after each split run; as it
        // only hides, once after the last one gives the same rows.
        if (!f.collapse || any)
            applySearch();
        return;
    }

    if (f.collapse) {
        const TraceRunVisitor showFirstLine = [&](const CTraceRun& g) {
            sink.SetRows(std::int64_t(g.first) - first, 1, true);
        };
        if (in.eachGroup)
            in.eachGroup(showFirstLine);
        else
            for (const CTraceRun& g : RunsOr(in.groups))
                showFirstLine(g);
        for (const auto& [line, count] : exceptions) {
            if (count > 1)
                sink.SetRows(std::int64_t(line) + 1, count - 1, true);
            const std::uint32_t groupFirst = first + static_cast<std::uint32_t>(line < 0 ? 0 : line);
            const std::uint64_t groupCount = count < 0 ? 0 : std::uint64_t(count);
            if (HidesWait(f))
                HideRunsInside(sink, wait, first, groupFirst, groupCount, true);
            if (HidesIdle(f))
                HideRunsInside(sink, idle, first, groupFirst, groupCount, in.busKind == 0 || in.busKind == 1);
        }
    } else {
        for (const auto& [line, count] : exceptions)
            if (count > 1)
                sink.SetRows(std::int64_t(line) + 1, count - 1, false);
        if (HidesWait(f))
            HideAllRuns(sink, wait, first);
        if (HidesIdle(f))
            HideAllRuns(sink, idle, first);
    }
    applySearch();
}

void CTraceRowFlags::ResetAll(bool shown)
{
    std::fill(shown_.begin(), shown_.end(), shown);
}

void CTraceRowFlags::SetRows(std::int64_t first, std::int64_t count, bool shown)
{
    const std::int64_t size = static_cast<std::int64_t>(shown_.size());
    if (first < 0 || count <= 0 || first >= size)
        return;
    const std::int64_t end = std::min(size, first + count);
    std::fill(shown_.begin() + first, shown_.begin() + end, shown);
}

std::vector<std::int32_t> CTraceRowFlags::ShownLines() const
{
    std::vector<std::int32_t> lines;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (shown_[i])
            lines.push_back(static_cast<std::int32_t>(i));
    return lines;
}

bool CollapseAllResult(bool collapse, std::size_t exceptionCount, std::size_t groupCount)
{
    if (collapse)
        return exceptionCount != 0;
    return !(groupCount != 0 && exceptionCount == groupCount);
}

bool ExpandAllResult(bool collapse, std::size_t exceptionCount, std::size_t groupCount)
{
    if (collapse)
        return groupCount != 0 && exceptionCount == groupCount;
    return exceptionCount == 0;
}

bool AllGroupsCollapsed(bool collapse, std::size_t exceptionCount, std::size_t groupCount)
{
    return collapse ? exceptionCount == 0 : exceptionCount == groupCount;
}

bool AllGroupsExpanded(bool collapse, std::size_t exceptionCount, std::size_t groupCount)
{
    return collapse ? exceptionCount == groupCount : exceptionCount == 0;
}

void RecordGroupState(std::map<std::int32_t, std::int32_t>& exceptions, bool collapse, std::int32_t line,
                      std::int32_t count, bool expand)
{
    if (expand == collapse)
        exceptions[line] = count;
    else
        exceptions.erase(line);
}

bool IsGroupOpen(const std::map<std::int32_t, std::int32_t>& exceptions, bool collapse, std::int32_t line)
{
    const bool listed = exceptions.count(line) != 0;
    return collapse ? listed : !listed;
}

void ToggleTraceFilter(CTraceFilterState& f, TraceFilter filter)
{
    switch (filter) {
    case TraceFilter::kIdle:
        f.filterWait = f.filterIdleAndWait = false;
        f.filterIdle = !f.filterIdle;
        break;
    case TraceFilter::kWait:
        f.filterIdle = f.filterIdleAndWait = false;
        f.filterWait = !f.filterWait;
        break;
    case TraceFilter::kIdleAndWait:
        f.filterIdle = f.filterWait = false;
        f.filterIdleAndWait = !f.filterIdleAndWait;
        break;
    case TraceFilter::kSplitComp:
        f.filterSplitComp = !f.filterSplitComp;
        break;
    }
}

bool IsTraceFilterEnabled(TraceFilter filter, bool waveformView, std::uint32_t samplingMode, int busKind)
{
    if (waveformView)
        return false;
    switch (filter) {
    case TraceFilter::kIdle:
        return samplingMode != 0;
    case TraceFilter::kWait:
    case TraceFilter::kIdleAndWait:
        return samplingMode != 0 && (busKind == 0 || busKind == 1);
    case TraceFilter::kSplitComp:
        return busKind == 1;
    }
    return false;
}

std::string TraceFilterIndicator(const CTraceFilterState& filters, const CTraceSearchState& search)
{
    std::vector<const char*> names;
    const bool results = !search.results.empty();
    if (search.showOnly && results)
        names.push_back("Show Matches");
    if (search.hide && results)
        names.push_back("Hide Matches");
    if (filters.filterIdle)
        names.push_back("Filter Idle");
    if (filters.filterWait)
        names.push_back("Filter Wait States");
    if (filters.filterIdleAndWait)
        names.push_back("Filter Wait and Idle");
    if (filters.filterSplitComp)
        names.push_back("Filter None Split Cycles");
    if (names.empty())
        return {};
    std::string text = "Filter active: ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + std::string(names[i]);
    return text;
}
