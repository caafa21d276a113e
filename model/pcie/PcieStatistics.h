#pragma once
// The accumulated PCI Express statistics of one model object: 84 counters
// computed packet by packet from a trace, the covered time and the settings
// of the pass (direction selection, link width).

#include "model/FieldTypes.h"

#include <array>
#include <cstdint>

struct StatisticsParameters;

namespace pcie {

class PcieStatistics {
public:
    static constexpr int kCounters = 84;
    static constexpr std::int64_t kNotRecorded = 0x7FFFFFFFFFFFFFFF;

    // Class bits (8-11) and the direction bit (12) of the packet word.
    static constexpr std::uint32_t kClassTlp = 2, kClassDllp = 3, kClassPlp = 4;
    static constexpr std::uint32_t kDirectionBit = 0x1000;

    // Clears the counters, counter 0 = the symbol period; keeps the
    // parameters, the direction selection and the link width (0 counts as 1
    // lane). The latest end time and the interrupt assert times stay.
    void Reset(const StatisticsParameters& parameters);

    // Adds one packet. Returns 1 when it counted; 0 when it changed nothing:
    // a packet of the direction not selected, a record too short for its
    // time stamp and first symbol, or a subtype outside its class's list.
    int Process(SampleWords record, std::uint32_t packetWord);

    // Total (1), LinkWidth (82) and Direction (83) from the covered time:
    // latest end time - first start time, 0 when no packet was counted
    // since the reset or the latest end lies before the first start.
    void Finish();

    // Counter i; 0 outside 0..83.
    std::uint64_t Value(int counter) const;

    const std::array<std::uint64_t, 6>& Parameters() const { return parameters_; }
    std::int64_t FirstStart() const { return firstStart_; }
    std::int64_t LatestEnd() const { return latestEnd_; }

private:
    bool BothDirections() const { return selection_ != 0 && selection_ != 1; }

    std::array<std::uint64_t, kCounters> counters_{};
    std::array<std::uint64_t, 6> parameters_{};
    std::int64_t firstStart_ = kNotRecorded;
    std::int64_t latestEnd_ = 0;
    std::array<std::uint64_t, 4> assertTime_{};
    std::array<bool, 4> asserted_{};
    std::uint64_t running_ = 0;
    int selection_ = 2;
    unsigned width_ = 1;
};

} // namespace pcie
