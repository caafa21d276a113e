// Feeds arbitrary bytes to the XMC simulator's statistics chart reader as
// its chart file: the data start found by the start text, the sample count
// and a few replayed samples. Nothing may crash or read out of bounds, and
// a sample that is not inside the file leaves the counters as they were.

#include "FuzzSupport.h"

#include "plugins/simulator/board27x/XmcStatisticsHw.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qbfuzz::QuietLog();
    qbfuzz::FuzzInput in(data, size);
    const std::uint32_t index = in.U32();
    const std::vector<std::uint8_t> image = in.Rest();
    const std::string path = qbfuzz::WriteTempFile("xmc.sch", image.data(), image.size());
    sim::CXmcStatisticsHw hw(nullptr, nullptr);
    if (!hw.OpenReplay(path, 0))
        return 0;
    const sim::CXmcSampleReader& reader = hw.Reader(1);
    if (reader.DataStart() > image.size() && reader.DataStart() != sim::CXmcSampleReader::kDefaultDataStart)
        std::abort();
    for (std::uint32_t tick : {0u, 1u, index}) {
        std::uint32_t before[sim::CXmcStatisticsHw::kCounters];
        for (std::uint32_t k = 0; k < sim::CXmcStatisticsHw::kCounters; ++k)
            before[k] = hw.Counter(static_cast<int>(k));
        if (!hw.ReplaySample(tick, 0)) {
            for (std::uint32_t k = 0; k < sim::CXmcStatisticsHw::kCounters; ++k)
                if (hw.Counter(static_cast<int>(k)) != before[k])
                    std::abort();
        }
    }
    return 0;
}
