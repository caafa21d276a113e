// PCI Express statistics accumulation over 1 000 000 generated packets
// (goal 10 M packets/s) and packet tooltips of 100 000 packets (goal
// 200 k/s), the tooltips beside the classification with the CRC check of
// the same packets in the same run (tooltip_vs_classify_crc). The tooltips
// run in the raw mode (mode:0) and in the decoded mode the packet details
// pane asks for with the default decode flags (mode:43).

#include "model/CAddrMnemonic.h"
#include "model/DecodeContext.h"
#include "model/pcie/CPCIeModelDefinition.h"
#include "model/pcie/PcieCrc.h"
#include "model/pcie/PciePacket.h"
#include "model/pcie/PcieRecordBuilder.h"
#include "support/GoldenSerialTraceFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// The trace repeats a smaller pool of records, so this sets the amount of work and memory and not
// the number of different packets.
constexpr std::size_t kPackets = 1000000;
// Keep this a multiple of kTurn in BM_PacketToolTip. Turns run whole, so 100 500 would process 101
// 000 packets while the rates still counted 100 500.
constexpr std::size_t kToolTips = 100000;
// Used both to generate the skip and training ordered sets and as the link width given to the
// model; the two have to agree.
constexpr std::uint8_t kWidth = 4;

// Records as the serial trace hands them over (32-bit words) with their
// packet words: memory reads and writes of 1 to 16 DWORDs, completions with
// data, interrupt messages, Acks, flow control updates, skip and training
// ordered sets, both directions.
struct Trace {
    std::vector<std::uint32_t> words;
    // Packet i takes the words from offsets[i] up to offsets[i + 1]. The extra last entry is the
    // end of the words, so the last packet needs no special case.
    std::vector<std::size_t> offsets;   // kPackets + 1, in words
    // One entry per packet, at the same index as its offset. Bit 0x1000 holds the direction, the
    // lower bits the record kind.
    std::vector<std::uint32_t> kinds;
};

// Appends one record to the pool and its kind to kinds, so that both keep the same length and
// share an index.
void Add(std::vector<std::vector<std::uint32_t>>& pool, std::vector<std::uint32_t>& kinds,
         const std::vector<std::uint8_t>& bytes, std::uint32_t kind) {
    // Rounds up to whole words and zero-fills, so 22 bytes become 6 words with the last two bytes
    // 0.
    std::vector<std::uint32_t> w((bytes.size() + 3) / 4, 0);
    std::memcpy(w.data(), bytes.data(), bytes.size());
    pool.push_back(std::move(w));
    kinds.push_back(kind);
}

// Builds the trace on the first call and returns the same object afterwards, so repeated runs of
// the benchmark share it and generation stays out of the timed loop.
const Trace& GetTrace() {
    static const Trace trace = [] {
        // The fixed seed gives the same trace in each run. Adding or removing a draw below changes
        // all records after it, and results are then no longer comparable with earlier ones.
        std::mt19937 rng(11);
        std::vector<std::vector<std::uint32_t>> pool;
        std::vector<std::uint32_t> kinds;
        std::uint64_t time = 1000;
        for (int i = 0; i < 4096; ++i) {
            const std::uint32_t direction = (rng() & 1) ? 0x1000 : 0;
            std::vector<std::uint16_t> symbols;
            std::uint32_t kind = 0;
            switch (rng() % 8) {
            case 0: symbols = qbtest::GoldenTlp(0x00); kind = 0x201; break;
            case 1: symbols = qbtest::GoldenTlp(0x40, 1 + rng() % 16); kind = 0x205; break;
            case 2: symbols = qbtest::GoldenTlp(0x4A, 1 + rng() % 16); kind = 0x210; break;
            // Replaces the message code with one of 0x20 to 0x27, the INTx assert and deassert
            // codes. Index 10 depends on the symbol layout GoldenTlp produces.
            case 3: symbols = qbtest::GoldenTlp(0x30); symbols[10] = std::uint16_t(0x20 + rng() % 8); kind = 0x20D; break;
            case 4: symbols = qbtest::GoldenDllp(0x00); kind = 0x301; break;
            case 5: symbols = qbtest::GoldenDllp(0x80); kind = 0x30E; break;
            case 6: symbols = qbtest::GoldenSkp(kWidth); kind = 0x403; break;
            default: symbols = qbtest::GoldenTs(false, kWidth); kind = 0x404; break;
            }
            // Time stamps rise by 20 to 69 within the pool. The trace copies whole records, so
            // they start over each time the pool repeats.
            time += 20 + rng() % 50;
            Add(pool, kinds, qbtest::GoldenSerialRecordBytes(qbtest::GoldenPacket(symbols, 0, time)), kind | direction);
        }
        Trace t;
        t.offsets.reserve(kPackets + 1);
        t.kinds.reserve(kPackets);
        // Packet 4096 is pool entry 0 again. The offset is stored before the words are appended,
        // which makes it the start of the packet.
        for (std::size_t i = 0; i < kPackets; ++i) {
            t.offsets.push_back(t.words.size());
            const auto& r = pool[i % pool.size()];
            t.words.insert(t.words.end(), r.begin(), r.end());
            t.kinds.push_back(kinds[i % kinds.size()]);
        }
        t.offsets.push_back(t.words.size());
        return t;
    }();
    return trace;
}

// Needs i < kPackets, because it reads offsets[i + 1]. With offsets 0, 10, 16, record 1 starts at
// word 10 and has 6 words.
SampleWords Record(const Trace& t, std::size_t i) {
    return {t.words.data() + t.offsets[i], t.offsets[i + 1] - t.offsets[i]};
}

void BM_ProcessSample(benchmark::State& state) {
    const Trace& t = GetTrace();
    CPCIeModelDefinition model;
    StatisticsParameters p;
    p.clockPeriod = 4000;
    // The check after the loop expects packets of both directions to be counted, so this selection
    // must not filter either one out.
    p.directionSelection = 2;
    p.linkWidth = kWidth;
    std::uint64_t packets = 0;
    for (auto _ : state) {
        // Part of the timed work. Without it the counter would grow with each iteration and the
        // check below would fail from the second one on.
        model.ResetStatistics(p);
        for (std::size_t i = 0; i < kPackets; ++i)
            model.ProcessSample(i, Record(t, i), t.kinds[i]);
        model.FinishStatisticsStep();
        packets = model.GetCounterValue(2);
    }
    if (packets != kPackets)
        state.SkipWithError("packets not counted");
    state.SetItemsProcessed(std::int64_t(state.iterations() * kPackets));
}
BENCHMARK(BM_ProcessSample)->Unit(benchmark::kMillisecond);

// Tooltips of 100 000 packets: TLPs with real headers and payload (memory,
// configuration, completions, messages), DLLPs; then the classification
// with the CRC check of the same packets.
void BM_PacketToolTip(benchmark::State& state) {
    const int mode = int(state.range(0));
    std::mt19937 rng(5);
    std::vector<std::vector<std::uint32_t>> pool;
    std::vector<std::vector<std::uint8_t>> poolBytes;
    std::vector<std::uint32_t> kinds;
    // First header bytes of the TLPs. Bit 0x40 marks a packet with data, bit 0x20 a header of four
    // DWORDs.
    const std::uint8_t fmts[] = {0x00, 0x20, 0x40, 0x60, 0x04, 0x44, 0x0A, 0x4A, 0x30, 0x70};
    for (int i = 0; i < 1024; ++i) {
        if (i % 4 == 3) {
            poolBytes.push_back(pcie::test::RecordBuilder::Dllp(std::uint8_t(i % 2 ? 0x00 : 0x80), 0, 1, 2).Bytes());
        } else {
            pcie::test::RequestHeader h;
            h.fmtType = fmts[rng() % std::size(fmts)];
            h.length = std::uint16_t(1 + rng() % 16);
            // PCI Express requires the last byte enables to be 0 when the request is a single
            // DWORD.
            h.lastBe = h.length > 1 ? 0xF : 0;
            // Gives a 16-byte aligned address below 4 GB: a draw of 0x12345678 becomes 0x23456780.
            h.address = (std::uint64_t(rng()) << 4) & 0xFFFFFFFCull;
            std::vector<std::uint32_t> payload;
            if (h.fmtType & 0x40)
                for (int k = 0; k < h.length; ++k)
                    payload.push_back(std::uint32_t(rng()));
            poolBytes.push_back(pcie::test::RecordBuilder::Tlp(h.Bytes(), payload, std::uint16_t(i)).Bytes());
        }
        // Stores the same record as words for the tooltips; poolBytes keeps the byte form for the
        // classification at the same index. The kind is not used in this benchmark.
        Add(pool, kinds, poolBytes.back(), 0);
    }
    CPCIeModelDefinition model;
    const CAddrMnemonicArray mnemonics;
    std::string html;
    std::uint64_t address = 0;
    std::vector<std::uint8_t> bytes;
    int dwords = 0, first = 0, last = 0;
    std::size_t characters = 0, errors = 0;
    double tipSeconds = 0, peerSeconds = 0;
    using Clock = std::chrono::steady_clock;
    // Tooltips and the comparison in turns of 1 000 packets, so that both
    // see the same load of a busy machine.
    constexpr std::size_t kTurn = 1000;
    for (auto _ : state) {
        double iteration = 0;
        for (std::size_t from = 0; from < kToolTips; from += kTurn) {
            const auto start = Clock::now();
            for (std::size_t i = from; i < from + kTurn; ++i) {
                const auto& r = pool[i % pool.size()];
                const SampleWords record(r.data(), r.size());
                DecodeContext ctx;
                ctx.LinkWidth = 1;
                model.InitDecodeContext(ctx, record);
                html.clear();
                model.GetPacketToolTip(i, ctx, record, {}, mode, &mnemonics, html, address, bytes, dwords, first, last);
                characters += html.size();
            }
            const auto middle = Clock::now();
            for (std::size_t i = from; i < from + kTurn; ++i) {
                const auto& r = poolBytes[i % poolBytes.size()];
                DecodeContext ctx;
                ctx.LinkWidth = 1;
                pcie::InitDecodeContext(ctx, r.data(), r.size());
                // Reads ctx.PacketLength, so the context has to be initialised first.
                const int type = pcie::ClassifyRecord(0, 1, r.data(), r.size(), ctx.PacketLength);
                std::uint32_t crc = 0;
                errors += std::size_t(pcie::CheckPacketCrc(type, 0, ctx, r.data(), r.size(), &crc));
            }
            const auto end = Clock::now();
            iteration += std::chrono::duration<double>(middle - start).count();
            peerSeconds += std::chrono::duration<double>(end - middle).count();
        }
        tipSeconds += iteration;
        // Only the tooltip time is reported as the iteration time; the comparison goes into
        // peerSeconds alone.
        state.SetIterationTime(iteration);
    }
    benchmark::DoNotOptimize(characters);
    benchmark::DoNotOptimize(errors);
    const double n = double(kToolTips) * double(state.iterations());
    state.SetItemsProcessed(std::int64_t(state.iterations() * kToolTips));
    if (tipSeconds > 0 && peerSeconds > 0) {
        state.counters["tooltips_per_s"] = n / tipSeconds;
        state.counters["classify_crc_per_s"] = n / peerSeconds;
        // Both sides handle the same packets, so the inverse ratio of the times is the ratio of
        // the rates: 0.5 s of tooltips against 0.1 s gives 0.2.
        state.counters["tooltip_vs_classify_crc"] = peerSeconds / tipSeconds;
    }
}
BENCHMARK(BM_PacketToolTip)->ArgName("mode")->Arg(0)->Arg(0x2B)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
