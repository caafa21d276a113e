/*
 * Turns three show flags and the trace's counters into a search request, and a search mode into
 * what the display does with the results. FilterMode picks the mode; FilterMasks gathers the codes
 * to hide into one word per class, and FilterRequest writes those words into the request's bytes.
 * SearchDisplayOf and FoundTargetRow serve the other end, once results exist. No state is kept
 * between calls; the pieces agree through the class order, which indexes each per-class array.
 */
#include "trace/serial/SerialClassFilter.h"

#include "trace/serial/SerialPacketKind.h"

namespace serialfilter {

namespace {

// Class bits that FilterMasks combines with a 5-bit code. The order must match the Class enum and
// the counter tables, since one index serves them all.
constexpr std::array<std::uint16_t, 4> kKindClass = {serialkind::kClassTlp, serialkind::kClassDllp,
                                                     serialkind::kClassOrderedSet, serialkind::kClassLinkEvent};

// Writes the least significant byte first, so 0x01020304 is stored as 04 03 02 01. The caller must
// have sized the buffer to hold at + 4 bytes.
void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

int FilterMode(bool showTlp, bool showDllp, bool showPlp)
{
    if (showTlp && showDllp && showPlp)
        return kReset;
    if (!showTlp && !showDllp && !showPlp)
        return kHideEverything;
    return kHideMatches;
}

std::uint32_t ClassTotal(const std::array<std::uint32_t, 60>& counters, int cls)
{
    if (cls < 0 || cls > 3)
        return 0;
    return counters[kClassTotalCounter[static_cast<std::size_t>(cls)]];
}

std::array<std::uint32_t, serialsearch::kClassCount> FilterMasks(const std::array<std::uint32_t, 60>& counters,
                                                                 bool showTlp, bool showDllp, bool showPlp)
{
    // The last entry is constant, so link event codes get a mask even with all three classes
    // shown; FilterMode answers kReset for that case.
    const std::array<bool, 4> hidden = {!showTlp, !showDllp, !showPlp, true};
    std::array<std::uint32_t, serialsearch::kClassCount> masks{};
    for (std::size_t i = 0; i < masks.size(); ++i) {
        if (!hidden[i])
            continue;
        for (std::uint32_t code = 0; code < 32; ++code) {
            const int counter =
                serialkind::CounterIndexOf(static_cast<std::uint16_t>(kKindClass[i] | code));
            // Leaves out the class total itself: for class 1 only counters 21 to 37 pass. The
            // casts keep the comparison signed, so a negative index is dropped too and cannot
            // reach the array.
            if (counter <= static_cast<int>(kClassTotalCounter[i]) || counter > static_cast<int>(kClassLastCounter[i]))
                continue;
            // A code past the class's counters has none; code 0 shares the reserved counter.
            if (counters[static_cast<std::size_t>(counter)] != 0)
                masks[i] |= 1u << code;
        }
    }
    return masks;
}

std::vector<std::uint8_t> FilterRequest(std::uint32_t start,
                                        const std::array<std::uint32_t, serialsearch::kClassCount>& masks)
{
    std::vector<std::uint8_t> bytes(serialsearch::kHeadSize, 0);
    PutWord(bytes, serialsearch::kOffStart, start);
    PutWord(bytes, serialsearch::kOffWrap, 0);
    PutWord(bytes, serialsearch::kOffBackward, 0);      // the setup's first search option
    PutWord(bytes, serialsearch::kOffDirection, 2);     // the second: both directions
    for (std::size_t i = 0; i < masks.size(); ++i)
        PutWord(bytes, serialsearch::kOffCodeMasks + 4 * i, masks[i]);
    PutWord(bytes, serialsearch::kOffPatternCount, 0);
    return bytes;
}

SearchDisplay SearchDisplayOf(int mode)
{
    SearchDisplay d;
    switch (mode) {
    case kReset: d.passed = true; d.resetFilter = true; break;
    case kFindNext: d.passed = true; d.resetFilter = true; d.goToFound = true; break;
    case kHideMatches: d.passed = true; d.hide = true; break;
    case kShowOnlyMatches: d.passed = true; d.showOnly = true; d.resetFilter = true; d.goToFound = true; break;
    case kHighlightMatches: d.passed = true; d.highlight = true; d.resetFilter = true; d.goToFound = true; break;
    // A compare leaves passed unset: it moves the view without handing over a found list.
    case kCompare: d.goToFound = true; d.uncentered = true; break;
    // Like kHideMatches this leaves resetFilter unset, so the class choice that led here survives.
    case kHideEverything: d.passed = true; d.hide = true; d.showOnly = true; break;
    default: break;   // 5, 7 and anything else: nothing
    }
    return d;
}

std::int64_t FoundTargetRow(const std::array<std::int64_t, 3>& rows, std::int64_t current, bool backward)
{
    if (backward) {
        int n = 2;
        // With rows {10, 20, -1} and current 20, the unset slot and the 20 are skipped and 10 is
        // returned. Slot 0 is the fallback, whatever it holds.
        while (n > 0 && (rows[static_cast<std::size_t>(n)] < 0 || rows[static_cast<std::size_t>(n)] >= current))
            --n;
        return rows[static_cast<std::size_t>(n)];
    }
    int n = 0;
    // With rows {10, 20, 30} and current 20 this returns 30. It stops before an unset slot, so
    // {10, 20, -1} with current 25 still gives 20.
    while (n < 2 && rows[static_cast<std::size_t>(n + 1)] >= 0 && rows[static_cast<std::size_t>(n)] <= current)
        ++n;
    return rows[static_cast<std::size_t>(n)];
}

} // namespace serialfilter
