// The packet distribution bar's arithmetic: the slider of a new bar and of
// an attached span (3200 -> maximum 100, page 1, a zoom factor of 5*10^7 at
// 50; beyond 2^31 * 32 the 31-bit maximum; under 32 a maximum of 1), the
// zoom factor of a position, the scroll codes and the layout (a low bar
// hides only the class labels).
#include "trace/serial/SerialTimeBarRules.h"

#include <gtest/gtest.h>

#include <limits>

using namespace serialtimebar;

namespace {

// 2^31 - 1 = 2147483647, the largest maximum a slider can take; longer spans are limited to it.
constexpr int kMax31 = std::numeric_limits<std::int32_t>::max();

// Takes four ints in a row, in the order minimum, maximum, page, position, so a swapped pair in a
// table below compiles unnoticed.
Slider MakeSlider(int minimum, int maximum, int page, int position)
{
    Slider s;
    s.minimum = minimum;
    s.maximum = maximum;
    s.page = page;
    s.position = position;
    return s;
}

} // namespace

// The position is the stored factor's share of 100000000 applied to the maximum: 50000000 gives
// 500, and 123456 gives 1.23, cut to 1. The result is then held between the minimum and the
// highest position, maximum - page + 1 = 1000 - 50 + 1 = 951, which is why the full factor does
// not reach 1000.
TEST(SerialTimeBarRules, ANewBarsSliderRunsFrom1To1000AtTheStoredFactor)
{
    const struct {
        const char* name;
        std::int64_t factor;
        int position;
    } cases[] = {
        {"no factor stored", 0, 1},
        {"half way", 50000000, 500},
        {"a small factor", 123456, 1},
        {"the whole range: the highest position", 100000000, 951},
        {"beyond the range: limited", 300000000, 951},
        {"negative: limited", -5, 1},
    };
    for (const auto& c : cases) {
        const Slider s = InitialSlider(c.factor);
        EXPECT_EQ(s.minimum, 1) << c.name;
        EXPECT_EQ(s.maximum, 1000) << c.name;
        EXPECT_EQ(s.page, 50) << c.name;
        EXPECT_EQ(s.position, c.position) << c.name;
    }
}

// The maximum is the span divided by 32 without remainder, and the page a hundredth of it, at
// least 1: 64000 gives 2000 and 20, so the highest position is 2000 - 20 + 1 = 1981. A span of
// zero or less falls back to the range of a new bar, yet still places the slider by the factor.
TEST(SerialTimeBarRules, AttachingASpanSetsMaximumPageAndPosition)
{
    // Position 1 of 1 to 1000 with page 50. The 32000 case relies on this: 32000 / 32 is again
    // 1000, so the slider stays at 1 although the factor asks for the far end.
    const Slider fresh = InitialSlider(0);
    const struct {
        const char* name;
        std::int64_t span;
        std::int32_t factor;
        Slider current;
        bool changed;
        Slider slider;
    } cases[] = {
        {"3200 view units", 3200, 50000000, fresh, true, MakeSlider(1, 100, 1, 50)},
        {"3200, factor 0", 3200, 0, fresh, true, MakeSlider(1, 100, 1, 1)},
        {"3200, the whole range", 3200, 100000000, fresh, true, MakeSlider(1, 100, 1, 100)},
        {"64000: page 20, the highest 1981", 64000, 100000000, fresh, true, MakeSlider(1, 2000, 20, 1981)},
        {"32000: the maximum it had", 32000, 100000000, fresh, false, fresh},
        {"no span", 0, 50000000, MakeSlider(1, 7, 1, 3), true, MakeSlider(1, 1000, 50, 500)},
        {"a negative span", -3, 50000000, MakeSlider(1, 7, 1, 3), true, MakeSlider(1, 1000, 50, 500)},
        {"beyond 2^31 * 32", (std::int64_t(1) << 36) + 32, 50000000, fresh, true,
         MakeSlider(1, kMax31, kMax31 / 100, 1073741824)},
        {"just 2^31 * 32", std::int64_t(kMax31) * 32 + 31, 0, fresh, true, MakeSlider(1, kMax31, kMax31 / 100, 1)},
        {"under 32: a maximum of 1", 10, 50000000, fresh, true, MakeSlider(1, 1, 1, 1)},
        {"the same maximum: nothing changes", 3210, 0, MakeSlider(1, 100, 1, 77), false, MakeSlider(1, 100, 1, 77)},
    };
    // An unchanged maximum has to leave the position alone as well: 3210 / 32 is 100, which the
    // slider already has, so 77 survives a factor of 0. In the limited case half of 2147483647 is
    // 1073741823.5 and is expected as 1073741824.
    for (const auto& c : cases) {
        const Attach a = AttachSpan(c.current, c.span, c.factor);
        EXPECT_EQ(a.sliderChanged, c.changed) << c.name;
        EXPECT_EQ(a.slider.minimum, c.slider.minimum) << c.name;
        EXPECT_EQ(a.slider.maximum, c.slider.maximum) << c.name;
        EXPECT_EQ(a.slider.page, c.slider.page) << c.name;
        EXPECT_EQ(a.slider.position, c.slider.position) << c.name;
        EXPECT_GE(HighestPosition(a.slider), 1) << c.name;
    }
}

// The sign of the position is dropped, and a maximum of zero or less hands back the previous
// factor, which also avoids a division by zero. The exact share for 1/3 is 33333333.3 but 33333334
// is expected, while 1/kMax31 gives 0, so always rounding up would not satisfy both rows. The
// float nearest to 1/3, about 0.33333334, fits the first.
TEST(SerialTimeBarRules, TheZoomFactorIsTheShareOfTheMaximum)
{
    const struct {
        int position, maximum;
        std::int32_t previous, factor;
    } cases[] = {
        {50, 100, 0, 50000000},  {-50, 100, 0, 50000000}, {1000, 1000, 0, 100000000},
        {1, 3, 0, 33333334},     {1, 0, 7, 7},            {1, -4, 9, 9},
        {1, kMax31, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoomFactorOf(c.position, c.maximum, c.previous), c.factor) << c.position << "/" << c.maximum;
}

// A position comes back only when the slider would really move; a step that ends where it began
// gives nullopt. Page steps are cut at the ends: 940 + 50 = 990 becomes 951, and 20 - 50 becomes
// 1. The tracked value matters for the two thumb codes, and 999 is cut to 951 in the same way.
TEST(SerialTimeBarRules, ScrollCodesMoveWithinTheSlidersPositions)
{
    const Slider s = MakeSlider(1, 1000, 50, 500);   // the highest position is 951
    const struct {
        const char* name;
        Slider slider;
        int code, tracked;
        bool span;
        std::optional<int> position;
    } cases[] = {
        {"without a span nothing moves", s, kLineRight, 0, false, std::nullopt},
        {"line right", s, kLineRight, 0, true, 501},
        {"line left", s, kLineLeft, 0, true, 499},
        {"line left at the minimum", MakeSlider(1, 1000, 50, 1), kLineLeft, 0, true, std::nullopt},
        {"line right at the highest", MakeSlider(1, 1000, 50, 951), kLineRight, 0, true, std::nullopt},
        {"page right", s, kPageRight, 0, true, 550},
        {"page right stops at the highest", MakeSlider(1, 1000, 50, 940), kPageRight, 0, true, 951},
        {"page left", s, kPageLeft, 0, true, 450},
        {"page left stops at the minimum", MakeSlider(1, 1000, 50, 20), kPageLeft, 0, true, 1},
        {"page 1 steps by one", MakeSlider(1, 100, 1, 50), kPageRight, 0, true, 51},
        {"page 1 reaches the maximum", MakeSlider(1, 100, 1, 99), kPageRight, 0, true, 100},
        {"thumb track", s, kThumbTrack, 700, true, 700},
        {"thumb position", s, kThumbPosition, 3, true, 3},
        {"thumb beyond the highest", s, kThumbTrack, 999, true, 951},
        {"thumb at the current position", s, kThumbTrack, 500, true, std::nullopt},
        {"left end is ignored", s, kLeft, 0, true, std::nullopt},
        {"end scroll is ignored", s, kEndScroll, 0, true, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollPosition(c.slider, c.code, c.tracked, c.span), c.position) << c.name;
}

TEST(SerialTimeBarRules, TheLayoutStepsTheTopRowAndCentresTheLegendOnTheRows)
{
    const Metrics m{60, 120, 30, 12};   // a, v, d, t
    // The bar is 900 wide and 300 high. The first row is t + 4 = 16 high, and the labels at the
    // left are d + 8 = 38 wide.
    const Layout l = LayOut(m, 900, 300);
    // Steps of a + v + 12 = 192: the label slot a + 4 wide, the value slot v + 4.
    EXPECT_EQ(l.zoomLabel, (Rect{4, 2, 64, 16}));
    EXPECT_EQ(l.slider, (Rect{68, 0, 124, 16}));
    EXPECT_EQ(l.timeLabels[0], (Rect{196, 2, 64, 16}));
    EXPECT_EQ(l.timeValues[0], (Rect{260, 0, 124, 16}));
    EXPECT_EQ(l.timeLabels[1], (Rect{388, 2, 64, 16}));
    EXPECT_EQ(l.timeValues[1], (Rect{452, 0, 124, 16}));
    EXPECT_EQ(l.packetLabel, (Rect{580, 2, 64, 16}));
    EXPECT_EQ(l.packetValue, (Rect{644, 0, 124, 16}));
    // c = (300 - 20 - 16) / 8 = 33; row r's centre at 36 + (r + 1/2) * 33.
    EXPECT_EQ(l.rowPitch, 33);
    // A pitch of 33 leaves room for a text 12 high, so the class labels stay.
    EXPECT_TRUE(l.classLabelsShown);
    // Row 1 is centred at 1.5 * 33 = 49.5, cut to 49, below the start at 36; subtracting 6, half
    // the text height, gives the top edge.
    EXPECT_EQ(l.directionLabels[0], (Rect{0, 36 + 49 - 6, 38, 12})) << "Up on row 1";
    EXPECT_EQ(l.directionLabels[1], (Rect{0, 36 + 181 - 6, 38, 12})) << "Down on row 5";
    // Everything is doubled and halved once at the end, so the half pitch is not cut too early.
    // Row 0 gives (72 + 33 - 12) / 2 = 46.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(l.classLabels[row], (Rect{38, (72 + (2 * row + 1) * 33 - 12) / 2, 38, 12})) << row;
    // The line area starts 2 past the two label columns, 2 * 38 + 2 = 78, and takes the rest: 900
    // - 78 = 822 wide and 300 - 20 = 280 high.
    EXPECT_EQ(l.timeLine, (Rect{78, 20, 822, 280}));
}

TEST(SerialTimeBarRules, ALowBarHidesOnlyTheClassLabels)
{
    const Metrics m{60, 120, 30, 12};
    // The limit is where the row pitch falls below the text height of 12: at 132 it is (132 - 36)
    // / 8 = 12, and at 131 the division gives 11. The heights of 10 and 0 are smaller than the
    // space taken off above the rows, so the pitch arithmetic goes negative there.
    const struct {
        int height;
        bool shown;
    } cases[] = {{132, true}, {131, false}, {60, false}, {10, false}, {0, false}};
    for (const auto& c : cases) {
        const Layout l = LayOut(m, 500, c.height);
        EXPECT_EQ(l.classLabelsShown, c.shown) << c.height;
        for (const Rect& r : l.classLabels) {
            if (c.shown) {
                EXPECT_NE(r, kHidden) << c.height;
            } else {
                EXPECT_EQ(r, kHidden) << c.height;
            }
        }
        for (const Rect& r : l.directionLabels) {
            EXPECT_EQ(r.width, 38) << c.height << ": the direction labels stay";
            EXPECT_EQ(r.height, 12) << c.height;
        }
        // Below a height of 20 the subtraction for the top row would give a negative height, which
        // must not reach the layout.
        EXPECT_GE(l.timeLine.height, 0) << c.height;
    }
}
