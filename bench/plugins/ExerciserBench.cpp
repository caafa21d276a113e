// The exerciser's test patterns and its display pages over the loopback
// host link.
//  - BM_FillCheck: fill and check of the whole 16 MiB memory with the
//    address-as-data pattern, per data size (bytes/s counts both passes'
//    bytes once: the memory size per iteration). Peer in the same run:
//    BM_MemsetMemcmp, a plain memset and memcmp of the same 16 MiB.
//  - BM_DisplayPages: 0x10000-byte pages of 503 (display) over the host
//    link of the simulator, one page per key 525 (items/s: pages per
//    second), with the raw loopback stream of the same replies beside it.
//  - BM_CommandList: a command list (551) of 5460 PCI-X rows (262,092
//    bytes, the largest the program sends; argument 2) or of 2048 VME
//    rows (106,504 bytes; argument 3) from the request to its final 0
//    reply, queued and run (goal: below 50 ms), with the raw loopback
//    stream of the request's bytes beside it.

#include "RawLoopbackRate.h"

#include "plugins/SimTestSupport.h"

#include "plugins/framework/ExerciserHW.h"
#include "plugins/framework/PatternEngine.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/simulator/Simulator.h"

#include "comm/DeviceCommands.h"
#include "tools/plughost/HostLinkClient.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void BM_FillCheck(benchmark::State& state)
{
    const std::uint32_t size = static_cast<std::uint32_t>(state.range(0));
    sim::CExerciserPciHW hw;
    if (!hw.Init()) {
        state.SkipWithError("no memory");
        return;
    }
    sim::CPatternEngine engine(&hw);
    for (auto _ : state) {
        engine.SetPattern(sim::kPatternAddressAsData, 0, 0, size);
        engine.SetRange(0, sim::kExerciserMemorySize);
        engine.Fill();
        engine.SetPattern(sim::kPatternAddressAsData, 0, 0, size);
        engine.SetRange(0, sim::kExerciserMemorySize);
        std::uint64_t read = 0, expected = 0;
        std::uint32_t offset = 0;
        if (!engine.Check(&read, &expected, &offset)) {
            state.SkipWithError("mismatch");
            return;
        }
        benchmark::DoNotOptimize(hw.Memory());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sim::kExerciserMemorySize);
}
BENCHMARK(BM_FillCheck)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemsetMemcmp(benchmark::State& state)
{
    std::vector<std::uint8_t> a(sim::kExerciserMemorySize), b(sim::kExerciserMemorySize, 0x5A);
    for (auto _ : state) {
        std::memset(a.data(), 0x5A, a.size());
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * sim::kExerciserMemorySize);
}
BENCHMARK(BM_MemsetMemcmp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DisplayPages(benchmark::State& state)
{
    simtest::UsePrivateSettings();
    const std::uint16_t port = simtest::FreeTcpPort();
    simtest::ScopedEnv env(sim::kTcpPortVariable, std::to_string(port));
    const std::string folder = simtest::MakeTempFolder() + "/";
    sim::CSimulator simulator(nullptr);
    std::int32_t serial = 0;
    if (!simulator.Start(1, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial)) {
        state.SkipWithError("the board does not start");
        return;
    }
    plughost::HostLinkClient client;
    client.SetLinkKey(plughost::LinkKeyOf(simulator));
    client.Connect(port, 20000);
    plughost::ReceivedMessage m;
    // The exerciser comes up after the link: ask until it answers.
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        client.SendWords(HOST_CMD_EXER_ABORT, {});
        ready = client.WaitFor(HOST_CMD_EXER_ABORT, &m, 200);
    }
    constexpr std::uint32_t kPage = 0x10000;
    client.SendWords(503, {0, 0, 4, 0, 6, kPage});
    if (!ready || !client.WaitFor(503, &m, 20000)) {
        state.SkipWithError("no display page");
        return;
    }
    constexpr int kPagesPerPass = 64;
    simbench::RawLoopbackRate raw;
    for (auto _ : state) {
        raw.Begin();
        for (int i = 0; i < kPagesPerPass; ++i) {
            client.Send(525, {});
            if (!client.WaitFor(503, &m, 20000) || m.payload.size() != 4 + 20 + kPage) {
                state.SkipWithError("no next page");
                return;
            }
            raw.Add(m.payload.size());
        }
        if (!raw.End(state))
            return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kPagesPerPass);
    raw.Report(state);
    client.Send(527, {});
    client.WaitFor(503, &m, 20000);
    client.Close();
    simulator.Stop();
}
BENCHMARK(BM_DisplayPages)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

namespace {

// A simulator on a private port with its exerciser answering.
bool StartBoard(sim::CSimulator& simulator, int busType, std::uint16_t port, plughost::HostLinkClient& client)
{
    const std::string folder = simtest::MakeTempFolder() + "/";
    std::int32_t serial = 0;
    if (!simulator.Start(busType, folder.c_str(), folder.c_str(), folder.c_str(), 0, &serial))
        return false;
    client.SetLinkKey(plughost::LinkKeyOf(simulator));
    client.Connect(port, 20000);
    plughost::ReceivedMessage m;
    for (int i = 0; i < 200; ++i) {
        client.SendWords(HOST_CMD_EXER_ABORT, {});
        if (client.WaitFor(HOST_CMD_EXER_ABORT, &m, 200))
            return true;
    }
    return false;
}

} // namespace

void BM_CommandList(benchmark::State& state)
{
    simtest::UsePrivateSettings();
    const std::uint16_t port = simtest::FreeTcpPort();
    simtest::ScopedEnv env(sim::kTcpPortVariable, std::to_string(port));
    sim::CSimulator simulator(nullptr);
    plughost::HostLinkClient client;
    // The program's largest lists: 5460 PCI-X rows of 48 bytes, 2048 VME rows of 52.
    const int busType = static_cast<int>(state.range(0));
    if (!StartBoard(simulator, busType, port, client)) {
        state.SkipWithError("the board does not start");
        return;
    }
    const bool vme = busType == 3;
    const std::uint32_t rows = vme ? 2048 : 5460;
    std::vector<std::uint32_t> words = {rows, 1};
    if (!vme)
        words.push_back(0);
    for (std::uint32_t i = 0; i < rows; ++i) {
        const std::uint32_t a = 0x100000 + 4 * i;
        // One 4-byte write of a value each (VME: A32sD, block length 1).
        if (vme) {
            for (std::uint32_t w : {a, 0u, a, 0u, 4u, 1u, 0x0Du, 4u, i, 0u, 0u, 0u, 0u})
                words.push_back(w);
        } else {
            for (std::uint32_t w : {a, 0u, a, 0u, 4u, 4u, 7u, 4u, i, 0u, 0u, 0u})
                words.push_back(w);
        }
    }
    std::vector<std::uint8_t> list(words.size() * 4);
    std::memcpy(list.data(), words.data(), list.size());
    simbench::RawLoopbackRate raw;
    plughost::ReceivedMessage m;
    for (auto _ : state) {
        raw.Begin();
        client.Send(HOST_CMD_EXER_RUN_COMMAND_LIST, list);
        bool done = false;
        while (!done) {
            if (!client.WaitFor(HOST_CMD_EXER_RUN_COMMAND_LIST, &m, 20000)) {
                state.SkipWithError("no reply to the list");
                return;
            }
            const std::uint32_t result = plughost::HostLinkClient::Word(m, 0);
            done = result != 12;
            if (done && result != 0) {
                state.SkipWithError("the list failed");
                return;
            }
        }
        raw.Add(list.size());
        if (!raw.End(state))
            return;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * rows);
    raw.Report(state);
    client.Close();
    simulator.Stop();
}
BENCHMARK(BM_CommandList)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
