// The packet details pane's payload dump of a full 1024-DW TLP payload
// (goal: at most 5 ms a dump) in the forms that make the most text: 1-byte
// hexadecimal one element a row with the text column (4096 rows), 4-byte
// hexadecimal 4 a row, 1-byte binary 8 a row with a masked first and last
// DW, and 8-byte floating point.

#include "trace/serial/SerialPayloadText.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_SerialPayloadDump1024Dw(benchmark::State& state)
{
    std::vector<std::uint8_t> payload(1024 * 4);
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>(i * 7);
    serialpayload::Options o;
    const struct {
        int width, format, perRow;
    } forms[] = {{serialpayload::kInt1, serialpayload::kHex, 1},
                 {serialpayload::kInt4, serialpayload::kHex, 4},
                 {serialpayload::kInt1, serialpayload::kBinary, 8},
                 {serialpayload::kFloat8, serialpayload::kHex, 2}};
    const auto& f = forms[state.range(0)];
    o.dataWidth = f.width;
    o.intFormat = f.format;
    std::size_t rows = 0;
    for (auto _ : state) {
        const serialpayload::Dump d = serialpayload::BuildDump(0x100000000ull, payload, 1024, 0x6, 0x3, o, f.perRow);
        rows = d.rows.size();
        benchmark::DoNotOptimize(d.rows.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SerialPayloadDump1024Dw)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
