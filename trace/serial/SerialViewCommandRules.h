#pragma once
// Rules of the serial trace view's position and display commands that do
// not need the windows: zoom steps, the absolute-time-zero checks and the
// bookmark steps.

#include <cstdint>
#include <optional>
#include <vector>

namespace serialview {

inline constexpr int kZoomMin = 40;
inline constexpr int kZoomMax = 180;
inline constexpr int kZoomStep = 20;
inline constexpr std::int64_t kAbsTimeAsRecorded = -2;
inline constexpr const char* kNoBookmarksText = "Warning: No bookmarks defined";
inline constexpr const char* kTriggerOutsideText = "Warning: Trigger line is outside trace";

// Zoom In (in) or Out: by 20 within 40..180.
int ZoomStep(int zoom, bool in);
bool ZoomEnabled(int zoom, bool in);

// The checks of 34309 (first packet), 34311 (trigger packet) and 34313 (as recorded).
struct AbsTimeChecks {
    bool first = false;
    bool trigger = false;
    bool recorded = false;
};
AbsTimeChecks AbsTimeZeroChecks(std::int64_t absTimeZero, std::int64_t triggerPacket);

// Next (forward) or previous bookmark from the current row among the sorted
// rows; past the last (first) it wraps. None without bookmarks.
std::optional<std::int64_t> StepBookmark(const std::vector<std::int64_t>& rows, std::int64_t current, bool forward);

}  // namespace serialview
