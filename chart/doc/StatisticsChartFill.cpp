#include "chart/doc/StatisticsChartFill.h"

#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace chartdoc {

namespace {

// "%g" in the C locale.
std::string FormatG(double value)
{
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, r.ptr);
}

bool IsPie(int type) { return type == 5 || type == 9; }
// Area and ribbon number their values from 0, the others from 1.
bool CountsFromZero(int type) { return type == 1 || type == 7; }

void ApplyRecord(cf_ChartView& chart, const ChartViewRecord& r)
{
    const cf_ChartEngine* engine = chart.GetEngine();
    if (!engine || engine->GetChartType() != r.eChartType || engine->GetDisplayMode() != r.eDisplayMode)
        chart.SetChartType(r.eChartType, r.eDisplayMode, 1);
    chart.SetStretch(r.bMatchProportions ? 1 : 0);
    if (r.eDisplayMode == 2 && !IsPie(r.eChartType)) {
        // The stored angles and proportions were taken from a Cartesian
        // engine; pies keep their own.
        chart.SetProportions(r.dPropHWRatio, r.dPropDWRatio);
        chart.SetViewAngles(r.dViewXAngle, r.dViewYAngle);
        chart.SetPerspective(r.iPerspectivePos / 100.0);
    }
    if (r.eChartType == 9 && r.eDisplayMode == 1) {
        chart.SetViewAngles(90, 0);
        chart.SetPerspective(0);
    }
    const int kind = CountsFromZero(r.eChartType) ? 2 : 1;
    if (chart.GetData().GetDataKind() != kind)
        chart.SetDataKind(kind);
}

} // namespace

double ElementValue(const CStatisticsChartElementDefinition& element, const Sample& sample)
{
    const std::vector<std::int64_t> counters(sample.begin(), sample.end());
    double value = 0;
    if (element.Evaluate(counters, value) != CStatisticsChartElementDefinition::kValue)
        return 0;
    return value;
}

std::size_t FirstShownSample(std::size_t playPosition, std::size_t visible)
{
    return visible > 0 && playPosition > visible - 1 ? playPosition + 1 - visible : 0;
}

bool FillStatisticsChart(cf_ChartView& chart, const CStatisticsSamples& doc, const ChartViewRecord& record)
{
    ApplyRecord(chart, record);
    chart.ClearData(0);
    chart.ClearAnnotations(0);
    const CStatisticsChartDefinition* def = doc.GetChartDefinition(record.chartIndex);
    const std::size_t count = doc.GetSampleCount();
    if (!def || count == 0)
        return false;
    const int type = record.eChartType;
    const bool fromZero = CountsFromZero(type);
    const std::size_t visible = std::max<std::uint32_t>(def->GetVisibleSamples(), 1);
    const std::size_t play = std::min<std::size_t>(doc.GetPlayPosition(), count - 1);
    const std::size_t first = FirstShownSample(play, visible);
    // The time labels go first: values added after them find their domain
    // positions labelled and add no numbers of their own.
    const double period = doc.GetSamplePeriod();
    for (std::size_t n = 0; n < visible; ++n) {
        const std::string time = FormatG(static_cast<double>(first + n) * period / 1000.0);
        chart.AddAxisLabel(time.c_str(), 1, static_cast<double>(fromZero ? n : n + 1));
    }
    if (IsPie(type)) {
        const Sample& sample = *doc.GetSample(play);
        for (std::size_t c = 0; c < def->GetElementCount(); ++c) {
            const CStatisticsChartElementDefinition* e = def->GetElementAt(c);
            if ((e->GetFlags() & kElementPieMember) && !(e->GetFlags() & kElementHidden))
                chart.AddValue(static_cast<int>(c) + 1, std::max(0.0, ElementValue(*e, sample)));
        }
    } else {
        const double v = static_cast<double>(visible);
        chart.SetDomainLimits(fromZero ? 0 : 1, fromZero ? v - 1 : v);
        for (std::size_t s = first; s <= play; ++s) {
            const Sample& sample = *doc.GetSample(s);
            for (std::size_t c = 0; c < def->GetElementCount(); ++c) {
                const CStatisticsChartElementDefinition* e = def->GetElementAt(c);
                if (!(e->GetFlags() & kElementHidden))
                    chart.AddValue(static_cast<int>(c) + 1, ElementValue(*e, sample));
            }
        }
    }
    return true;
}

} // namespace chartdoc
