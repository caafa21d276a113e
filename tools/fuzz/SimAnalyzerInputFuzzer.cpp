// Feeds arbitrary bytes to the simulated 25x board's readers of outside
// input: the first byte chooses the analyzer setup image, a recorded trace
// file (loaded, indexed and read back as 305 and 315 replies), a
// statistics chart file or a protocol checker sample file. Nothing may
// crash or read out of bounds.

#include "FuzzSupport.h"

#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/AnalyzerSetup.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/StatisticsHW.h"
#include "plugins/simulator/TraceMemory.h"

#include "platform/Files.h"

#include <memory>
#include <vector>

namespace {

void WriteBelow(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const std::string path = qbfuzz::TempFolder() + name;
    plat::MakeFolders(plat::FolderOf(path));
    plat::WriteFileAtomic(path, bytes.data(), bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint8_t kind = in.U8();
    const int busType = 1 + static_cast<int>(in.U8() % 3);
    const std::string& folder = qbfuzz::TempFolder();
    sim::SetStartParameters(busType, false, folder.c_str(), folder.c_str(), folder.c_str());
    const std::uint32_t bus = static_cast<std::uint32_t>(busType - 1);
    switch (kind % 4) {
    case 0: {
        sim::CAnalyzerHW hw;
        sim::CSetup setup(&hw);
        const auto image = in.Rest();
        setup.Apply(image.data(), static_cast<std::uint32_t>(image.size()));
        break;
    }
    case 1: {
        static sim::CAnalyzerHW hw;
        static std::unique_ptr<sim::CTraceMemory> memory = [] {
            auto m = std::make_unique<sim::CTraceMemory>(&hw);
            m->Reserve();
            return m;
        }();
        const std::uint32_t mode = in.U8() % 3;
        const std::uint32_t first = in.U32(), last = in.U32();
        hw = sim::CAnalyzerHW{};
        hw.busMode = bus;
        hw.samplingMode = mode;
        hw.depth = 1000;
        hw.registers[12] = 500;
        const std::string path = hw.SampleTracePath(folder);
        if (path.empty())
            break;
        WriteBelow(path.substr(folder.size()), in.Rest());
        if (!hw.LoadSampleTrace(folder))
            break;
        memory->BuildIndexLists();
        std::vector<std::uint8_t> out;
        memory->SampleRange(first, last, out);
        memory->BuildPerSampleTable();
        memory->TimedSamples(first, last, out);
        std::uint32_t length = 0;
        memory->ListReply(sim::CTraceMemory::kTransactions, &length);
        break;
    }
    case 2: {
        const std::uint32_t chartKind = in.U8() % 3;
        const std::uint32_t index = in.U32();
        const std::string name = sim::CStatisticsHW::ChartFileName(bus, chartKind);
        if (name.empty())
            break;
        WriteBelow(name, in.Rest());
        sim::CStatisticsHW hw;
        if (hw.OpenChart(folder, bus, chartKind))
            hw.ReadSample(index, bus == 0 ? 55 : bus == 1 ? 59 : 64);
        break;
    }
    default: {
        WriteBelow(sim::CBatHW::SampleFileName(bus), in.Rest());
        sim::CBatHW hw;
        hw.Load(folder, bus);
        break;
    }
    }
    return 0;
}
