#pragma once
// Which lines of a parallel-bus trace the list view shows: collapsed groups,
// the opened or closed exceptions, the idle, wait and split-cycle filters and
// the hide and show-only search modes turn into row heights (0 hidden). The
// rules work on runs of lines and write ranges into a sink, so a trace of
// millions of lines costs one write per run, not one per line.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A run of samples as the trace keeps it: absolute first sample and count.
struct CTraceRun {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

// Receives the rows' shown state. Ranges that start before row 0 are
// refused; ranges running past the last row are clipped by the sink.
class ITraceRowSink {
public:
    virtual ~ITraceRowSink() = default;
    // Every row takes the default: shown or hidden.
    virtual void ResetAll(bool shown) = 0;
    virtual void SetRows(std::int64_t first, std::int64_t count, bool shown) = 0;
};

// The search state the grid keeps for the hide, show-only and mark modes.
struct CTraceSearchState {
    bool hide = false;
    bool showOnly = false;
    bool mark = false;
    int direction = 0;          // 0 forward, 1 backward
    int matchValue = -1;        // results found before the search wrapped; -1 no wrap
    std::int64_t startLine = 0;
    std::vector<std::int32_t> results;   // in the order the search found them
};

struct CTraceFilterState {
    bool collapse = true;
    bool filterIdle = false;
    bool filterWait = false;
    bool filterIdleAndWait = false;
    bool filterSplitComp = false;
};

// Hands each run of a list, in order, to the visitor (a list read piece by
// piece, never held whole).
using TraceRunVisitor = std::function<void(const CTraceRun&)>;
using TraceRunSource = std::function<void(const TraceRunVisitor&)>;

struct CTraceVisibilityInput {
    std::uint32_t firstSample = 0;
    std::int64_t lineCount = 0;
    int busKind = 0;   // the bus model's type: 0 PCI, 1 PCI-X, 3 VME
    CTraceFilterState filters;
    const std::vector<CTraceRun>* groups = nullptr;
    TraceRunSource eachGroup;   // when set, the groups come from it instead
    const std::vector<CTraceRun>* idle = nullptr;
    const std::vector<CTraceRun>* wait = nullptr;
    const std::vector<CTraceRun>* split1 = nullptr;
    const std::vector<CTraceRun>* split2 = nullptr;
    const std::map<std::int32_t, std::int32_t>* exceptions = nullptr;   // group's first row -> line count
    const CTraceSearchState* search = nullptr;
};

// Applies every rule in order (the grid's RefreshRows without the painting).
void ApplyTraceRowVisibility(const CTraceVisibilityInput& input, ITraceRowSink& sink);
// Only the search modes (hide, show only); mark hides nothing.
void ApplyTraceSearchVisibility(const CTraceSearchState& search, std::int64_t lineCount, ITraceRowSink& sink);

// A sink over a plain vector of shown flags (tests, small traces).
class CTraceRowFlags : public ITraceRowSink {
public:
    explicit CTraceRowFlags(std::int64_t lines) : shown_(static_cast<std::size_t>(lines), true) {}
    void ResetAll(bool shown) override;
    void SetRows(std::int64_t first, std::int64_t count, bool shown) override;
    const std::vector<bool>& Shown() const { return shown_; }
    std::vector<std::int32_t> ShownLines() const;

private:
    std::vector<bool> shown_;
};

// Collapse All and Expand All: the new Collapse setting; the caller then
// clears the exceptions and refreshes the rows.
bool CollapseAllResult(bool collapse, std::size_t exceptionCount, std::size_t groupCount);
bool ExpandAllResult(bool collapse, std::size_t exceptionCount, std::size_t groupCount);
// Whether every group is collapsed or every group open.
bool AllGroupsCollapsed(bool collapse, std::size_t exceptionCount, std::size_t groupCount);
bool AllGroupsExpanded(bool collapse, std::size_t exceptionCount, std::size_t groupCount);
// Records the state of one group against the Collapse setting.
void RecordGroupState(std::map<std::int32_t, std::int32_t>& exceptions, bool collapse, std::int32_t line,
                      std::int32_t count, bool expand);
bool IsGroupOpen(const std::map<std::int32_t, std::int32_t>& exceptions, bool collapse, std::int32_t line);

// The filter commands: idle, wait and idle-and-wait exclude one another,
// the split filter toggles alone.
enum class TraceFilter { kIdle, kWait, kIdleAndWait, kSplitComp };
void ToggleTraceFilter(CTraceFilterState& filters, TraceFilter filter);
// Whether a filter command is enabled for the trace (list view only).
bool IsTraceFilterEnabled(TraceFilter filter, bool waveformView, std::uint32_t samplingMode, int busKind);

// The view's word that lines are filtered out of the list view, empty when
// none is: "Filter active: " and the active filters' names (the search
// modes that hide lines, then the idle, wait and split filters).
std::string TraceFilterIndicator(const CTraceFilterState& filters, const CTraceSearchState& search);
