#pragma once
// The board's sensor bus. The simulated bus answers every temperature with 0
// and every voltage with the channel's nominal value.

#include "plugins/framework/SensorRecord.h"

#include <cstdint>

namespace sim {

class CSensorBus {
public:
    bool Initialise() { return true; }
    // boardKind 3 (VME) selects the VME sensor layout.
    bool ReadRecord(SensorRecord* out, int boardKind) const;
    static std::uint16_t NominalVoltage(int channel);
    // Elapsed-time pair of the board information record (board kind 2 only).
    bool ReadElapsedTime(std::uint32_t* word, std::uint16_t* cached);

private:
    bool haveCached_ = false;
    std::uint16_t cached_ = 0;
};

} // namespace sim
