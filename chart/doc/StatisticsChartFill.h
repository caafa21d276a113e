#pragma once
// What a statistics chart window draws: the chart view record's chart type
// and display mode, and the values of its chart definition's elements for
// the visible samples up to the play position, with their time labels.
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/ChartViewRecord.h"

class cf_ChartView;
class CStatisticsChartElementDefinition;

namespace chartdoc {

// Element flags the chart reads.
inline constexpr std::uint32_t kElementPieMember = 0x1;
inline constexpr std::uint32_t kElementHidden = 0x400;

// An element's value for one stored sample; an element that gives no value
// (a zero denominator, a slot the sample lacks) counts as 0.
double ElementValue(const CStatisticsChartElementDefinition& element, const Sample& sample);

// The first sample a chart of visible samples shows at the play position.
std::size_t FirstShownSample(std::size_t playPosition, std::size_t visible);

// Sets the record's type, mode, data kind and view settings on the chart
// and fills it with the record's chart at the document's play position.
// false (the chart left empty) when the record shows no chart of the
// document's running sub-setup or the document has no samples.
bool FillStatisticsChart(cf_ChartView& chart, const CStatisticsSamples& doc, const ChartViewRecord& record);

} // namespace chartdoc
