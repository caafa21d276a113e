#pragma once
// What a search from the sheet's field-pattern page and the frame's next or
// previous match do to a setup before anything reaches a view, a trace or
// the instrument: the options the setup takes, the enabled patterns, the
// searcher, the start position and the block with its head words.

#include "search/SearchRequest.h"
#include "search/SearchSheetRules.h"

#include <cstdint>
#include <string>
#include <vector>

class CSearchSetup;

namespace searchplan {

// Device commands of an instrument search.
inline constexpr std::uint32_t kCmdTraceSearch = 306;   // a find
inline constexpr std::uint32_t kCmdTraceFilter = 307;   // hide, show, mark all

struct Plan {
    std::string error;                 // a message box text; nothing else happens
    bool instrument = false;           // the instrument searches (else the trace)
    std::uint32_t command = 0;         // 306 or 307 when the instrument searches
    std::uint64_t position = 0;        // absolute start position
    std::int64_t relativePosition = 0; // position less the trace's first line
    std::vector<std::uint8_t> block;   // empty: nothing to search
    // A find that starts at the end of the trace in its direction without
    // wrap-around: the caller says so and searches nothing.
    bool atEnd = false;
};

// The page's search (kind 1 find, 2 hide, 3 show, 4 mark all). The setup
// takes direction, start-from, wrap and use-patterns, and the enabled flags
// of checkedRows (one per pattern; missing rows unchecked). No checked row:
// "No trace search patterns defined!". Hide, show and mark all cover the
// whole trace: their block always wraps.
Plan PlanPageSearch(CSearchSetup& setup, int kind, const std::vector<bool>& checkedRows,
                    const searchsheet::StartFacts& start, const searchrequest::InstrumentState& hardware);

// The frame's next (backward false) or previous match. No setup: "No
// Search Pattern Defined!". The start row is the lowest active marker's
// (markerRows by slot 0..4), stepped once; the setup takes the direction
// and the marker selector as its start-from.
struct NextMatchFacts {
    bool backward = false;
    std::uint32_t markerMask = 0;
    std::int64_t markerRows[5] = {0, 0, 0, 0, 0};
    std::int64_t rows = 0;
    std::uint64_t first = 0;
    searchrequest::InstrumentState hardware;
};
Plan PlanNextMatch(CSearchSetup* setup, const NextMatchFacts& facts);

} // namespace searchplan
