#include "plugins/simulator/StatisticsHW.h"

#include "comm/DeviceCommands.h"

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
    if (busMode > 2 || chartKind > 2 || !kChartNames[busMode][chartKind])
        return {};
    return kChartNames[busMode][chartKind];
}

bool CStatisticsHW::OpenChart(const std::string& folder, std::uint32_t busMode, std::uint32_t chartKind)
{
    file_.Close();
    sampleCount_ = 0;
    const std::string name = ChartFileName(busMode, chartKind);
    if (name.empty() || (!folder.empty() && folder.back() != '/'))
        return false;
    if (!file_.Open(folder + name))
        return false;
    dataOffset_ = DataOffset(busMode);
    if (file_.Size() < dataOffset_ || !file_.Data()) {
        file_.Close();
        return false;
    }
    sampleCount_ = qb::comm::ReadLe32(file_.Data() + dataOffset_ - 4);
    return true;
}

bool CStatisticsHW::ReadSample(std::uint32_t index, std::uint32_t counters)
{
    if (!file_.IsOpen() || !file_.Data() || sampleCount_ == 0 || counters > kCounterWords)
        return false;
    const std::uint64_t j = index % sampleCount_;
    const std::uint64_t at = dataOffset_ + j * counters * 8;
    if (at > file_.Size() || static_cast<std::uint64_t>(counters) * 8 > file_.Size() - at)
        return false;
    for (std::uint32_t k = 0; k < counters; ++k)
        counters_[k] = qb::comm::ReadLe32(file_.Data() + at + 8ull * k);
    return true;
}

} // namespace sim
