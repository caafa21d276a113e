/*
 * Computes the zoom slider's state and the bar's geometry from plain numbers, keeping no state
 * between calls. New positions from InitialSlider, AttachSpan and ScrollPosition pass through
 * LimitPosition, which takes its upper end from HighestPosition. ZoomFactorOf turns a position
 * into a share of the maximum, and AttachSpan applies such a share to a new maximum.
 */
#include "trace/serial/SerialTimeBarRules.h"

#include "trace/serial/LinkTimeLine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace serialtimebar {

int HighestPosition(const Slider& slider)
{
    // Maximum 1000 with page 50 gives 951.
    return slider.maximum - (slider.page > 1 ? slider.page - 1 : 0);
}

int LimitPosition(const Slider& slider, std::int64_t position)
{
    // Raising the upper end to the minimum keeps the bounds in order, which std::clamp requires.
    const std::int64_t highest = std::max<std::int64_t>(HighestPosition(slider), slider.minimum);
    return int(std::clamp<std::int64_t>(position, slider.minimum, highest));
}

std::int32_t ZoomFactorOf(int position, int maximum, std::int32_t previous)
{
    if (maximum <= 0)
        return previous;
    const float share = float(std::abs(std::int64_t(position))) / float(maximum);
    const float factor = std::floor(share * float(kZoomFactorScale));
    // As a float the largest int32 rounds up to 2^31, so >= catches every factor that the cast
    // could not hold.
    if (factor >= float(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::int32_t(factor);
}

Slider InitialSlider(std::int64_t storedFactor)
{
    Slider slider;
    slider.position = LimitPosition(slider, std::int64_t(kDefaultMaximum) * storedFactor / kZoomFactorScale);
    return slider;
}

Attach AttachSpan(const Slider& current, std::int64_t span, std::int32_t zoomFactor)
{
    Attach out;
    out.slider = current;
    if (span <= 0) {
        out.slider.maximum = kDefaultMaximum;
        out.slider.page = kDefaultPage;
    } else {
        const int steps = linktime::SliderMaximum(span);
        // With an equal maximum the slider stays as it is, and zoomFactor is not applied.
        if (steps == current.maximum)
            return out;
        out.slider.maximum = steps;
        out.slider.page = std::max(out.slider.maximum / 100, 1);
    }
    out.sliderChanged = true;
    out.slider.minimum = 1;
    const float position = std::floor(float(zoomFactor) * float(out.slider.maximum) / float(kZoomFactorScale));
    // Clamping first keeps the float within what the integer cast can hold; LimitPosition then
    // sets the real bounds.
    out.slider.position = LimitPosition(out.slider, std::int64_t(std::clamp(position, -1.0f, 4294967296.0f)));
    return out;
}

std::optional<int> ScrollPosition(const Slider& slider, int code, int tracked, bool hasSpan)
{
    if (!hasSpan)
        return std::nullopt;
    const std::int64_t at = slider.position;
    std::int64_t to = at;
    switch (code) {
    case kLineLeft: to = at - 1; break;
    case kLineRight: to = at + 1; break;
    case kPageLeft: to = at - slider.page; break;
    case kPageRight: to = at + slider.page; break;
    case kThumbPosition:
    case kThumbTrack: to = tracked; break;
    default: return std::nullopt;
    }
    // Limiting comes before the comparison, so a step right from the highest position yields no
    // value.
    const int limited = LimitPosition(slider, to);
    if (limited == slider.position)
        return std::nullopt;
    return limited;
}

Layout LayOut(const Metrics& m, int width, int height)
{
    Layout out;
    const int a = m.labelWidth, v = m.valueWidth, d = m.legendWidth, t = m.textHeight;
    const int top = t + 8;
    // The top row: a label slot and a value slot per step.
    const int step = a + v + 12;
    const auto label = [&](int k) { return Rect{k * step + 4, 2, a + 4, t + 4}; };
    // A value starts where its label ends, at a + 8 within the step, and ends at a + v + 12, where
    // the next step begins.
    const auto value = [&](int k) { return Rect{k * step + a + 8, 0, v + 4, t + 4}; };
    out.zoomLabel = label(0);
    out.slider = value(0);
    for (int i = 0; i < 2; ++i) {
        out.timeLabels[i] = label(1 + i);
        out.timeValues[i] = value(1 + i);
    }
    out.packetLabel = label(3);
    out.packetValue = value(3);

    // The legend: rows of the time line's pitch, each label centred on its row.
    const int column = d + 8;
    const int pitch = (height - top - 16) / 8;
    out.rowPitch = pitch;
    // Everything is doubled so that half a row stays an integer until the one division. With top
    // 20, pitch 20 and text height 12, row 1 spans 56 to 76 and its label starts at (72 + 60 - 12)
    // / 2 = 60.
    const auto rowTop = [&](int row) { return (2 * (top + 16) + (2 * row + 1) * pitch - t) / 2; };
    out.directionLabels[0] = Rect{0, rowTop(1), column, t};
    out.directionLabels[1] = Rect{0, rowTop(5), column, t};
    // Rows lower than the text would make neighbouring labels overlap.
    out.classLabelsShown = pitch >= t;
    for (int row = 0; row < 8; ++row)
        out.classLabels[row] = out.classLabelsShown ? Rect{column, rowTop(row), column, t} : kHidden;

    const int lineX = 2 * column + 2;
    out.timeLine = Rect{lineX, top, std::max(width - lineX, 0), std::max(height - top, 0)};
    return out;
}

} // namespace serialtimebar
