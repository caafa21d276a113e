// Project, map and draw a column chart of 16 sets x 20 values (320 column
// solids) with walls and the Cartesian tick series into a 1920 x 1080
// image; and each of the 18 chart type and display mode pairs of 16 sets x
// 20 samples, rebuilt from its data and drawn into a 1920 x 1080 image.
// Goal: every pair under 8 ms per frame; the table at the end gives them
// against the 60 Hz frame (16.7 ms).
#include "chart/cf_ChartEngine.h"
#include "chart/cf_ChartView.h"
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"
#include "tools/chartscenes/SceneEngine.h"
#include "bench/chart/ChartPairTable.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

void BM_ColumnChartFrame(benchmark::State& state)
{
    bf_QtDisplay::LoadFonts();
    ColumnScene scene(16, 20);
    QImage image(1920, 1080, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    bf_QtDisplay display(image);
    SceneEngine& engine = *scene.engine;
    engine.Draw(display);   // first draw after the build
    int angle = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new view each frame, so projection and mapping both run.
        engine.SetViewAngles(20 + (angle++ % 2), -45);
        engine.ProjectScene();
        engine.Geometry().SetViewport(display);
        engine.MapScene();
        engine.Draw(display);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * 320);
}
BENCHMARK(BM_ColumnChartFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One frame of a statistics chart: the scene rebuilt from the data (build,
// rescale, projection, mapping, layout) and drawn.
void ChartPairFrame(benchmark::State& state, ChartPair pair)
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
    state.SetItemsProcessed(state.iterations() * 320);
}

const bool kPairsRegistered = [] {
    for (const ChartPair& pair : ChartPairs())
        benchmark::RegisterBenchmark(("BM_ChartFrame/" + pair.name).c_str(), ChartPairFrame, pair)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5);
    return true;
}();

} // namespace

int main(int argc, char** argv)
{
    ChartPairTableReporter reporter("BM_ChartFrame/", "frame", "", "");
    return RunWithPairTable<QGuiApplication>(argc, argv, reporter);
}
