#pragma once
// The Exerciser Options sheet without its pages: the option values as the
// exerciser status reports them, and the "opt", "optx" and "user_input"
// lines of the groups the user changed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace exer {

struct ExerciserOptionValues {
    // Performance (PCI, PCI-X, E2).
    std::uint32_t latencyTimer = 0;
    bool serr = false, parity = false, ignoreInitialLatency = false, splitResponse = true;
    std::uint32_t busWidth = 0;       // 0 default, 1 force 32, 2 force 64
    std::uint32_t masterRetries = 255;
    // Extended (E2).
    bool retryEnable = true;
    std::uint32_t retryDelay = 0;
    std::uint32_t decodeSpeedIndex = 0;   // 0 B, 1 C, 2 5, 3 SUB, 4 7
    std::uint32_t waitStates = 4;
    std::uint32_t termination = 0;        // 0..5
    bool splitErrorForced = false;
    std::string splitErrorIndex = "0";    // hexadecimal text
    std::uint32_t adbDelay = 1;
    std::uint32_t par = 0, par64 = 0;     // 0 none, 1 force 0, 2 force 1
    bool perr = false, serrAssert = false;
    std::uint32_t localMemoryMapping = 0;
    // VME.
    std::uint32_t busLevel = 3, bbsyRelease = 0, speed2esst = 3, fairness = 0;
    std::uint32_t arbitration = 0;        // 0 round robin, 1 priority
    std::uint32_t arbitrationTimeout = 256;
    // All.
    bool requireUserInput = false;
    bool operator==(const ExerciserOptionValues&) const = default;
};

// The values of a state block, as the status reports them.
ExerciserOptionValues OptionsFromState(std::span<const std::uint8_t> state);
// The values as the pages show them on opening: the wait states kept in
// 4..15 and the ADB delay in 1..4095.
ExerciserOptionValues PageValuesOnOpening(ExerciserOptionValues values);

struct ExerciserSheetKind {
    int busType = 0;
    bool host = false;
    int variant = 0;
    bool systemController = false;   // VME board flag 0x8
};
// The page titles of a kind, in order.
std::vector<std::string> OptionPages(const ExerciserSheetKind& kind);

// The lines of the groups whose values changed from the opened ones, in
// the sheet's order.
std::vector<std::string> OptionLines(const ExerciserSheetKind& kind, const ExerciserOptionValues& opened,
                                     const ExerciserOptionValues& edited);

// Page checks: the wait states field clamps to 4..15, the ADB delay to
// 1..4095; an emptied error index becomes "0".
std::uint32_t ClampWaitStates(std::uint32_t v);
std::uint32_t ClampAdbDelay(std::uint32_t v);
std::string ErrorIndexOnLeave(const std::string& text);

} // namespace exer
