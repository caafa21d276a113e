#include "plugins/simulator/board27x/XmcFpga.h"

#include <cstring>

namespace sim {

CXmcFpga::CXmcFpga(int id) : id_(id)
{
    if (id == 0) {
        sequencer.assign(kSequencerEntries, 0);
        ipmiRing.assign(kIpmiRingBytes, 0);
    }
    ResetPulse();
}

void CXmcFpga::ResetPulse()
{
    // The emulated logic needs no settling time between the two writes.
    control[0] = 1;
    control[0] = 0;
}

void CXmcFpga::ArmPulse()
{
    trigger[4] |= 1u;
    trigger[4] &= ~1u;
}

void CXmcFpga::WritePattern(std::uint32_t unit, std::uint32_t enable, const std::uint8_t* record)
{
    if (unit >= kPatternUnits)
        return;
    patternFirst[unit][0] = enable;
    std::memcpy(&patternSecond[unit][1], record + 8, 56);
    std::memcpy(&patternFirst[unit][1], record + 64, 56);
}

void CXmcFpga::WritePatternEnable(std::uint32_t unit, std::uint32_t enable)
{
    if (unit < kPatternUnits)
        patternFirst[unit][0] = enable;
}

} // namespace sim
