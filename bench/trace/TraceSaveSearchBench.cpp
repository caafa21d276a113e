// Exporting 1 M PCI samples as a text listing (rows per second) and finding
// every match over 1 M and 10 M samples (samples per second, peak memory),
// beside grep -c over the same trace exported as text ("x_grep": how many
// times faster the search is).

#include "bench/trace/TraceBenchFiles.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceSearch.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceMessages.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Pumps the bus until one of the messages arrives; false after a minute.
bool WaitForMessage(plat::MessageBus& bus, std::initializer_list<std::uint32_t> ids, std::uint32_t* got)
{
    bool seen = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        for (std::uint32_t id : ids)
            if (m.id == id && !(id == WM_TRACE_SEARCH_RESULT && m.data)) {
                seen = true;
                *got = id;
            }
        return true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!seen && std::chrono::steady_clock::now() < deadline)
        bus.RunOnce(20);
    bus.RemoveHandler(handler);
    return seen;
}

bool OpenLoaded(CQBTrace& trace, plat::MessageBus& bus, const std::string& path)
{
    std::uint32_t got = 0;
    return trace.OpenFile(path) && WaitForMessage(bus, {WM_TRACE_LOADED, WM_TRACE_LOAD_FAILED}, &got) &&
           got == WM_TRACE_LOADED;
}

// The job slot frees just after the job's last message.
void WaitForJobGone(CQBTrace& trace, plat::MessageBus& bus)
{
    while (trace.GetCache().HasSaveJob() || trace.GetCache().HasSearchJob())
        bus.RunOnce(1);
}

long PeakRssKb()
{
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ExportPciSamplesAsText(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const auto samples = static_cast<std::uint32_t>(state.range(0));
    const std::string path = TraceBenchFiles::Get().Path(samples);
    const std::string listing = TraceBenchFiles::Get().folder + "listing.tra";
    plat::MessageBus bus;
    CQBTrace trace(&bus);
    if (!OpenLoaded(trace, bus, path)) {
        state.SkipWithError("the trace did not open");
        return;
    }
    for (auto _ : state) {
        std::uint32_t got = 0;
        if (!trace.SaveAs(listing, 0, samples - 1, false, 0, {}) ||
            !WaitForMessage(bus, {WM_TRACE_SAVE_DONE, WM_TRACE_SAVE_FAILED}, &got) || got != WM_TRACE_SAVE_DONE) {
            state.SkipWithError("the export failed");
            break;
        }
        WaitForJobGone(trace, bus);
    }
    state.SetItemsProcessed(state.iterations() * samples);
    state.counters["rows_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * samples, benchmark::Counter::kIsRate);
    state.counters["listing_MiB"] = static_cast<double>(std::filesystem::file_size(listing)) / (1 << 20);
}
BENCHMARK(BM_ExportPciSamplesAsText)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FindAllOverSamples(benchmark::State& state)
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
    // One pattern that every sample matches (an empty mask): the most results.
    const CModelDefinition* model = model::GetModelDefinition(0);
    CTraceSearchRequest request;
    request.kind = CTraceSearch::kFindAll;
    request.patterns.assign(CTraceSearch::PatternBlockSize(model, 1), 0);
    const std::uint32_t one = 1;
    std::memcpy(request.patterns.data() + CTraceSearch::kOffPatternCount, &one, 4);
    // The peer from the same run: grep -c over the trace exported as text
    // (the fastest of three).
    const std::string listing = TraceBenchFiles::Get().folder + "find-" + std::to_string(samples) + ".tra";
    std::uint32_t saved = 0;
    if (!trace.SaveAs(listing, 0, samples - 1, false, 0, {}) ||
        !WaitForMessage(bus, {WM_TRACE_SAVE_DONE, WM_TRACE_SAVE_FAILED}, &saved) || saved != WM_TRACE_SAVE_DONE) {
        state.SkipWithError("the export failed");
        return;
    }
    WaitForJobGone(trace, bus);
    double grepSeconds = 0;
    long grepCount = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FILE* pipe = ::popen(("grep -c . '" + listing + "'").c_str(), "r");
        if (!pipe || std::fscanf(pipe, "%ld", &grepCount) != 1) {
            if (pipe)
                ::pclose(pipe);
            state.SkipWithError("grep did not run");
            return;
        }
        ::pclose(pipe);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        grepSeconds = i == 0 ? s : std::min(grepSeconds, s);
    }
    std::filesystem::remove(listing);
    const long rssBefore = PeakRssKb();
    double best = 0;
    std::size_t hits = 0;
    const auto handler = bus.AddHandler(1, [&hits](plat::BusMessage& m) {
        if (m.id == WM_TRACE_SEARCH_RESULT && m.data)
            hits = static_cast<const CTraceSearchResults*>(TraceMessageTagOf(m))->results.size();
        return false;
    });
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::uint32_t got = 0;
        if (!trace.StartSearch(request) ||
            !WaitForMessage(bus, {WM_TRACE_SEARCH_DONE, WM_TRACE_SEARCH_FAILED}, &got) || got != WM_TRACE_SEARCH_DONE) {
            state.SkipWithError("the search failed");
            break;
        }
        // The result list follows; let it arrive and go.
        WaitForJobGone(trace, bus);
        bus.DispatchPending();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = best == 0 ? s : std::min(best, s);
    }
    bus.RemoveHandler(handler);
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["grep_lines"] = static_cast<double>(grepCount);
    state.counters["grep_ms"] = grepSeconds * 1000;
    state.counters["x_grep"] = best > 0 ? grepSeconds / best : 0;
    state.counters["samples_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * samples, benchmark::Counter::kIsRate);
    state.counters["peak_rss_before_KiB"] = static_cast<double>(rssBefore);
    state.counters["peak_rss_KiB"] = static_cast<double>(PeakRssKb());
}
BENCHMARK(BM_FindAllOverSamples)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
