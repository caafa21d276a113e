// What a statistics chart window draws: the visible samples up to the play
// position, the time labels of the visible window, pies from the play
// position's sample only (members, not hidden, negatives as 0).
#include "ChartDocTestSupport.h"

#include "chart/RecordingDisplay.h"
#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFill.h"
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace chartdoc;

// Tests what FillStatisticsChart puts into a cf_ChartView from a document and a ChartViewRecord.
// FillFixture builds a document whose sample values can be worked out from their position; a test
// then sets the play position, fills the chart and reads back data sets, labels and annotations.
// Legend, detail lines and title come back in a ChartOverlay, which the caller may leave out. The
// axis test also paints onto a RecordingDisplay, so that ticks and written texts can be checked.
constexpr std::uint32_t kRawSlot = 0x40;   // the element's value is its counter slot

// A PCI document of ten samples (period 500 ms) whose chart 0 has the
// elements (slot, flags) given; sample k holds 10k + slot in slots 1-3 and
// -(k+1) in slot 4.
struct FillFixture {
    // Builds the document in the order it needs: the setup first, because it supplies chart 0 and
    // the counter count, then the elements, then the ten samples.
    explicit FillFixture(std::vector<std::pair<std::uint32_t, std::uint32_t>> elements, std::uint32_t visible = 5,
                         std::uint32_t counterMode = 0)
    {
        CStatisticsSetup setup = charttest::NewSetup(CModelDefinition::kBusPci, counterMode);
        setup.SetSampleRateIndex(4);   // 500 ms
        doc.SetStatisticsSetup(setup, 0, 1);
        CStatisticsChartDefinition* chart = doc.GetChartDefinition(0);
        // The fatal ASSERT macros cannot be used in a constructor, so the failure is recorded here
        // and the return below avoids the null pointer.
        EXPECT_NE(chart, nullptr);
        if (!chart)
            return;
        // Drops the elements that came with the setup, so the data sets match the list given to
        // the fixture.
        chart->RemoveAllElements();
        chart->SetVisibleSamples(visible);
        for (const auto& [slot, flags] : elements) {
            // Handed over to the chart by SetElementAt below; the fixture does not delete it.
            auto* e = new CStatisticsChartElementDefinition;
            e->SetCounterSlot(slot);
            e->SetFlags(flags | kRawSlot);
            e->SetName("E" + std::to_string(slot));
            // The current count as index appends the element, which keeps the order of the list.
            chart->SetElementAt(chart->GetElementCount(), e);
        }
        for (int k = 0; k < 10; ++k) {
            Sample s(doc.GetCounterCount(), 0);
            for (std::uint32_t slot = 1; slot <= 3; ++slot)
                s[slot] = 10 * k + slot;
            // Counters are unsigned, so a negative value is stored as its 64-bit two's complement
            // pattern and must be read back as signed. Sample 6 holds -7 here.
            s[4] = static_cast<std::uint64_t>(-(k + 1));
            doc.AddSample(s);
        }
    }
    std::vector<double> Values(cf_ChartView& chart, int set) const
    {
        std::vector<double> values;
        // Points are counted from 1. A set that does not exist gives an empty result, just like a
        // set without points.
        cf_DataSet* s = chart.GetData().FindDataSet(set);
        for (int i = 1; s && i <= s->GetCount(); ++i)
            values.push_back(s->GetPoint(i)->y);
        return values;
    }
    std::vector<std::pair<double, std::string>> DomainLabels(cf_ChartView& chart) const
    {
        return Labels(chart.GetData().GetDomain(), false);
    }
    std::vector<std::pair<double, std::string>> GroupLabels(cf_ChartView& chart) const
    {
        return Labels(chart.GetData().GetGroups(), true);
    }
    std::vector<std::pair<double, std::string>> Labels(cf_DataSet* d, bool groups) const
    {
        std::vector<std::pair<double, std::string>> labels;
        // Points without a label are skipped. The position is taken from z for groups, which lie
        // along the depth, and from x for the time domain.
        for (int i = 1; i <= d->GetCount(); ++i)
            if (d->GetPoint(i)->HasLabel())
                labels.emplace_back(groups ? d->GetPoint(i)->z : d->GetPoint(i)->x, d->GetPoint(i)->GetLabel()->text);
        return labels;
    }
    CStatisticsSamples doc;
};

TEST(ChartFill, VisibleSamplesUpToThePlayPositionWithTheWindowsTimeLabels)
{
    struct Case {
        int type;
        std::uint32_t play;
        std::vector<double> set1;      // slot 1 of the samples drawn
        // Type 3 places its first sample at 1, types 1 and 7 at 0.
        double firstLabelAt;
        std::vector<std::string> times;
    };
    // The window is five samples wide and ends at the play position once that is far enough: at 9
    // it holds samples 5 to 9, and at 500 ms a sample the first label is 5 * 0.5 = 2.5. At play
    // position 2 only three samples are drawn, but the labels still cover all five places.
    const std::vector<Case> cases = {
        {3, 2, {1, 11, 21}, 1, {"0", "0.5", "1", "1.5", "2"}},
        {3, 9, {51, 61, 71, 81, 91}, 1, {"2.5", "3", "3.5", "4", "4.5"}},
        {1, 4, {1, 11, 21, 31, 41}, 0, {"0", "0.5", "1", "1.5", "2"}},
        {7, 5, {11, 21, 31, 41, 51}, 0, {"0.5", "1", "1.5", "2", "2.5"}},
    };
    for (const Case& c : cases) {
        // The flag 0x400 hides the element of slot 2.
        FillFixture f({{1, 0}, {2, 0x400}, {3, 0}});
        f.doc.SetPlayPosition(c.play);
        ChartViewRecord r;
        r.chartIndex = 0;
        r.eChartType = c.type;
        cf_ChartView chart(3, 2, 1);
        ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r)) << c.type;
        EXPECT_EQ(chart.GetEngine()->GetChartType(), c.type);
        EXPECT_EQ(chart.GetData().GetDataKind(), c.type == 3 ? 1 : 2);
        EXPECT_EQ(f.Values(chart, 1), c.set1) << c.type << " at " << c.play;
        EXPECT_TRUE(f.Values(chart, 2).empty()) << "a hidden element adds nothing";
        std::vector<double> set3;
        // Slot 3 is 2 above slot 1 in every sample.
        for (double v : c.set1)
            set3.push_back(v + 2);
        EXPECT_EQ(f.Values(chart, 3), set3);
        const auto labels = f.DomainLabels(chart);
        ASSERT_EQ(labels.size(), c.times.size()) << c.type;
        for (std::size_t n = 0; n < labels.size(); ++n) {
            EXPECT_EQ(labels[n].first, c.firstLabelAt + static_cast<double>(n));
            EXPECT_EQ(labels[n].second, c.times[n]);
        }
    }
}

TEST(ChartFill, PiesTakeThePlayPositionsMembersWithNegativesAsZero)
{
    FillFixture f({{1, kElementPieMember}, {2, 0}, {3, kElementPieMember | kElementHidden}, {4, kElementPieMember}});
    // At sample 6 slot 1 holds 10 * 6 + 1 = 61 and slot 4 holds -7. A pie takes this one sample,
    // not the visible window, so each set has a single value.
    f.doc.SetPlayPosition(6);
    for (int type : {5, 9}) {
        ChartViewRecord r;
        r.chartIndex = 0;
        r.eChartType = type;
        r.eDisplayMode = 1;
        cf_ChartView chart(3, 2, 1);
        ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r));
        EXPECT_EQ(f.Values(chart, 1), std::vector<double>{61}) << type;
        EXPECT_TRUE(f.Values(chart, 2).empty()) << "not a pie member";
        EXPECT_TRUE(f.Values(chart, 3).empty()) << "hidden";
        EXPECT_EQ(f.Values(chart, 4), std::vector<double>{0}) << "negative";
        if (type == 9) {
            // Type 9 is looked at straight from above, whatever angle the record holds.
            EXPECT_DOUBLE_EQ(chart.GetViewAngleX(), 90);
        }
    }
}

TEST(ChartFill, NoChartOrNoSamplesLeavesTheChartEmpty)
{
    FillFixture f({{1, 0}});
    cf_ChartView chart(3, 2, 1);
    // The chart index of a default record names no chart, so nothing can be filled in.
    ChartViewRecord none;
    EXPECT_FALSE(FillStatisticsChart(chart, f.doc, none));
    EXPECT_TRUE(f.Values(chart, 1).empty());
    ChartViewRecord r;
    r.chartIndex = 0;
    CStatisticsSamples empty;
    // The same setup as the filled document, so chart 0 exists and the missing samples are the
    // sole reason for the refusal.
    empty.SetStatisticsSetup(f.doc.GetSetup(), 0, 1);
    EXPECT_FALSE(FillStatisticsChart(chart, empty, r));
    EXPECT_TRUE(f.Values(chart, 1).empty());
}

} // namespace

TEST(ChartFill, MarginsFollowTheTypeModeAndLegend)
{
    struct Case {
        int type, mode, legend;
        ChartMargins m;
    };
    // The legend widens the last margin of type 3 from 10 to 35. Legend 3 needs just 20 there in
    // mode 2, but the full 35 in mode 1, where it is drawn as legend lines. The bar chart, type 2,
    // gets its extra room in the third margin instead, as its axes are swapped.
    const Case cases[] = {
        {3, 2, 0, {13, 10, 10, 10}}, {3, 2, 1, {13, 10, 10, 35}}, {3, 1, 2, {13, 10, 10, 35}},
        {3, 1, 3, {13, 10, 10, 35}}, {3, 2, 3, {13, 10, 10, 20}}, {2, 2, 3, {13, 10, 20, 10}},
        {9, 2, 1, {15, 15, 15, 40}}, {9, 1, 0, {15, 15, 15, 15}}, {9, 2, 3, {15, 15, 15, 15}},
        {5, 2, 1, {10, 10, 10, 35}}, {5, 2, 0, {10, 10, 10, 10}}, {5, 2, 3, {10, 10, 10, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarginsFor(c.type, c.mode, c.legend), c.m) << c.type << " " << c.mode << " " << c.legend;
}

TEST(ChartFill, LegendLinesGroupLabelsAndLowAverageHigh)
{
    // Slot 1 holds 10k + 1 at sample k; at play position 6 the stored values
    // run 1..61. In accumulate mode the intervals are the differences.
    struct Case {
        int legend, mode;
        std::uint32_t counterMode;
        std::vector<std::string> legendLines, details;
        // A group sits at 2 * index + 0.5, with the index counted over the elements of the chart.
        // The hidden second element keeps its place, so the third one is at 4.5 and not at 2.5.
        std::vector<std::pair<double, std::string>> groups;
    };
    // Low, average and high run over the samples from 0 to the play position, not just the visible
    // five: 1 to 61 with the average 217 / 7 = 31, while the window would start at 21. Legend 3
    // writes the names on the groups in mode 2, and in mode 1 it gives the same lines as legend 1.
    const std::vector<Case> cases = {
        {0, 2, 0, {}, {}, {{0.5, ""}, {4.5, ""}}},
        {1, 2, 0, {"E1 (61.0)", "E3 (63.0)"}, {}, {{0.5, ""}, {4.5, ""}}},
        {2, 2, 0, {"E1 (61.0)", "E3 (63.0)"}, {"L:1.00, A:31.0, H:61.0", "L:3.00, A:33.0, H:63.0"},
         {{0.5, ""}, {4.5, ""}}},
        {3, 2, 0, {}, {}, {{0.5, "E1 (61.0)"}, {4.5, "E3 (63.0)"}}},
        {3, 1, 0, {"E1 (61.0)", "E3 (63.0)"}, {}, {{0.5, ""}, {4.5, ""}}},
    };
    for (const Case& c : cases) {
        FillFixture f({{1, 0}, {2, kElementHidden}, {3, 0}}, 5, c.counterMode);
        f.doc.SetPlayPosition(6);
        ChartViewRecord r;
        r.chartIndex = 0;
        r.eChartLegend = c.legend;
        r.eDisplayMode = c.mode;
        cf_ChartView chart(3, 2, 1);
        ChartOverlay overlay;
        // The overlay is optional; without the last argument just the chart is filled.
        ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r, &overlay));
        EXPECT_EQ(overlay.title, f.doc.GetChartDefinition(0)->GetName());
        EXPECT_EQ(overlay.legend, c.legendLines) << c.legend << " " << c.mode;
        EXPECT_EQ(overlay.details, c.details) << c.legend << " " << c.mode;
        EXPECT_EQ(f.GroupLabels(chart), c.groups) << c.legend << " " << c.mode;
    }
}

TEST(ChartFill, AccumulatedLegendDetailHasNoAverage)
{
    // Stored totals 1, 12, 33, 64, ... : intervals 1, 11, 21, 31, ...
    FillFixture f({{1, 0}}, 5, 1);
    ASSERT_TRUE(f.doc.IsAccumulating());
    // The intervals up to here are 1, 11, 21 and 31; low and high are taken from them and not from
    // the stored totals, which reach 64.
    f.doc.SetPlayPosition(3);
    ChartViewRecord r;
    r.chartIndex = 0;
    r.eChartLegend = 2;
    cf_ChartView chart(3, 2, 1);
    ChartOverlay overlay;
    ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r, &overlay));
    EXPECT_EQ(overlay.details, std::vector<std::string>{"L:1.00, H:31.0"});
    const ElementRange range = LowAverageHigh(f.doc, *f.doc.GetChartDefinition(0)->GetElementAt(0), 3);
    // The average is still worked out, (1 + 11 + 21 + 31) / 4 = 16; it is merely left out of the
    // detail line.
    EXPECT_DOUBLE_EQ(range.average, 16.0);
}

TEST(ChartFill, PieSharesAreAnnotatedExceptBelowAHundredth)
{
    // At play position 6: E1 61, E4 negative (0): only E1 gets a share text,
    // both keep their legend lines; E2 is not a member, E3 is hidden.
    FillFixture f({{1, kElementPieMember}, {2, 0}, {3, kElementPieMember | kElementHidden}, {4, kElementPieMember}});
    f.doc.SetPlayPosition(6);
    for (int type : {5, 9}) {
        ChartViewRecord r;
        r.chartIndex = 0;
        r.eChartType = type;
        r.eDisplayMode = 1;
        cf_ChartView chart(3, 2, 1);
        ChartOverlay overlay;
        ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r, &overlay));
        // The negative element shows as 0 and keeps its line, although it gets no share text.
        EXPECT_EQ(overlay.legend, (std::vector<std::string>{"E1 (61.0)", "E4 (0)"})) << type;
        ASSERT_EQ(chart.GetData().GetAnnotationCount(), 1) << type;
        cf_DataSet* a = chart.GetData().GetAnnotation(1);
        // The share is the value itself as a percentage, not its part of the sum: 61 out of 61
        // would have read 100%.
        EXPECT_EQ(a->GetName(), "61.0%");
        // The text stands at the middle of the slice, which runs from 0 to 61 hundredths of a full
        // turn, so at 30.5 hundredths.
        const double w = 2 * 3.1415926535 * 30.5 / 100;
        // Type 9, seen from above, has its text at the full radius and at height 0; type 5 has it
        // further in, at 85, on the height 100.
        const double radius = type == 9 ? 100 : 85;
        EXPECT_NEAR(a->GetPoint(1)->x, radius * std::cos(w), 1e-9) << type;
        EXPECT_NEAR(a->GetPoint(1)->y, type == 9 ? 0 : 100, 1e-9) << type;
        // z is negated so that the slices run counter-clockwise when seen from above.
        EXPECT_NEAR(a->GetPoint(1)->z, -radius * std::sin(w), 1e-9) << type;
        // E4 is the fourth element, index 3, so its group is at 2 * 3 + 0.5 = 6.5; the two
        // elements left out before it keep their places.
        EXPECT_EQ(f.GroupLabels(chart), (std::vector<std::pair<double, std::string>>{{0.5, ""}, {6.5, ""}})) << type;
    }
}

// The axes a chart window sets up: the value axis runs from 0 to the chart's
// maximum times the scale factor (wider when the data is) in ten steps with
// a label on every second tick; the time labels go on the X axes; the
// record's flags decide which axes show labels and tick marks; a bar chart
// swaps the X and Y axes.
TEST(ChartFill, AxesLabelTheValueRangeOnEverySecondTickAsTheRecordSays)
{
    // The labels shown on one axis and whether its ticks draw tick marks.
    struct Axis {
        std::vector<std::string> labels;
        bool tickMarks = false;
    };
    // Collects the texts of the ticks that are shown and notes whether at least one tick has a
    // mark. An axis without a tick series gives the same empty result as a hidden one.
    const auto axisOf = [](cf_ChartView& chart, int axis) {
        Axis a;
        const cf_3DGridTickSeries* s = chart.GetTickSeries(axis);
        for (int i = 1; s && i <= s->GetCount(); ++i) {
            const cf_3DTextMarker* tick = s->GetTick(i);
            if (tick->IsTextShown() && tick->GetText())
                a.labels.push_back(tick->GetText()->text);
            a.tickMarks = a.tickMarks || tick->GetTickMark();
        }
        return a;
    };
    using Labels = std::vector<std::string>;
    const Labels times = {"2.5", "3", "3.5", "4", "4.5"};
    struct Case {
        const char* what;
        int type, scale;
        double maximum;
        std::uint32_t play;
        // These go into the record's two Y flags. They pick which of the two value axes is
        // labelled, and the other one must then stay bare.
        int yFront, yBack;
        // Axis numbers for GetTickSeries. For columns the values are on 4 or 3 and the time is on
        // 2; for bars the values move to 2 and the time to 4.
        int valueAxis, otherValueAxis, timeAxis;
        // Ten steps with a label on every second tick give six labels. If the data's 93 is above
        // the scaled maximum, a step is 9.3 and the labels are 18.6 apart. A quarter of 10 is 2.5,
        // below the data's 3, so the range becomes 3 and the labels are 0.6 apart; a quarter of 40
        // is 10 and stays.
        Labels values, timeLabels;
    };
    // Samples 5-9 hold 51..91 (slot 1) and 53..93 (slot 3); at play position
    // 0 only sample 0 is drawn: 1 and 3.
    const std::vector<Case> cases = {
        {"column 0..100", 3, 1, 100, 9, 1, 0, 4, 3, 2, {"0", "20", "40", "60", "80", "100"}, times},
        {"half of 200", 3, 3, 200, 9, 1, 0, 4, 3, 2, {"0", "20", "40", "60", "80", "100"}, times},
        {"data above the scale widens it", 3, 8, 100, 9, 1, 0, 4, 3, 2,
         {"0", "18.6", "37.2", "55.8", "74.4", "93"}, times},
        {"a quarter of 10 is below the data's 3: decimals", 3, 4, 10, 0, 1, 0, 4, 3, 2,
         {"0", "0.6", "1.2", "1.8", "2.4", "3"}, {"0", "0.5", "1", "1.5", "2"}},
        {"a quarter of 40", 3, 4, 40, 0, 1, 0, 4, 3, 2, {"0", "2", "4", "6", "8", "10"}, {"0", "0.5", "1", "1.5", "2"}},
        {"back/right only", 3, 1, 100, 9, 0, 1, 3, 4, 2, {"0", "20", "40", "60", "80", "100"}, times},
        {"bar: the value axis is X", 2, 1, 100, 9, 1, 0, 2, 1, 4, {"0", "20", "40", "60", "80", "100"}, times},
    };
    for (const Case& c : cases) {
        FillFixture f({{1, 0}, {3, 0}});
        // The maximum belongs to the chart definition, so it has to be set before the fill reads
        // it.
        f.doc.GetChartDefinition(0)->SetMaxValue(c.maximum);
        f.doc.SetPlayPosition(c.play);
        ChartViewRecord r;
        r.chartIndex = 0;
        r.eChartType = c.type;
        r.eMaxScaleIdx = c.scale;
        r.bYfront = c.yFront;
        r.bYback = c.yBack;
        cf_ChartView chart(3, 2, 1);
        ASSERT_TRUE(FillStatisticsChart(chart, f.doc, r)) << c.what;
        RecordingDisplay display({0, 0, 640, 480});
        // The ticks are read after painting, and the recorded text operations are searched further
        // down.
        chart.Paint(display, BF_RGB(255, 255, 255));
        const Axis value = axisOf(chart, c.valueAxis);
        EXPECT_EQ(value.labels, c.values) << c.what;
        EXPECT_TRUE(value.tickMarks) << c.what;
        const Axis other = axisOf(chart, c.otherValueAxis);
        // The message is built only when the check fails, so front() is called only on a list that
        // has an entry.
        EXPECT_TRUE(other.labels.empty()) << c.what << ": " << other.labels.front();
        EXPECT_FALSE(other.tickMarks) << c.what << ": a hidden axis has no tick marks";
        EXPECT_EQ(axisOf(chart, c.timeAxis).labels, c.timeLabels) << c.what;
        // Every label of the value axis is written, in the chart's unit's
        // axis title beside it.
        std::vector<std::string> written;
        for (const RecordedOp& op : display.OfKind(RecordedOp::Text))
            written.push_back(op.text);
        // Shows that the label reached the display at all; which axis wrote it is covered by the
        // tick checks above.
        for (const std::string& label : c.values)
            EXPECT_NE(std::find(written.begin(), written.end(), label), written.end()) << c.what << ": " << label;
        const std::string unit = f.doc.GetChartDefinition(0)->GetUnit();
        // A chart without a unit has no title to look for beside its value axis.
        if (!unit.empty()) {
            EXPECT_NE(std::find(written.begin(), written.end(), unit), written.end()) << c.what;
        }
        EXPECT_NE(std::find(written.begin(), written.end(), "Time in s"), written.end()) << c.what;
    }
}
