#pragma once
// What a statistics chart window draws: the chart view record's chart type
// and display mode, and the values of its chart definition's elements for
// the visible samples up to the play position, with their time labels.
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/ChartViewRecord.h"

#include <string>
#include <vector>

class cf_ChartView;
class CStatisticsChartDefinition;
class CStatisticsChartElementDefinition;

namespace chartdoc {

// Element flags the chart reads.
inline constexpr std::uint32_t kElementPieMember = 0x1;
inline constexpr std::uint32_t kElementHidden = 0x400;

// Whether a chart definition is a pie chart (its slices make up one whole:
// option word bit 0x1).
bool IsPieChart(const CStatisticsChartDefinition& def);

// An element's value for one stored sample; an element that gives no value
// (a zero denominator, a slot the sample lacks) counts as 0.
double ElementValue(const CStatisticsChartElementDefinition& element, const Sample& sample);

// The first sample a chart of visible samples shows at the play position.
std::size_t FirstShownSample(std::size_t playPosition, std::size_t visible);

// The chart's margins in percent for a type, display mode and legend mode.
struct ChartMargins {
    double top = 13, bottom = 10, left = 10, right = 10;
    bool operator==(const ChartMargins&) const = default;
};
ChartMargins MarginsFor(int type, int mode, int legend);

// An element's lowest, running average and highest value over the sample
// intervals 0 to upTo (per-interval values, negatives as 0).
struct ElementRange {
    double low = 0, average = 0, high = 0;
};
ElementRange LowAverageHigh(const CStatisticsSamples& doc, const CStatisticsChartElementDefinition& element,
                            std::size_t upTo);

// A value formatted by its size: "%.f" below 0.01, "%.3f" below 1, "%.2f"
// below 10, else "%.1f"; the format's text is pasted between prefix and suffix.
std::string FormatBySize(double value, const std::string& prefix = {}, const std::string& suffix = {});

// The factor of the chart definition's maximum value for a maximum-scale
// index (0 Auto, then 1.0 down to 0.01); 0 outside 0 to 8.
double MaxScaleFactor(int index);

// The axes and titles of a chart window for its record: the value axis from
// 0 to the chart's maximum times the scale factor, the time labels on the X
// axes, which axes show labels and tick marks (the record's flags; a Y axis
// labels every second tick), the grids, the group labels of the Z axes and
// the axis titles ("Time in s" and the chart's unit). A bar chart swaps the
// roles of the X and Y axes.
void BuildChartAxes(cf_ChartView& chart, const CStatisticsChartDefinition& def, const ChartViewRecord& record);

// What the window draws over the chart: its title and the legend column.
struct ChartOverlay {
    std::string title;
    std::vector<std::string> legend;    // one line per element
    std::vector<std::string> details;   // legend 2: one line per legend line
};

// Sets the record's type, mode, data kind, margins, view settings and axes
// (BuildChartAxes) on the chart and fills it with the record's chart at the document's play
// position: values, time labels, group labels, pie share annotations, and
// into the overlay (when given) the title and legend lines.
// false (the chart left empty) when the record shows no chart of the
// document's running sub-setup or the document has no samples.
bool FillStatisticsChart(cf_ChartView& chart, const CStatisticsSamples& doc, const ChartViewRecord& record,
                         ChartOverlay* overlay = nullptr);

} // namespace chartdoc
