// A trace count over 1 M PCI samples of a trace file: every sample read
// from the trace and fed into the bus model's statistics (samples per second).

#include "bench/trace/TraceBenchFiles.h"
#include "model/CModelDefinition.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "trace/CQBTrace.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/TraceCountJob.h"
#include "trace/parallel/TraceCountReport.h"
#include "trace/parallel/TraceCountSources.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

bool OpenLoaded(CQBTrace& trace, plat::MessageBus& bus, const std::string& path)
{
    if (!trace.OpenFile(path))
        return false;
    bool loaded = false, failed = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        loaded |= m.id == WM_TRACE_LOADED;
        failed |= m.id == WM_TRACE_LOAD_FAILED;
        return true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!loaded && !failed && std::chrono::steady_clock::now() < deadline)
        bus.RunOnce(20);
    bus.RemoveHandler(handler);
    return loaded;
}

void BM_TraceCountOverSamples(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const std::string path = TraceBenchFiles::Get().Path(samples);
    plat::MessageBus bus;
    CQBTrace trace(&bus);
    if (!OpenLoaded(trace, bus, path)) {
        state.SkipWithError("the trace did not open");
        return;
    }
    CModelDefinition* model = trace.GetModelDefinition();
    CTraceInfo info;
    trace.GetTraceInfo(info);
    TraceCountParameters p;
    p.trigger = info[CTraceInfo::kTriggerPosition];
    p.from = -static_cast<std::int32_t>(p.trigger);
    p.to = static_cast<std::int32_t>(info[CTraceInfo::kSampleCount] - p.trigger - 1);
    p.period = info[CTraceInfo::kClockPeriod];
    std::size_t lines = 0;
    for (auto _ : state) {
        CQBTraceCountSource source(trace);
        if (!model || RunTraceCount(*model, p, source, {}) != TraceCountEnd::kDone) {
            state.SkipWithError("the count did not finish");
            break;
        }
        lines = BuildTraceCountLines(*model, p.modeValue).size();
    }
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * samples, benchmark::Counter::kIsRate);
    state.counters["listed_lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_TraceCountOverSamples)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
