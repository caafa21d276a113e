// The statistics chart document's core: a reply 701 of 1000 PCI Express
// samples (84 counters), loading a .sch file of 10^5 x 84 counters (goal
// at least 100 MB/s) and a counter CSV export of it (goal at least 50 MB/s).
// QB_CHART_BENCH_SAMPLES sets another sample count: 1000000 gives the
// 10^6 x 84 file (672 MB of samples; the load holds about four copies).
#include "chart/doc/CStatisticsExportJob.h"
#include "chart/doc/StatisticsChartFile.h"
#include "chart/doc/StatisticsReply701.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "tests/support/BusModels.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <unistd.h>

namespace {

std::size_t FileSamples()
{
    static const std::size_t samples = [] {
        const char* text = std::getenv("QB_CHART_BENCH_SAMPLES");
        const unsigned long long v = text ? std::strtoull(text, nullptr, 10) : 0;
        return v > 0 && v <= 10000000 ? static_cast<std::size_t>(v) : std::size_t{100000};
    }();
    return samples;
}

chartdoc::CStatisticsSamples& BigDocument()
{
    static chartdoc::CStatisticsSamples doc;
    if (doc.GetSampleCount() == 0) {
        qbtest::RegisterBusModels();
        CStatisticsSetup setup;
        setup.InitForBus(CModelDefinition::kBusPcie, 0);
        doc.SetStatisticsSetup(setup, 0, 1);
        chartdoc::Sample s(doc.GetCounterCount());
        for (std::size_t k = 0; k < FileSamples(); ++k) {
            for (std::size_t i = 0; i < s.size(); ++i)
                s[i] = k * 131 + i;
            doc.AddSample(s);
        }
    }
    return doc;
}

void BM_Reply701(benchmark::State& state)
{
    constexpr std::uint32_t n = 84, count = 1000;
    std::vector<std::uint8_t> payload(4 + 4 * n * count, 0x5A);
    payload[0] = count & 0xFF;
    payload[1] = count >> 8;
    payload[2] = payload[3] = 0;
    const chartdoc::Reply701Slots slots{n, 0xB7, 4000, true, -3, 2};
    for (auto _ : state) {
        std::vector<chartdoc::Sample> samples = chartdoc::ParseReply701(payload, slots);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(payload.size()));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Reply701)->Unit(benchmark::kMicrosecond);

void BM_ChartFileLoad(benchmark::State& state)
{
    chartdoc::CStatisticsSamples& doc = BigDocument();
    plat::MemoryStream out;
    {
        plat::Archive ar(out, plat::Archive::Mode::Store);
        chartdoc::StoreChartFile(ar, {chartdoc::ChartViewRecord{}}, doc);
    }
    const std::vector<std::uint8_t>& bytes = out.Bytes();
    for (auto _ : state) {
        plat::MemoryStream in(bytes.data(), bytes.size());
        plat::Archive ar(in, plat::Archive::Mode::Load);
        chartdoc::ChartFileContents c = chartdoc::LoadChartFile(ar);
        chartdoc::CStatisticsSamples loaded;
        chartdoc::ApplyChartFile(c, loaded);
        benchmark::DoNotOptimize(loaded.GetSampleCount());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ChartFileLoad)->Unit(benchmark::kMillisecond);

// One text export of the big document written to a file.
void ExportKind(benchmark::State& state, int kind)
{
    const chartdoc::ExportSnapshot snapshot = chartdoc::TakeExportSnapshot(BigDocument());
    const std::string path = plat::JoinPath(plat::TempFolder(), "qb-chartdoc-bench-" + std::to_string(::getpid()) + ".txt");
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        chartdoc::CStatisticsExportJob job(path, kind, snapshot);
        if (!job.Run().ok)
            state.SkipWithError("export failed");
        bytes += plat::FileSize(path).value_or(0);
    }
    plat::RemoveFile(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(FileSamples()));
}

// The exports make their lines on several threads and wait for the disk at
// the end: their rates are taken over the wall-clock time.
void BM_CounterCsvExport(benchmark::State& state) { ExportKind(state, chartdoc::kExportCounterCsv); }
BENCHMARK(BM_CounterCsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_CounterTextExport(benchmark::State& state) { ExportKind(state, chartdoc::kExportCounterText); }
BENCHMARK(BM_CounterTextExport)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ChartCsvExport(benchmark::State& state) { ExportKind(state, chartdoc::kExportChartCsv); }
BENCHMARK(BM_ChartCsvExport)->Unit(benchmark::kMillisecond)->UseRealTime();
void BM_ChartTextExport(benchmark::State& state) { ExportKind(state, chartdoc::kExportChartText); }
BENCHMARK(BM_ChartTextExport)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
