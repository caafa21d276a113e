#pragma once
// The rules of a statistics chart window's options sheet, without windows:
// the chart types of the type page's buttons, the proportion sliders
// (up to 100 a percent each, above it three percent a step, to 400 %),
// the perspective choices, the maximum-scale texts and the visible-sample
// range.
#include <string>
#include <vector>

namespace chartdoc {

// Button index (0 Area, 1 Row Bar, 2 Column Bar, 3 Ribbon, 4 Point Series,
// 5 Pie, 6 Exploded Pie) of a chart type, -1 for a type without a button.
int TypeIndexOfChartType(int type);
// The chart type of a button index; -1 outside 0 to 6.
int ChartTypeOfIndex(int index);
inline bool IsPieIndex(int index) { return index == 5 || index == 6; }

// Proportion slider (1-200) and percent.
double SliderToProportion(int position);
int ProportionToSlider(double percent);

// The perspective combo: "Zero", "Normal", "Maximum" and " ".
inline constexpr const char* kPerspectiveChoices[4] = {"Zero", "Normal", "Maximum", " "};
// The choice a slider position shows (3 for the blank one).
int PerspectiveChoiceOf(int position);
// The position a choice moves the slider to; -1 for the blank one.
int PerspectivePositionOf(int choice);
// The perspective edit's text: "%3.2f" of position / 100.
std::string PerspectiveText(int position);

// The texts of the eight scale buttons after Auto: "%g %s" of the chart's
// maximum times 1.0 ... 0.01 with the unit; none for a "%" chart (the
// buttons keep their own texts).
std::vector<std::string> MaxScaleTexts(double maxValue, const std::string& unit);

inline bool VisibleSamplesValid(long value) { return value >= 1 && value <= 20; }

} // namespace chartdoc
