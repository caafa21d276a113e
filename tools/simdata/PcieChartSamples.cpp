// The statistics chart samples of the 27x board from its generated PCI
// Express trace, counted by the PCI Express model.

#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include "model/CModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "trace/serial/SerialPacketKind.h"

#include <cstring>

namespace simdata {

std::string PcieChartFileName() { return "PCIe/PCIe.sch"; }

std::uint32_t PcieChartWindowStart(std::uint32_t count, std::uint32_t samples, std::uint32_t j)
{
    if (samples == 0)
        return count;
    return j >= samples ? count : static_cast<std::uint32_t>(std::uint64_t(count) / samples * j);
}

ChartScript BuildPcieChartScript(const PcieTrace& trace, std::uint32_t samples)
{
    ChartScript chart;
    chart.counters = kPcieChartCounters;
    CPCIeModelDefinition model;
    StatisticsParameters parameters;
    parameters.clockPeriod = kPcieSymbolPeriod;
    parameters.directionSelection = 2;
    parameters.linkWidth = static_cast<std::uint8_t>(trace.width);
    const auto count = static_cast<std::uint32_t>(trace.packets.size());
    std::vector<std::uint32_t> words;
    for (std::uint32_t j = 0; j < samples; ++j) {
        model.ResetStatistics(parameters);
        const std::uint32_t end = PcieChartWindowStart(count, samples, j + 1);
        for (std::uint32_t i = PcieChartWindowStart(count, samples, j); i < end; ++i) {
            const PciePacket& p = trace.packets[i];
            const std::vector<std::uint8_t> record = p.FileRecord();
            const std::uint16_t kind = serialkind::ClassifyRecordKind(
                p.link, record.data(), static_cast<std::uint32_t>(record.size()), static_cast<std::uint32_t>(trace.width));
            words.assign((record.size() + 3) / 4, 0);
            std::memcpy(words.data(), record.data(), record.size());
            model.ProcessSample(i, SampleWords(words), kind);
        }
        model.FinishStatisticsStep();
        std::vector<std::uint64_t> values(kPcieChartCounters);
        for (std::uint32_t k = 0; k < kPcieChartCounters; ++k)
            values[k] = model.GetCounterValue(static_cast<int>(k));
        chart.samples.push_back(std::move(values));
    }
    return chart;
}

} // namespace simdata
