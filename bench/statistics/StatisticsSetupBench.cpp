// Statistics setup: a PCI setup of 3 sub-setups with 100 events of 40
// fields each, 50 counter pages and 50 more charts, stored and loaded as a
// .ssp file; and removing an event while 50 pages use it.

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "setup/CEventPattern.h"
#include "statistics/CStatisticsChartDefinition.h"
#include "statistics/model/CStatisticsEventCounter.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/StatisticsSetupFile.h"
#include "support/BusModels.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

CStatisticsSetup LargeSetup(int pages)
{
    qbtest::RegisterBusModels();
    CStatisticsSetup s;
    s.InitForBus(0, 0);
    const CModelDefinition& m = *s.GetModelDefinition();
    for (int i = 0; i < s.GetSubSetupCount(); ++i) {
        CSubStatisticsSetup& sub = *s.GetSubSetup(i);
        const CFieldDefinitionArray* all = m.GetFieldDefinitions(0, sub.GetSamplingMode(), 0);
        for (std::size_t k = 0; all && !all->empty() && sub.GetEvent(0)->GetFieldCount() < 40; ++k)
            sub.InsertFieldColumn(sub.GetEvent(0)->GetFieldCount(), (*all)[k % all->size()]);
        for (int e = static_cast<int>(sub.GetEvents().size()); e < 100; ++e)
            sub.InsertEvent(e, "Ev" + std::to_string(e), 0);
        for (int p = 0; p < pages; ++p)
            sub.InsertEventCounterCopy(static_cast<int>(sub.GetEventCounters().size()), "Page" + std::to_string(p), 1);
        for (int c = 0; c < 50; ++c)
            sub.AddChartDefinition(new CStatisticsChartDefinition(*sub.GetChartDefinition(1)));
    }
    return s;
}

std::vector<std::uint8_t> Store(CStatisticsSetup& s)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    CStatisticsViewState v;
    stats::StoreSetupFile(ar, s, v);
    return out.TakeBytes();
}

void BM_StoreLargeSetup(benchmark::State& state)
{
    CStatisticsSetup s = LargeSetup(50);
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = Store(s).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StoreLargeSetup)->Unit(benchmark::kMillisecond);

void BM_LoadLargeSetup(benchmark::State& state)
{
    CStatisticsSetup s = LargeSetup(50);
    const std::vector<std::uint8_t> file = Store(s);
    for (auto _ : state) {
        plat::MemoryStream in(file);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        CStatisticsSetup loaded;
        CStatisticsViewState v;
        stats::LoadSetupFile(ar, loaded, v);
        benchmark::DoNotOptimize(loaded.GetSubSetupCount());
    }
}
BENCHMARK(BM_LoadLargeSetup)->Unit(benchmark::kMillisecond);

// Removing an event without keeping the pages in step: every one of the 52
// pages forgets and rebuilds its used events.
void BM_RemoveEventUnderFiftyPages(benchmark::State& state)
{
    CStatisticsSetup base = LargeSetup(50);
    for (auto _ : state) {
        state.PauseTiming();
        CStatisticsSetup s(base);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s.GetSubSetup(0)->RemoveEvent(3, false));
    }
}
BENCHMARK(BM_RemoveEventUnderFiftyPages)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
