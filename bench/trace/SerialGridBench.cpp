// The serial trace grid's data display on files of 10 000 and 10 000 000
// data packets (one data row each), each size in a process of its own:
// opening the file until the trace is ready and the first screen's rows are
// built, then the first paint of a 1920x1080 grid (times apart, and the
// process's peak resident size, and the resident size the grid and its
// paint added); then Page Down and Ctrl+End repaints. The trace's worker
// keeps building the layers meanwhile, which the peak includes; the open
// and paint runs also give their first paint's ratio to an idle one (a
// child that paints after the build) of the same run.

#include "bench/trace/BenchProcess.h"
#include "bench/trace/SerialBenchCells.h"
#include "bench/trace/SerialBenchFiles.h"
#include "model/CModelDefinition.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/ISerialTraceGridHost.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kChildFlag[] = "--qb-serial-grid-child";
constexpr char kChildAfterBuildFlag[] = "--qb-serial-grid-child-built";

struct NoDocument : ITraceDocument {
    bool IsClosePending() const override { return false; }
};

struct NoHost : ISerialTraceGridHost {
    void SetActiveMarker(int) override {}
    void SetMarkerButtonTooltip(int, std::int64_t) override {}
    void SetDeltaText(int, const std::string&) override {}
    void SetModified() override {}
};

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Pumps the bus until the data rows [first, first + count) are built (one
// minute at most).
bool WaitForRows(plat::MessageBus& bus, CSerialTrace& trace, std::uint32_t first, std::uint32_t count)
{
    const auto by = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < by) {
        bool all = true;
        for (std::uint32_t r = first; all && r < first + count && r < trace.GetDataRowCount(); ++r)
            all = trace.GetDataRowPacket(r) >= 0;
        if (all)
            return true;
        bus.RunOnce(5);
    }
    return false;
}

// The child: open, first screen, paint, Page Down, Ctrl+End; prints
// "open paint pagedown ctrlend peakKiB".
int Child(const std::string& path, bool afterBuild)
{
    qbtest::RegisterBusModels();
    plat::MessageBus bus;
    NoDocument document;
    auto trace = std::make_unique<CSerialTrace>(&bus);
    trace->SetDocument(&document);
    bool ready = false, loaded = false;
    bus.AddHandler(0, [&](plat::BusMessage& m) {
        ready |= m.id == WM_TRACE_READY;
        loaded |= m.id == WM_TRACE_LOADED;
        return true;
    });
    const auto start = Clock::now();
    if (!trace->OpenFile(path))
        return 1;
    const auto readyBy = Clock::now() + std::chrono::minutes(1);
    while (!ready && Clock::now() < readyBy)
        bus.RunOnce(5);
    if (!ready || !WaitForRows(bus, *trace, 0, 60))
        return 2;
    const double open = Seconds(start);
    // The paint alone, once the worker's layer build has ended.
    const auto loadedBy = Clock::now() + std::chrono::minutes(10);
    while (afterBuild && !loaded && Clock::now() < loadedBy)
        bus.RunOnce(20);
    if (afterBuild && !loaded)
        return 4;

    const long rssBeforeGrid = benchprocess::CurrentRssKb();
    NoHost host;
    CSerialTraceDataSource source;
    source.SetTrace(trace.get());
    CSerialTraceGrid grid(&host);
    grid.SetTrace(trace.get());
    const CFieldDefinitionArray* defs = trace->GetModelDefinition()->GetDefaultTraceFields(3, 0, 0);
    int at = -1;
    if (defs)
        for (CFieldDefinition* d : *defs)
            grid.InsertFieldColumn(serialgrid::kDataDisplay, d, at++);
    grid.resize(1920, 1080);
    auto paintStart = Clock::now();
    grid.SetMode(serialgrid::kDataDisplay, &source);
    grid.show();
    (void)grid.grab();
    const double paint = Seconds(paintStart);
    const long rssAfterPaint = benchprocess::CurrentRssKb();
    if (!ScreenHasCells(&grid, "first paint"))
        return 5;

    grid.GotoRow(0);
    const std::uint32_t screen = std::uint32_t(grid.GetBottomRow() - grid.GetTopRow() + 1);
    WaitForRows(bus, *trace, screen, 2 * screen);
    paintStart = Clock::now();
    QKeyEvent pageDown(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&grid, &pageDown);
    (void)grid.grab();
    const double pageDownTime = Seconds(paintStart);

    const std::uint32_t rows = trace->GetDataRowCount();
    WaitForRows(bus, *trace, rows > 2 * screen ? rows - 2 * screen : 0, 2 * screen);
    paintStart = Clock::now();
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(&grid, &ctrlEnd);
    (void)grid.grab();
    const double ctrlEndTime = Seconds(paintStart);
    if (!ScreenHasCells(&grid, "Ctrl+End"))
        return 5;
    if (grid.GetCurrentRow() != std::int32_t(rows) - 1)
        return 3;
    std::printf("%.6f %.6f %.6f %.6f %ld %ld %ld\n", open, paint, pageDownTime, ctrlEndTime, benchprocess::PeakRssKb(),
                rssBeforeGrid, rssAfterPaint);
    std::fflush(stdout);
    std::_Exit(0);
}

void RunGridChild(benchmark::State& state, const char* flag)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    const std::string path = SerialBenchFile(packets);
    for (auto _ : state) {
        const benchprocess::ChildResult child = benchprocess::RunChild({flag, path});
        double open = 0, paint = 0, pageDown = 0, ctrlEnd = 0;
        long peak = -1, before = -1, after = -1;
        if (!child.ok || std::sscanf(child.output.c_str(), "%lf %lf %lf %lf %ld %ld %ld", &open, &paint, &pageDown,
                                     &ctrlEnd, &peak, &before, &after) != 7) {
            state.SkipWithError("the grid process failed");
            break;
        }
        state.SetIterationTime(open + paint);
        state.counters["open_ms"] = open * 1000;
        state.counters["first_paint_ms"] = paint * 1000;
        state.counters["page_down_ms"] = pageDown * 1000;
        state.counters["ctrl_end_ms"] = ctrlEnd * 1000;
        state.counters["peak_rss_KiB"] = static_cast<double>(child.peakRssKb);
        // What the grid and its first paint added (the trace's own build
        // runs on meanwhile).
        state.counters["grid_rss_KiB"] = static_cast<double>(after - before);
    }
}
// The first paint while the worker builds the layers, and its ratio to the
// idle paint of the same run (a child whose paint waits for the build's
// end; the goal: at most 1.5x).
void BM_SerialGridOpenAndPaint(benchmark::State& state)
{
    RunGridChild(state, kChildFlag);
    const double during = state.counters["first_paint_ms"];
    const benchprocess::ChildResult idle =
        benchprocess::RunChild({kChildAfterBuildFlag, SerialBenchFile(static_cast<std::uint32_t>(state.range(0)))});
    double open = 0, paint = 0;
    if (idle.ok && std::sscanf(idle.output.c_str(), "%lf %lf", &open, &paint) == 2 && paint > 0) {
        state.counters["idle_first_paint_ms"] = paint * 1000;
        state.counters["paint_vs_idle"] = during / (paint * 1000);
    }
}
// The same once the trace's layer build has ended (LOADED): the grid's own
// paint and memory without the worker beside it.
void BM_SerialGridPaintAfterBuild(benchmark::State& state) { RunGridChild(state, kChildAfterBuildFlag); }

BENCHMARK(BM_SerialGridPaintAfterBuild)
    ->Arg(10000)
    ->Arg(10000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SerialGridOpenAndPaint)
    ->Arg(10000)
    ->Arg(10000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return Child(argv[2], false);
    if (argc == 3 && std::string(argv[1]) == kChildAfterBuildFlag)
        return Child(argv[2], true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
