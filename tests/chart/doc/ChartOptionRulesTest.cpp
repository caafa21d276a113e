// The options sheet's rules of a statistics chart window, from the tables
// written out by hand.
#include "chart/doc/ChartOptionRules.h"

#include <gtest/gtest.h>

// Checks the conversions behind the option controls: button index to chart type, slider position
// to percentage, and perspective and scale choices to texts. The functions are called directly and
// share no state, so the tests can run in any order. Pairs that convert both ways are checked in
// both directions.
TEST(ChartOptionRules, TypeButtons)
{
    const int types[7] = {1, 2, 3, 7, 6, 5, 9};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(chartdoc::ChartTypeOfIndex(i), types[i]);
        EXPECT_EQ(chartdoc::TypeIndexOfChartType(types[i]), i);
    }
    EXPECT_EQ(chartdoc::TypeIndexOfChartType(4), -1);   // Line: no button
    EXPECT_EQ(chartdoc::TypeIndexOfChartType(8), -1);   // Stack
    EXPECT_EQ(chartdoc::ChartTypeOfIndex(-1), -1);
    EXPECT_EQ(chartdoc::ChartTypeOfIndex(7), -1);
    EXPECT_TRUE(chartdoc::IsPieIndex(5));
    EXPECT_TRUE(chartdoc::IsPieIndex(6));
    EXPECT_FALSE(chartdoc::IsPieIndex(4));
}

TEST(ChartOptionRules, ProportionSliders)
{
    // Up to 100 a position is its own percentage; above that each step adds three, so 150 gives
    // 100 + 50 * 3 = 250 and 200 gives 400.
    const std::pair<int, double> table[] = {{1, 1}, {50, 50}, {100, 100}, {101, 103}, {150, 250}, {200, 400}};
    for (const auto& [position, percent] : table) {
        EXPECT_EQ(chartdoc::SliderToProportion(position), percent) << position;
        EXPECT_EQ(chartdoc::ProportionToSlider(percent), position) << percent;
    }
    EXPECT_EQ(chartdoc::ProportionToSlider(102), 100);   // truncated
    EXPECT_EQ(chartdoc::ProportionToSlider(75.9), 75);
}

TEST(ChartOptionRules, PerspectiveAndScale)
{
    EXPECT_EQ(chartdoc::PerspectiveChoiceOf(0), 0);
    EXPECT_EQ(chartdoc::PerspectiveChoiceOf(50), 1);
    EXPECT_EQ(chartdoc::PerspectiveChoiceOf(100), 2);
    // 35 matches none of the presets 0, 50 and 100, so it gets choice 3, which has no position of
    // its own and maps back to -1.
    EXPECT_EQ(chartdoc::PerspectiveChoiceOf(35), 3);
    EXPECT_EQ(chartdoc::PerspectivePositionOf(1), 50);
    EXPECT_EQ(chartdoc::PerspectivePositionOf(3), -1);
    EXPECT_EQ(chartdoc::PerspectiveText(0), "0.00");
    EXPECT_EQ(chartdoc::PerspectiveText(35), "0.35");
    EXPECT_EQ(chartdoc::PerspectiveText(100), "1.00");
    EXPECT_TRUE(chartdoc::MaxScaleTexts(100, "%").empty());
    const std::vector<std::string> mb = chartdoc::MaxScaleTexts(266, "MB/s");
    // The fractions of 266 are 1, 3/4, 1/2, 1/4, 1/10, 1/20, 1/50 and 1/100, largest first.
    const std::vector<std::string> want = {"266 MB/s", "199.5 MB/s", "133 MB/s", "66.5 MB/s",
                                           "26.6 MB/s", "13.3 MB/s", "5.32 MB/s", "2.66 MB/s"};
    EXPECT_EQ(mb, want);
    EXPECT_FALSE(chartdoc::VisibleSamplesValid(0));
    EXPECT_TRUE(chartdoc::VisibleSamplesValid(1));
    EXPECT_TRUE(chartdoc::VisibleSamplesValid(20));
    EXPECT_FALSE(chartdoc::VisibleSamplesValid(21));
}
