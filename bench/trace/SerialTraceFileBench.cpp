// Serial trace files: opening files of 10 000 and 10 000 000 packets until
// the trace is ready and its first 50 packet-view lines are read (time, and
// the peak memory of a process that does only that); the worker's layer
// build after it (time, and a fresh process's resident size at its end);
// reading packet records at random from an opened file through the page
// cache, by the reader and by the trace object as the views read (rows per
// second; a small working set that the page cache holds, and the whole
// file so that most reads miss), and the worst lane block build: a block
// of the lane buffer's 69,632 lines.

#include "bench/trace/BenchProcess.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialLaneView.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceFileReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <random>
#include <string>

namespace {

struct SerialBenchFiles {
    std::string folder;
    SerialBenchFiles()
    {
        char pattern[] = "/tmp/qb-serial-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
    }
    ~SerialBenchFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A file of packets (made once).
    std::string File(std::uint32_t packets, std::uint32_t blockPackets)
    {
        const std::string path = folder + std::to_string(packets) + "-" + std::to_string(blockPackets) + ".str";
        if (!std::filesystem::exists(path)) {
            qbtest::RegisterBusModels();
            if (!qbtest::WriteBigSerialTraceFile(path, packets, blockPackets))
                std::abort();
        }
        return path;
    }
};

SerialBenchFiles& SerialFiles()
{
    static SerialBenchFiles files;
    return files;
}

using Clock = std::chrono::steady_clock;

struct NoDocument : ITraceDocument {
    bool IsClosePending() const override { return false; }
};

// Opens the file through the trace object, waits for READY and reads the
// first 50 packet-view lines (false when one is missing or READY did not
// come within a minute). With loaded, then waits for LOADED too (up to ten
// minutes) and gives the time from READY to it.
bool OpenToFirstLines(const std::string& path, plat::MessageBus& bus, CSerialTrace& trace, bool loaded = false,
                      double* buildSeconds = nullptr)
{
    NoDocument document;
    trace.SetDocument(&document);
    bool ready = false, done = false, failed = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        ready |= m.id == WM_TRACE_READY;
        done |= m.id == WM_TRACE_LOADED;
        if (m.id == WM_TRACE_LOAD_FAILED) {
            failed = true;
            std::fprintf(stderr, "load failed: %s\n", m.text ? m.text->c_str() : "");
        }
        return true;
    });
    bool ok = trace.OpenFile(path);
    const auto readyBy = Clock::now() + std::chrono::minutes(1);
    while (ok && !ready && !failed && Clock::now() < readyBy)
        bus.RunOnce(100);
    const auto readyAt = Clock::now();
    ok = ok && ready;
    std::vector<std::uint8_t> record(serialfile::kMaxPacketRecord);
    for (std::uint32_t line = 0; ok && line < 50; ++line) {
        CSerialTraceCache::PacketData data;
        ok = trace.GetPacketData(line, CSerialTraceCache::kPacketIndex, record.data(), data);
    }
    if (ok && loaded) {
        const auto loadedBy = Clock::now() + std::chrono::minutes(10);
        while (!done && !failed && Clock::now() < loadedBy)
            bus.RunOnce(100);
        ok = done;
        if (!done)
            std::fprintf(stderr, "no LOADED (failed %d)\n", int(failed));
        if (buildSeconds)
            *buildSeconds = std::chrono::duration<double>(Clock::now() - readyAt).count();
    }
    bus.RemoveHandler(handler);
    trace.SetDocument(nullptr);
    return ok && !failed;
}

constexpr char kOpenOnlyFlag[] = "--qb-serial-open-only";
constexpr char kBuildFlag[] = "--qb-serial-build";

// The child processes: print their figures, then end at once (the trace's
// teardown is no part of them).
int RunChildMode(const std::string& flag, const std::string& path)
{
    qbtest::RegisterBusModels();
    plat::MessageBus bus;
    auto trace = std::make_unique<CSerialTrace>(&bus);
    double build = 0;
    const bool loaded = flag == kBuildFlag;
    if (!OpenToFirstLines(path, bus, *trace, loaded, &build))
        return 1;
    // The peak so far: what opening and the first lines took.
    std::printf("%ld %ld %.6f\n", benchprocess::PeakRssKb(), benchprocess::CurrentRssKb(), build);
    std::fflush(stdout);
    std::_Exit(0);
}

void BM_SerialOpenToReadyAndFirstLines(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    const std::string path = SerialFiles().File(packets, 4096);
    plat::MessageBus bus;
    for (auto _ : state) {
        auto trace = std::make_unique<CSerialTrace>(&bus);
        const auto start = Clock::now();
        const bool ok = OpenToFirstLines(path, bus, *trace);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!ok) {
            state.SkipWithError("the trace did not open");
            break;
        }
        trace.reset();
        bus.DispatchPending();
    }
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    const benchprocess::ChildResult child = benchprocess::RunChild({kOpenOnlyFlag, path});
    long peak = -1;
    if (!child.ok || std::sscanf(child.output.c_str(), "%ld", &peak) != 1)
        state.SkipWithError("the open-only process failed");
    state.counters["peak_rss_open_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_SerialOpenToReadyAndFirstLines)
    ->Arg(10000)
    ->Arg(10000000)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The worker's build after READY, in a fresh process: its time (the
// iteration time), the resident size at LOADED and the process's peak.
void BM_SerialBackgroundBuild(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    const std::string path = SerialFiles().File(packets, 4096);
    for (auto _ : state) {
        const benchprocess::ChildResult child = benchprocess::RunChild({kBuildFlag, path});
        long peak = -1, rss = -1;
        double build = 0;
        if (!child.ok || std::sscanf(child.output.c_str(), "%ld %ld %lf", &peak, &rss, &build) != 3) {
            state.SkipWithError("the build process failed");
            break;
        }
        state.SetIterationTime(build);
        state.counters["rss_at_loaded_KiB"] = static_cast<double>(rss);
        state.counters["peak_rss_KiB"] = static_cast<double>(child.peakRssKb);
    }
    state.counters["blocks"] = static_cast<double>((packets + 4095) / 4096);
}
BENCHMARK(BM_SerialBackgroundBuild)
    ->Arg(10000)
    ->Arg(10000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Random GetPacketData-style reads of whole records; range 0: the whole file.
void BM_SerialRandomRecords(benchmark::State& state)
{
    const std::uint32_t packets = 2'000'000;
    CSerialTraceFileReader reader;
    if (!reader.Open(SerialFiles().File(packets, 4096)))
        std::abort();
    const std::uint32_t range = state.range(0) ? static_cast<std::uint32_t>(state.range(0)) : packets;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> pick(0, range - 1);
    std::vector<std::uint8_t> record;
    reader.GetPages()->ResetStats();
    for (auto _ : state) {
        if (!reader.ReadPacketRecord(pick(random), record))
            std::abort();
        benchmark::DoNotOptimize(record.data());
    }
    state.SetItemsProcessed(state.iterations());
    const auto stats = reader.GetPages()->GetStats();
    state.counters["page_hits"] = static_cast<double>(stats.hits);
    state.counters["page_misses"] = static_cast<double>(stats.misses);
}
BENCHMARK(BM_SerialRandomRecords)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

// Random GetPacketData rows through the trace object, as the packet view
// reads them (the packet lock, the record through the page cache), once the
// build ended; range 0: the whole file (most pages miss), else a working set
// the page cache holds. Range 1: the index kind (0 packets, 2 link lines).
void BM_SerialRandomPacketData(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    const std::uint32_t packets = 2'000'000;
    const std::string path = SerialFiles().File(packets, 4096);
    plat::MessageBus bus;
    auto trace = std::make_unique<CSerialTrace>(&bus);
    if (!OpenToFirstLines(path, bus, *trace, true)) {
        state.SkipWithError("the trace did not load");
        return;
    }
    const std::uint32_t range = state.range(0) ? static_cast<std::uint32_t>(state.range(0)) : packets;
    const int kind = static_cast<int>(state.range(1));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> pick(0, range - 1);
    std::vector<std::uint8_t> record(serialfile::kMaxPacketRecord);
    std::int64_t missing = 0;
    for (auto _ : state) {
        CSerialTraceCache::PacketData data;
        missing += trace->GetPacketData(pick(random), kind, record.data(), data) ? 0 : 1;
        benchmark::DoNotOptimize(record.data());
    }
    if (missing)
        state.SkipWithError("a row was not there");
    state.SetItemsProcessed(state.iterations());
    trace.reset();
    bus.DispatchPending();
}
BENCHMARK(BM_SerialRandomPacketData)
    ->Args({1000, CSerialTraceCache::kPacketIndex})
    ->Args({0, CSerialTraceCache::kPacketIndex})
    ->Args({1000, CSerialTraceCache::kLinkLine})
    ->Args({0, CSerialTraceCache::kLinkLine})
    ->Unit(benchmark::kMicrosecond);

// The worst block: 69,632 lane lines (34,816 DLLPs of two lines each).
void BM_SerialWorstLaneBlock(benchmark::State& state)
{
    const std::uint32_t packets = serialfile::kLaneBufferLines / 2;
    CSerialTraceFileReader reader;
    if (!reader.Open(SerialFiles().File(packets, packets)))
        std::abort();
    const CSerialTraceFileHeader& h = reader.GetHeader();
    SerialLaneParams params;
    params.majorVersion = h.GetMajorVersion();
    params.linkWidth = h.GetLinkWidth();
    params.lastSaved = h.GetLastSavedPacket();
    params.triggerPacket = h.GetTriggerPosition();
    std::vector<SerialLaneLine_T> lines;
    for (auto _ : state) {
        SerialLaneBuildResult result;
        if (!BuildLaneLines(reader, params, reader.GetLaneInfos()[0], reader.GetLineElements()[0], true, 0, lines,
                            result))
            std::abort();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_SerialWorstLaneBlock)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // (a file to run a child mode on by hand: --qb-serial-write path packets)
    if (argc == 4 && std::string(argv[1]) == "--qb-serial-write") {
        qbtest::RegisterBusModels();
        return qbtest::WriteBigSerialTraceFile(argv[2], static_cast<std::uint32_t>(std::stoul(argv[3]))) ? 0 : 1;
    }
    if (argc == 3 && (std::string(argv[1]) == kOpenOnlyFlag || std::string(argv[1]) == kBuildFlag))
        return RunChildMode(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
