/*
 * Plays a recorded chart file back as though counter hardware were being read. Opening a chart
 * places the reader on the samples of one bus mode; ReplaySample then sums a row of them into the
 * counter words, from which FillSample and TakeUtilization build their reports. ApplySetup
 * supplies the clocks per sample that set the length of that row, and until it has run each
 * replayed sample is one file sample.
 */
#include "plugins/simulator/StatisticsHW.h"

#include "plugins/simulator/AnalyzerSetup.h"
#include "plugins/simulator/BoardClock.h"

#include "plugins/framework/BoardState.h"

#include "comm/DeviceCommands.h"
#include "model/parallel/CPCIModelDefinition.h"
#include "model/pcix/CPCIXModelDefinition.h"
#include "model/vme/CVMEModelDefinition.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {
const char* const kChartNames[3][3] = {
    {"PCI/PciXfer.sch", "PCI/PciStandard.sch", "PCI/PciClock.sch"},
    {"PCIX/PcixXfer.sch", "PCIX/PcixStandard.sch", "PCIX/PcixClock.sch"},
    {"VME/VmeState.sch", "VME/VmeTiming.sch", nullptr},
};
} // namespace

std::string CStatisticsHW::ChartFileName(std::uint32_t busMode, std::uint32_t chartKind)
{
    // The range tests must come before the table access; the null entry (mode 2, kind 2) gives an
    // empty name too.
    if (busMode > 2 || chartKind > 2 || !kChartNames[busMode][chartKind])
        return {};
    return kChartNames[busMode][chartKind];
}

bool CStatisticsHW::OpenChart(const std::string& folder, std::uint32_t busMode, std::uint32_t chartKind)
{
    // Closing first means a failed open leaves no chart instead of the previous one.
    reader_.Close();
    const std::string name = ChartFileName(busMode, chartKind);
    // Folder and name are joined as they stand, so a non-empty folder must end in a slash.
    if (name.empty() || (!folder.empty() && folder.back() != '/'))
        return false;
    if (!reader_.Open(folder + name))
        return false;
    const std::uint32_t dataOffset = DataOffset(busMode);
    // The word in front of the samples, bytes 698 to 701 for offset 702, must exist before it is
    // located.
    if (reader_.Size() < dataOffset) {
        reader_.Close();
        return false;
    }
    reader_.Locate(dataOffset - 4, dataOffset);
    return true;
}

std::uint32_t CStatisticsHW::ModelCounterCount(std::uint32_t busMode)
{
    // The counter definitions of the bus model are the one source of the
    // count; the models are built once.
    static const std::array<std::uint32_t, 3> counts = [] {
        auto count = [](const CModelDefinition& model) {
            const auto* defs = model.GetStatisticsCounterDefinitions();
            return defs ? static_cast<std::uint32_t>(defs->size()) : 0u;
        };
        const CPCIModelDefinition pci;
        const CPCIXModelDefinition pcix;
        const CVMEModelDefinition vme;
        return std::array<std::uint32_t, 3>{count(pci), count(pcix), count(vme)};
    }();
    return busMode < counts.size() ? counts[busMode] : 0;
}

std::uint32_t CStatisticsHW::CounterCount() const
{
    return ModelCounterCount(CBoardState::Instance().BusMode());
}

bool CStatisticsHW::OpenReplay(const std::string& folder, std::uint32_t chartKind)
{
    return OpenChart(folder, CBoardState::Instance().BusMode(), chartKind);
}

bool CStatisticsHW::ApplySetup(const std::uint8_t* setup, std::uint32_t* moduleStatus)
{
    sampleClocks_ = qb::comm::ReadLe32(setup);
    // Off a VME board no clock is selected and the result is false, yet the clocks per sample are
    // already stored.
    return CSetup::IsVmeBoard() && SelectSamplingClock(qb::comm::ReadLe32(setup + 12), moduleStatus);
}

std::uint32_t CStatisticsHW::SamplesPerPeriod(std::uint32_t counters) const
{
    // Counter 1 of a file sample is the bus clocks it covers.
    const std::uint32_t clocks = reader_.SampleCounter(0, counters, 1);
    if (clocks == 0 || sampleClocks_ <= clocks)
        return 1;
    // The remainder is dropped: 1000 setup clocks over 300 per file sample give 3.
    return std::min<std::uint32_t>(sampleClocks_ / clocks, kMaxSamplesPerPeriod);
}

bool CStatisticsHW::ReplaySample(std::uint32_t index, std::uint32_t counters)
{
    const std::uint32_t step = SamplesPerPeriod(counters);
    // The 64-bit product keeps a large index from wrapping; with step 3, index 5 starts at file
    // sample 15.
    return reader_.SumSamples(static_cast<std::uint64_t>(index) * step, step, counters);
}

std::uint32_t CStatisticsHW::PatternRecordBytes() const { return CSetup::PatternBlockBytes(); }

void CStatisticsHW::FillSample(std::uint32_t* sample, std::uint32_t n, std::uint32_t samplePeriod) const
{
    if (n < 2)
        return;
    auto c = [this](std::uint32_t k) { return Counter(static_cast<int>(k)); };
    sample[0] = 0;
    sample[1] = samplePeriod;
    // Stops one short of n, as the last word is kept for the bus total.
    for (std::uint32_t k = 2; k + 1 < n; ++k)
        sample[k] = c(k);
    const std::uint32_t bus = CBoardState::Instance().BusMode();
    std::uint32_t total = 0;
    if (bus == 2) {
        for (std::uint32_t k = 21; k <= 27; ++k)
            total += c(k);
    } else {
        total = c(19);
        for (std::uint32_t k = 25; k <= 31; ++k)
            total += c(k);
        if (bus == 0)
            total -= c(34);
    }
    sample[n - 1] = total;
}

void CStatisticsHW::TakeUtilization(std::uint32_t* totals, std::uint32_t time) const
{
    // Adds to what totals already holds, so the sums run on until the caller clears them.
    totals[0] += time;
    for (int k = 0; k < 4; ++k)
        totals[1 + k] += Counter(12 + k);
}

} // namespace sim
