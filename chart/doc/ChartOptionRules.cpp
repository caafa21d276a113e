/*
 * Converts between what the chart option controls show and the values behind them; each function
 * depends on its arguments alone.
 */
#include "chart/doc/ChartOptionRules.h"

#include "chart/doc/StatisticsChartFill.h"
#include "platform/Text.h"

namespace chartdoc {

namespace {
// The position in this table is the button index, and both lookups below use it.
constexpr int kTypes[7] = {1, 2, 3, 7, 6, 5, 9};
}

int TypeIndexOfChartType(int type)
{
    for (int i = 0; i < 7; ++i)
        if (kTypes[i] == type)
            return i;
    return -1;
}

int ChartTypeOfIndex(int index) { return index >= 0 && index < 7 ? kTypes[index] : -1; }

// Position 150 gives 100 + 3 * 50 = 250 percent.
double SliderToProportion(int position) { return position <= 100 ? position : 100.0 + 3.0 * (position - 100); }

int ProportionToSlider(double percent)
{
    if (percent <= 100)
        return static_cast<int>(percent);
    // The cast drops the fraction: 105 percent gives position 101, which reads back as 103.
    return static_cast<int>(100 + (percent - 100) / 3);
}

int PerspectiveChoiceOf(int position) { return position == 0 ? 0 : position == 50 ? 1 : position == 100 ? 2 : 3; }

int PerspectivePositionOf(int choice) { return choice == 0 ? 0 : choice == 1 ? 50 : choice == 2 ? 100 : -1; }

std::string PerspectiveText(int position) { return plat::Format("%3.2f", position / 100.0); }

std::vector<std::string> MaxScaleTexts(double maxValue, const std::string& unit)
{
    std::vector<std::string> texts;
    // The empty list tells the caller to leave the button texts alone.
    if (unit == "%")
        return texts;
    for (int index = 1; index <= 8; ++index)
        texts.push_back(plat::Format("%g %s", maxValue * MaxScaleFactor(index), unit.c_str()));
    return texts;
}

} // namespace chartdoc
