/*
 * Holds the counters and the clock-span arithmetic for the bus-specific counts. Reset,
 * ProcessSample and Finish are fixed entry points that hand the bus-dependent work to the virtual
 * hooks; a derived class can feed SpanSample from its Process and close with FinishSpan from its
 * FinishCount.
 */
#include "model/services/StatisticsEmulation.h"

#include "model/services/SampleBits.h"
#include "model/services/StatisticsCounters.h"

#include <algorithm>

namespace services {

StatisticsEmulation::StatisticsEmulation(int counterCount) : counters_(std::size_t(counterCount), 0) {}

void StatisticsEmulation::Reset(const StatisticsParameters& parameters)
{
    parameters_ = parameters;
    std::fill(counters_.begin(), counters_.end(), 0);
    span_ = 0;
    ResetState();
    Set(parallelcounter::Clock, parameters.clockPeriod);
    Set(parallelcounter::Total, parameters.last >= parameters.first ? parameters.last - parameters.first + 1 : 0);
}

int StatisticsEmulation::ProcessSample(std::uint64_t index, SampleWords sample)
{
    if (sample.size() < kTraceSampleWords)
        return 0;
    Process(index, sample);
    return 1;
}

void StatisticsEmulation::Finish() { FinishCount(); }

std::uint64_t StatisticsEmulation::GetCounterValue(int i) const
{
    return i >= 0 && std::size_t(i) < counters_.size() ? counters_[std::size_t(i)] : 0;
}

void StatisticsEmulation::SpanSample(std::uint64_t index, std::int64_t firstClocks, std::uint64_t absoluteTime)
{
    if (parameters_.clockPeriod == 0)
        return;
    // The time counts from the trigger: samples before it are negative.
    const std::int64_t clocks = static_cast<std::int64_t>(absoluteTime) / std::int64_t{parameters_.clockPeriod};
    // A first sample at 100 clocks with firstClocks 4 and a last one at 150 give 4 - 100 + 150 =
    // 54. In a range of one sample both branches run and leave just firstClocks.
    if (index == parameters_.first)
        span_ = firstClocks - clocks;
    if (index == parameters_.last)
        span_ += clocks;
}

void StatisticsEmulation::FinishSpan()
{
    if (PhaseMode() && parameters_.clockPeriod != 0)
        Set(parallelcounter::Total, static_cast<std::uint32_t>(span_));
}

} // namespace services
