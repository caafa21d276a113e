// The serial trace window as a whole at 10 000, 1 000 000 and 10 000 000
// packets (and 100 000 000 with --with-100m), each size in a process of its
// own: a .str opened into its document and view (1920x1080) until the trace
// is ready (33268), then until the data display's first screen is painted
// with its top row's packet there (this part includes the view's 100 ms
// pause before its first reading; the trace's layers wait for that screen),
// the resident and peak memory the window added (the trace is read with
// positioned reads, never mapped: the kernel's file pages are not the
// process's), and a Page Down, a Ctrl+End and a jump to the middle row with
// their repaint, and a screen of the split and link layers two thirds in
// (the layers place each block when a view first reads it: the window is
// whole from the first screen on, what the user waits for).
// After them the load goes on to its end (the cache worker's check of every
// block beside the views: packet table order, data view entries, how far
// the packets reach; Save waits for it): the time to there, the memory
// added at its worst moment (resident size read at every turn of the event
// loop, which rests 0.2 ms a turn) and at the end; then the steady
// state, a second later and after a walk over the data display (a Page Up
// from the end, a Ctrl+Home, a jump to the middle row, each painted), and
// VmHWM before the open and after all of it. The runs past 10 k also run a
// 10 k child and give their ratios to it (the goal: within 2x of 10 k in
// time and in added memory, at every moment). The fixture files are made
// once per size (data packets, so the data display has rows);
// QB_SERIAL_WINDOW_TRACES=folder takes <folder>/<packets>.str instead (for
// instance the simulated board's traffic written by qb-simdata
// --serial-trace).

#include "bench/trace/BenchProcess.h"
#include "bench/trace/SerialBenchCells.h"
#include "bench/trace/SerialBenchFiles.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCache.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "uikit/ModalDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr char kChildFlag[] = "--qb-serial-window-child";

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// (a short rest after each turn: the program's event loop waits for its
// events, where a loop that never rests takes a core from the trace's
// worker on a machine of few cores)
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class PaintCounter : public QObject {
public:
    std::function<bool()> counts;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && counts && counts())
            ++paints;
        return false;
    }
};

void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(widget, &release);
}

// In a fresh process: open, paint, page; prints
// "open_ms paint_ms pagedown_ms ctrlend_ms rss_added_kib peak_added_kib load_ms load_worst_kib
//  load_end_kib hwm_before_kib hwm_after_kib steady_kib walk_ms middle_ms usable_ms layers_ms".
std::string WindowTrace(std::uint32_t packets)
{
    if (const char* folder = std::getenv("QB_SERIAL_WINDOW_TRACES"))
        return std::string(folder) + "/" + std::to_string(packets) + ".str";
    return SerialBenchFile(packets);
}

int Child(std::uint32_t packets)
{
    const std::string path = WindowTrace(packets);
    qbtest::RegisterBusModels();
    plat::SettingsStore::SetUserPathForTesting("/tmp/qb-serial-window-bench-settings.reg");
    uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest& r) {
        std::fprintf(stderr, "message box: %s\n", r.text.c_str());
        return uikit::IDOK;
    });
    uikit::SetModalResponder([](QDialog&) -> std::optional<int> { return 0; });
    // The window the view shows in, on screen before the open (as the
    // program's main window is).
    QWidget host;
    host.resize(kWidth, kHeight);
    host.show();
    if (!PumpUntil([&] { return host.windowHandle() && host.windowHandle()->isExposed(); }))
        return 4;
    host.repaint();
    uikit::MessagePump pump(plat::MessageBus::Main());
    auto docTemplate = CSerialTraceDoc::MakeTemplate();
    const long before = benchprocess::CurrentRssKb();
    const long hwmBefore = benchprocess::PeakRssKb();
    const auto start = Clock::now();
    auto* doc = dynamic_cast<CSerialTraceDoc*>(docTemplate->OpenDocumentFile(path, false));
    if (!doc)
        return 1;
    auto* view = new CSerialTraceView(doc);
    view->setParent(&host);
    view->resize(kWidth, kHeight);
    view->OnInitialUpdate();
    view->show();
    if (!PumpUntil([&] { return view->IsTraceReady(); }))
        return 2;
    const double openMs = Ms(start);
    const auto ready = Clock::now();
    PaintCounter counter;
    CSerialTraceGrid* grid = view->GetGrid();
    // (a first screen whose top row's block is built: rows drawn, not empty)
    counter.counts = [view, grid, doc] {
        return view->AreDisplaysReady() && grid->GetTopRow() >= 0 &&
               doc->GetTrace().GetDataRowPacket(static_cast<std::uint32_t>(grid->GetTopRow())) >= 0;
    };
    grid->viewport()->installEventFilter(&counter);
    if (!PumpUntil([&] { return counter.paints > 0; }))
        return 3;
    const double paintMs = Ms(ready);
    const long after = benchprocess::CurrentRssKb();
    if (!ScreenHasCells(grid, "first screen"))
        return 6;
    grid->setFocus();
    auto t = Clock::now();
    SendKey(grid, Qt::Key_PageDown);
    grid->viewport()->repaint();
    const double pageMs = Ms(t);
    t = Clock::now();
    SendKey(grid, Qt::Key_End, Qt::ControlModifier);
    grid->viewport()->repaint();
    const double endMs = Ms(t);
    if (!ScreenHasCells(grid, "Ctrl+End"))
        return 6;
    // (a row a third in, whose block no read met yet)
    t = Clock::now();
    grid->GotoRow(static_cast<int>(doc->GetTrace().GetDataRowCount() / 3));
    grid->viewport()->repaint();
    const double middleMs = Ms(t);
    const bool middleBeforeCheck = !doc->GetTrace().IsComplete();
    // A screen of the split and link layers (the link and split views'
    // lines) two thirds in, no block there placed yet.
    t = Clock::now();
    {
        const CSerialTraceLayers& placed = doc->GetTrace().GetCache().GetSaveLayers();
        const std::uint32_t block = placed.GetBlockCount() * 2 / 3;
        std::vector<_SerialRemap_T> lines;
        doc->GetTrace().CopyLayerLines(CSerialTraceCache::kSplitLine, placed.GetSplitPosition(block), 60, lines);
        doc->GetTrace().CopyLayerLines(CSerialTraceCache::kLinkLine, placed.GetLinkPosition(block), 60, lines);
    }
    const double layersMs = Ms(t);
    const double usableMs = Ms(start);
    const long peakAtPaint = benchprocess::PeakRssKb() - before;
    // The rest of the load, its resident size at every turn.
    long worst = benchprocess::CurrentRssKb();
    if (!PumpUntil([&] {
            worst = std::max(worst, benchprocess::CurrentRssKb());
            return doc->GetTrace().IsComplete();
        }))
        return 5;
    const double loadMs = Ms(start);
    const long loadEnd = benchprocess::CurrentRssKb();
    // The steady state: a second on, then a walk over the data display
    // (each screen's blocks made again from the file).
    const auto settle = Clock::now() + std::chrono::seconds(1);
    PumpUntil([&] {
        worst = std::max(worst, benchprocess::CurrentRssKb());
        return Clock::now() >= settle;
    });
    t = Clock::now();
    SendKey(grid, Qt::Key_PageUp);
    grid->viewport()->repaint();
    SendKey(grid, Qt::Key_Home, Qt::ControlModifier);
    grid->viewport()->repaint();
    grid->GotoRow(static_cast<int>(doc->GetTrace().GetDataRowCount() / 2));
    grid->viewport()->repaint();
    QApplication::processEvents();
    const double walkMs = Ms(t);
    const long steady = benchprocess::CurrentRssKb();
    worst = std::max(worst, steady);
    const CSerialTraceLayers& layers = doc->GetTrace().GetCache().GetSaveLayers();
    std::fprintf(stderr, "layer block cache: %zu KiB, blocks placed %u of %u (%u from quiet points)%s\n",
                 layers.CachedBytes() / 1024, layers.GetPlacedBlockCount(), layers.GetBlockCount(),
                 layers.GetQuietPlacements(), middleBeforeCheck ? ", the middle row read before the check ended" : "");
    std::printf("%.3f %.3f %.3f %.3f %ld %ld %.3f %ld %ld %ld %ld %ld %.3f %.3f %.3f %.3f\n", openMs, paintMs, pageMs,
                endMs, after - before, peakAtPaint, loadMs, std::max(worst, loadEnd) - before, loadEnd - before,
                hwmBefore, benchprocess::PeakRssKb(), steady - before, walkMs, middleMs, usableMs, layersMs);
    delete view;
    docTemplate.reset();
    return 0;
}

struct WindowFigures {
    double open = 0, paint = 0, page = 0, end = 0, load = 0, walk = 0, middle = 0, usable = 0, layers = 0;
    long rss = 0, peak = 0, worst = 0, loadEnd = 0, hwmBefore = 0, hwmAfter = 0, steady = 0;
};

bool RunWindowChild(std::uint32_t packets, WindowFigures& f)
{
    const benchprocess::ChildResult child = benchprocess::RunChild({kChildFlag, std::to_string(packets)});
    return child.ok &&
           std::sscanf(child.output.c_str(), "%lf %lf %lf %lf %ld %ld %lf %ld %ld %ld %ld %ld %lf %lf %lf %lf", &f.open,
                       &f.paint, &f.page, &f.end, &f.rss, &f.peak, &f.load, &f.worst, &f.loadEnd, &f.hwmBefore,
                       &f.hwmAfter, &f.steady, &f.walk, &f.middle, &f.usable, &f.layers) == 16;
}

void BM_SerialWindowOpenAndFirstScreen(benchmark::State& state)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    WindowTrace(packets);   // (made outside the figures)
    WindowFigures f;
    for (auto _ : state) {
        if (!RunWindowChild(packets, f)) {
            state.SkipWithError("the window child failed");
            return;
        }
    }
    state.counters["open_ms"] = f.open;
    state.counters["first_paint_ms"] = f.paint;
    state.counters["page_down_ms"] = f.page;
    state.counters["ctrl_end_ms"] = f.end;
    state.counters["rss_added_KiB"] = static_cast<double>(f.rss);
    state.counters["peak_added_KiB"] = static_cast<double>(f.peak);
    state.counters["load_ms"] = f.load;
    state.counters["load_worst_added_KiB"] = static_cast<double>(f.worst);
    state.counters["load_end_added_KiB"] = static_cast<double>(f.loadEnd);
    state.counters["VmHWM_before_KiB"] = static_cast<double>(f.hwmBefore);
    state.counters["VmHWM_after_KiB"] = static_cast<double>(f.hwmAfter);
    state.counters["VmHWM_added_KiB"] = static_cast<double>(f.hwmAfter - f.hwmBefore);
    state.counters["steady_added_KiB"] = static_cast<double>(f.steady);
    state.counters["walk_ms"] = f.walk;
    state.counters["middle_row_ms"] = f.middle;
    state.counters["usable_ms"] = f.usable;
    state.counters["layer_screens_ms"] = f.layers;
    if (packets > 10000) {
        // The peer of the same run: the 10 k trace's window.
        WindowFigures small;
        WindowTrace(10000);
        if (RunWindowChild(10000, small) && small.load > 0 && small.worst > 0) {
            state.counters["first_screen_vs_10k"] = (f.open + f.paint) / (small.open + small.paint);
            state.counters["usable_vs_10k"] = f.usable / small.usable;
            state.counters["load_vs_10k"] = f.load / small.load;
            state.counters["worst_added_vs_10k"] = double(f.worst) / double(small.worst);
            state.counters["steady_added_vs_10k"] = double(f.steady) / double(std::max(small.steady, 1L));
            state.counters["VmHWM_added_vs_10k"] =
                double(f.hwmAfter - f.hwmBefore) / double(std::max(small.hwmAfter - small.hwmBefore, 1L));
        }
    }
}
BENCHMARK(BM_SerialWindowOpenAndFirstScreen)
    ->Arg(10000)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// 100 M packets only on request (--with-100m: a file of some 5 GB).
void Register100M()
{
    BENCHMARK(BM_SerialWindowOpenAndFirstScreen)->Arg(100000000)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return Child(static_cast<std::uint32_t>(std::stoul(argv[2])));
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--with-100m") {
            Register100M();
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
