// The chart control windows: a statistics chart control painted whole
// (off-screen image, chart, overlay title and legend of 16 lines with their
// detail lines) at 1920 x 1080 for each of the 18 chart type and display
// mode pairs, beside the bare chart view drawn into a ready image (the
// peer); a tick of the live charts (a new sample, eight windows refilled
// from their chart definitions and painted at 640 x 480) beside eight
// bare repaints; and a drag step (new view angles, repaint at 960 x 720).
// The same paint right after one value changed, for the 18 pairs.
// Goals: every pair's paint under 8 ms; tick under 30 ms; drag 30 frames a
// second (under 33 ms). At the end a table gives every pair's paint (the
// range over the runs and the median) beside the bare view and as a part
// of the 60 Hz frame (16.7 ms), the reference of the same run; a second
// table the same for the paints right after the data changed.
#include "chart/cf_ChartView.h"
#include "chart/cf_DataPoint.h"
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/StatisticsChartFill.h"
#include "chart/ui/CStatisticsChartCtrl.h"
#include "chart/ui/bf_QtDisplay.h"
#include "model/CModelDefinition.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "tests/support/BusModels.h"
#include "tools/chartscenes/ChartScenes.h"
#include "bench/chart/ChartPairTable.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void FillCtrl(CStatisticsChartCtrl& c, int type, int mode)
{
    c.CreateChartView(type, mode, 1);
    for (int set = 1; set <= 16; ++set)
        for (int v = 0; v < 20; ++v)
            c.AddValue(set, 5.0 + (set * 7 + v * 3) % 40);
    c.SetTitle("Transfer Rate");
    for (int set = 1; set <= 16; ++set) {
        c.AddLegendLine("Element " + std::to_string(set) + " (12.5)");
        c.AddLegendDetail("L:1.0, A:12.5, H:40.0");
    }
}

void CtrlPaint(benchmark::State& state, ChartPair pair)
{
    bf_QtDisplay::LoadFonts();
    CStatisticsChartCtrl c;
    FillCtrl(c, pair.chartType, pair.displayMode);
    c.Render(QSize(1920, 1080));
    for (auto _ : state) {
        const QImage image = c.Render(QSize(1920, 1080));
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A frame right after the data changed: the first value of the first set
// goes up or down by one before every paint.
void CtrlPaintChanged(benchmark::State& state, ChartPair pair)
{
    bf_QtDisplay::LoadFonts();
    CStatisticsChartCtrl c;
    FillCtrl(c, pair.chartType, pair.displayMode);
    c.Render(QSize(1920, 1080));
    cf_DataPoint* first = c.GetChartData()->FindDataSet(1)->GetPoint(1);
    const double y = first->y;
    int frame = 0;
    for (auto _ : state) {
        first->y = y + (++frame & 1);
        const QImage image = c.Render(QSize(1920, 1080));
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BarePaint(benchmark::State& state, ChartPair pair)
{
    bf_QtDisplay::LoadFonts();
    auto view = MakeSizedChart(pair.chartType, pair.displayMode, 16, 20);
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    bf_QtDisplay display(image);
    PaintChart(*view, display);
    for (auto _ : state) {
        image.fill(Qt::white);
        view->GetData().Notify(1, 1, 1, 1, 1);
        view->Draw(display);
        benchmark::DoNotOptimize(image.constBits());
    }
}

const bool kPairsRegistered = [] {
    for (const ChartPair& pair : ChartPairs()) {
        benchmark::RegisterBenchmark(("BM_CtrlPaintOverlay/" + pair.name).c_str(), CtrlPaint, pair)
            ->Unit(benchmark::kMillisecond)->Repetitions(5);
        benchmark::RegisterBenchmark(("BM_BareChartView/" + pair.name).c_str(), BarePaint, pair)
            ->Unit(benchmark::kMillisecond)->Repetitions(5);
        benchmark::RegisterBenchmark(("BM_CtrlPaintChanged/" + pair.name).c_str(), CtrlPaintChanged, pair)
            ->Unit(benchmark::kMillisecond)->Repetitions(5);
    }
    return true;
}();

// A live PCI run: eight windows, each showing one chart definition.
struct LiveCharts {
    chartdoc::CStatisticsSamples doc;
    std::vector<std::unique_ptr<CStatisticsChartCtrl>> windows;
    std::vector<chartdoc::ChartViewRecord> records;
    LiveCharts()
    {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPci, 0);
        doc.SetStatisticsSetup(setup, 0, 1);
        for (int i = 0; i < 20; ++i)
            Add(i);
        for (int k = 0; k < 8; ++k) {
            auto w = std::make_unique<CStatisticsChartCtrl>();
            w->CreateChartView(3, 2, 1);
            chartdoc::ChartViewRecord r;
            r.chartIndex = doc.GetChartDefinition(k) ? k : 0;
            r.eChartLegend = 2;
            records.push_back(r);
            windows.push_back(std::move(w));
        }
    }
    void Add(int i)
    {
        chartdoc::Sample s(doc.GetCounterCount(), 0);
        for (std::size_t c = 0; c < s.size(); ++c)
            s[c] = 1000 + (c * 37 + static_cast<std::size_t>(i) * 11) % 5000;
        doc.AddSample(s);
    }
    void Repaint(int k, bool refill)
    {
        CStatisticsChartCtrl& w = *windows[static_cast<std::size_t>(k)];
        if (refill) {
            chartdoc::ChartOverlay overlay;
            chartdoc::FillStatisticsChart(*w.GetChartView(), doc, records[static_cast<std::size_t>(k)], &overlay);
            w.SetTitle(overlay.title);
            w.ClearLegend();
            for (const std::string& line : overlay.legend)
                w.AddLegendLine(line);
            for (const std::string& line : overlay.details)
                w.AddLegendDetail(line);
        }
        const QImage image = w.Render(QSize(640, 480));
        benchmark::DoNotOptimize(image.constBits());
    }
};

void BM_Tick701EightViews(benchmark::State& state)
{
    bf_QtDisplay::LoadFonts();
    LiveCharts live;
    int i = 20;
    for (auto _ : state) {
        live.Add(i++);
        for (int k = 0; k < 8; ++k)
            live.Repaint(k, true);
    }
}
BENCHMARK(BM_Tick701EightViews)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The peer: the same eight windows painted again without new data.
void BM_EightRepaintsNoData(benchmark::State& state)
{
    bf_QtDisplay::LoadFonts();
    LiveCharts live;
    for (int k = 0; k < 8; ++k)
        live.Repaint(k, true);
    for (auto _ : state)
        for (int k = 0; k < 8; ++k)
            live.Repaint(k, false);
}
BENCHMARK(BM_EightRepaintsNoData)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_DragRepaint(benchmark::State& state)
{
    bf_QtDisplay::LoadFonts();
    CStatisticsChartCtrl c;
    FillCtrl(c, 3, 2);
    int step = 0;
    for (auto _ : state) {
        c.SetViewAngles(10 + step % 70, -10 - step % 70);
        ++step;
        const QImage image = c.Render(QSize(960, 720));
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    ChartPairTableReporter reporter("BM_CtrlPaintOverlay/", "paint", "BM_BareChartView/", "bare");
    return RunWithPairTable<QApplication>(argc, argv, reporter, [](const ChartPairTableReporter& r) {
        r.PrintTable("BM_CtrlPaintChanged/", "changed", "BM_BareChartView/", "bare",
                     "Chart frames right after the data changed");
    });
}
