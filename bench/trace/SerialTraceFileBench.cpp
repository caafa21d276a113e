// Serial trace files: reading packet records at random from an opened file
// through the page cache (rows per second; a small working set that the
// page cache holds, and the whole file so that most reads miss), and the
// worst lane block build: a block of the lane buffer's 69,632 lines.

#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/CSerialLaneView.h"
#include "trace/serial/CSerialTraceFileReader.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

BENCHMARK_MAIN();
