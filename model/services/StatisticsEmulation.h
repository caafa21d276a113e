#pragma once
// The statistics counters of a parallel bus computed in software over a
// stretch of trace, the way the instrument counts them during a run:
// Reset once, ProcessSample for every sample of the range in increasing
// order, Finish once, then read the counters. One count at a time; the
// object is not locked.

#include "model/CModelDefinition.h"
#include "model/FieldTypes.h"

#include <cstdint>
#include <vector>

namespace services {

class StatisticsEmulation {
public:
    virtual ~StatisticsEmulation() = default;

    // Stores the range, the address window and the sampling mode, clears
    // the state and the counters, then sets Clock to the clock period and
    // Total to the number of samples of the range (0 when last < first).
    void Reset(const StatisticsParameters& parameters);
    // Adds one sample (320 bits: signals and absolute time). A sample of
    // fewer words changes nothing and gives 0; else 1.
    int ProcessSample(std::uint64_t index, SampleWords sample);
    // Completes the count: bins the last transfer and sums the totals.
    void Finish();
    // Counter i; 0 for an index outside the bus's counters.
    std::uint64_t GetCounterValue(int i) const;
    const std::vector<std::uint64_t>& Counters() const { return counters_; }

protected:
    explicit StatisticsEmulation(int counterCount);

    virtual void ResetState() = 0;
    virtual void Process(std::uint64_t index, SampleWords sample) = 0;
    virtual void FinishCount() = 0;

    const StatisticsParameters& Parameters() const { return parameters_; }
    // Sampling mode 0: TRANSFER (PCI, PCI-X) or STATE (VME), one sample per
    // transfer phase, where Total becomes the clock span of the range.
    bool PhaseMode() const { return parameters_.samplingMode == 0; }
    bool InWindow(std::uint64_t address) const
    {
        return parameters_.windowLow <= address && address <= parameters_.windowHigh;
    }
    // Every addition takes the value as an unsigned 32-bit number.
    void Add(int counter, std::uint64_t value) { counters_[counter] += std::uint32_t(value); }
    void Set(int counter, std::uint64_t value) { counters_[counter] = value; }
    std::uint64_t Get(int counter) const { return counters_[counter]; }
    // Clock span of the range: the first sample sets it to its own clocks
    // less its time in clocks, the last adds its time in clocks. Nothing
    // happens with a clock period of 0 (no time to convert).
    void SpanSample(std::uint64_t index, std::int64_t firstClocks, std::uint64_t absoluteTime);
    // Phase mode with a known clock period: Total = the lower 32 bits of the
    // span. With a clock period of 0, Total keeps the number of samples.
    void FinishSpan();

private:
    StatisticsParameters parameters_;
    std::vector<std::uint64_t> counters_;
    std::int64_t span_ = 0;
};

} // namespace services
