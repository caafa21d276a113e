// The serial trace packet display on files of 10 000 and 10 000 000
// packets, each size in a process of its own: opening the file until the
// trace is ready, the packet layer's build and swap, and the first paint
// of a 1920x1080 display (open to ready and ready to first paint apart,
// the resident and peak memory added by then; the trace's layers wait for
// the first screen, as a document's do); then, once the trace's layers
// are built, the link layer's build off the GUI thread (its time and the longest the GUI
// thread went without turning its event loop meanwhile) and a show-only
// search display of 10 000 matches.

#include "bench/trace/BenchProcess.h"
#include "bench/trace/SerialBenchFiles.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/ui/CTracePacketCtrl.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kChildFlag[] = "--qb-serial-packet-display-child";

struct NoDocument : ITraceDocument {
    bool IsClosePending() const override { return false; }
};

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// Turns the event loop and the bus until the display's build ended; the
// longest gap between two turns goes to stall.
bool WaitForBuild(plat::MessageBus& bus, CTracePacketCtrl& ctrl, double& stall)
{
    const auto by = Clock::now() + std::chrono::minutes(2);
    auto last = Clock::now();
    stall = 0;
    while (ctrl.IsBuilding() && Clock::now() < by) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        bus.RunOnce(1);
        const auto now = Clock::now();
        stall = std::max(stall, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    return !ctrl.IsBuilding();
}

// Prints "openToReady readyToPaint peakAddedAtPaintKiB rssAddedAtPaintKiB
// linkBuild linkStall showOnly" (memory added since before the open; the
// trace is read with positioned reads, never mapped, so the kernel's file
// pages are not in the process's resident size).
int Child(const std::string& path)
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
    // As the document does: the trace's layers wait for the first screen.
    trace->HoldBuildForFirstScreen();
    const long before = benchprocess::CurrentRssKb();
    const auto start = Clock::now();
    if (!trace->OpenFile(path))
        return 1;
    const auto readyBy = Clock::now() + std::chrono::minutes(1);
    while (!ready && Clock::now() < readyBy)
        bus.RunOnce(5);
    if (!ready)
        return 2;
    const double openToReady = Seconds(start);
    const auto readyAt = Clock::now();
    trace->ResetPacketFields();
    CTracePacketCtrl ctrl(nullptr);
    ctrl.SetTrace(trace.get());
    ctrl.LoadColumns();
    ctrl.resize(1920, 1080);
    ctrl.show();
    ctrl.Rebuild(0);
    double stall = 0;
    if (!WaitForBuild(bus, ctrl, stall))
        return 3;
    // (the first screen painted, its rows read)
    (void)ctrl.grab();
    const double readyToPaint = Seconds(readyAt);
    const long peakAtPaint = benchprocess::PeakRssKb() - before;
    const long rssAtPaint = benchprocess::CurrentRssKb() - before;
    trace->ReleaseBuild();
    const std::int64_t packets = trace->GetTraceInfo().packetCount;
    if (ctrl.GetRowCount() != packets)
        return 4;
    // The link layer once the trace's layers are built.
    const auto loadedBy = Clock::now() + std::chrono::minutes(10);
    while (!loaded && Clock::now() < loadedBy)
        bus.RunOnce(20);
    if (!loaded)
        return 5;
    auto t = Clock::now();
    ctrl.Rebuild(2);
    if (!WaitForBuild(bus, ctrl, stall))
        return 6;
    const double linkBuild = Seconds(t);
    // Show only 10 000 matches spread over the packet layer.
    ctrl.Rebuild(0);
    double ignored = 0;
    if (!WaitForBuild(bus, ctrl, ignored))
        return 7;
    std::vector<std::uint32_t> matches;
    const std::int64_t step = std::max<std::int64_t>(1, packets / 10000);
    for (std::int64_t p = 0; p < packets && matches.size() < 10000; p += step)
        matches.push_back(static_cast<std::uint32_t>(p));
    t = Clock::now();
    ctrl.SetSearchDisplay(0, 0, matches, 0, false, true, true);
    if (!WaitForBuild(bus, ctrl, ignored))
        return 8;
    const double showOnly = Seconds(t);
    std::printf("%.6f %.6f %ld %ld %.6f %.6f %.6f\n", openToReady, readyToPaint, peakAtPaint, rssAtPaint, linkBuild,
                stall, showOnly);
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_SerialPacketDisplay(benchmark::State& state)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    const std::string path = SerialBenchFile(packets);
    for (auto _ : state) {
        const benchprocess::ChildResult child = benchprocess::RunChild({kChildFlag, path});
        double open = 0, paint = 0, link = 0, stall = 0, showOnly = 0;
        long peak = -1, rss = -1;
        if (!child.ok || std::sscanf(child.output.c_str(), "%lf %lf %ld %ld %lf %lf %lf", &open, &paint, &peak, &rss,
                                     &link, &stall, &showOnly) != 7) {
            state.SkipWithError("the packet display process failed");
            break;
        }
        state.SetIterationTime(open + paint);
        state.counters["open_to_ready_ms"] = open * 1000;
        state.counters["ready_to_first_paint_ms"] = paint * 1000;
        state.counters["open_to_first_paint_ms"] = (open + paint) * 1000;
        state.counters["peak_added_at_paint_KiB"] = static_cast<double>(peak);
        state.counters["rss_added_at_paint_KiB"] = static_cast<double>(rss);
        state.counters["peak_rss_KiB"] = static_cast<double>(child.peakRssKb);
        state.counters["link_layer_build_ms"] = link * 1000;
        state.counters["gui_longest_gap_ms"] = stall * 1000;
        state.counters["show_only_10000_ms"] = showOnly * 1000;
    }
}

BENCHMARK(BM_SerialPacketDisplay)->Arg(10000)->Arg(10000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return Child(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
