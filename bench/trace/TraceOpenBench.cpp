// Opening analyzer trace files of 10 000 and 10 000 000 samples until the
// trace is ready and its first 50 rows are read (time, and the peak memory
// of a process that does only that), and reading samples in order and at
// random through the page cache (rows per second, page hits and misses).

#include "bench/trace/BenchProcess.h"
#include "bench/trace/TraceBenchFiles.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/ITraceDocument.h"
#include "trace/CQBTrace.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace {

// Opens the file and waits for READY, then reads the first 50 rows.
bool OpenToFirstRows(const std::string& path, plat::MessageBus& bus)
{
    CQBTrace trace(&bus);
    struct NoDocument : ITraceDocument {
        bool IsClosePending() const override { return false; }
    } document;
    trace.SetDocument(&document);
    bool ready = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        ready |= m.id == WM_TRACE_READY;
        return true;
    });
    bool ok = trace.OpenFile(path);
    while (ok && !ready)
        bus.RunOnce(100);
    std::uint8_t record[40];
    for (std::uint32_t row = 0; ok && row < 50; ++row)
        ok = trace.GetSample(row, record);
    bus.RemoveHandler(handler);
    return ok;
}

constexpr char kOpenOnlyFlag[] = "--qb-open-only";

// The peak resident size of a fresh process of this program that only
// opens the file and reads its first rows.
long PeakRssOfOpenKb(const std::string& path)
{
    const benchprocess::ChildResult child = benchprocess::RunChild({kOpenOnlyFlag, path});
    return child.ok ? child.peakRssKb : -1;
}

void BM_OpenToReadyAndFirstRows(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const std::string path = TraceBenchFiles::Get().Path(samples);
    plat::MessageBus bus;
    for (auto _ : state) {
        if (!OpenToFirstRows(path, bus)) {
            state.SkipWithError("the trace did not open");
            break;
        }
        bus.DispatchPending();
    }
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    state.counters["rss_before_KiB"] = static_cast<double>(benchprocess::CurrentRssKb());
    state.counters["peak_rss_open_KiB"] = static_cast<double>(PeakRssOfOpenKb(path));
}
BENCHMARK(BM_OpenToReadyAndFirstRows)->Arg(10000)->Arg(10000000)->Unit(benchmark::kMillisecond);

void ReadSamples(benchmark::State& state, bool random)
{
    qbtest::RegisterBusModels();
    const std::uint32_t samples = 10000000;
    const std::string path = TraceBenchFiles::Get().Path(samples);
    plat::MessageBus bus;
    CQBTrace trace(&bus);
    if (!trace.OpenFile(path)) {
        state.SkipWithError("the trace did not open");
        return;
    }
    std::mt19937 engine(7);
    std::uniform_int_distribution<std::uint32_t> pick(0, samples - 1);
    std::uint8_t record[40];
    std::uint32_t next = 0;
    const CTracePageCache::Stats before = trace.GetCache().GetPageStats();
    for (auto _ : state) {
        const std::uint32_t index = random ? pick(engine) : next++ % samples;
        if (!trace.GetSample(index, record)) {
            state.SkipWithError("a sample could not be read");
            break;
        }
        benchmark::DoNotOptimize(record);
    }
    const CTracePageCache::Stats after = trace.GetCache().GetPageStats();
    state.SetItemsProcessed(state.iterations());
    state.counters["page_hits"] = static_cast<double>(after.hits - before.hits);
    state.counters["page_misses"] = static_cast<double>(after.misses - before.misses);
    bus.DispatchPending();
}

void BM_ReadSampleSequential(benchmark::State& state)
{
    ReadSamples(state, false);
}
BENCHMARK(BM_ReadSampleSequential);

void BM_ReadSampleRandom(benchmark::State& state)
{
    ReadSamples(state, true);
}
BENCHMARK(BM_ReadSampleRandom);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == kOpenOnlyFlag) {
        qbtest::RegisterBusModels();
        plat::MessageBus bus;
        return OpenToFirstRows(argv[2], bus) ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
