#include "plugins/simulator/common/ChartSampleReader.h"

#include "comm/DeviceCommands.h"

namespace sim {

bool CChartSampleReader::Open(const std::string& path)
{
    Close();
    if (!file_.Open(path))
        return false;
    if (!file_.Data()) {
        file_.Close();
        return false;
    }
    return true;
}

void CChartSampleReader::Close()
{
    file_.Close();
    sampleCount_ = 0;
    samplesAt_ = 0;
}

void CChartSampleReader::Locate(std::uint64_t countAt, std::uint64_t samplesAt)
{
    samplesAt_ = samplesAt;
    sampleCount_ = 0;
    if (file_.Data() && countAt <= file_.Size() && file_.Size() - countAt >= 4)
        sampleCount_ = qb::comm::ReadLe32(file_.Data() + countAt);
}

bool CChartSampleReader::SumSamples(std::uint64_t first, std::uint32_t count, std::uint32_t counters)
{
    if (!file_.IsOpen() || !file_.Data() || sampleCount_ == 0 || counters > kCounterWords || count == 0)
        return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(counters) * 8;
    std::uint64_t sums[kCounterWords] = {};
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t j = (first + i) % sampleCount_;
        const std::uint64_t at = samplesAt_ + j * bytes;
        if (at > file_.Size() || bytes > file_.Size() - at)
            return false;
        for (std::uint32_t k = 0; k < counters; ++k)
            sums[k] += qb::comm::ReadLe32(file_.Data() + at + 8ull * k);
    }
    for (std::uint32_t k = 0; k < counters; ++k)
        counters_[k] = sums[k] > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(sums[k]);
    return true;
}

std::uint32_t CChartSampleReader::SampleCounter(std::uint32_t index, std::uint32_t counters, std::uint32_t k) const
{
    if (!file_.IsOpen() || !file_.Data() || sampleCount_ == 0 || k >= counters)
        return 0;
    const std::uint64_t at = samplesAt_ + (index % sampleCount_) * 8ull * counters + 8ull * k;
    if (at > file_.Size() || file_.Size() - at < 4)
        return 0;
    return qb::comm::ReadLe32(file_.Data() + at);
}

} // namespace sim
