// PCI trace decoding: extract and format every default trace column of a
// sampling mode over 1 000 000 samples, as a trace view draws its pages.

#include "model/CFieldDefinition.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/CAddrMnemonic.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kSamples = 1000000;

// Bus cycles of address and data phases with plausible signals.
std::vector<std::array<std::uint32_t, 10>> MakeSamples(const CModelDefinition& model)
{
    auto put = [&](std::array<std::uint32_t, 10>& s, const char* name, std::uint64_t value) {
        const CFieldDefinition* d = model.FindFieldDefinition(1, 1, name, 0);
        for (int i = 0; i < d->GetBitCount(); ++i) {
            const unsigned p = d->GetBitPosition(i);
            if ((value >> i) & 1)
                s[p / 32] |= 1u << (p % 32);
        }
    };
    std::mt19937_64 random(5);
    std::vector<std::array<std::uint32_t, 10>> samples(kSamples);
    static const std::uint64_t kStates[] = {0x127, 0x1A7, 0x0A7, 0x000, 0x002, 0x021, 0x160, 0x011};
    for (std::size_t i = 0; i < kSamples; ++i) {
        auto& s = samples[i];
        const std::uint64_t r = random();
        put(s, "State", kStates[r % 8]);
        put(s, "Address", random() & 0x1FFFF);
        put(s, "Data", random());
        put(s, "Command", (r >> 8) & 0xF);
        put(s, "BE#", (r >> 12) & 0xFF);
        put(s, "D64", (r >> 20) & 1);
        put(s, "A64", (r >> 21) & 1);
        s[8] = static_cast<std::uint32_t>(i * 30000);
        s[9] = static_cast<std::uint32_t>((i * 30000ull) >> 32);
    }
    return samples;
}

void DefaultColumns(benchmark::State& state)
{
    CPCIModelDefinition model;
    const int mode = static_cast<int>(state.range(0));
    const CFieldDefinitionArray& columns = *model.GetDefaultTraceFields(1, mode, 0);
    const auto samples = MakeSamples(model);
    const CAddrMnemonicArray mnemonics = {CAddrMnemonic("Buf", 0, 0x1000, 0x1FFF),
                                          CAddrMnemonic("Regs", 1, 0x0, 0xFFFF)};
    std::string text;
    std::size_t cells = 0;
    for (auto _ : state) {
        for (const auto& sample : samples) {
            for (CFieldDefinition* column : columns) {
                column->FormatValue(text, sample, 35, 30000, &mnemonics, nullptr, {});
                benchmark::DoNotOptimize(text.data());
            }
        }
        cells += samples.size() * columns.size();
    }
    state.counters["cells"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.SetLabel(model.GetSamplingModeName(mode) + ", " + std::to_string(columns.size()) + " columns");
}

} // namespace

BENCHMARK(DefaultColumns)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
