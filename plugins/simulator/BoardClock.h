#pragma once
// The sampling clock selection of a VME board, shared by the analyzer and
// statistics setups: the board's clock period follows the selected code.

#include <cstdint>

namespace sim {

// Selects the clock of the selection type; true when the code changed
// (the board's clock period is then updated and *statusWord holds the
// board status word for the control module).
bool SelectSamplingClock(std::uint32_t type, std::uint32_t* statusWord);

} // namespace sim
