#pragma once
// The output (recording) mode of HOST_CMD_ANALYZER_103 and the 3-bit code
// both simulated analyzers keep for it in their mode register.

#include <cstdint>

namespace sim {

// Mode 0 keeps the setup's own code; 1 gives 4, 2 gives 3, 3 gives 5, any other 0.
inline std::uint32_t OutputCodeOfMode(std::uint32_t mode, std::uint32_t defaultCode)
{
    switch (mode) {
    case 0: return defaultCode;
    case 1: return 4;
    case 2: return 3;
    case 3: return 5;
    default: return 0;
    }
}

// The mode a code reads back as: 3 gives 2, 4 gives 1, 5 gives 3, any other 0.
inline std::uint32_t ModeOfOutputCode(std::uint32_t code) { return code == 3 ? 2 : code == 4 ? 1 : code == 5 ? 3 : 0; }

// The setup's own code from its recording mode word: 1 gives 1, 2 gives 0, any other 2.
inline std::uint32_t DefaultOutputCode(std::uint32_t word) { return word == 1 ? 1 : word == 2 ? 0 : 2; }

} // namespace sim
