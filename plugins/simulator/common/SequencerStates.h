#pragma once
// The trigger sequencer program of an analyzer setup image, as both
// simulated boards read it: S state records, each a u32 state word, a u32
// kind (0 to 19), a 32-byte event set, a u32 transition count N and N
// transition records (u32 transition word, u32 target state, 32-byte event
// set).

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

struct SeqTransition {
    std::uint32_t word = 0;
    std::uint32_t target = 0;
    std::array<std::uint8_t, 32> events{};
};

struct SeqState {
    std::uint32_t word = 0;
    std::uint32_t kind = 0;
    std::array<std::uint8_t, 32> events{};
    std::vector<SeqTransition> transitions;
};

// Reads count states from image at offset. False (states emptied) when
// count is 0, a record does not fit the image or a target is not below count.
bool ParseSequencerStates(const std::uint8_t* image, std::uint32_t length, std::uint64_t offset,
                          std::uint32_t count, std::vector<SeqState>* states);

} // namespace sim
