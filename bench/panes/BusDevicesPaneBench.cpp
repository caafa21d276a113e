// The bus devices pane showing a scan of 256 functions: the tree built
// and mirrored and the root's pages filled (goal: 300 ms).

#include "panes/busdevices/ui/CBusDevices.h"

#include "panes/busdevices/ScanTestSupport.h"   // the scan data of the tests

#include <benchmark/benchmark.h>

namespace {

using namespace busdev;

std::vector<std::uint8_t> Scan256() {
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::uint32_t device = 0; device < 32; ++device)
        for (std::uint32_t function = 0; function < 8; ++function) {
            test::Config c(0x8086, static_cast<std::uint16_t>(0x1000 + device), 0x80);
            c.At(device / 8, device, function).Set8(0x0B, 0x02);
            c.CapPointer(0x40).Cap(0x40, 0x10, 0).Set8(0x42, 0x02);
            entries.push_back(c.Entry());
        }
    return test::ScanData(entries);
}

void BM_TreeAndRootPagesOf256Functions(benchmark::State& state) {
    const std::vector<std::uint8_t> data = Scan256();
    BusDevicesServices services;
    services.nameFolder = QB_BENCH_NAME_FOLDER;
    CBusDevices pane(services);
    pane.resize(900, 500);
    for (auto _ : state) {
        pane.ShowScanData(data.data(), data.size(), 0, 0);
        benchmark::DoNotOptimize(pane.Session().functions.size());
    }
    state.counters["functions"] = static_cast<double>(pane.Session().functions.size());
    state.SetLabel("32 multi-function devices on 4 buses");
}
BENCHMARK(BM_TreeAndRootPagesOf256Functions)->Unit(benchmark::kMillisecond);

} // namespace
