// The statistics chart files the simulated boards replay, written by the
// program's own chart file writer: a new statistics setup of the bus, the
// sub-setup of the chart kind, view records and the generated samples.
#include "tools/simdata/SimDataFiles.h"

#include "chart/doc/StatisticsChartFile.h"
#include "model/CModelDefinition.h"
#include "model/ModelRegistry.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"
#include "platform/Archive.h"
#include "statistics/model/CSubStatisticsSetup.h"

#include <algorithm>

namespace simdata {

void EnsureBusModels()
{
    static CPCIModelDefinition pci;
    static CPCIXModelDefinition pcix;
    static CVMEModelDefinition vme;
    static CPCIeModelDefinition pcie;
    const std::pair<int, CModelDefinition*> models[] = {{CModelDefinition::kBusPci, &pci},
                                                        {CModelDefinition::kBusPcix, &pcix},
                                                        {CModelDefinition::kBusVme, &vme},
                                                        {CModelDefinition::kBusPcie, &pcie}};
    for (const auto& [bus, model] : models)
        if (!model::GetModelDefinition(bus))
            model::RegisterModelDefinition(bus, model);
}

namespace {

std::vector<std::uint8_t> StoredChartFile(int modelBus, std::uint32_t minor, std::uint32_t views,
                                          const ChartScript& chart, bool tenthSeconds = false)
{
    EnsureBusModels();
    chartdoc::ChartFileContents c;
    c.minor = minor;
    c.setup.InitForBus(modelBus, 0);
    if (tenthSeconds)
        c.setup.SetSampleRateIndex(0);   // "100ms": the samples' period
    c.subSetup = chart.subSetup;
    c.counterPage = 0;
    c.counterCount = chart.counters;
    c.samples = chart.samples;
    const CSubStatisticsSetup* sub = c.setup.GetSubSetup(chart.subSetup);
    const int charts = sub ? static_cast<int>(sub->GetChartDefinitions().size()) : 0;
    // View j shows chart j (round the charts again when there are fewer),
    // through the nine chart types, 3-D and 2-D by turns.
    for (std::uint32_t j = 0; j < views; ++j) {
        chartdoc::ChartViewRecord v;
        v.chartIndex = charts > 0 ? static_cast<std::int32_t>(j) % charts : -1;
        v.eChartType = 1 + static_cast<std::int32_t>(j % 9);
        v.eDisplayMode = j % 2 == 0 ? 2 : 1;
        c.views.push_back(v);
    }
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    chartdoc::StoreChartFile(ar, c);
    return out.Bytes();
}

int ModelBus(int busMode)
{
    return busMode == kPcix ? CModelDefinition::kBusPcix
         : busMode == kVme  ? CModelDefinition::kBusVme
                            : CModelDefinition::kBusPci;
}

} // namespace

std::uint32_t ChartViewCount(int busMode) { return busMode == kVme ? 8 : 7; }

std::vector<std::uint8_t> ChartFileImage(int busMode, const ChartScript& chart)
{
    return StoredChartFile(ModelBus(busMode), 2, ChartViewCount(busMode), chart, true);
}

std::vector<std::uint8_t> PcieChartFileImage(const ChartScript& chart)
{
    return StoredChartFile(CModelDefinition::kBusPcie, 3, kPcieChartViews, chart);
}

} // namespace simdata
