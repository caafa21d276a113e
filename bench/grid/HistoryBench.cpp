// The output history control fed by a worker at 10 000 lines a second (one
// second per iteration) while the GUI thread runs its event loop and the
// control repaints: the counters report the worst GUI stall (the longest
// gap between two ticks of a 1 ms timer on the GUI thread) and the lines kept. A second
// case adds lines as fast as a worker can.
#include "grid/ui/CHistoryCtrl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

void BM_HistoryWorkerTenThousandLinesPerSecond(benchmark::State& state)
{
    grid::CHistoryCtrl ctrl(nullptr, 5000);
    ctrl.resize(1200, 800);
    ctrl.show();
    QApplication::processEvents();
    double worstStallMs = 0;
    double totalBusyMs = 0;
    long long turns = 0;
    long long lines = 0;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            using clock = std::chrono::steady_clock;
            const auto start = clock::now();
            // 10 lines every millisecond, paced against the start time.
            for (int i = 0; i < 10000; ++i) {
                if (i % 10 == 0) std::this_thread::sleep_until(start + std::chrono::microseconds(100 * i));
                ctrl.AddTimeStampedLine(QStringLiteral("worker line %1 of the capture, status and a few numbers 0x%2").arg(i).arg(i * 7919, 8, 16, QLatin1Char('0')));
            }
            done = true;
        });
        // A 1 ms timer on the GUI thread: the longest gap between two of its
        // ticks is the worst time the GUI could not answer (repaints of the
        // control included).
        QEventLoop loop;
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const double ms = static_cast<double>(sinceTick.nsecsElapsed()) / 1e6;
            sinceTick.restart();
            worstStallMs = std::max(worstStallMs, ms);
            totalBusyMs += ms;
            ++turns;
            if (done.load()) loop.quit();
        });
        tick.start(1);
        loop.exec();
        tick.stop();
        worker.join();
        QApplication::processEvents();
        lines += 10000;
    }
    state.counters["worst_gui_stall_ms"] = worstStallMs;
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    state.counters["mean_tick_gap_ms"] = turns ? totalBusyMs / static_cast<double>(turns) : 0.0;
    state.counters["lines_kept"] = ctrl.GetCount();
}

void BM_HistoryWorkerUnpaced(benchmark::State& state)
{
    grid::CHistoryCtrl ctrl(nullptr, 5000);
    ctrl.resize(1200, 800);
    ctrl.show();
    long long lines = 0;
    for (auto _ : state) {
        std::thread worker([&] {
            for (int i = 0; i < 10000; ++i) ctrl.AddLine(QStringLiteral("unpaced line %1").arg(i));
        });
        worker.join();
        QApplication::processEvents();
        lines += 10000;
    }
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_HistoryWorkerTenThousandLinesPerSecond)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryWorkerUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime();
