// The search sheet stays responsive while a Mark All over 10 M samples runs
// on the trace's worker: the page's Mark All returns at once, the GUI
// thread's longest turn is small, progress arrives; a Reset during the run
// cancels it (33284) and no results follow.

#include "bench/trace/TraceBenchFiles.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/MessageBus.h"
#include "search/CSearchSetup.h"
#include "search/SearchRequest.h"
#include "search/SearchSheetRules.h"
#include "search/ui/CSearchPropPg.h"
#include "search/ui/CSearchPropSheet.h"
#include "support/BusModels.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceSearch.h"
#include "trace/TraceMessages.h"

#include <QCoreApplication>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Converts through a double duration, so fractions survive: 1500 microseconds come out as 1.5, not
// 1.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One click's measurements. The bus handler in ClickAndWait fills the counts and the end, the loop
// there fills the times, and the benchmarks judge the run by its end.
struct Run {
    double clickMs = 0;       // the button's own time
    double longestTurnMs = 0; // the GUI thread's longest turn while searching
    int progress = 0;
    // Counts the result messages that carry data, from before the click until the closing bus
    // turns are over.
    int results = 0;
    // Zero means no end has been seen. The wait loop runs on that value, and a run that times out
    // hands it back, so callers must compare with the end they expect.
    std::uint32_t end = 0;    // done, failed or aborted
};

// Clicks a page button, then turns the GUI loop and the trace's message bus
// until the search ends; cancelAfterProgress presses Reset at the first
// progress message.
Run ClickAndWait(CSearchPropSheet& sheet, plat::MessageBus& bus, const char* button, bool cancelAfterProgress)
{
    Run run;
    bool cancelled = false;
    // The handler writes to locals of this function by reference, so it has to be removed before
    // the function returns. It is added ahead of the click so that messages sent from the click
    // onwards are counted.
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        if (m.id == WM_TRACE_SEARCH_PROGRESS)
            ++run.progress;
        else if (m.id == WM_TRACE_SEARCH_RESULT && m.data)
            ++run.results;
        else if (m.id == WM_TRACE_SEARCH_DONE || m.id == WM_TRACE_SEARCH_FAILED || m.id == WM_TRACE_SEARCH_ABORTED)
            run.end = m.id;
        return true;
    });
    QPushButton* target = nullptr;
    QPushButton* reset = nullptr;
    // Buttons are found by their caption, which must match exactly, including the ampersand of the
    // shortcut key.
    for (QPushButton* b : sheet.FieldPage()->findChildren<QPushButton*>()) {
        if (b->text() == QString::fromUtf8(button))
            target = b;
        if (b->text() == QStringLiteral("&Reset"))
            reset = b;
    }
    const Clock::time_point start = Clock::now();
    target->click();
    run.clickMs = Ms(Clock::now() - start);
    // Counted from before the click, so a slow click uses up part of the two minutes.
    const Clock::time_point deadline = start + std::chrono::minutes(2);
    // Taken after the click: the click's own time goes to clickMs and stays out of longestTurnMs.
    Clock::time_point last = Clock::now();
    while (run.end == 0 && Clock::now() < deadline) {
        bus.RunOnce(1);
        QCoreApplication::processEvents();
        // progress stays above zero once a message has come, so the flag keeps later turns from
        // pressing Reset again. If the search ends without progress, Reset is not pressed at all.
        if (cancelAfterProgress && run.progress > 0 && !cancelled) {
            reset->click();
            cancelled = true;
        }
        const Clock::time_point now = Clock::now();
        // A turn covers the bus, the Qt events and, in the turn that cancels, the Reset click.
        // Turns of 3, 12 and 5 ms leave 12 here.
        run.longestTurnMs = std::max(run.longestTurnMs, Ms(now - last));
        last = now;
    }
    // Whatever follows the end (the result list) arrives too.
    for (int i = 0; i < 50; ++i)
        bus.RunOnce(2);
    bus.RemoveHandler(handler);
    return run;
}

// Opens a trace and puts a search sheet on it. The order of members matters: trace takes the
// address of bus, so bus is built first and destroyed last. The callbacks hold this, so the object
// has to stay where it was built.
struct Bench {
    plat::MessageBus bus;
    CQBTrace trace{&bus};
    std::unique_ptr<CSearchSetup> setup = std::make_unique<CSearchSetup>();
    CSearchPropSheet* sheet = nullptr;
    // Set at the very end of the constructor; each early return leaves it false and sheet null, so
    // the benchmarks test it before they use the sheet.
    bool ok = false;

    explicit Bench(std::uint32_t samples)
    {
        qbtest::RegisterBusModels();
        if (!trace.OpenFile(TraceBenchFiles::Get().Path(samples)))
            return;
        bool loaded = false;
        // Added once OpenFile has returned, so the loaded message has to arrive through the
        // RunOnce turns below; one delivered earlier would be missed and the wait would run its
        // full two minutes.
        const auto h = bus.AddHandler(0, [&](plat::BusMessage& m) {
            // The OR keeps the flag set when other messages follow in the same turn.
            loaded = loaded || m.id == WM_TRACE_LOADED;
            return true;
        });
        for (const Clock::time_point end = Clock::now() + std::chrono::minutes(2); !loaded && Clock::now() < end;)
            bus.RunOnce(20);
        bus.RemoveHandler(h);
        CModelDefinition* model = model::GetModelDefinition(0);
        const CFieldDefinitionArray* columns = model ? model->GetFieldDefinitions(1, 0, 0) : nullptr;
        // Covers a load that timed out, a missing model and a model without columns.
        if (!loaded || !columns)
            return;
        setup->Init(0, 0, {*columns}, false, 0);
        CSearchSheetHost host;
        host.setup = [this] { return setup.get(); };
        host.waveform = [] { return false; };
        // The page's buttons end up here. Reset goes to the same trace that runs the search, which
        // is how a click in ClickAndWait can lead to the aborted message.
        host.search = [this](int kind, const std::vector<bool>&) {
            if (kind == searchsheet::kKindReset) {
                trace.CancelSearch();
                return;
            }
            // Every pattern don't care: every sample matches (the most results).
            CTraceSearchRequest request;
            request.kind = kind;
            request.patterns = setup->BuildSearchPatterns(true);
            searchrequest::WriteHead(request.patterns, 0, false, false);
            trace.StartSearch(request);
        };
        sheet = new CSearchPropSheet(host);
        sheet->FieldPage()->SetPinned(true);
        ok = true;
    }
    // Runs before the members are destroyed, so the sheet is gone while the setup and trace its
    // callbacks use still exist.
    ~Bench() { delete sheet; }
};

void BM_SheetMarkAllStaysResponsive(benchmark::State& state)
{
    Bench bench(static_cast<std::uint32_t>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the trace did not open");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = ClickAndWait(*bench.sheet, bench.bus, "&Mark All", false);
        // Takes in a failed or aborted search as well as the zero of a timeout.
        if (run.end != WM_TRACE_SEARCH_DONE) {
            state.SkipWithError("the search did not end");
            break;
        }
    }
    state.counters["click_ms"] = run.clickMs;
    state.counters["longest_gui_turn_ms"] = run.longestTurnMs;
    state.counters["progress_messages"] = run.progress;
}
// Real time is reported because the search works on another thread, whose time the main thread's
// CPU clock would leave out. The single iteration means the counters describe the one run that was
// timed.
BENCHMARK(BM_SheetMarkAllStaysResponsive)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SheetResetCancelsTheMarkAll(benchmark::State& state)
{
    Bench bench(static_cast<std::uint32_t>(state.range(0)));
    if (!bench.ok) {
        state.SkipWithError("the trace did not open");
        return;
    }
    Run run;
    for (auto _ : state) {
        run = ClickAndWait(*bench.sheet, bench.bus, "&Mark All", true);
        // A search that completes is an error here: it means Reset came too late or no progress
        // message arrived to trigger it.
        if (run.end != WM_TRACE_SEARCH_ABORTED) {
            state.SkipWithError("Reset did not abort the search (33284)");
            break;
        }
    }
    state.counters["longest_gui_turn_ms"] = run.longestTurnMs;
    state.counters["results_after_reset"] = run.results;
}
BENCHMARK(BM_SheetResetCancelsTheMarkAll)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
