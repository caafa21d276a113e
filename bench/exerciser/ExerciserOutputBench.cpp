// 100,000 answer lines into the exerciser output log at line limits of
// 1,000 and 100,000, with the plain log file off and on; the history
// control alone (AddLine with the same colours) is the peer. Counters: the
// peak resident size (kB) and the longest turn of the event loop between
// batches of 1,000 lines (ms), which is what the user feels as a stall,
// and the process's write(2) calls a run (from /proc/self/io) beside those
// of a plain buffered std::ofstream writing the same lines (BM_OfstreamPeer).
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "platform/Files.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int kLines = 100000;
constexpr int kBatch = 1000;

long PeakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The process's write calls so far (the kernel's count, no tracer).
double WriteCalls()
{
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        double value = 0;
        io >> value;
        if (key == "syscw:") return value;
    }
    return 0;
}

std::string LogPath() { return plat::TempFolder() + "qb-exer-bench-" + std::to_string(::getpid()) + ".log"; }

// The log and the older part a full log moves aside.
void RemoveLog(const std::string& path)
{
    std::remove(path.c_str());
    std::remove((path + ".1").c_str());
}

template <class Add>
void Run(benchmark::State& state, grid::CHistoryCtrl& ctrl, Add add) {
    double longest = 0;
    const double writes0 = WriteCalls();
    for (auto _ : state) {
        ctrl.ClearHistory();
        for (int i = 0; i < kLines; i += kBatch) {
            for (int k = 0; k < kBatch; ++k) add(i + k);
            const auto t0 = std::chrono::steady_clock::now();
            QApplication::processEvents();
            longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    state.counters["peak_rss_kB"] = static_cast<double>(PeakRssKb());
    state.counters["longest_turn_ms"] = longest;
    state.counters["writes_per_run"] = (WriteCalls() - writes0) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_OutputLog(benchmark::State& state) {
    const int limit = static_cast<int>(state.range(0));
    const bool logging = state.range(1) != 0;
    const std::string path = LogPath();
    RemoveLog(path);
    CExerciserOutputWnd out;
    out.resize(800, 400);
    out.show();
    out.SetSettings({limit, logging, path});
    const std::string text = "00001000: 12345678 9ABCDEF0 12345678 9ABCDEF0 .4Vx....4Vx.....";
    Run(state, out, [&](int) { out.WriteText(text); });
    out.SetSettings({limit, false, path});
    RemoveLog(path);
}

void BM_HistoryCtrlPeer(benchmark::State& state) {
    const int limit = static_cast<int>(state.range(0));
    const bool logging = state.range(1) != 0;
    const std::string path = LogPath();
    RemoveLog(path);
    grid::CHistoryCtrl ctrl(nullptr, limit);
    ctrl.resize(800, 400);
    ctrl.show();
    ctrl.SetLogForm(grid::CHistoryLog::Form::Plain);
    if (logging) ctrl.SetLogFile(QString::fromStdString(path), 1LL << 40);
    const QString text = QStringLiteral("00001000: 12345678 9ABCDEF0 12345678 9ABCDEF0 .4Vx....4Vx.....");
    Run(state, ctrl, [&](int) { ctrl.AddLine(text, Qt::black, Qt::white, true); });
    ctrl.SetLogFile({});
    RemoveLog(path);
}

// The same 100,000 lines, CR LF between them, through std::ofstream.
void BM_OfstreamPeer(benchmark::State& state) {
    const std::string path = LogPath();
    RemoveLog(path);
    const std::string text = "00001000: 12345678 9ABCDEF0 12345678 9ABCDEF0 .4Vx....4Vx.....";
    const double writes0 = WriteCalls();
    for (auto _ : state) {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        for (int i = 0; i < kLines; ++i) {
            if (i) out << "\r\n";
            out << text;
        }
    }
    state.counters["writes_per_run"] = (WriteCalls() - writes0) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kLines);
    RemoveLog(path);
}

} // namespace

BENCHMARK(BM_OfstreamPeer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OutputLog)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryCtrlPeer)->Args({1000, 0})->Args({1000, 1})->Args({100000, 0})->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
