// The statistics chart samples of the simulated 25x board: every sample is
// 100 ms of bus traffic (the board adds them up to its sample period), drawn from a seeded generator as a mix of
// transfers (commands, burst or block lengths, wait states, retries and
// aborts), and every counter is counted from that mix, so parts never
// exceed their wholes: data clocks lie within the busy clocks, the busy
// clocks within the sample's clocks, the command and length counts add up
// to the transfers.

#include "tools/simdata/SimDataFiles.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace simdata {
namespace {

// A small deterministic generator (a linear congruential one).
class Draw {
public:
    explicit Draw(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    std::uint32_t Next(std::uint32_t bound)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return bound ? (state_ >> 8) % bound : 0;
    }
    // Uniform in [low, high].
    double Between(double low, double high) { return low + (high - low) * Next(10001) / 10000.0; }

private:
    std::uint32_t state_;
};

using Counts = std::vector<std::uint64_t>;

// Splits total into parts by weights; the parts add up to total exactly
// (the rounding rest goes to part `rest`).
void Split(std::uint64_t total, const double* weights, std::size_t n, std::uint64_t* parts, std::size_t rest = 0)
{
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += weights[i];
    std::uint64_t given = 0;
    for (std::size_t i = 0; i < n; ++i) {
        parts[i] = sum > 0 ? static_cast<std::uint64_t>(std::floor(static_cast<double>(total) * weights[i] / sum)) : 0;
        given += parts[i];
    }
    parts[rest] += total - given;
}

// The bus load of sample j: a swing over some seconds with some noise, 20 % to 90 %.
double Load(Draw& draw, std::uint32_t j, int kind)
{
    const double swing = 0.55 + 0.25 * std::sin(0.09 * j + kind) + 0.08 * std::sin(0.011 * j);
    return std::clamp(swing + draw.Between(-0.1, 0.1), 0.2, 0.9);
}

// A mix of seven length classes for one sample: a weight and a length
// drawn per class (the weight between low and high, the length between the
// class's shortest and longest), and the mean length.
constexpr int kClasses = 7;
struct Mix {
    double weight[kClasses];
    std::uint32_t length[kClasses];
    double mean = 0;
};
Mix DrawMix(Draw& draw, const double (&low)[kClasses], const double (&high)[kClasses],
            const std::uint32_t (&shortest)[kClasses], const std::uint32_t (&longest)[kClasses])
{
    Mix m;
    double sum = 0;
    for (int i = 0; i < kClasses; ++i)
        m.weight[i] = draw.Between(low[i], high[i]);
    for (int i = 0; i < kClasses; ++i) {
        m.length[i] = shortest[i] + draw.Next(longest[i] - shortest[i] + 1);
        m.mean += m.weight[i] * m.length[i];
        sum += m.weight[i];
    }
    m.mean /= sum;
    return m;
}

// ---- PCI and PCI-X

// Burst length classes: single, 2-7, 8-31, 32-63, 64-127, 128-511, >= 512.
constexpr int kLengthClasses = kClasses;
constexpr std::uint32_t kClassLow[kLengthClasses] = {1, 2, 8, 32, 64, 128, 512};
constexpr std::uint32_t kClassHigh[kLengthClasses] = {1, 7, 31, 63, 127, 511, 1024};
constexpr double kClassWeightLow[kLengthClasses] = {30, 15, 5, 1, 0, 0, 0};
constexpr double kClassWeightHigh[kLengthClasses] = {60, 35, 20, 6, 3, 1, 0.2};

void ParallelSample(int busMode, int kind, std::uint32_t j, std::uint64_t clocks, Draw& draw, Counts& c)
{
    const bool pcix = busMode == kPcix;
    const std::uint64_t addressClocks = pcix ? 2 : 1;   // PCI-X adds the attribute phase
    // The mix of this sample.
    const Mix mix = DrawMix(draw, kClassWeightLow, kClassWeightHigh, kClassLow, kClassHigh);
    const double* classWeight = mix.weight;
    const std::uint32_t* classLength = mix.length;
    const double meanData = mix.mean;
    const double decode = draw.Between(1, 3);            // FRAME# to DEVSEL#
    const double initialWaits = draw.Between(0, 4);      // before the first data phase
    const double phaseWaits = draw.Between(0, 0.4);      // per later data phase
    const double retryShare = draw.Between(0.005, 0.06);
    const double abortShare = draw.Between(0, 0.01);
    const double dataShare = 1 - retryShare - abortShare;
    const double perTransfer = addressClocks + decode +
                               dataShare * (initialWaits + meanData + phaseWaits * (meanData - 1)) +
                               retryShare * 1 + abortShare * 4;
    std::uint64_t transfers = static_cast<std::uint64_t>(Load(draw, j, kind) * clocks / perTransfer);

    std::uint64_t busy = 0;
    for (;;) {
        const std::uint64_t retries = static_cast<std::uint64_t>(transfers * retryShare);
        const std::uint64_t aborts = static_cast<std::uint64_t>(transfers * abortShare);
        const std::uint64_t withData = transfers - retries - aborts;
        std::uint64_t perClass[kLengthClasses];
        Split(withData, classWeight, kLengthClasses, perClass);
        std::uint64_t data = 0, burstData = 0;
        for (int i = 0; i < kLengthClasses; ++i) {
            data += perClass[i] * classLength[i];
            if (classLength[i] > 1)
                burstData += perClass[i] * classLength[i];
        }
        const std::uint64_t decodeClocks = static_cast<std::uint64_t>(transfers * decode);
        const std::uint64_t initialClocks = static_cast<std::uint64_t>(withData * initialWaits);
        const std::uint64_t laterWaits = static_cast<std::uint64_t>((data - withData) * phaseWaits);
        const std::uint64_t waits = decodeClocks + initialClocks + laterWaits;
        busy = transfers * addressClocks + waits + data + retries + aborts * 4;
        if (busy > clocks) {   // rounding never gets here; the bound holds regardless
            transfers = transfers * 9 / 10;
            continue;
        }
        const std::uint64_t disconnectsWithoutData = retries / 4;
        c[2] = transfers;
        c[3] = kind == 0 ? transfers + data : kind == 1 ? busy + (clocks - busy) / 8 : clocks;
        for (int e = 0; e < 8; ++e)
            c[4 + static_cast<std::size_t>(e)] = static_cast<std::uint64_t>(transfers * draw.Between(0, 0.5));
        c[16] = busy;
        c[17] = data;
        c[18] = burstData;
        c[19] = retries;   // one clock with STOP# each
        for (int k = 0; k < 4; ++k)
            c[12 + static_cast<std::size_t>(k)] = c[16 + static_cast<std::size_t>(k)];
        // Bytes moved per grant (PCI) or requester (PCI-X).
        const double owners[5] = {draw.Between(10, 50), draw.Between(5, 30), draw.Between(0, 20), draw.Between(0, 10),
                                  draw.Between(0, 3)};
        Split(data * (pcix ? 8 : 4), owners, 5, &c[20]);
        for (int i = 0; i < kLengthClasses; ++i)
            c[25 + static_cast<std::size_t>(i)] = perClass[i];
        c[32] = withData / 2000;                                 // target aborts
        c[33] = static_cast<std::uint64_t>(withData * draw.Between(0, 0.05));
        c[34] = pcix ? static_cast<std::uint64_t>(withData * draw.Between(0, 0.03)) : disconnectsWithoutData;
        c[35] = waits;
        c[36] = aborts;
        // Commands: PCI IntAck .. MWrInv (37-47), PCI-X IntAck .. MWrBlk (37-49).
        const std::size_t commands = pcix ? 13 : 11;
        std::array<double, 13> weight{};
        if (pcix) {
            const double w[13] = {0.05, 0.05, draw.Between(1, 4),  draw.Between(1, 3), draw.Between(10, 25),
                                  draw.Between(10, 25), draw.Between(5, 15), draw.Between(5, 15),
                                  draw.Between(0.5, 2), draw.Between(0.2, 1), draw.Between(5, 15),
                                  draw.Between(5, 20), draw.Between(5, 20)};
            std::copy(std::begin(w), std::end(w), weight.begin());
        } else {
            const double w[11] = {0.05, 0.05, draw.Between(1, 4),  draw.Between(1, 3),  draw.Between(15, 35),
                                  draw.Between(15, 35), draw.Between(0.5, 2), draw.Between(0.2, 1),
                                  draw.Between(3, 10), draw.Between(3, 10), draw.Between(1, 5)};
            std::copy(std::begin(w), std::end(w), weight.begin());
        }
        Split(transfers, weight.data(), commands, &c[37], 4);
        const std::size_t after = 37 + commands;   // DecodeSpeed and on
        c[after] = decodeClocks;
        c[after + 1] = initialClocks;
        const std::uint64_t requests = static_cast<std::uint64_t>(transfers * draw.Between(0.2, 0.6));
        c[after + 2] = static_cast<std::uint64_t>(requests * draw.Between(2, 20));   // request to grant
        c[after + 3] = requests;
        c[after + 4] = static_cast<std::uint64_t>(requests * draw.Between(1, 4));    // grant to frame
        c[after + 5] = requests;
        if (pcix) {
            // Bytes of split completions (their data phases), split responses.
            const std::uint64_t completions = c[47];
            c[56] = std::min<std::uint64_t>(completions * static_cast<std::uint64_t>(meanData) * 8, c[20] + c[21] +
                                                                                                      c[22] + c[23] +
                                                                                                      c[24]);
            c[57] = std::min<std::uint64_t>(completions, c[41] + c[43] + c[48]);
        }
        // The bursts the board counts: retries and the length classes, less
        // the disconnects without data on PCI.
        std::uint64_t bursts = c[19];
        for (int i = 0; i < kLengthClasses; ++i)
            bursts += perClass[i];
        c[c.size() - 1] = pcix ? bursts : bursts - c[34];
        return;
    }
}

// ---- VME

// Block length classes as the counters order them: >= 128, 32-127, 8-31,
// 2-7, single, none (retried or bus error), read-modify-write.
constexpr int kBlockClasses = kClasses;
constexpr std::uint32_t kBlockLow[kBlockClasses] = {128, 32, 8, 2, 1, 0, 2};
constexpr std::uint32_t kBlockHigh[kBlockClasses] = {256, 127, 31, 7, 1, 0, 2};
constexpr double kBlockWeightLow[kBlockClasses] = {0, 1, 3, 10, 40, 0.5, 0.5};
constexpr double kBlockWeightHigh[kBlockClasses] = {0.5, 4, 10, 25, 70, 3, 2};

void VmeSample(int kind, std::uint32_t j, std::uint64_t clocks, Draw& draw, Counts& c)
{
    const Mix mix = DrawMix(draw, kBlockWeightLow, kBlockWeightHigh, kBlockLow, kBlockHigh);
    const double* weight = mix.weight;
    const std::uint32_t* beats = mix.length;
    const double meanBeats = mix.mean;
    const double strobeWaits = draw.Between(1, 4);   // data strobe to DTACK*
    // Address phase 2 clocks, each beat its waits and the DTACK* clock, the release 1.
    const double perCycle = 3 + meanBeats * (1 + strobeWaits) + 1;
    std::uint64_t cycles = static_cast<std::uint64_t>(Load(draw, j, kind) * clocks / perCycle);
    for (;;) {
        std::uint64_t perClass[kBlockClasses];
        Split(cycles, weight, kBlockClasses, perClass, 4);
        std::uint64_t data = 0, blockData = 0, beatsTotal = 0;
        for (int i = 0; i < kBlockClasses; ++i) {
            beatsTotal += perClass[i] * beats[i];
            data += perClass[i] * beats[i];
            if (i <= 3)
                blockData += perClass[i] * beats[i];
        }
        const std::uint64_t nulls = perClass[5];
        const std::uint64_t waits = static_cast<std::uint64_t>(beatsTotal * strobeWaits);
        const std::uint64_t dtb = cycles * 3 + waits + data + nulls;
        if (dtb > clocks) {
            cycles = cycles * 9 / 10;
            continue;
        }
        c[2] = cycles;
        c[3] = kind == 0 ? cycles + data : clocks;
        for (int e = 0; e < 8; ++e)
            c[4 + static_cast<std::size_t>(e)] = static_cast<std::uint64_t>(cycles * draw.Between(0, 0.5));
        c[16] = dtb;
        c[17] = data;
        c[18] = blockData;
        c[19] = nulls;   // the retry clock of each cycle without data
        for (int k = 0; k < 4; ++k)
            c[12 + static_cast<std::size_t>(k)] = c[16 + static_cast<std::size_t>(k)];
        c[20] = static_cast<std::uint64_t>((cycles - nulls) * (2 + strobeWaits));   // AS* to the first DTACK*
        for (int i = 0; i < kBlockClasses; ++i)
            c[21 + static_cast<std::size_t>(i)] = perClass[i];
        c[28] = perClass[0] / 4;                 // slave suspends (2eSST)
        c[29] = perClass[0] / 8;                 // slave terminations
        c[30] = nulls / 2;                       // bus errors among the cycles without data
        // Bytes: singles and read-modify-writes 4 each, blocks by transfer type.
        const std::uint64_t singleBytes = 4 * (perClass[4] * beats[4] + perClass[6] * beats[6]);
        const std::uint64_t blockBytes = 8 * blockData;
        const double types[4] = {draw.Between(0, 10), draw.Between(0, 10), draw.Between(10, 40), draw.Between(10, 40)};
        Split(blockBytes, types, 4, &c[31]);     // 2eSST, 2eVME, MBLT, BLT
        c[35] = singleBytes;                     // SCT
        const double levels[5] = {draw.Between(10, 40), draw.Between(5, 30), draw.Between(0, 20), draw.Between(0, 10),
                                  draw.Between(0, 2)};
        Split(blockBytes + singleBytes, levels, 5, &c[36]);
        for (int q = 0; q < 7; ++q) {
            const std::uint64_t intacks = draw.Next(200);
            c[41 + static_cast<std::size_t>(q)] = intacks;
            c[48 + static_cast<std::size_t>(q)] = intacks * (100 + draw.Next(1900));   // IRQ to its acknowledge
        }
        for (int r = 0; r < 4; ++r) {
            const std::uint64_t requests = static_cast<std::uint64_t>(cycles * draw.Between(0, 0.3));
            c[55 + static_cast<std::size_t>(r)] = requests;
            c[59 + static_cast<std::size_t>(r)] = static_cast<std::uint64_t>(requests * draw.Between(2, 50));
        }
        std::uint64_t blocks = 0;
        for (int i = 0; i < kBlockClasses; ++i)
            blocks += perClass[i];
        c[63] = blocks;
        return;
    }
}

} // namespace

ChartScript BuildChartScript(int busMode, int kind, std::uint32_t samples)
{
    ChartScript chart;
    chart.counters = ChartCounterCount(busMode);
    chart.subSetup = kind;
    const std::uint32_t period = SampleClockPeriod(busMode);
    // 100 ms of the bus clock per sample.
    const std::uint64_t clocks = 1000000000ull * kChartSampleMs / period;
    Draw draw(static_cast<std::uint32_t>(busMode * 10 + kind + 1));
    for (std::uint32_t j = 0; j < samples; ++j) {
        Counts c(chart.counters, 0);
        if (chart.counters >= 64 && busMode == kVme)
            VmeSample(kind, j, clocks, draw, c);
        else if (chart.counters >= (busMode == kPcix ? 59u : 55u))
            ParallelSample(busMode, kind, j, clocks, draw, c);
        if (chart.counters >= 2) {
            c[0] = period;
            c[1] = clocks;
        }
        chart.samples.push_back(std::move(c));
    }
    return chart;
}

} // namespace simdata
