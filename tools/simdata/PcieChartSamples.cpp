// The statistics chart samples of the 27x board from its generated PCI
// Express trace, counted by the PCI Express model; the eight event
// counters count what the events of a new PCI Express statistics setup
// match in the same packets, out of as many event samples as packets.

#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include "model/CModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/PciePacket.h"
#include "setup/CEventPattern.h"
#include "statistics/model/CStatisticsSetup.h"
#include "statistics/model/CSubStatisticsSetup.h"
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

namespace {

// The packet types of the events of a new PCI Express statistics setup (the
// counter page "One To One" counts event k in event counter k).
std::vector<int> DefaultEventTypes()
{
    EnsureBusModels();
    CStatisticsSetup setup;
    setup.InitForBus(CModelDefinition::kBusPcie, 0);
    std::vector<int> types;
    if (const CSubStatisticsSetup* sub = setup.GetSubSetup(0))
        for (const CEventPattern* e : sub->GetEvents())
            types.push_back(e->GetPacketType());
    return types;
}

// Whether an event of a packet type with all its fields left open matches a
// packet of the model's type: a class's first type (TLP, DLLP, PLP, Link)
// takes every type of the class, "Any Packet" every packet, the others their own.
bool EventMatches(int eventType, int packetType)
{
    switch (eventType) {
    case pcie::kTypeAny:
        return true;
    case pcie::kTypeTlp:
        return pcie::IsTlpType(packetType);
    case pcie::kTypeDllp:
        return pcie::IsDllpType(packetType);
    case pcie::kTypePlp:
        return packetType >= pcie::kTypePlp && packetType <= pcie::kTypePlpShort;
    case pcie::kTypeLinkFirst:
        return packetType >= pcie::kTypeLinkFirst && packetType <= pcie::kTypeLinkOther;
    default:
        return eventType == packetType;
    }
}

constexpr std::uint32_t kPackets = 2, kEventSamples = 3, kFirstEventCounter = 4, kEventCounters = 8;

} // namespace

ChartScript BuildPcieChartScript(const PcieTrace& trace, std::uint32_t samples)
{
    const std::vector<int> events = DefaultEventTypes();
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
        std::uint64_t eventCounts[kEventCounters] = {};
        const std::uint32_t end = PcieChartWindowStart(count, samples, j + 1);
        for (std::uint32_t i = PcieChartWindowStart(count, samples, j); i < end; ++i) {
            const PciePacket& p = trace.packets[i];
            const std::vector<std::uint8_t> record = p.FileRecord();
            const std::uint16_t kind = serialkind::ClassifyRecordKind(
                p.link, record.data(), static_cast<std::uint32_t>(record.size()), static_cast<std::uint32_t>(trace.width));
            words.assign((record.size() + 3) / 4, 0);
            std::memcpy(words.data(), record.data(), record.size());
            // The events see the packets the counters see.
            if (model.ProcessSample(i, SampleWords(words), kind) == 0)
                continue;
            for (std::size_t e = 0; e < events.size() && e < kEventCounters; ++e)
                if (EventMatches(events[e], p.modelType))
                    ++eventCounts[e];
        }
        model.FinishStatisticsStep();
        std::vector<std::uint64_t> values(kPcieChartCounters);
        for (std::uint32_t k = 0; k < kPcieChartCounters; ++k)
            values[k] = model.GetCounterValue(static_cast<int>(k));
        // Every packet counted is one sample the event units looked at: the
        // base of the event counting chart's percentages.
        values[kEventSamples] = values[kPackets];
        for (std::uint32_t e = 0; e < kEventCounters; ++e)
            values[kFirstEventCounter + e] = eventCounts[e];
        chart.samples.push_back(std::move(values));
    }
    return chart;
}

} // namespace simdata
