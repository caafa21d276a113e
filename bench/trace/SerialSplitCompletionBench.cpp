// Next Split Completion on a serial trace without split transactions: the
// move walks from packet 0 to the end through the trace's packet reads
// (the view's reader), the longest walk the command makes. Packets per
// second on 1 M packets.

#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialViewCommandRules.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint32_t kPackets = 1000000;

// The bus is declared before the trace that holds its address, so it is built first and destroyed
// last. Every early return in the constructor leaves ok false.
struct OpenedTrace {
    std::string folder, path;
    plat::MessageBus bus;
    CSerialTrace trace{&bus};
    bool ok = false;
    OpenedTrace()
    {
        char pattern[] = "/tmp/qb-serial-split-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        path = folder + "split.str";
        qbtest::RegisterBusModels();
        if (!qbtest::WriteBigSerialTraceFile(path, kPackets) || !trace.OpenFile(path))
            return;
        bool loaded = false, failed = false;
        // The handler writes to two locals by reference, so it has to be removed before the
        // constructor returns.
        const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
            loaded |= m.id == WM_TRACE_LOADED;
            failed |= m.id == WM_TRACE_LOAD_FAILED;
            return true;
        });
        const auto deadline = Clock::now() + std::chrono::minutes(10);
        while (!loaded && !failed && Clock::now() < deadline)
            bus.RunOnce(20);
        bus.RemoveHandler(handler);
        // A failed load and a time-out both end here with ok false.
        ok = loaded;
    }
    ~OpenedTrace()
    {
        // With an error code, remove_all reports a file system error there instead of throwing out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

void BM_SerialNextSplitCompletionWalk(benchmark::State& state)
{
    // Static, so further calls reuse the loaded trace; writing and loading the file stay outside
    // the timed loop.
    static OpenedTrace opened;
    if (!opened.ok) {
        state.SkipWithError("the trace did not open");
        return;
    }
    const std::int64_t count = opened.trace.GetTraceInfo().packetCount;
    const serialview::SplitReader read = serialview::TraceSplitReader(opened.trace);
    std::optional<std::int64_t> found;
    for (auto _ : state) {
        found = serialview::StepSplitCompletion(read, 0, count, true);
        benchmark::DoNotOptimize(found);
    }
    // A hit would end the walk early, and the rate below would count packets that were never read.
    if (found) {
        state.SkipWithError("a split completion was found: the walk did not reach the end");
        std::fprintf(stderr, "found packet %lld\n", static_cast<long long>(*found));
        return;
    }
    // kIsRate divides by the elapsed time: 3 iterations over 1,000,000 packets in 1.5 s give
    // 2,000,000 per second.
    state.counters["packets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * double(count), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SerialNextSplitCompletionWalk)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
