// The counter page view at its largest and the equation editor's live
// check: rebuilding the tabs of 50 counter pages of 8 counters and filling
// the grid of each page in turn (painted), beside a plain table widget
// filled with the same texts; and one keystroke of the editor on an
// equation of 200 tokens (insert "+" then take it back: two checks), beside
// the checker rule alone.

#include "setup/CEventPattern.h"
#include "setup/CLex.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetupInterface.h"
#include "statistics/model/CSubStatisticsSetup.h"
#include "statistics/model/CounterPageRules.h"
#include "statistics/ui/CEventExpressionEditDlg.h"
#include "statistics/ui/CStatisticsEventCounterCtrlView.h"
#include "statistics/ui/CStatisticsEventCounterGrid.h"
#include "statistics/ui/CStatisticsSetupDoc.h"
#include "grid/CLexTokens.h"
#include "grid/ui/CLexEdit.h"
#include "support/BusModels.h"

#include <QPixmap>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kPages = 50;

struct LargeSetup {
    LargeSetup()
    {
        qbtest::RegisterBusModels();
        doc.GetSetup().InitForBus(0, 0);
        CStatisticsSetupInterface* setup = doc.GetSetupInterface();
        for (int p = setup->GetEventCounterCount(0); p < kPages; ++p)
            setup->InsertEventCounterCopy(0, p, "Page " + std::to_string(p), 0);
        view = std::make_unique<CStatisticsEventCounterCtrlView>(&doc);
        view->SetSubSetup(0, 0);
        view->resize(1000, 300);
    }
    CStatisticsSetupDoc doc;
    std::unique_ptr<CStatisticsEventCounterCtrlView> view;
};

void BM_RebuildAndFill50Pages(benchmark::State& state)
{
    LargeSetup s;
    QPixmap target(s.view->size());
    for (auto _ : state) {
        s.view->RebuildSheets(0);
        for (int p = 0; p < kPages; ++p) {
            s.view->GetTabBar()->setCurrentIndex(p);   // FillGrid of that page
            s.view->GetGrid()->render(&target);
        }
    }
    if (s.view->GetTabBar()->count() != kPages)
        state.SkipWithError("not every page has its tab");
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_RebuildAndFill50Pages)->Unit(benchmark::kMillisecond);

// Without painting: the tabs of the 50 pages, then each page's cells.
void BM_RebuildSheetsAndFillGrid50Pages(benchmark::State& state)
{
    LargeSetup s;
    for (auto _ : state) {
        s.view->RebuildSheets(0);
        for (int p = 0; p < kPages; ++p)
            s.view->GetTabBar()->setCurrentIndex(p);
    }
    state.counters["pages"] = kPages;
}
BENCHMARK(BM_RebuildSheetsAndFillGrid50Pages)->Unit(benchmark::kMillisecond);

// The peer: a table widget of the same 50 x 8 x 3 texts, painted per page.
void BM_TableWidget50Pages(benchmark::State& state)
{
    LargeSetup s;
    QTableWidget table(8, 3);
    table.resize(1000, 270);
    QPixmap target(table.size());
    for (auto _ : state) {
        for (int p = 0; p < kPages; ++p) {
            const CStatisticsEventCounter* page = s.doc.GetSetupInterface()->GetEventCounter(0, p);
            for (int k = 0; k < 8; ++k) {
                const CStatisticsEventExpression* c = page->GetCounter(k);
                table.setItem(k, 0, new QTableWidgetItem(c->IsEnabled() ? "x" : ""));
                table.setItem(k, 1, new QTableWidgetItem(QString::fromStdString(c->GetName())));
                table.setItem(k, 2, new QTableWidgetItem(QString::fromStdString(c->GetEquation())));
            }
            table.render(&target);
        }
    }
}
BENCHMARK(BM_TableWidget50Pages)->Unit(benchmark::kMillisecond);

// 100 event names joined by "+" and "*": 199 tokens, "(" and ")" around
// the last two make 201.
std::string LongEquation(const CStatisticsEventCounter& page)
{
    std::string text;
    const auto& events = page.GetEvents();
    for (int i = 0; i < 100; ++i) {
        if (i)
            text += i % 2 ? "+" : "*";
        if (i == 98)
            text += "(";
        text += events[static_cast<std::size_t>(i % 8)]->GetName();
    }
    return text + ")";
}

void BM_EditorKeystroke200Tokens(benchmark::State& state)
{
    LargeSetup s;
    CStatisticsEventCounter* page = s.doc.GetSetupInterface()->GetEventCounter(0, 1);
    page->GetCounter(0)->SetEquation(LongEquation(*page));
    CEventExpressionEditDlg dialog;
    dialog.SetCounter(*page, 0);
    dialog.show();
    const int tokens = static_cast<int>(dialog.EquationEdit()->GetLexArray().size());
    dialog.EquationEdit()->end(false);
    for (auto _ : state) {
        dialog.EditButton(CEventExpressionEditDlg::Or)->click();
        dialog.EditButton(CEventExpressionEditDlg::Back)->click();
    }
    state.counters["tokens"] = tokens;
    state.counters["checks"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EditorKeystroke200Tokens)->Unit(benchmark::kMicrosecond);

void BM_LiveCheckRule200Tokens(benchmark::State& state)
{
    LargeSetup s;
    CStatisticsEventCounter* page = s.doc.GetSetupInterface()->GetEventCounter(0, 1);
    CStatisticsEventExpression counter(*page->GetCounter(0));
    counter.SetEquation(LongEquation(*page) + "+");
    grid::CLexTokens tokens;
    tokens.SetLexText(counter.GetEquation());
    for (auto _ : state)
        benchmark::DoNotOptimize(stats::LiveCheckNote(counter, tokens.Tokens(), page->GetEvents()));
    state.counters["tokens"] = tokens.Count();
}
BENCHMARK(BM_LiveCheckRule200Tokens)->Unit(benchmark::kMicrosecond);

} // namespace
