#pragma once
// The packet distribution bar's arithmetic without widgets: its zoom slider
// (range, page, position and the zoom factor kept in the settings), the
// slider's scroll codes, attaching a trace of a span, and the layout of the
// bar's labels, value fields and time line.
//
// The slider keeps a scroll-bar record: positions run from the minimum to
// the highest position, the maximum less the page but one (the page counts
// only when it is above 1).

#include <cstdint>
#include <optional>

namespace serialtimebar {

inline constexpr int kDefaultMaximum = 1000;
inline constexpr int kDefaultPage = 50;
inline constexpr std::int32_t kZoomFactorScale = 100000000;   // 10^8: the whole range

struct Slider {
    int minimum = 1;
    int maximum = kDefaultMaximum;
    int page = kDefaultPage;
    int position = 1;
    bool operator==(const Slider&) const = default;
};

// The highest position: maximum - (page - 1), the page only when above 1.
int HighestPosition(const Slider& slider);
// position limited to minimum .. highest.
int LimitPosition(const Slider& slider, std::int64_t position);

// The zoom factor of a position: floor(|position| / maximum * 10^8) in
// single precision; the previous factor when the maximum is not positive.
std::int32_t ZoomFactorOf(int position, int maximum, std::int32_t previous);

// The slider of a new bar: 1 .. 1000, page 50, at floor(1000 * factor /
// 10^8) limited to the positions (a stored factor out of range is limited).
Slider InitialSlider(std::int64_t storedFactor);

// Attaching a trace of span view units to the slider as it is.
struct Attach {
    Slider slider;
    // false: the maximum did not change, only the time line is attached.
    bool sliderChanged = false;
};
// A span of 0 or less: 1000 and page 50. Otherwise the maximum floor(span /
// 32), at least 1 (a span under 32 would give 0 and divide by it later)
// and at most 2^31 - 1, the page max(maximum / 100, 1); the position
// floor(factor * maximum / 10^8) in single precision, limited.
Attach AttachSpan(const Slider& current, std::int64_t span, std::int32_t zoomFactor);

// The slider's scroll codes, as a horizontal scroll bar sends them.
enum ScrollCode {
    kLineLeft = 0,
    kLineRight = 1,
    kPageLeft = 2,
    kPageRight = 3,
    kThumbPosition = 4,
    kThumbTrack = 5,
    kLeft = 6,
    kRight = 7,
    kEndScroll = 8
};
// The new position of a scroll code (tracked: the thumb's position), or
// none: without a span, for a code that does not move it, or when the
// limited position is the current one.
std::optional<int> ScrollPosition(const Slider& slider, int code, int tracked, bool hasSpan);

// ---- Layout.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};
inline constexpr Rect kHidden{-1, -1, 0, 0};

// Text widths in the bar's font: a "High Time:", v the widest time
// "-0 000.000 000 000s", d "Down:", t the text height.
struct Metrics {
    int labelWidth = 0;   // a
    int valueWidth = 0;   // v
    int legendWidth = 0;  // d
    int textHeight = 0;   // t
};

struct Layout {
    Rect zoomLabel, slider;
    Rect timeLabels[2], timeValues[2];
    Rect packetLabel, packetValue;
    Rect directionLabels[2];     // "  Up", "Down"
    Rect classLabels[8];         // upstream TLP, DLLP, PLP, OTHER, then downstream
    Rect timeLine;
    int rowPitch = 0;            // c, the time line's row height
    bool classLabelsShown = true;
};
// The bar laid out in a client area of width x height.
Layout LayOut(const Metrics& m, int width, int height);

} // namespace serialtimebar
