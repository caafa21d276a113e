// The serial trace's text export: the packet view (default columns, no
// layer) of a file of 1 000 000 packets written as text, from the start of
// the save job to its end (packets per second). tshark's one-line-per-frame
// text output of a 1 000 000-frame capture is the comparison
// (bench/trace/tshark_text_rate.sh, when tshark is installed).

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
    }
    bus.RemoveHandler(handler);
    trace.SetDocument(nullptr);
}
BENCHMARK(BM_SerialPacketViewExport)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
