#pragma once
// The packet class filter of the serial trace view (hide TLP, DLLP and PLP
// packets) and what a search's results do to the display in use. The
// filter is a search that hides its matches: the packets of every hidden
// class, and the other packets (link events) whenever anything is hidden,
// of the codes the trace's counters say it holds. All three hidden hides
// everything without a search; none hidden removes the filter.

#include "trace/serial/SerialSearchRequest.h"

#include <array>
#include <cstdint>
#include <vector>

namespace serialfilter {

// The view's search modes (what the expected results are for).
enum Mode : int {
    kReset = 0, kFindNext = 1, kHideMatches = 2, kShowOnlyMatches = 3, kHighlightMatches = 4,
    kCompare = 6, kHideEverything = 8
};
// The classes the filter hides, in the search request's class order.
enum Class : int { kTlp = 0, kDllp = 1, kPlp = 2, kOther = 3 };
// The header counters: each class's total and its last counter.
inline constexpr std::array<std::uint32_t, 4> kClassTotalCounter = {0, 20, 38, 50};
inline constexpr std::array<std::uint32_t, 4> kClassLastCounter = {19, 37, 45, 53};

// 0 (remove the filter) with all three shown, 8 with none, else 2.
int FilterMode(bool showTlp, bool showDllp, bool showPlp);
// The class's total in the trace's counters (60 header counters).
std::uint32_t ClassTotal(const std::array<std::uint32_t, 60>& counters, int cls);
// The kind search's code masks: bit c of class i when the trace counts
// packets of code c and class i is hidden (class 3 always).
std::array<std::uint32_t, serialsearch::kClassCount> FilterMasks(const std::array<std::uint32_t, 60>& counters,
                                                                 bool showTlp, bool showDllp, bool showPlp);
// The filter's request: a kind search from start (no wrap, forward, both
// directions) with the masks.
std::vector<std::uint8_t> FilterRequest(std::uint32_t start,
                                        const std::array<std::uint32_t, serialsearch::kClassCount>& masks);

// What a search mode's results do: whether the display takes the found
// list and with which flags, whether the class filter goes back to all
// shown, and whether the view then goes to the first found row (centred,
// or uncentred for a compare).
struct SearchDisplay {
    bool passed = false;
    bool hide = false, showOnly = false, highlight = false;
    bool resetFilter = false;
    bool goToFound = false;
    bool uncentered = false;
    bool operator==(const SearchDisplay&) const = default;
};
SearchDisplay SearchDisplayOf(int mode);

// The packet display's target row of a found packet among its rows in the
// current layer (rows[n]: the packet's n-th row, up to three, -1 none):
// backward from the third row down while it is not before the current row,
// forward from the first up while it is not after it.
std::int64_t FoundTargetRow(const std::array<std::int64_t, 3>& rows, std::int64_t current, bool backward);

} // namespace serialfilter
