// Searching a serial trace of 10 M packets: the kind search (the packet
// table alone) and a pattern search (every record read and compared), each
// finding every packet (the most results). Packets per second, and the
// peak resident size before the first search (opening and the layer build)
// and after the searches. The references of the same run: the kind search,
// and a plain scan of the file's records (read in 1 MiB pieces, the
// pattern's word of each compared: what any search of the records must at
// least do). The pattern search gives its rate against both
// (pattern_vs_kind, pattern_vs_scan; goal 10 M packets/s, the kind
// search's order).

#include "bench/trace/BenchProcess.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceSearch.h"
#include "trace/serial/SerialSearchRequest.h"
#include "trace/serial/SerialTraceFormat.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct SearchBenchFile {
    std::string folder;
    std::string path;
    explicit SearchBenchFile(std::uint32_t packets)
    {
        char pattern[] = "/tmp/qb-serial-search-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
        path = folder + "search.str";
        qbtest::RegisterBusModels();
        if (!qbtest::WriteBigSerialTraceFile(path, packets))
            path.clear();
    }
    ~SearchBenchFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

constexpr std::uint32_t kPackets = 10000000;

// Pumps the bus until one of the messages arrives (not the result list);
// false after ten minutes. lParam gets the message's.
bool WaitForMessage(plat::MessageBus& bus, std::initializer_list<std::uint32_t> ids, std::uint32_t* got,
                    std::intptr_t* lParam = nullptr)
{
    bool seen = false;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        for (std::uint32_t id : ids)
            if (m.id == id && !(id == WM_TRACE_SEARCH_RESULT && m.data)) {
                seen = true;
                *got = id;
                if (lParam)
                    *lParam = m.lParam;
            }
        return true;
    });
    const auto deadline = Clock::now() + std::chrono::minutes(10);
    while (!seen && Clock::now() < deadline)
        bus.RunOnce(20);
    bus.RemoveHandler(handler);
    return seen;
}

// The trace of 10 M packets, opened and built once for the benchmarks.
struct OpenedTrace {
    SearchBenchFile file{kPackets};
    plat::MessageBus bus;
    CSerialTrace trace{&bus};
    bool ok = false;
    long peakAfterOpenKb = -1;
    OpenedTrace()
    {
        std::uint32_t got = 0;
        ok = !file.path.empty() && trace.OpenFile(file.path) &&
             WaitForMessage(bus, {WM_TRACE_LOADED, WM_TRACE_LOAD_FAILED}, &got) && got == WM_TRACE_LOADED;
        peakAfterOpenKb = benchprocess::PeakRssKb();
    }
};

OpenedTrace& Opened()
{
    static OpenedTrace opened;
    return opened;
}

std::vector<std::uint8_t> Head()
{
    std::vector<std::uint8_t> b(serialsearch::kHeadSize, 0);
    const std::uint32_t both = 2;
    std::memcpy(b.data() + serialsearch::kOffDirection, &both, 4);
    return b;
}

// Packets per second of the kind search in this run (0 until it ran).
double g_kindRate = 0;

// Runs the searches; their rate in packets per second (0 when they failed).
double RunSearches(benchmark::State& state, const std::vector<std::uint8_t>& request)
{
    OpenedTrace& opened = Opened();
    if (!opened.ok) {
        state.SkipWithError("the trace did not open");
        return 0;
    }
    CSerialTraceSearchRequest r;
    r.kind = CSerialTraceSearch::kFindAll;
    r.request = request;
    std::intptr_t found = 0;
    double seconds = 0;
    bool failed = false;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::uint32_t got = 0;
        if (!opened.trace.StartSearch(r) ||
            !WaitForMessage(opened.bus, {WM_TRACE_SEARCH_DONE, WM_TRACE_SEARCH_FAILED}, &got, &found) ||
            got != WM_TRACE_SEARCH_DONE) {
            state.SkipWithError("the search failed");
            failed = true;
            break;
        }
        // The result list follows; let it arrive and go.
        while (opened.trace.GetCache().HasSearchJob())
            opened.bus.RunOnce(1);
        opened.bus.DispatchPending();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["packets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPackets, benchmark::Counter::kIsRate);
    state.counters["found"] = static_cast<double>(found);
    state.counters["peak_rss_after_open_KiB"] = static_cast<double>(opened.peakAfterOpenKb);
    state.counters["peak_rss_KiB"] = static_cast<double>(benchprocess::PeakRssKb());
    return failed || seconds <= 0 ? 0 : double(state.iterations()) * kPackets / seconds;
}

void BM_SerialKindSearch(benchmark::State& state)
{
    // Every DLLP code: all packets of the file.
    std::vector<std::uint8_t> request = Head();
    const std::uint32_t all = ~0u;
    std::memcpy(request.data() + serialsearch::kOffCodeMasks + 4, &all, 4);
    g_kindRate = RunSearches(state, request);
}
BENCHMARK(BM_SerialKindSearch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Packets per second of the plain scan in this run (0 until it ran).
double g_scanRate = 0;

// The plain scan: the records of the big file (one size, from the end of
// the header on) read in 1 MiB pieces, the first symbol of each compared
// with SDP as the pattern search's pattern asks.
void BM_SerialRecordScanReference(benchmark::State& state)
{
    OpenedTrace& opened = Opened();
    if (!opened.ok) {
        state.SkipWithError("the trace did not open");
        return;
    }
    const int fd = ::open(opened.file.path.c_str(), O_RDONLY);
    if (fd < 0) {
        state.SkipWithError("the trace file cannot be read");
        return;
    }
    const std::uint32_t recordSize = opened.trace.GetCache().GetHeader().GetTraceDataSize() / kPackets;
    const std::size_t perPiece = (std::size_t(1) << 20) / recordSize;
    std::vector<std::uint8_t> piece(perPiece * recordSize);
    std::uint64_t found = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        found = 0;
        for (std::uint64_t done = 0; done < kPackets;) {
            const std::size_t n = std::min<std::uint64_t>(perPiece, kPackets - done);
            const ssize_t got = ::pread(fd, piece.data(), n * recordSize,
                                        static_cast<off_t>(serialfile::kHeaderSize + done * recordSize));
            if (got != static_cast<ssize_t>(n * recordSize)) {
                state.SkipWithError("a read of the trace file failed");
                break;
            }
            for (std::size_t k = 0; k < n; ++k)
                found += (serialfile::LoadU32(piece.data() + k * recordSize + 8) & (0x3FFu << 16)) == 0x15Cu << 16;
            done += n;
        }
        benchmark::DoNotOptimize(found);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::close(fd);
    state.counters["packets_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kPackets, benchmark::Counter::kIsRate);
    state.counters["found"] = static_cast<double>(found);
    g_scanRate = seconds > 0 && found == kPackets ? double(state.iterations()) * kPackets / seconds : 0;
}
BENCHMARK(BM_SerialRecordScanReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SerialPatternSearch(benchmark::State& state)
{
    // One pattern of any DLLP asking for its SDP symbol: every record read and matched.
    std::vector<std::uint8_t> request = Head();
    const std::uint32_t one = 1, type = 16;
    std::memcpy(request.data() + serialsearch::kOffPatternCount, &one, 4);
    std::memcpy(request.data() + serialsearch::kOffTypeWords, &type, 4);
    std::vector<std::uint32_t> planes(2 * 12, 0);
    planes[2] = 0x3FFu << 16;          // record bits 80-89: the first symbol
    planes[12 + 2] = 0x15Cu << 16;     // SDP
    const std::size_t at = request.size();
    request.resize(at + planes.size() * 4);
    std::memcpy(request.data() + at, planes.data(), planes.size() * 4);
    const double rate = RunSearches(state, request);
    if (rate > 0 && g_kindRate > 0)
        state.counters["pattern_vs_kind"] = rate / g_kindRate;
    if (rate > 0 && g_scanRate > 0)
        state.counters["pattern_vs_scan"] = rate / g_scanRate;
}
BENCHMARK(BM_SerialPatternSearch)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
