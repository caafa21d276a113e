// What a statistics chart window draws: the visible samples up to the play
// position, the time labels of the visible window, pies from the play
// position's sample only (members, not hidden, negatives as 0).
#include "ChartDocTestSupport.h"

#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "chart/doc/StatisticsChartFill.h"
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/CStatisticsChartElementDefinition.h"

namespace {

using namespace chartdoc;

constexpr std::uint32_t kRawSlot = 0x40;   // the element's value is its counter slot

// A PCI document of ten samples (period 500 ms) whose chart 0 has the
// elements (slot, flags) given; sample k holds 10k + slot in slots 1-3 and
// -(k+1) in slot 4.
struct FillFixture {
    explicit FillFixture(std::vector<std::pair<std::uint32_t, std::uint32_t>> elements, std::uint32_t visible = 5)
    {
        CStatisticsSetup setup = charttest::NewSetup(CModelDefinition::kBusPci);
        setup.SetSampleRateIndex(4);   // 500 ms
        doc.SetStatisticsSetup(setup, 0, 1);
        CStatisticsChartDefinition* chart = doc.GetChartDefinition(0);
        EXPECT_NE(chart, nullptr);
        if (!chart)
            return;
        chart->RemoveAllElements();
        chart->SetVisibleSamples(visible);
        for (const auto& [slot, flags] : elements) {
            auto* e = new CStatisticsChartElementDefinition;
            e->SetCounterSlot(slot);
            e->SetFlags(flags | kRawSlot);
            chart->SetElementAt(chart->GetElementCount(), e);
        }
        for (int k = 0; k < 10; ++k) {
            Sample s(doc.GetCounterCount(), 0);
            for (std::uint32_t slot = 1; slot <= 3; ++slot)
                s[slot] = 10 * k + slot;
            s[4] = static_cast<std::uint64_t>(-(k + 1));
            doc.AddSample(s);
        }
    }
    std::vector<double> Values(cf_ChartView& chart, int set) const
    {
        std::vector<double> values;
        cf_DataSet* s = chart.GetData().FindDataSet(set);
        for (int i = 1; s && i <= s->GetCount(); ++i)
            values.push_back(s->GetPoint(i)->y);
        return values;
    }
    std::vector<std::pair<double, std::string>> DomainLabels(cf_ChartView& chart) const
    {
        std::vector<std::pair<double, std::string>> labels;
        cf_DataSet* d = chart.GetData().GetDomain();
        for (int i = 1; i <= d->GetCount(); ++i)
            if (d->GetPoint(i)->HasLabel())
                labels.emplace_back(d->GetPoint(i)->x, d->GetPoint(i)->GetLabel()->text);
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
        double firstLabelAt;
        std::vector<std::string> times;
    };
    const std::vector<Case> cases = {
        {3, 2, {1, 11, 21}, 1, {"0", "0.5", "1", "1.5", "2"}},
        {3, 9, {51, 61, 71, 81, 91}, 1, {"2.5", "3", "3.5", "4", "4.5"}},
        {1, 4, {1, 11, 21, 31, 41}, 0, {"0", "0.5", "1", "1.5", "2"}},
        {7, 5, {11, 21, 31, 41, 51}, 0, {"0.5", "1", "1.5", "2", "2.5"}},
    };
    for (const Case& c : cases) {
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
        if (type == 9)
            EXPECT_DOUBLE_EQ(chart.GetViewAngleX(), 90);
    }
}

TEST(ChartFill, NoChartOrNoSamplesLeavesTheChartEmpty)
{
    FillFixture f({{1, 0}});
    cf_ChartView chart(3, 2, 1);
    ChartViewRecord none;
    EXPECT_FALSE(FillStatisticsChart(chart, f.doc, none));
    EXPECT_TRUE(f.Values(chart, 1).empty());
    ChartViewRecord r;
    r.chartIndex = 0;
    CStatisticsSamples empty;
    empty.SetStatisticsSetup(f.doc.GetSetup(), 0, 1);
    EXPECT_FALSE(FillStatisticsChart(chart, empty, r));
    EXPECT_TRUE(f.Values(chart, 1).empty());
}

} // namespace
