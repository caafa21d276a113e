#include "plugins/simulator/board27x/XmcStatisticsHw.h"

#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/xmc/XmcSimPath.h"

#include "comm/DeviceCommands.h"

namespace sim {

CXmcStatisticsHw::CXmcStatisticsHw(CXmcFpga* fpga1, CXmcFpga* fpga0) : fpga1_(fpga1), fpga0_(fpga0) {}

std::string CXmcStatisticsHw::ChartPath(const std::string& folder)
{
    if (!folder.empty() && folder.back() != '/')
        return folder;
    return XmcResolveSimPath(folder, "PCIe/PCIe.sch");
}

void CXmcStatisticsHw::WriteCounterRegister(std::uint32_t r, std::uint32_t v)
{
    if (r == 0)
        register0_ = v;
    reader1_.WriteRegister(r, v);
    reader0_.WriteRegister(r, v);
}

bool CXmcStatisticsHw::OpenReplay(const std::string& folder, std::uint32_t)
{
    return reader1_.OpenChart(ChartPath(folder));
}

bool CXmcStatisticsHw::ReplaySample(std::uint32_t index, std::uint32_t)
{
    return reader1_.ReadSample(index, kCounters);
}

bool CXmcStatisticsHw::ApplySetup(const std::uint8_t* setup, std::uint32_t*)
{
    auto word = [setup](int i) { return qb::comm::ReadLe32(setup + 4 * i); };
    WriteCounterRegister(0, word(6));
    WriteCounterRegister(5, word(7));
    for (int i = 13; i <= 16; ++i)
        WriteCounterRegister(static_cast<std::uint32_t>(i - 7), word(i));
    return false;
}

void CXmcStatisticsHw::SetUtilizationPeriod(std::uint32_t period)
{
    if (period < 0x8000000u)
        period = 500000000u;
    // The counter timer runs at 133 / 250 of the period's clock.
    WriteCounterRegister(1, static_cast<std::uint32_t>(static_cast<std::uint64_t>(period) * 133 / 250));
}

void CXmcStatisticsHw::ProgramPatterns(const std::uint8_t* records, std::uint32_t count)
{
    const std::uint32_t units = CXmcFpga::kPatternUnits;
    for (std::uint32_t i = 0; i < count && i < units; ++i) {
        const std::uint8_t* record = records + static_cast<std::size_t>(i) * kPatternRecordBytes;
        const std::uint32_t unit = units - 1 - i;
        if (fpga0_)
            fpga0_->WritePattern(unit, qb::comm::ReadLe32(record), record);
        if (fpga1_)
            fpga1_->WritePattern(unit, qb::comm::ReadLe32(record + 4), record);
    }
}

void CXmcStatisticsHw::ArmSampleTimer(bool on)
{
    for (CXmcFpga* fpga : {fpga1_, fpga0_}) {
        if (!fpga)
            continue;
        if (on) {
            fpga->SetInterruptBits(kSampleTimerIrq);
            fpga->control[1] |= 1u;
        } else {
            fpga->ClearInterruptBits(kSampleTimerIrq);
            fpga->control[1] &= ~1u;
        }
    }
}

void CXmcStatisticsHw::FillSample(std::uint32_t* sample, std::uint32_t n, std::uint32_t) const
{
    for (std::uint32_t k = 0; k < n; ++k)
        sample[k] = Counter(static_cast<int>(k));
}

void CXmcStatisticsHw::TakeUtilization(std::uint32_t* totals, std::uint32_t) const
{
    for (int group = 0; group < 2; ++group) {
        std::uint32_t* g = totals + 5 * group;
        g[0] = Counter(1);
        g[1] = Counter(12);
        g[2] = Counter(13);
        g[3] = Counter(14);
        g[4] = 0;
    }
}

} // namespace sim
