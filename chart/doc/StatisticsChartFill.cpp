/*
 * Draws one statistics chart: FillStatisticsChart takes a view record and a document's samples and
 * puts axes, labels, values and texts on a cf_ChartView. ApplyRecord first brings the chart's
 * type, view and margins in line with the record. After the old contents are cleared,
 * BuildChartAxes sets up the axes, the time labels and values are added, and AddElementTexts adds
 * group labels, pie shares and legend lines. The functions keep no state of their own between
 * calls; it lives in the chart and the overlay. Types 5 and 9 are handled as pies throughout and
 * show just the sample at the play position.
 */
#include "chart/doc/StatisticsChartFill.h"

#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_TextStyle.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

namespace chartdoc {

bool IsPieChart(const CStatisticsChartDefinition& def) { return (def.GetOptionWord() & 0x1) != 0; }

namespace {

// "%g" in the C locale.
std::string FormatG(double value)
{
    // General format with precision 6 gives the digits of "%g" whatever locale is set, so 0.5
    // becomes "0.5" and 1234567 becomes "1.23457e+06". The longest such text is far below 32
    // characters, so the error code needs no check.
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, r.ptr);
}

bool IsPie(int type) { return type == 5 || type == 9; }
// Area and ribbon number their values from 0, the others from 1.
bool CountsFromZero(int type) { return type == 1 || type == 7; }

// Runs before the chart is filled, and touches the type and the data kind only when they differ
// from what the chart already has.
void ApplyRecord(cf_ChartView& chart, const ChartViewRecord& r)
{
    // A chart without an engine is treated like one of the wrong type and gets its type set.
    const cf_ChartEngine* engine = chart.GetEngine();
    if (!engine || engine->GetChartType() != r.eChartType || engine->GetDisplayMode() != r.eDisplayMode)
        chart.SetChartType(r.eChartType, r.eDisplayMode, 1);
    chart.SetStretch(r.bMatchProportions ? 1 : 0);
    if (r.eDisplayMode == 2 && !IsPie(r.eChartType)) {
        // The stored angles and proportions were taken from a Cartesian
        // engine; pies keep their own.
        chart.SetProportions(r.dPropHWRatio, r.dPropDWRatio);
        chart.SetViewAngles(r.dViewXAngle, r.dViewYAngle);
        // The record holds the perspective in percent: 30 becomes 0.3.
        chart.SetPerspective(r.iPerspectivePos / 100.0);
    }
    // The branch above skips pies, so this fixed view is the only one set here for type 9 in mode
    // 1; stored angles never reach it.
    if (r.eChartType == 9 && r.eDisplayMode == 1) {
        chart.SetViewAngles(90, 0);
        chart.SetPerspective(0);
    }
    const ChartMargins m = MarginsFor(r.eChartType, r.eDisplayMode, r.eChartLegend);
    chart.SetMargins(m.top, m.bottom, m.left, m.right);
    // The data kind follows the numbering of the values: 2 for the types that count from 0, 1 for
    // the rest. The domain limits and time label positions in FillStatisticsChart rely on the same
    // split.
    const int kind = CountsFromZero(r.eChartType) ? 2 : 1;
    if (chart.GetData().GetDataKind() != kind)
        chart.SetDataKind(kind);
}

// The size is tested before rounding, so 9.996 still takes "%.2f" and prints as "10.00". Zero,
// negatives and values such as 0.004 fall under the first case and print without decimals.
const char* SizeFormat(double v) { return v < 0.01 ? "%.f" : v < 1 ? "%.3f" : v < 10 ? "%.2f" : "%.1f"; }

// The group labels, pie share annotations and legend lines of the elements
// at the play position.
void AddElementTexts(cf_ChartView& chart, const CStatisticsSamples& doc, const ChartViewRecord& record,
                     const CStatisticsChartDefinition& def, std::size_t play, ChartOverlay& out)
{
    const int type = record.eChartType;
    const bool pie = IsPie(type);
    const bool groupLegend = record.eDisplayMode == 2 && record.eChartLegend == 3;
    // Dereferenced unchecked: play must be the index of a stored sample. FillStatisticsChart
    // clamps it and returns early when there are none.
    const Sample& sample = *doc.GetSample(play);
    // Sum of the slices passed so far, in percent; it gives the angle at which the next slice
    // starts.
    double shares = 0;
    for (std::size_t c = 0; c < def.GetElementCount(); ++c) {
        const CStatisticsChartElementDefinition* e = def.GetElementAt(c);
        if (e->GetFlags() & kElementHidden)
            continue;
        const bool member = (e->GetFlags() & kElementPieMember) != 0;
        // Negative values count as 0, as they do where FillStatisticsChart adds the pie values, so
        // texts and slices agree.
        const double v = std::max(0.0, ElementValue(*e, sample));
        if (pie && member) {
            // The angle of the slice's middle, with 100 percent as a full turn. After slices
            // totalling 25, a slice of 50 has its middle at (25 + 25) / 100 of the turn, which is
            // pi, so its text goes to x = -100 for type 9 and x = -85 for the other pie.
            const double w = 2 * 3.1415926535 * (shares + v / 2) / 100;
            shares += v;
            // A tiny slice gets no annotation, but its share has already been added so that later
            // slices keep their angles.
            if (v >= 0.01) {
                const std::string share = FormatBySize(v, {}, "%");
                if (type == 9)
                    chart.AddAnnotation(share.c_str(), 100 * std::cos(w), 0, -100 * std::sin(w));
                else
                    chart.AddAnnotation(share.c_str(), 85 * std::cos(w), 100, -85 * std::sin(w));
            }
        }
        const std::string text = FormatBySize(v, e->GetName() + " (", ")");
        // c also counts the hidden elements, so a label stays with its element's place in the
        // definition. Element 3 sits at 3 for type 6 and at 6.5 for the others.
        const double position = type == 6 ? static_cast<double>(c) : 2.0 * static_cast<double>(c) + 0.5;
        // With the group legend the text goes on the axis and no legend line is made. This comes
        // before the pie test, so elements that are not pie members get their label too.
        if (groupLegend) {
            chart.AddAxisLabel(text.c_str(), 4, position);
            continue;
        }
        if (pie && !member)
            continue;
        chart.AddAxisLabel("", 4, position);
        if (record.eChartLegend == 0)
            continue;
        out.legend.push_back(text);
        // Details are pushed right after their legend line, which keeps both lists the same length
        // and in the same order. An accumulating document shows low and high only, without the
        // average.
        if (record.eChartLegend == 2) {
            const ElementRange r = LowAverageHigh(doc, *e, play);
            out.details.push_back(doc.IsAccumulating()
                                      ? "L:" + FormatBySize(r.low) + ", H:" + FormatBySize(r.high)
                                      : "L:" + FormatBySize(r.low) + ", A:" + FormatBySize(r.average) +
                                            ", H:" + FormatBySize(r.high));
        }
    }
}

// Labels on every n-th tick of an axis, or none and no tick marks when the
// axis is not shown; its grid on every g-th tick (0 none). The grid goes
// first: each of the two calls decides the tick marks.
void SetAxis(cf_ChartView& chart, int axis, bool shown, int labelEvery, int gridEvery)
{
    // The grid interval does not depend on shown, so a hidden axis can still carry a grid.
    chart.SetGridInterval(axis, gridEvery, shown ? 0 : 1);
    chart.SetLabelInterval(axis, shown ? labelEvery : 0, shown ? 0 : 1);
}

} // namespace

double MaxScaleFactor(int index)
{
    static constexpr double kFactors[9] = {0, 1.0, 0.75, 0.5, 0.25, 0.1, 0.05, 0.02, 0.01};
    return index >= 0 && index <= 8 ? kFactors[index] : 0;
}

void BuildChartAxes(cf_ChartView& chart, const CStatisticsChartDefinition& def, const ChartViewRecord& record)
{
    const int type = record.eChartType;
    const bool bar = type == 2;
    const bool threeD = record.eDisplayMode == 2;
    // The caption in 10 points (the window writes the title over the chart).
    if (cf_TextStyle* caption = chart.GetCaptionStyle(1)) {
        bf_FontDesc desc = caption->GetFontDescription();
        // 10 points at 96 dots per inch, rounded by adding half of 72 before the integer division:
        // 996 / 72 gives 13, hence a height of -13.
        desc.height = -(10 * 96 + 36) / 72;
        caption->SetFontDescription(desc);
        caption->SetScalingMode(0);
    }
    // Index 3 on a maximum of 200 gives an upper limit of 100. Index 0 and an index out of range
    // both give the limits 0 and 0, the Auto case.
    chart.SetValueLimits(0, def.GetMaxValue() * MaxScaleFactor(record.eMaxScaleIdx));
    // The time labels on the X axes.
    chart.SetTickLabelMode(bar ? 3 : 1, 1);
    // The last argument matches the one AddAxisLabel is called with: 1 for the time labels here, 4
    // for the group labels below.
    chart.SetTickLabelMode(bar ? 4 : 2, 1);
    // The Y grid runs on every second tick to match the Y label interval of 2 used below.
    const int xGrid = record.bXgrid ? 1 : 0, yGrid = record.bYgrid ? 2 : 0;
    // Axes 1 and 2 form one pair, 3 and 4 the other. A bar chart has its time on 3 and 4 and its
    // values on 1 and 2; the other types have them the other way round.
    SetAxis(chart, bar ? 4 : 2, record.bXbottom != 0, 1, xGrid);
    SetAxis(chart, bar ? 3 : 1, record.bXback != 0, 1, xGrid);
    SetAxis(chart, bar ? 2 : 4, record.bYfront != 0, 2, yGrid);
    SetAxis(chart, bar ? 1 : 3, record.bYback != 0, 2, yGrid);
    // The Z axes: the group labels on one of them, in 3-D with the group
    // legend only.
    const int zGrid = record.bZgrid ? 1 : 0;
    chart.SetTickLabelMode(bar ? 6 : 5, 4);
    SetAxis(chart, bar ? 5 : 6, false, 0, zGrid);
    // The same condition as groupLegend in AddElementTexts. Keep the two together, or the labels
    // are added to an axis that does not show them.
    SetAxis(chart, bar ? 6 : 5, threeD && record.eChartLegend == 3, 1, zGrid);
    // The axis titles: the time and the chart's unit.
    const std::string& unit = def.GetUnit();
    static const std::string kTime = "Time in s";
    // A pie has no time or value axis, so the two titles the other branches use for time and unit
    // get empty text.
    if (IsPie(type)) {
        chart.AddTitle("", 2);
        chart.AddTitle("", 4);
    } else if (!threeD) {
        chart.AddTitleAt((bar ? unit : kTime).c_str(), 2, 85, -115, 0);
        chart.AddTitleAt((bar ? kTime : unit).c_str(), 4, -105, 110, 0);
    } else {
        chart.AddTitleAt((bar ? unit : kTime).c_str(), 2, 85, -120, 120);
        if (bar)
            chart.AddTitleAt(kTime.c_str(), 4, -100, 95, 115);
        else
            chart.AddTitleAt(unit.c_str(), 4, -100, 120, 120);
    }
    if (cf_TextStyle* title = chart.GetAxisTitleStyle(4))
        title->SetRotation(0);
}

double ElementValue(const CStatisticsChartElementDefinition& element, const Sample& sample)
{
    // The counters as the formulas read them: the same 64 bits, signed.
    const std::span<const std::int64_t> counters(reinterpret_cast<const std::int64_t*>(sample.data()), sample.size());
    // Any outcome other than kValue counts as 0, whatever Evaluate may have left in value. A
    // negative result is passed on; callers that can't use one clamp it themselves.
    double value = 0;
    if (element.Evaluate(counters, value) != CStatisticsChartElementDefinition::kValue)
        return 0;
    return value;
}

// A legend column needs a wide right margin, and legend 3 outside 3-D is drawn as such a column.
// In 3-D it widens the side where the group labels stand: left for type 2, right for the others.
// The pie branches come before that one, so type 5 in 3-D with legend 3 just gets a top of 10 and
// keeps the other defaults.
ChartMargins MarginsFor(int type, int mode, int legend)
{
    ChartMargins m;
    const bool threeD = mode == 2;
    if (legend == 1 || legend == 2 || (legend == 3 && !threeD)) {
        m.right = 35;
        // The order is top, bottom, left, right, so the column gets 40 here.
        if (type == 9)
            m = {15, 15, 15, 40};
        else if (type == 5)
            m.top = 10;
    } else if (type == 9) {
        m = {15, 15, 15, 15};
    } else if (type == 5) {
        m.top = 10;
    } else if (threeD && legend == 3) {
        (type == 2 ? m.left : m.right) = 20;
    }
    return m;
}

ElementRange LowAverageHigh(const CStatisticsSamples& doc, const CStatisticsChartElementDefinition& element,
                            std::size_t upTo)
{
    ElementRange r;
    // upTo is an index and count a number of samples, hence the + 1. A document without samples
    // skips the loop and returns zeros.
    const std::size_t count = std::min(upTo + 1, doc.GetSampleCount());
    Sample interval;
    for (std::size_t k = 0; k < count; ++k) {
        const Sample& stored = *doc.GetSample(k);
        const Sample* values = &stored;
        // An accumulating document stores running totals, so a counter of 100, 250 and 450 stands
        // for intervals of 100, 150 and 200. Sample 0 has no predecessor and is its own interval.
        if (doc.IsAccumulating() && k > 0) {
            // The interval itself: this total less the one before, slot 0 kept.
            const Sample& before = *doc.GetSample(k - 1);
            interval = stored;
            for (std::size_t slot = 1; slot < interval.size() && slot < before.size(); ++slot)
                interval[slot] = stored[slot] - before[slot];
            values = &interval;
        }
        const double v = std::max(0.0, ElementValue(element, *values));
        // The first value seeds all three fields; starting from their default 0 would pin the
        // lowest value at 0.
        if (k == 0) {
            r = {v, v, v};
        } else {
            r.low = std::min(v, r.low);
            // The average so far stands for k values. After 10 and 20 it is 15, and a third value
            // of 60 gives (2 * 15 + 60) / 3 = 30.
            r.average = (static_cast<double>(k) * r.average + v) / static_cast<double>(k + 1);
            r.high = std::max(v, r.high);
        }
    }
    return r;
}

std::string FormatBySize(double value, const std::string& prefix, const std::string& suffix)
{
    char text[64];
    // Only the number passes through the format; prefix and suffix are joined on afterwards, so a
    // "%" in them or in an element name stays literal.
    std::snprintf(text, sizeof text, SizeFormat(value), value);
    return prefix + text + suffix;
}

std::size_t FirstShownSample(std::size_t playPosition, std::size_t visible)
{
    // Play position 10 with 5 visible shows samples 6 to 10; position 3 with 5 visible starts at
    // 0. The comparison comes first because the unsigned subtraction would wrap when fewer samples
    // than visible have been played.
    return visible > 0 && playPosition > visible - 1 ? playPosition + 1 - visible : 0;
}

bool FillStatisticsChart(cf_ChartView& chart, const CStatisticsSamples& doc, const ChartViewRecord& record,
                         ChartOverlay* overlay)
{
    // Done before the checks below, so a false return still leaves the chart with the record's
    // type and margins, but empty.
    ApplyRecord(chart, record);
    chart.ClearData(0);
    chart.ClearAnnotations(0);
    ChartOverlay unused;
    // Without a caller's overlay the texts go to a local one, so the code below needs no null
    // tests. Resetting it also drops the lines of an earlier fill when this one returns false.
    ChartOverlay& out = overlay ? *overlay : unused;
    out = {};
    const CStatisticsChartDefinition* def = doc.GetChartDefinition(record.chartIndex);
    const std::size_t count = doc.GetSampleCount();
    if (!def || count == 0)
        return false;
    BuildChartAxes(chart, *def, record);
    out.title = def->GetName();
    const int type = record.eChartType;
    const bool fromZero = CountsFromZero(type);
    // At least 1, so that the domain limits below never end before they begin.
    const std::size_t visible = std::max<std::uint32_t>(def->GetVisibleSamples(), 1);
    // A play position beyond the stored samples falls back to the last one; count - 1 can't wrap
    // because an empty document has already returned.
    const std::size_t play = std::min<std::size_t>(doc.GetPlayPosition(), count - 1);
    const std::size_t first = FirstShownSample(play, visible);
    // The time labels go first: values added after them find their domain
    // positions labelled and add no numbers of their own.
    const double period = doc.GetSamplePeriod();
    // Labels cover the full visible width even where no sample has been played yet. With a period
    // of 500 ms, first 0 and 5 visible they read 0, 0.5, 1, 1.5 and 2.
    for (std::size_t n = 0; n < visible; ++n) {
        const std::string time = FormatG(static_cast<double>(first + n) * period / 1000.0);
        chart.AddAxisLabel(time.c_str(), 1, static_cast<double>(fromZero ? n : n + 1));
    }
    if (IsPie(type)) {
        const Sample& sample = *doc.GetSample(play);
        for (std::size_t c = 0; c < def->GetElementCount(); ++c) {
            const CStatisticsChartElementDefinition* e = def->GetElementAt(c);
            // The series number is the element's index plus 1, with hidden elements counted, so
            // hiding one does not renumber the others.
            if ((e->GetFlags() & kElementPieMember) && !(e->GetFlags() & kElementHidden))
                chart.AddValue(static_cast<int>(c) + 1, std::max(0.0, ElementValue(*e, sample)));
        }
    } else {
        const double v = static_cast<double>(visible);
        // For 5 visible samples the domain is 1 to 5, or 0 to 4 for the types counting from 0. It
        // is fixed, so the chart keeps its width while the first samples come in.
        chart.SetDomainLimits(fromZero ? 0 : 1, fromZero ? v - 1 : v);
        // Samples go in oldest first, because AddValue is given no position and the order of the
        // calls sets the place in the series.
        for (std::size_t s = first; s <= play; ++s) {
            const Sample& sample = *doc.GetSample(s);
            for (std::size_t c = 0; c < def->GetElementCount(); ++c) {
                const CStatisticsChartElementDefinition* e = def->GetElementAt(c);
                if (!(e->GetFlags() & kElementHidden))
                    chart.AddValue(static_cast<int>(c) + 1, ElementValue(*e, sample));
            }
        }
    }
    AddElementTexts(chart, doc, record, *def, play, out);
    return true;
}

} // namespace chartdoc
