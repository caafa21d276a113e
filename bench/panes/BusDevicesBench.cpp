// Reports of a function with 21 capabilities and an extended record, and
// register tooltips, with the PCI name files made from the full PCI ID list
// (goals: 30 ms for the reports of one selection, 5 ms for a tooltip).

#include "panes/busdevices/RegisterList.h"
#include "panes/busdevices/Reports.h"

#include "panes/busdevices/Fixtures.h"   // the hand-made functions of the tests

#include <benchmark/benchmark.h>

namespace {

using namespace busdev;

const ReportContext kContext{QB_BENCH_NAME_FOLDER, 0};

struct Large {
    test::PciFixture fixture = test::LargeFixture();
    std::unique_ptr<PciDeviceRecord> record = test::BuildFixture(fixture);
};

void BM_ReportsOfOneSelection(benchmark::State& state) {
    Large large;
    const PciDeviceRecord& r = *large.record;
    RegisterList list;
    for (auto _ : state) {
        RecordingSink info, layout;
        ShowPciInformation(info, &r, kContext);
        ShowExtendedCapabilities(info, &r, kContext);
        ShowPciHeaderLayout(layout, &r, kContext);
        FillRegisterList(list, &r, large.fixture.ext->bytes.data());
        benchmark::DoNotOptimize(info.Lines().size());
    }
    state.SetLabel("21 capabilities, 21 extended capabilities");
}
BENCHMARK(BM_ReportsOfOneSelection)->Unit(benchmark::kMillisecond);

void BM_VendorTooltip(benchmark::State& state) {
    Large large;
    RegisterList list;
    FillRegisterList(list, large.record.get(), large.fixture.ext->bytes.data());
    for (auto _ : state) benchmark::DoNotOptimize(OnRegisterListTip(list, 0, 2, kContext));
}
BENCHMARK(BM_VendorTooltip)->Unit(benchmark::kMicrosecond);

void BM_DeviceTooltip(benchmark::State& state) {
    Large large;
    RegisterList list;
    FillRegisterList(list, large.record.get(), large.fixture.ext->bytes.data());
    for (auto _ : state) benchmark::DoNotOptimize(OnRegisterListTip(list, 1, 2, kContext));
}
BENCHMARK(BM_DeviceTooltip)->Unit(benchmark::kMicrosecond);

void BM_PcieCapabilityTooltip(benchmark::State& state) {
    Large large;
    RegisterList list;
    FillRegisterList(list, large.record.get(), large.fixture.ext->bytes.data());
    std::size_t row = 0;
    while (row < list.rows.size() && list.rows[row].name != "PCIe Device Capabilities") ++row;
    for (auto _ : state) benchmark::DoNotOptimize(OnRegisterListTip(list, row, 2, kContext));
}
BENCHMARK(BM_PcieCapabilityTooltip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
