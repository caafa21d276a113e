// The parallel-bus trace window at 10 000 and 10 000 000 samples: a .trc
// opened into its document and view until the first screen of the list view
// is painted (time; and in a fresh process that does only that, the resident
// memory the window added), the view's set-up and first paint alone, a page down in the list view and one in the
// waveform view (a screen painted each), and the data source's LoadLine in
// lines per second. The fixture files are made once per size.

#include "bench/trace/BenchProcess.h"
#include "bench/trace/TraceBenchFiles.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 1024;

// Counts the paint events of a widget that come while a condition holds.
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

// Runs the Qt loop (and with it the main message bus) until the condition
// holds or 120 s have passed.
bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The settings the window reads and writes, in the files' folder; no boxes.
void PrepareEnvironment()
{
    qbtest::RegisterBusModels();
    plat::SettingsStore::SetUserPathForTesting(TraceBenchFiles::Get().folder + "settings.reg");
    uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest& r) {
        std::fprintf(stderr, "message box: %s\n", r.text.c_str());
        return uikit::IDOK;
    });
}

// A trace window as the program makes one, without the main frame: the
// document template opens the file into a CTraceDoc, a CTraceView of the
// program's size shows it.
class TraceWindow {
public:
    TraceWindow() : pump_(plat::MessageBus::Main())
    {
        template_ = std::make_unique<uikit::DocTemplate>(
            res::IDR_TRACE, [] { return std::make_unique<CTraceDoc>(); },
            [](uikit::Document* doc) -> uikit::View* { return new CTraceView(doc); });
    }
    ~TraceWindow()
    {
        delete view_;
        template_.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    TraceWindow(const TraceWindow&) = delete;
    TraceWindow& operator=(const TraceWindow&) = delete;

    // Opens the file and waits until the initialised view's grid has painted.
    bool OpenToFirstScreen(const std::string& path)
    {
        auto* doc = dynamic_cast<CTraceDoc*>(template_->OpenDocumentFile(path, false));
        if (!doc)
            return false;
        view_ = new CTraceView(doc);
        view_->resize(kWidth, kHeight);
        view_->OnInitialUpdate();
        view_->show();
        counter_.counts = [this] { return view_->IsInitialised(); };
        view_->GetGrid()->viewport()->installEventFilter(&counter_);
        return PumpUntil([&] { return counter_.paints > 0; });
    }
    CTraceView* View() const { return view_; }
    CTraceGrid* Grid() const { return view_->GetGrid(); }

private:
    uikit::MessagePump pump_;
    std::unique_ptr<uikit::DocTemplate> template_;
    CTraceView* view_ = nullptr;
    PaintCounter counter_;
};

// Heap bytes in use, in KiB.
long HeapKb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

constexpr char kOpenOnlyFlag[] = "--qb-window-open-only";

// In a fresh process: the resident size before (the application running, a
// widget painted) and after the window's first screen, in KiB, printed.
int OpenOnlyChild(const std::string& path)
{
    PrepareEnvironment();
    {
        QWidget warm;
        warm.resize(kWidth, kHeight);
        warm.show();
        QApplication::processEvents();
        warm.repaint();
    }
    const long before = benchprocess::CurrentRssKb();
    const long heapBefore = HeapKb();
    TraceWindow window;
    if (!window.OpenToFirstScreen(path))
        return 1;
    const long after = benchprocess::CurrentRssKb();
    const long rowsKb = static_cast<long>(window.Grid()->RowAxis().MemoryBytes() / 1024);
    std::printf("%ld %ld %ld %ld %ld\n", before, after, benchprocess::PeakRssKb(), HeapKb() - heapBefore, rowsKb);
    return 0;
}

void BM_OpenToFirstScreen(benchmark::State& state)
{
    PrepareEnvironment();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const std::string path = TraceBenchFiles::Get().Path(samples);
    for (auto _ : state) {
        auto window = std::make_unique<TraceWindow>();
        if (!window->OpenToFirstScreen(path)) {
            state.SkipWithError("the window did not show the trace");
            break;
        }
        // The window's close is not part of the figure.
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    const benchprocess::ChildResult child = benchprocess::RunChild({kOpenOnlyFlag, path});
    long before = -1, after = -1, peak = -1, heap = -1, rows = -1;
    if (!child.ok ||
        std::sscanf(child.output.c_str(), "%ld %ld %ld %ld %ld", &before, &after, &peak, &heap, &rows) != 5) {
        state.SkipWithError("the memory child failed");
        return;
    }
    state.counters["rss_added_KiB"] = static_cast<double>(after - before);
    state.counters["peak_added_KiB"] = static_cast<double>(peak - before);
    state.counters["heap_added_KiB"] = static_cast<double>(heap);
    state.counters["row_heights_KiB"] = static_cast<double>(rows);
}
BENCHMARK(BM_OpenToFirstScreen)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window's own work of the first screen, without the opening and the
// pause before the first reading: the view set up from the trace (columns,
// rows of the collapsed groups, the jump to the trigger) and a screen painted.
void BM_InitViewAndPaint(benchmark::State& state)
{
    PrepareEnvironment();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    TraceWindow window;
    if (!window.OpenToFirstScreen(TraceBenchFiles::Get().Path(samples))) {
        state.SkipWithError("the window did not show the trace");
        return;
    }
    for (auto _ : state) {
        window.View()->InitView(true);
        window.Grid()->viewport()->repaint();
    }
}
BENCHMARK(BM_InitViewAndPaint)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void SendKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Pages through the trace from the trigger, turning at either end; a
// screen is painted after each page.
void PageDown(benchmark::State& state, bool waveform)
{
    PrepareEnvironment();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    TraceWindow window;
    if (!window.OpenToFirstScreen(TraceBenchFiles::Get().Path(samples))) {
        state.SkipWithError("the window did not show the trace");
        return;
    }
    if (waveform) {
        window.View()->OnWaveformView();
        QApplication::processEvents();
    }
    CTraceGrid* grid = window.Grid();
    if (grid->IsWaveformView() != waveform) {
        state.SkipWithError("the view type did not change");
        return;
    }
    grid->setFocus();
    QScrollBar* bar = grid->horizontalScrollBar();
    bool down = true;
    std::int64_t pages = 0;
    for (auto _ : state) {
        if (waveform) {
            if (bar->value() >= bar->maximum())
                down = false;
            else if (bar->value() <= bar->minimum())
                down = true;
            bar->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        } else {
            const std::int32_t row = grid->GetCurrentRow();
            if (row >= grid->GetNumberRows() - 1)
                down = false;
            else if (row <= 0)
                down = true;
            SendKey(grid, down ? Qt::Key_PageDown : Qt::Key_PageUp);
        }
        grid->viewport()->repaint();
        ++pages;
    }
    state.SetItemsProcessed(pages);
    // The lines a page shows (the list view skips the hidden rows of collapsed groups).
    std::int64_t shown = 0;
    if (waveform) {
        shown = grid->GetRightCol() - grid->GetLeftCol() + 1;
    } else {
        for (std::int32_t row = grid->GetTopRow(); row <= grid->GetBottomRow(); ++row)
            shown += grid->IsLineShown(row) ? 1 : 0;
    }
    state.counters["lines_per_page"] = static_cast<double>(shown);
}

void BM_PageDownListView(benchmark::State& state) { PageDown(state, false); }
void BM_PageDownWaveformView(benchmark::State& state) { PageDown(state, true); }
BENCHMARK(BM_PageDownListView)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageDownWaveformView)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMicrosecond);

// Decodes lines one after the other from the trigger (the list view's
// painting order), wrapping at the end.
void BM_LoadLine(benchmark::State& state)
{
    PrepareEnvironment();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    TraceWindow window;
    if (!window.OpenToFirstScreen(TraceBenchFiles::Get().Path(samples))) {
        state.SkipWithError("the window did not show the trace");
        return;
    }
    CTraceDataSource& source = window.View()->GetDataSource();
    const std::int64_t lines = source.LineCount();
    std::int64_t line = source.TriggerLine();
    for (auto _ : state) {
        if (!source.LoadLine(line)) {
            state.SkipWithError("a line could not be decoded");
            break;
        }
        line = line + 1 < lines ? line + 1 : 0;
    }
    state.SetItemsProcessed(state.iterations());
    source.InvalidateLine();
}
BENCHMARK(BM_LoadLine)->Arg(10000)->Arg(10000000);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kOpenOnlyFlag)
        return OpenOnlyChild(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
