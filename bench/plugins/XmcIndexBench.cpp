// The XMC simulator with a deep two-link PCI Express trace (3,000,000
// packets): building the trace index (goal below 1 s; its peer a copy of
// both link memories), and uploading every chunk with 305
// requests over the loopback host link, one at a time (argument 1) or with
// two in flight as the program's serial trace upload asks (argument 2). The
// upload prints its peer from the same run: the same replies streamed
// through a plain loopback socket ("raw_MB/s"), and the ratio of the
// fastest passes of both.

#include "RawLoopbackRate.h"
#include "TraceUploadPath.h"
#include "plugins/SimTestSupport.h"

#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcSimulator.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"
#include "tools/plughost/HostLinkClient.h"
#include "tools/simdata/PcieTraffic.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"
#include "support/BusModels.h"
#include "trace/TraceCacheFiles.h"
#include "trace/serial/CSerialTrace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::uint32_t kXmcBenchPackets = 3000000;

// The folder with the deep trace (as "PCIe/pcie_transfer_0.trc"), written once.
const std::string& XmcBenchFolder()
{
    static const std::string folder = [] {
        const std::string f = simtest::MakeTempFolder() + "/";
        simdata::PcieTrafficOptions options;
        options.width = 4;
        options.packets = kXmcBenchPackets;
        const std::vector<std::uint8_t> image = simdata::PcieTraceFileImage(simdata::BuildPcieTrace(options));
        const std::string path = f + simdata::PcieTraceFileName(simdata::kPcieTriggerEarly);
        plat::MakeFolders(plat::FolderOf(path));
        plat::WriteFileAtomic(path, image.data(), image.size());
        return f;
    }();
    return folder;
}

// The folder with a trace of the program folder's size (4,000 packets).
const std::string& XmcSmallFolder()
{
    static const std::string folder = [] {
        const std::string f = simtest::MakeTempFolder() + "/";
        simdata::PcieTrafficOptions options;
        options.width = 4;
        options.packets = 4000;
        const std::vector<std::uint8_t> image = simdata::PcieTraceFileImage(simdata::BuildPcieTrace(options));
        const std::string path = f + simdata::PcieTraceFileName(simdata::kPcieTriggerEarly);
        plat::MakeFolders(plat::FolderOf(path));
        plat::WriteFileAtomic(path, image.data(), image.size());
        return f;
    }();
    return folder;
}

// Loading a trace into the link memories: the 4,000 recorded packets played
// at a setup's depth of 64 MB (argument 1: about a million packets, each
// pass numbered on), and its peer, the deep recorded trace loaded as it is
// (argument 0). Both count packets a second.
void BM_XmcLoadTrace(benchmark::State& state)
{
    const bool played = state.range(0) != 0;
    const std::string& folder = played ? XmcSmallFolder() : XmcBenchFolder();
    sim::SetStartParameters(4, false, folder.c_str(), folder.c_str(), folder.c_str());
    sim::CXmcFpga fpga0(0), fpga1(1);
    sim::CXmcTraceMemory memory(&fpga1, &fpga0);
    memory.Create();
    for (auto _ : state)
        memory.LoadTrace(0, played ? 64u << 20 : 0, played ? 32u << 20 : 0);
    memory.ClearStopRequest();
    memory.BuildIndex();
    if (memory.PacketCount() < 500000)
        state.SkipWithError("the trace did not load");
    state.counters["packets"] = memory.PacketCount();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * memory.PacketCount());
}
BENCHMARK(BM_XmcLoadTrace)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_XmcBuildIndex(benchmark::State& state)
{
    const std::string& folder = XmcBenchFolder();
    sim::SetStartParameters(4, false, folder.c_str(), folder.c_str(), folder.c_str());
    sim::CXmcFpga fpga0(0), fpga1(1);
    sim::CXmcTraceMemory memory(&fpga1, &fpga0);
    memory.Create();
    std::chrono::steady_clock::duration buildTime{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        memory.Refresh();
        memory.ClearStopRequest();
        memory.BuildIndex();
        buildTime += std::chrono::steady_clock::now() - start;
    }
    if (memory.PacketCount() < kXmcBenchPackets / 2)
        state.SkipWithError("the trace did not index");
    // The peer from the same run: one copy of both link memories (what any
    // pass over the trace reads), the fastest of three, and the build's
    // time as a multiple of it.
    double copy = 0;
    {
        std::vector<std::uint8_t> to(std::max(memory.MemorySize(0), memory.MemorySize(1)));
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            for (int link : {0, 1})
                memory.CopyOut(link, 0, to.data(), memory.MemorySize(link));
            benchmark::DoNotOptimize(to.data());
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            copy = i == 0 ? s : std::min(copy, s);
        }
    }
    const double build = state.iterations() ? std::chrono::duration<double>(buildTime).count() / state.iterations() : 0;
    state.counters["memcpy_ms"] = copy * 1000;
    state.counters["x_memcpy"] = copy > 0 ? build / copy : 0;
    state.counters["packets"] = memory.PacketCount();
    state.counters["chunks"] = memory.ChunkCount();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * memory.PacketCount());
}
BENCHMARK(BM_XmcBuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A started board with the deep trace and a connected link; error says why not.
struct XmcBoard {
    sim::CXmcSimulator board{nullptr};
    plughost::HostLinkClient client;
    std::string error;

    XmcBoard()
    {
        const std::string& folder = XmcBenchFolder();
        const std::uint16_t port = simtest::FreeTcpPort();
        ::setenv(sim::kTcpPortVariable, std::to_string(port).c_str(), 1);
        // Discovery on private ports too: the run never touches the fixed ones.
        ::setenv(sim::kDiscoveryPortVariable, std::to_string(simtest::FreeUdpPort()).c_str(), 1);
        ::setenv(sim::kDiscoveryAnswerPortVariable, std::to_string(simtest::FreeUdpPort()).c_str(), 1);
        std::int32_t serial = 0;
        if (!board.Start(4, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial)) {
            error = "the board does not start";
            return;
        }
        client.SetLinkKey(plughost::LinkKeyOf(board));
        if (!client.Connect(port, 20000, &error))
            return;
        // The board makes its modules after it takes the connection.
        plughost::ReceivedMessage m;
        for (int i = 0; i < 100; ++i) {
            client.SendWords(HOST_CMD_ANALYZER_STATUS, {});
            if (client.WaitFor(HOST_CMD_ANALYZER_STATUS, &m, 200))
                break;
        }
    }
    ~XmcBoard()
    {
        client.Close();
        board.Stop();
    }
};

void BM_XmcChunkUpload(benchmark::State& state)
{
    XmcBoard xmc;
    if (!xmc.error.empty()) {
        state.SkipWithError(xmc.error.c_str());
        return;
    }
    plughost::HostLinkClient& client = xmc.client;
    plughost::ReceivedMessage m;
    client.SendWords(HOST_CMD_TRACE_301, {});
    if (!client.WaitFor(HOST_CMD_TRACE_301, &m, 600000) || m.payload.size() < 304) {
        state.SkipWithError("no trace header");
        return;
    }
    const std::uint32_t chunks = m.payload[40] | (m.payload[41] << 8) | (m.payload[42] << 16) |
                                 (std::uint32_t(m.payload[43]) << 24);
    const std::uint32_t inFlight = static_cast<std::uint32_t>(state.range(0));
    simbench::RawLoopbackRate raw;
    for (auto _ : state) {
        raw.Begin();
        std::uint32_t asked = 0;
        for (; asked < chunks && asked < inFlight; ++asked)
            client.SendWords(HOST_CMD_TRACE_305, {asked});
        for (std::uint32_t k = 0; k < chunks; ++k) {
            if (!client.WaitFor(HOST_CMD_TRACE_305, &m, 20000)) {
                state.SkipWithError("a chunk did not come");
                return;
            }
            if (asked < chunks)
                client.SendWords(HOST_CMD_TRACE_305, {asked++});
            raw.Add(m.payload.size());
        }
        if (!raw.End(state))
            return;
    }
    state.counters["chunks"] = chunks;
    raw.Report(state);
}
BENCHMARK(BM_XmcChunkUpload)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The program's own upload of the deep trace: a CSerialTrace asks for the
// header and the chunks as it does after a run, takes every reply, writes
// its records and tables into the cache file and builds its layers and lane
// lines, until "loaded". Its peer is the raw loopback socket with the same
// replies; "first_screen_ms" is the time to "ready" (the window's first
// screen).
void BM_SerialTraceUpload(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    tracefiles::SetTempFolder(simtest::MakeTempFolder() + "/");
    XmcBoard xmc;
    if (!xmc.error.empty()) {
        state.SkipWithError(xmc.error.c_str());
        return;
    }
    simbench::RunUploadBenchmark<CSerialTrace>(state, xmc.client, 600000);
}
BENCHMARK(BM_SerialTraceUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
