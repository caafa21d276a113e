// The chart play control's rules: step targets, replay periods, slider
// ticks and caption.
#include "chart/doc/ChartPlayRules.h"

#include <gtest/gtest.h>

namespace {

using namespace chartdoc;

// Checks the arithmetic of the play control as plain functions of their arguments. One table runs
// each step kind from a position to its expected target, the ends of the recording included; the
// second test covers the replay periods, slider ticks and caption. No state passes from one check
// to the next.
TEST(ChartPlayRules, StepTargets)
{
    struct Case {
        PlayStep step;
        std::uint32_t p, n, s, v, expected;
    };
    // Targets stay between 0 and n - 1. Forward from 5 by 3 gives 8, but from 7 it goes to the
    // last index, 9; BackPage from 6 by 5 gives 1, and from 5 or 2 it stops at 0.
    const Case cases[] = {
        {PlayStep::Forward, 7, 10, 3, 5, 9},       // 7 is not below 10 - 3 - 1
        {PlayStep::Forward, 5, 10, 3, 5, 8},
        {PlayStep::Back, 2, 10, 3, 5, 0},          // the step is not below 2
        {PlayStep::Back, 4, 10, 3, 5, 1},
        {PlayStep::Back, 3, 10, 3, 5, 0},
        {PlayStep::BackPage, 6, 10, 1, 5, 1},
        {PlayStep::BackPage, 5, 10, 1, 5, 0},
        {PlayStep::BackPage, 2, 10, 1, 5, 0},
        {PlayStep::ForwardPage, 3, 10, 1, 5, 8},
        {PlayStep::ForwardPage, 4, 10, 1, 5, 9},
        {PlayStep::ForwardPage, 0, 3, 1, 20, 2},   // wider than the document
        {PlayStep::First, 6, 10, 1, 5, 0},
        {PlayStep::Last, 0, 10, 1, 5, 9},
        {PlayStep::Last, 0, 1, 1, 5, 0},
        {PlayStep::Forward, 0, 0, 1, 5, 0},        // no samples
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayStepTarget(c.step, c.p, c.n, c.s, c.v), c.expected)
            << static_cast<int>(c.step) << " from " << c.p << " of " << c.n;
}

TEST(ChartPlayRules, IntervalsTicksAndCaption)
{
    EXPECT_EQ(PlayIntervalMs(0), 100u);
    EXPECT_EQ(PlayIntervalMs(9), 1000u);
    EXPECT_EQ(PlayIntervalMs(18), 10000u);
    EXPECT_EQ(PlayIntervalMs(20), 30000u);
    // Indexes outside the table are clamped: 21 gives the last period and -1 the first.
    EXPECT_EQ(PlayIntervalMs(21), 30000u);
    EXPECT_EQ(PlayIntervalMs(-1), 100u);
    EXPECT_EQ(PlayIntervalText(0), "100ms");
    EXPECT_EQ(PlayIntervalText(20), "30s");
    for (int k = 1; k < kPlayIntervalCount; ++k)
        EXPECT_LT(PlayIntervalMs(k - 1), PlayIntervalMs(k)) << k;
    // Both results are a tenth of the count rounded down, so a single sample gives 0.
    EXPECT_EQ(PlayTickFrequency(1), 0u);
    EXPECT_EQ(PlayTickFrequency(250), 25u);
    const std::string title = "Chart1";
    EXPECT_EQ(PlayCaption(&title, 12), "Chart Play Control for Chart1 : 12 samples");
    EXPECT_EQ(PlayCaption(nullptr, 0), "Chart Play Control");
}

} // namespace
