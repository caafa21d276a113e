// The temperature and voltage bar's five meters at 10 Hz for 60 s (600
// samples): each sample is taken and the bar painted, the backgrounds drawn
// once (checked). The peer repaints the same frames with every background
// drawn again, as a bar without its cache would. Goal: 2 ms a frame.

#include "panes/meters/ui/C3DTemperatureCtrl.h"
#include "panes/meters/ui/C3DVoltMeterCtrl.h"
#include "panes/meters/ui/CTempVoltMeter.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Makes the k-th sensor record, with each voltage as two bytes, low byte first. The 12 V value
// moves from 12268 to 12307 and the 3.3 V value from 3374 to 3383, while 5 V stays at 0x1400. For
// k = 0 the 12 V value is 0x2FEC, stored as EC 2F. The whole record repeats every 120 samples.
meters::SensorRecord Sample(int k) {
    meters::SensorRecord r = meters::EmptySensorRecord();
    const std::uint16_t v12 = static_cast<std::uint16_t>(12288 + (k % 40) - 20);
    const std::uint16_t v33 = static_cast<std::uint16_t>(3379 + (k % 10) - 5);
    r[meters::kVolt3_3] = v33 & 0xFF;
    r[meters::kVolt3_3 + 1] = v33 >> 8;
    r[meters::kVolt5] = 0x00;
    r[meters::kVolt5 + 1] = 0x14;
    r[meters::kVolt12] = v12 & 0xFF;
    r[meters::kVolt12 + 1] = v12 >> 8;
    r[meters::kBoardTemp] = static_cast<std::uint8_t>(35 + k % 5);
    r[meters::kSensorA] = 30;
    r[meters::kExtTemp] = static_cast<std::uint8_t>(40 + k % 3);
    return r;
}

// Runs the same 600 frames for both benchmarks; rebuild adds a Redraw of all five meters before
// each frame is painted.
void Run(benchmark::State& state, bool rebuild) {
    const fs::path dir = fs::temp_directory_path() / ("tempvolt-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block destroys the bar and the store before their folder is removed.
        plat::SettingsStore store((dir / "settings.ini").string());
        CTempVoltMeter::Host host;
        host.status = [] { return meters::TempVoltStatus{true, false, 0, 0, false}; };
        host.logFolder = dir.string() + "/";
        CTempVoltMeter bar(store, "M", "S", host);
        bar.resize(900, 160);
        QPixmap frame(bar.size());
        // Painted once before the builds are counted, so the first drawing of the backgrounds is
        // not blamed on a sample.
        bar.render(&frame);
        int builds = 0;
        // Indexes 0 to 2 are volt meters, 3 and 4 thermometers.
        for (int m = 0; m < 3; ++m) builds += bar.VoltMeter(m)->BackgroundBuilds();
        for (int m = 3; m < 5; ++m) builds += bar.Thermometer(m)->BackgroundBuilds();
        double total = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < 600; ++k) {
                bar.SetReadings(Sample(k));
                if (rebuild) {
                    for (int m = 0; m < 3; ++m) bar.VoltMeter(m)->Redraw();
                    for (int m = 3; m < 5; ++m) bar.Thermometer(m)->Redraw();
                }
                bar.render(&frame);
            }
            total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
        int after = 0;
        for (int m = 0; m < 3; ++m) after += bar.VoltMeter(m)->BackgroundBuilds();
        for (int m = 3; m < 5; ++m) after += bar.Thermometer(m)->BackgroundBuilds();
        // Applies to the cached run only, since the peer redraws on purpose. Any additional build
        // marks the result as an error.
        if (!rebuild && after != builds) state.SkipWithError("a sample drew a background again");
        // Average over all frames: 900 ms in 3 iterations is 900 / 1800 = 0.5 ms.
        state.counters["ms_per_frame"] = total / (600.0 * static_cast<double>(state.iterations()));
        state.counters["background_builds"] = after - builds;
    }
    fs::remove_all(dir);
}

void BM_TempVoltBarCached(benchmark::State& state) { Run(state, false); }
void BM_TempVoltBarRebuildPeer(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_TempVoltBarCached)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TempVoltBarRebuildPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
