// The serial trace window as a whole at 10 000 and 10 000 000 packets, each
// size in a process of its own: a .str opened into its document and view
// (1920x1080) until the trace is ready (33268), then until the data
// display's first screen is painted with its top row's packet there (this
// part includes the view's 100 ms pause before its first reading; the
// trace's layers wait for that screen), the resident and peak memory the
// window added (the trace is read with positioned reads, never mapped: the
// kernel's file pages are not the process's), and a Page Down and a Ctrl+End with their repaint. The fixture
// files are made once per size (data packets, so the data display has rows).

#include "bench/trace/BenchProcess.h"
#include "bench/trace/SerialBenchFiles.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr char kChildFlag[] = "--qb-serial-window-child";

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

bool PumpUntil(const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + std::chrono::minutes(3);
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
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
// "open_ms paint_ms pagedown_ms ctrlend_ms rss_added_kib peak_added_kib".
int Child(std::uint32_t packets)
{
    const std::string path = SerialBenchFile(packets);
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
    grid->setFocus();
    auto t = Clock::now();
    SendKey(grid, Qt::Key_PageDown);
    grid->viewport()->repaint();
    const double pageMs = Ms(t);
    t = Clock::now();
    SendKey(grid, Qt::Key_End, Qt::ControlModifier);
    grid->viewport()->repaint();
    const double endMs = Ms(t);
    std::printf("%.3f %.3f %.3f %.3f %ld %ld\n", openMs, paintMs, pageMs, endMs, after - before,
                benchprocess::PeakRssKb() - before);
    delete view;
    docTemplate.reset();
    return 0;
}

void BM_SerialWindowOpenAndFirstScreen(benchmark::State& state)
{
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    SerialBenchFile(packets);   // (made outside the figures)
    double open = 0, paint = 0, page = 0, end = 0;
    long rss = 0, peak = 0;
    for (auto _ : state) {
        const benchprocess::ChildResult child = benchprocess::RunChild({kChildFlag, std::to_string(packets)});
        if (!child.ok || std::sscanf(child.output.c_str(), "%lf %lf %lf %lf %ld %ld", &open, &paint, &page, &end,
                                     &rss, &peak) != 6) {
            state.SkipWithError("the window child failed");
            return;
        }
    }
    state.counters["open_ms"] = open;
    state.counters["first_paint_ms"] = paint;
    state.counters["page_down_ms"] = page;
    state.counters["ctrl_end_ms"] = end;
    state.counters["rss_added_KiB"] = static_cast<double>(rss);
    state.counters["peak_added_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_SerialWindowOpenAndFirstScreen)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == kChildFlag)
        return Child(static_cast<std::uint32_t>(std::stoul(argv[2])));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
