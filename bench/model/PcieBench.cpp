// PCI Express model throughput: classification with the CRC check, and
// formatting of the default trace columns, over 1 000 000 TLPs.

#include "model/DecodeContext.h"
#include "model/CFieldDefinition.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/PcieCrc.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecordBuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPackets = 1000000;

// A trace of TLPs: memory reads and writes of 1 to 16 DWORDs, completions
// with data, configuration requests; a quarter carry a digest.
struct Trace {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> offsets;   // kPackets + 1
};

const Trace& GetTrace() {
    static const Trace trace = [] {
        Trace t;
        std::mt19937 rng(7);
        const std::uint8_t kinds[] = {0x00, 0x40, 0x60, 0x4A, 0x04, 0x44, 0x20, 0x0A};
        std::vector<std::vector<std::uint8_t>> pool;
        for (int i = 0; i < 4096; ++i) {
            pcie::test::RequestHeader h;
            h.fmtType = kinds[rng() % 8];
            h.length = std::uint16_t(1 + rng() % 16);
            h.lastBe = h.length > 1 ? 0xF : 0;
            h.td = rng() % 4 == 0;
            h.address = (std::uint64_t(rng()) << 4) & 0xFFFFFFFCull;
            std::vector<std::uint32_t> payload;
            if (h.fmtType & 0x40)
                for (int k = 0; k < h.length; ++k)
                    payload.push_back(std::uint32_t(rng()));
            pool.push_back(pcie::test::RecordBuilder::Tlp(h.Bytes(), payload, std::uint16_t(i)).Bytes());
        }
        t.offsets.reserve(kPackets + 1);
        for (std::size_t i = 0; i < kPackets; ++i) {
            t.offsets.push_back(t.bytes.size());
            const auto& r = pool[i % pool.size()];
            t.bytes.insert(t.bytes.end(), r.begin(), r.end());
        }
        t.offsets.push_back(t.bytes.size());
        return t;
    }();
    return trace;
}

void BM_ClassifyAndCheckCrc(benchmark::State& state) {
    const Trace& t = GetTrace();
    std::size_t errors = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPackets; ++i) {
            const std::uint8_t* r = t.bytes.data() + t.offsets[i];
            const std::size_t size = t.offsets[i + 1] - t.offsets[i];
            DecodeContext ctx;
            ctx.LinkWidth = 4;
            pcie::InitDecodeContext(ctx, r, size);
            const int type = pcie::ClassifyRecord(0, 4, r, size, ctx.PacketLength);
            std::uint32_t crc = 0;
            errors += std::size_t(pcie::CheckPacketCrc(type, 0, ctx, r, size, &crc));
        }
    }
    if (errors != 0)
        state.SkipWithError("CRC errors in generated trace");
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPackets));
}
BENCHMARK(BM_ClassifyAndCheckCrc)->Unit(benchmark::kMillisecond);

// Classification, CRC check and the decoded text of every default column
// of the packet's type.
void BM_ClassifyCheckAndFormat(benchmark::State& state) {
    const Trace& t = GetTrace();
    CPCIeModelDefinition model;
    std::vector<std::uint32_t> words;
    std::string text;
    std::size_t characters = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < kPackets; ++i) {
            const std::size_t size = t.offsets[i + 1] - t.offsets[i];
            words.assign(size / 4 + 2, 0);
            std::memcpy(words.data(), t.bytes.data() + t.offsets[i], size);
            const SampleWords record(words.data(), words.size());
            DecodeContext ctx;
            ctx.LinkWidth = 4;
            model.InitDecodeContext(ctx, record);
            const int type = model.ClassifyPacket(1, 0, 4, record, int(ctx.PacketLength), nullptr);
            std::uint32_t crc = 0;
            model.CheckPacketCrc(type, 0, ctx, {t.bytes.data() + t.offsets[i], size}, crc);
            for (CFieldDefinition* d : *model.GetDefaultTraceFields(1, 0, type)) {
                d->FormatValue(text, record, 1, 4000, nullptr, &ctx, {});
                characters += text.size();
            }
        }
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPackets));
}
BENCHMARK(BM_ClassifyCheckAndFormat)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
