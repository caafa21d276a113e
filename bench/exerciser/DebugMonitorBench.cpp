// Monitor lines appended to the debug monitor's console (1,000, 10,000 and
// 100,000 "d" lines): with the trim at 16383 characters the time per line
// stays the same however many are appended. Peers in the same run: a plain
// QPlainTextEdit with Qt's own block limit (appendPlainText), and one that
// only grows. Counter: the characters held at the end.
#include "exerciser/ui/CExerciserDebugView.h"

#include <QApplication>
#include <QPlainTextEdit>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kLine = "00001000: 12345678 9ABCDEF0 12345678 9ABCDEF0 .4Vx....4Vx.....\r\n";

void BM_DebugMonitorLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<CExerciserDebugView>(nullptr);
        view->resize(800, 400);
        view->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i) view->AppendOutput(kLine);
        QApplication::processEvents();
        held = view->CharacterCount();
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
    state.counters["chars_held"] = held;
    state.counters["us_per_line"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * lines);
}

void BM_PlainEditPeer(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool limited = state.range(1) != 0;
    const QString line = QString::fromStdString(kLine).trimmed();
    int held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto edit = std::make_unique<QPlainTextEdit>();
        if (limited) edit->setMaximumBlockCount(16383 / line.size());
        edit->resize(800, 400);
        edit->show();
        QApplication::processEvents();
        state.ResumeTiming();
        for (int i = 0; i < lines; ++i) edit->appendPlainText(line);
        QApplication::processEvents();
        held = edit->document()->characterCount();
        state.PauseTiming();
        edit.reset();
        state.ResumeTiming();
    }
    state.counters["chars_held"] = held;
    state.counters["us_per_line"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK(BM_DebugMonitorLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainEditPeer)->Args({1000, 1})->Args({10000, 1})->Args({100000, 1})->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
