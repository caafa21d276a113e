// The statistics events page at its largest: filling the event grid of 200
// events by 60 fields, pasting 100 event rows of 60 values (every name new,
// every value parsed into its field) and filling the PCI Express packet
// editor with 100 packet rows; each beside a peer measured in the same run
// (a plain table widget filled with the same texts, the values parsed
// straight into the model).

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "statistics/model/CStatisticsEventPatternInterface.h"
#include "statistics/ui/CStatisticsEventGrid.h"
#include "statistics/ui/CStatisticsEventView.h"
#include "statistics/ui/CStatisticsPacketCtrl.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "support/BusModels.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/MessageBox.h"

#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kEvents = 200;
constexpr int kFields = 60;
constexpr int kPasted = 100;
constexpr int kPacketRows = 100;

// A statistics setup of the bus grown to events events; a parallel bus is
// widened to fields fields (its own fields repeated).
struct LargeSetup {
    LargeSetup(int bus, int events, int fields)
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(bus, 0);
        CStatisticsEventPatternInterface& ev = *doc.GetEventPatternInterface();
        if (fields > 0) {
            CFieldDefinitionArray defs;
            ev.GetFieldDefinitions(0, 0, defs);
            const int own = static_cast<int>(defs.size());
            for (int f = own; f < fields; ++f)
                ev.InsertFieldColumn(0, f, defs[static_cast<std::size_t>(f % own)]);
        }
        for (int e = ev.GetEventCount(0); e < events; ++e)
            ev.InsertEvent(0, e, "E" + std::to_string(e), ev.GetEventPacketType(0, e % 8));
        page = std::make_unique<CStatisticsEventView>(&doc, 0);
        page->resize(1200, 800);
        page->FillPage();
    }
    CStatisticsSetupDoc doc;
    std::unique_ptr<CStatisticsEventView> page;
};

// The peer of a fill: a table widget of the same rows and columns given the
// texts the model holds.
void FillTable(QTableWidget& table, CStatisticsEventPatternInterface& ev)
{
    const int rows = ev.GetEventCount(0);
    int cols = 0;
    for (int e = 0; e < rows; ++e)
        cols = std::max(cols, ev.GetFieldCount(0, e));
    table.clear();
    table.setRowCount(rows);
    table.setColumnCount(cols);
    for (int e = 0; e < rows; ++e) {
        table.setVerticalHeaderItem(e, new QTableWidgetItem(QString::fromStdString(ev.GetEventName(0, e))));
        for (int f = 0; f < ev.GetFieldCount(0, e); ++f)
            table.setItem(e, f, new QTableWidgetItem(QString::fromStdString(ev.GetFieldText(0, e, f, 0))));
    }
}

void BM_FillGrid200x60(benchmark::State& state)
{
    LargeSetup s(1, kEvents, kFields);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.page->FillPage());
    state.counters["cells"] = benchmark::Counter(static_cast<double>(s.page->GetGrid()->GetNumberRows()) *
                                                 s.page->GetGrid()->GetNumberCols());
}
BENCHMARK(BM_FillGrid200x60)->Unit(benchmark::kMillisecond);

void BM_Peer_TableWidgetFill200x60(benchmark::State& state)
{
    LargeSetup s(1, kEvents, kFields);
    QTableWidget table;
    for (auto _ : state)
        FillTable(table, *s.doc.GetEventPatternInterface());
}
BENCHMARK(BM_Peer_TableWidgetFill200x60)->Unit(benchmark::kMillisecond);

std::string PasteText(CStatisticsEventPatternInterface& ev, std::string* values)
{
    std::string fieldsLine, namesLine;
    for (int f = 0; f < kFields; ++f)
        fieldsLine += ev.GetFieldDisplayName(0, 0, f) + '\t';
    for (int e = 0; e < kPasted; ++e) {
        namesLine += "P" + std::to_string(e) + '\t';
        for (int f = 0; f < kFields; ++f)
            *values += std::string(f ? "\t" : "") + "1";
        if (e + 1 < kPasted)
            *values += '\n';
    }
    return fieldsLine + '\n' + namesLine + '\n' + *values;
}

void BM_PasteRows100x60(benchmark::State& state)
{
    uikit::SetMessageBoxResponder([](const uikit::MessageBoxRequest&) { return uikit::IDOK; });
    std::string values;
    std::string text;
    {
        LargeSetup probe(1, 8, kFields);
        text = PasteText(*probe.doc.GetEventPatternInterface(), &values);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LargeSetup>(1, kEvents, kFields);
        uikit::PutOnClipboard(uikit::NewClipData(uikit::ClipFormat::EventRow, text, values));
        CEventGrid* grid = s->page->GetGrid();
        grid->GotoCell(0, 1);
        state.ResumeTiming();
        grid->OnEditPaste();
        state.PauseTiming();
        if (grid->GetNumberRows() != kEvents + kPasted)
            state.SkipWithError("the paste did not insert every row");
        s.reset();
        state.ResumeTiming();
    }
    uikit::SetMessageBoxResponder({});
}
BENCHMARK(BM_PasteRows100x60)->Unit(benchmark::kMillisecond);

// The peer of the paste: the same events inserted and values parsed
// straight into the model.
void BM_Peer_ModelInsertAndParse100x60(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LargeSetup>(1, kEvents, kFields);
        CStatisticsEventPatternInterface& ev = *s->doc.GetEventPatternInterface();
        state.ResumeTiming();
        for (int e = 0; e < kPasted; ++e) {
            ev.InsertEvent(0, 1 + e, "P" + std::to_string(e), 0);
            for (int f = 0; f < kFields; ++f)
                ev.ParseFieldText(0, 1 + e, f, "1");
        }
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Peer_ModelInsertAndParse100x60)->Unit(benchmark::kMillisecond);

void BM_FillPacketEditor100Rows(benchmark::State& state)
{
    LargeSetup s(CModelDefinition::kBusPcie, kPacketRows, 0);
    if (!s.page->GetPacketEditor()) {
        state.SkipWithError("no packet editor on the PCI Express page");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.page->FillPage());
    state.counters["rows"] = benchmark::Counter(s.page->GetPacketEditor()->GetRowCount());
}
BENCHMARK(BM_FillPacketEditor100Rows)->Unit(benchmark::kMillisecond);

void BM_Peer_TableWidgetFill100PacketRows(benchmark::State& state)
{
    LargeSetup s(CModelDefinition::kBusPcie, kPacketRows, 0);
    QTableWidget table;
    for (auto _ : state)
        FillTable(table, *s.doc.GetEventPatternInterface());
}
BENCHMARK(BM_Peer_TableWidgetFill100PacketRows)->Unit(benchmark::kMillisecond);

} // namespace
