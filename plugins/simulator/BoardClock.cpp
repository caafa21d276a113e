/*
 * Selects a sampling clock by type and, when the registers report a change, sets the board's clock
 * period from the new code before reading the status word; otherwise *statusWord stays untouched.
 */
#include "plugins/simulator/BoardClock.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"

namespace sim {

bool SelectSamplingClock(std::uint32_t type, std::uint32_t* statusWord)
{
    CBusModeRegisters& registers = CBusModeRegisters::Instance();
    if (!registers.ClockSelectByType(static_cast<int>(type)))
        return false;
    CBoardState& board = CBoardState::Instance();
    board.SetClockPeriod(CBusModeRegisters::ClockPeriodFromCode(registers.ClockCode()));
    *statusWord = board.BusModeFlags();
    return true;
}

} // namespace sim
