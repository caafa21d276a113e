// The serial trace's text export: the packet view (default columns, no
// layer) of a file of 1 000 000 packets written as text, from the start of
// the save job to its end (packets per second). tshark's one-line-per-frame
// text output of a capture of as many frames, timed in the same run, is the
// comparison (tshark_lines_per_s and export_vs_tshark; without tshark on
// the machine the benchmark says so and gives the export's rate alone).
// QB_BENCH_KEEP_EXPORT=path keeps a copy of the exported text there (to
// compare the text of two builds byte for byte).

#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/ITraceDocument.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTrace.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

struct ExportBenchFolder {
    std::string folder;
    ExportBenchFolder()
    {
        char pattern[] = "/tmp/qb-serial-export-bench-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
    }
    ~ExportBenchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

struct NoDocument : ITraceDocument {
    bool IsClosePending() const override { return false; }
};

// Runs the bus until one of the messages comes (false after the time-out).
bool WaitFor(plat::MessageBus& bus, bool& flag, std::chrono::seconds timeout)
{
    const auto until = Clock::now() + timeout;
    while (!flag && Clock::now() < until)
        bus.RunOnce(50);
    return flag;
}

// A capture of n small UDP frames between two loopback addresses (64 bytes
// each, as bench/trace/tshark_text_rate.sh writes it).
bool WriteCapture(const std::string& path, std::uint32_t n)
{
    std::ofstream out(path, std::ios::binary);
    auto put = [&](const void* p, std::size_t size) { out.write(static_cast<const char*>(p), std::streamsize(size)); };
    auto le32 = [&](std::uint32_t v) { put(&v, 4); };
    auto le16 = [&](std::uint16_t v) { put(&v, 2); };
    le32(0xA1B2C3D4);
    le16(2);
    le16(4);
    le32(0);
    le32(0);
    le32(65535);
    le32(1);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t f[64] = {};
        auto be16 = [&](std::size_t at, std::uint32_t v) {
            f[at] = std::uint8_t(v >> 8);
            f[at + 1] = std::uint8_t(v);
        };
        f[6] = 2, f[11] = 1, f[12] = 0x08;                             // Ethernet, IPv4
        f[14] = 0x45, be16(16, 20 + 8 + 16), be16(18, i & 0xFFFF);      // IP header
        f[22] = 64, f[23] = 17;
        f[26] = 127, f[29] = 1, f[30] = 127, f[33] = 2;
        be16(34, 40000 + i % 1000), be16(36, 9000), be16(38, 8 + 16);   // UDP header
        const std::uint32_t payload[4] = {i, i * 7, i * 13, 0xC0FFEE};
        std::memcpy(f + 42, payload, 16);
        le32(i / 1000000);
        le32(i % 1000000);
        le32(58);
        le32(58);
        put(f, 58);
    }
    return bool(out);
}

// tshark's text lines per second over a capture of n frames, or 0 without tshark.
double TsharkLinesPerSecond(const std::string& folder, std::uint32_t n)
{
    if (std::system("command -v tshark >/dev/null 2>&1") != 0)
        return 0;
    const std::string capture = folder + "frames.pcap", text = folder + "frames.txt";
    if (!WriteCapture(capture, n))
        return 0;
    const auto start = Clock::now();
    const int rc = std::system(("tshark -n -r '" + capture + "' > '" + text + "' 2>/dev/null").c_str());
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    std::ifstream in(text);
    std::uint64_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return rc == 0 && lines > 0 && s > 0 ? double(lines) / s : 0;
}

void BM_SerialPacketViewExport(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    static ExportBenchFolder files;
    const auto packets = static_cast<std::uint32_t>(state.range(0));
    const std::string path = files.folder + std::to_string(packets) + ".str";
    if (!std::filesystem::exists(path) && !qbtest::WriteBigSerialTraceFile(path, packets, 4096)) {
        state.SkipWithError("cannot write the trace file");
        return;
    }
    plat::MessageBus bus;
    NoDocument document;
    CSerialTrace trace(&bus);
    trace.SetDocument(&document);
    bool loaded = false, failed = false, ended = false, saved = false;
    std::string text;
    const auto handler = bus.AddHandler(0, [&](plat::BusMessage& m) {
        loaded |= m.id == WM_TRACE_LOADED;
        failed |= m.id == WM_TRACE_LOAD_FAILED;
        if (m.id == WM_TRACE_SAVE_DONE || m.id == WM_TRACE_SAVE_FAILED || m.id == WM_TRACE_SAVE_ABORTED) {
            ended = true;
            saved = m.id == WM_TRACE_SAVE_DONE;
            text = m.text ? *m.text : std::string();
        }
        return true;
    });
    if (!trace.OpenFile(path) || !WaitFor(bus, loaded, std::chrono::seconds(600)) || failed) {
        bus.RemoveHandler(handler);
        state.SkipWithError("the trace did not load");
        return;
    }
    trace.SetViewType(1);
    trace.SetLayerType(0);
    trace.ResetPacketFields();
    const std::string out = files.folder + "export.tra";
    double seconds = 0;
    for (auto _ : state) {
        ended = saved = false;
        const auto start = Clock::now();
        if (!trace.SaveAs(out, 0, packets - 1, false, 4, true, false, {}, false, {}) ||
            !WaitFor(bus, ended, std::chrono::seconds(600)) || !saved) {
            state.SkipWithError(("the export failed: " + text).c_str());
            break;
        }
        const double s = std::chrono::duration<double>(Clock::now() - start).count();
        seconds += s;
        state.SetIterationTime(s);
    }
    if (seconds > 0) {
        state.counters["packets_per_s"] = benchmark::Counter(double(packets) * double(state.iterations()) / seconds);
        state.counters["MB_written"] = double(std::filesystem::file_size(out)) / 1e6;
        if (const char* keep = std::getenv("QB_BENCH_KEEP_EXPORT")) {
            std::error_code ec;
            std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing, ec);
        }
        const double tshark = TsharkLinesPerSecond(files.folder, packets);
        if (tshark > 0) {
            state.counters["tshark_lines_per_s"] = tshark;
            state.counters["export_vs_tshark"] = double(packets) * double(state.iterations()) / seconds / tshark;
        } else {
            state.SetLabel("tshark is not installed: no comparison");
        }
    }
    bus.RemoveHandler(handler);
    trace.SetDocument(nullptr);
}
BENCHMARK(BM_SerialPacketViewExport)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
