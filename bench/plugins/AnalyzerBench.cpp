// The simulated analyzer with the deepest trace its lists describe
// (1,048,574 samples): building the index lists, and uploading every
// sample with 305 requests over the loopback host link. The upload prints
// its peer from the same run: the same replies streamed through a plain
// loopback socket ("raw_MB/s"), and the ratio of the fastest passes of both.

#include "RawLoopbackRate.h"
#include "TraceUploadPath.h"
#include "plugins/SimTestSupport.h"

#include "plugins/framework/PortOverrides.h"
#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/Simulator.h"
#include "plugins/simulator/TraceMemory.h"
#include "tools/plughost/HostLinkClient.h"
#include "tools/simdata/SimDataFiles.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"
#include "support/BusModels.h"
#include "trace/CQBTrace.h"
#include "trace/TraceCacheFiles.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr std::uint32_t kSamples = 1048574;

// The folder with the deep trace, written once.
const std::string& DataFolder()
{
    static const std::string folder = [] {
        const std::string f = simtest::MakeTempFolder() + "/";
        const auto script = simdata::BuildTraceScript(simdata::kPci, 2, simdata::kTriggerMiddle, kSamples);
        const auto image = simdata::TraceFileImage(script);
        const std::string path = f + simdata::TraceFileName(simdata::kPci, 2, simdata::kTriggerMiddle);
        plat::MakeFolders(plat::FolderOf(path));
        plat::WriteFileAtomic(path, image.data(), image.size());
        return f;
    }();
    return folder;
}

void BM_IndexBuild(benchmark::State& state)
{
    sim::CAnalyzerHW hw;
    sim::CTraceMemory memory(&hw);
    memory.Reserve();
    hw.busMode = 0;
    hw.samplingMode = 2;
    hw.depth = kSamples;   // the whole recorded trace, its trigger in the middle
    hw.registers[12] = kSamples / 2;
    if (!hw.LoadSampleTrace(DataFolder())) {
        state.SkipWithError("the trace does not load");
        return;
    }
    for (auto _ : state) {
        memory.BuildIndexLists();
        benchmark::DoNotOptimize(memory.ListCount(sim::CTraceMemory::kTransactions));
    }
    state.counters["samples"] = hw.depth;
    state.counters["transactions"] = memory.ListCount(sim::CTraceMemory::kTransactions);
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A started board with a finished run of the deep trace and a connected
// link; error says why not.
struct RunBoard {
    sim::CSimulator simulator{nullptr};
    plughost::HostLinkClient client;
    std::string error;

    RunBoard()
    {
        simtest::UsePrivateSettings();
        const std::uint16_t port = simtest::FreeTcpPort();
        simtest::ScopedEnv env(sim::kTcpPortVariable, std::to_string(port));
        std::int32_t serial = 0;
        const std::string& folder = DataFolder();
        if (!simulator.Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial)) {
            error = "the board does not start";
            return;
        }
        client.SetLinkKey(plughost::LinkKeyOf(simulator));
        client.Connect(port, 20000);
        plughost::ReceivedMessage m;
        // The board makes its modules after the link is up: wait for the analyzer.
        bool ready = false;
        for (int i = 0; i < 100 && !ready; ++i) {
            client.SendWords(HOST_CMD_ANALYZER_STATUS, {});
            ready = client.WaitFor(HOST_CMD_ANALYZER_STATUS, &m, 200);
        }
        // A run's trace has the setup's depth: the whole recorded trace, its
        // trigger in the middle (the "_50" file).
        std::vector<std::uint8_t> image(40 + 44, 0);
        const std::uint32_t header[10] = {2, 0, kSamples, kSamples / 2 - 1, 0, 0, 0, 0, 0, 1};
        for (int i = 0; i < 10; ++i)
            qb::comm::WriteLe32(image.data() + 4 * i, header[i]);
        client.Send(HOST_CMD_ANALYZER_SETUP, image);
        client.WaitFor(HOST_CMD_ANALYZER_SETUP, &m, 20000);
        client.SendWords(HOST_CMD_RUN, {1, 0});
        for (;;) {
            if (!client.WaitFor(HOST_CMD_ANALYZER_STATUS, &m, 60000)) {
                error = "the run does not complete";
                return;
            }
            if (plughost::HostLinkClient::Word(m, 0) == 3)
                break;
        }
    }
    ~RunBoard()
    {
        client.Close();
        simulator.Stop();
    }
};

void BM_SampleUpload(benchmark::State& state)
{
    RunBoard board;
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    plughost::HostLinkClient& client = board.client;
    plughost::ReceivedMessage m;
    constexpr std::uint32_t kChunk = 524288;   // 16 MB of samples per reply
    simbench::RawLoopbackRate raw;
    for (auto _ : state) {
        raw.Begin();
        std::uint64_t uploaded = 0;
        for (std::uint32_t first = 0; first < kSamples; first += kChunk) {
            client.SendWords(HOST_CMD_TRACE_305, {first, first + kChunk - 1});
            if (!client.WaitFor(HOST_CMD_TRACE_305, &m, 60000)) {
                state.SkipWithError("no 305 reply");
                return;
            }
            raw.Add(m.payload.size());
            uploaded += m.payload.size() - 16;
        }
        if (uploaded != std::uint64_t{kSamples} * 32) {
            state.SkipWithError("the upload did not carry every sample");
            return;
        }
        if (!raw.End(state))
            return;
    }
    raw.Report(state);
}
BENCHMARK(BM_SampleUpload)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The program's own upload of the same trace: a CQBTrace asks for the
// header, the lists and the blocks as it does after a run, takes every
// reply and writes it into its cache file, until "loaded". Its peer is the
// raw loopback socket with the same replies; "first_screen_ms" is the time
// to "ready" (the window's first screen).
void BM_TraceUpload(benchmark::State& state)
{
    qbtest::RegisterBusModels();
    tracefiles::SetTempFolder(simtest::MakeTempFolder() + "/");
    RunBoard board;
    if (!board.error.empty()) {
        state.SkipWithError(board.error.c_str());
        return;
    }
    simbench::RunUploadBenchmark<CQBTrace>(state, board.client, 120000);
}
BENCHMARK(BM_TraceUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
