// The statistics chart document's core: a reply 701 of 1000 PCI Express
// samples (84 counters), loading a .sch file of 10^5 x 84 counters (goal
// at least 100 MB/s) and its four text exports (chart CSV: goal at least
// 100 MB/s), each with the .sch load of the same run as its peer.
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

#include <algorithm>
#include <chrono>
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

// The big document as a .sch file image.
const std::vector<std::uint8_t>& BigFileImage()
{
    static const std::vector<std::uint8_t> bytes = [] {
        plat::MemoryStream out;
        {
            plat::Archive ar(out, plat::Archive::Mode::Store);
            chartdoc::StoreChartFile(ar, {chartdoc::ChartViewRecord{}}, BigDocument());
        }
        return out.Bytes();
    }();
    return bytes;
}

void LoadBigFile()
{
    const std::vector<std::uint8_t>& bytes = BigFileImage();
    plat::MemoryStream in(bytes.data(), bytes.size());
    plat::Archive ar(in, plat::Archive::Mode::Load);
    chartdoc::ChartFileContents c = chartdoc::LoadChartFile(ar);
    chartdoc::CStatisticsSamples loaded;
    chartdoc::ApplyChartFile(c, loaded);
    benchmark::DoNotOptimize(loaded.GetSampleCount());
}

void BM_ChartFileLoad(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = BigFileImage();
    for (auto _ : state)
        LoadBigFile();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ChartFileLoad)->Unit(benchmark::kMillisecond);

// One text export of the big document written to a file.
void ExportKind(benchmark::State& state, int kind)
{
    const chartdoc::ExportSnapshot snapshot = chartdoc::TakeExportSnapshot(BigDocument());
    const std::string path = plat::JoinPath(plat::TempFolder(), "qb-chartdoc-bench-" + std::to_string(::getpid()) + ".txt");
    std::uint64_t bytes = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        chartdoc::CStatisticsExportJob job(path, kind, snapshot);
        if (!job.Run().ok)
            state.SkipWithError("export failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes += plat::FileSize(path).value_or(0);
    }
    plat::RemoveFile(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // The peer from the same run: the .sch load of the same document, the
    // fastest of three, and the export's rate as a share of its rate.
    double load = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        LoadBigFile();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        load = i == 0 ? s : std::min(load, s);
    }
    // In the benchmark's own units (M = 2^20 bytes), as its bytes_per_second.
    const double loadRate = static_cast<double>(BigFileImage().size()) / load / 1048576.0;
    const double exportRate = seconds > 0 ? static_cast<double>(bytes) / seconds / 1048576.0 : 0;
    state.counters["sch_load_M/s"] = loadRate;
    state.counters["x_sch_load"] = loadRate > 0 ? exportRate / loadRate : 0;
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
