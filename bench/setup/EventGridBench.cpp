// The event grid of a parallel-bus setup at its largest: filling a grid of
// 200 events by 60 fields from the setup, and pasting 100 event rows of 60
// values each (every name new, every value parsed into its field).

#include "model/CFieldDefinition.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/ui/CEventGrid.h"
#include "setup/ui/CEventView.h"
#include "setup/ui/CSetupDoc.h"
#include "setup/ui/CSetupView.h"
#include "support/BusModels.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/MessageBox.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kEvents = 200;
constexpr int kFields = 60;
constexpr int kPasted = 100;

// A PCI-X setup widened to kFields fields (its own fields repeated) and
// grown to kEvents events.
struct LargeSetup {
    LargeSetup()
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(1, 0);
        CEventPatternInterface& ev = *doc.GetEventPatternInterface();
        CFieldDefinitionArray defs;
        ev.GetFieldDefinitions(0, 0, defs);
        // Taken before the inserts, so the sources stay the original fields. With 25 of them,
        // field 25 repeats number 0 and field 59 number 9. The count must not be zero, as the
        // remainder divides by it.
        const int own = static_cast<int>(defs.size());
        for (int f = own; f < kFields; ++f)
            ev.InsertFieldIntoAll(0, f, defs[static_cast<std::size_t>(f % own)]);
        // Starts at the events already there, so the total comes to exactly kEvents, which the row
        // check after the paste relies on.
        for (int e = ev.GetEventPatternCount(0); e < kEvents; ++e)
            ev.InsertEventPattern(0, e, "E" + std::to_string(e), 0);
        // The view is created once the setup has its full size, so its first update already sees
        // all fields and events.
        view = std::make_unique<CSetupView>(&doc);
        view->OnInitialUpdate();
        view->resize(1200, 800);
        events = view->GetEventView(0);
    }
    CSetupDoc doc;
    // Declared after doc, so it is destroyed first, while the document it points to still exists.
    std::unique_ptr<CSetupView> view;
    CEventView* events = nullptr;
};

void BM_FillGrid200x60(benchmark::State& state)
{
    LargeSetup s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.events->FillEvents());
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.events->GetGrid()->GetNumberRows()) *
                                                 s.events->GetGrid()->GetNumberCols());
}
BENCHMARK(BM_FillGrid200x60)->Unit(benchmark::kMillisecond);

void BM_PasteRows100x60(benchmark::State& state)
{
    // Answers message boxes with OK, so that none waits for a user during the paste; the responder
    // is cleared again at the end.
    uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest&) { return uikit::IDOK; });
    std::string fieldsLine, namesLine, values;
    {
        // A throwaway setup supplies the field names, so the pasted heading matches the grid's own
        // fields. Its scope ends before the timing starts.
        LargeSetup probe;
        CEventPatternInterface& ev = *probe.doc.GetEventPatternInterface();
        for (int f = 0; f < kFields; ++f)
            fieldsLine += ev.GetFieldDisplayName(0, 0, f) + '\t';
    }
    // Builds names P0 to P99, which differ from the E names of LargeSetup, and 100 rows of 60
    // ones. Tabs and line ends stand only between values and rows, so no empty value or row
    // trails.
    for (int e = 0; e < kPasted; ++e) {
        namesLine += "P" + std::to_string(e) + '\t';
        for (int f = 0; f < kFields; ++f)
            values += std::string(f ? "\t" : "") + "1";
        if (e + 1 < kPasted)
            values += '\n';
    }
    const std::string text = fieldsLine + '\n' + namesLine + '\n' + values;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs a new setup: the paste leaves 300 rows with the P names in them, so a
        // second paste would start from a different grid. Building and destroying it is kept out
        // of the timing.
        auto s = std::make_unique<LargeSetup>();
        uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventRow, text, values));
        CEventGrid* grid = s->events->GetGrid();
        grid->GotoCell(0, 1);
        state.ResumeTiming();
        grid->OnEditPaste();
        state.PauseTiming();
        // 200 events and 100 pasted rows must give 300.
        if (grid->GetNumberRows() != kEvents + kPasted)
            state.SkipWithError("the paste did not insert every row");
        s.reset();
        state.ResumeTiming();
    }
    uikit::SetMessageBoxResponder({});
}
BENCHMARK(BM_PasteRows100x60)->Unit(benchmark::kMillisecond);

} // namespace
