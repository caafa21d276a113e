#pragma once
// The software count of the 64 VME statistics counters over a trace.
// Counters the hardware alone can count (events, slave suspends and
// terminations, request-to-grant times) stay 0.

#include "model/services/StatisticsEmulation.h"

#include <array>
#include <cstdint>

namespace services {

class VmeStatisticsEmulation : public StatisticsEmulation {
public:
    VmeStatisticsEmulation();

private:
    void ResetState() override;
    void Process(std::uint64_t index, SampleWords sample) override;
    void FinishCount() override;
    // Ends the block before the current sample: its length bin, or RMW
    // when the previous sample was a read-modify-write.
    void EndBlock();

    std::uint32_t dataPhases_ = 0;
    bool previousRmw_ = false;
    bool previousIack_ = false;
    std::array<bool, 4> previousRequest_{};
};

} // namespace services
