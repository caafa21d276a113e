#pragma once
// The simulated protocol checker of the 25x board: up to 100 rows of rule
// bits read from a protocol checker sample file (random rows without it),
// the rule enables and the violations seen since the last clear.

#include "plugins/simulator/ModuleContainer.h"

#include <cstdint>
#include <random>
#include <string>

namespace sim {

class CBatHW : public CModuleData {
public:
    static constexpr int kMaxRows = 100;
    static constexpr int kRowBytes = 48;   // 384 rules
    static constexpr int kMaxLineLength = 99;
    enum State : std::uint32_t { kChecking = 0, kTriggered = 1, kStopped = 2, kCleared = 3 };

    // "PCI/PCI.pcs", "PCIX/PCIX.pcs", "VME/VME.pcs"; empty for other bus modes.
    static std::string SampleFileName(std::uint32_t busMode);
    static std::uint32_t RuleBytes(std::uint32_t busMode) { return busMode == 0 ? 6 : busMode == 1 ? 9 : 8; }

    // Reads the sample file of the bus below folder; random rows when it is missing.
    void Load(const std::string& folder, std::uint32_t busMode);
    // One random violation bit in each of the first ruleBytes bytes of row.
    void AddRandomViolations(int row);

    std::uint32_t state = kStopped;
    std::uint32_t ruleBytes = 6;
    std::uint32_t stopOnFirst = 0;
    std::uint32_t option1 = 0;
    std::uint32_t option2 = 0;
    std::uint32_t freshStart = 1;
    std::uint8_t enableMask[kRowBytes] = {};
    std::uint8_t sticky[kRowBytes] = {};
    std::uint32_t fromFile = 0;
    std::uint8_t rows[kMaxRows][kRowBytes] = {};
    std::uint32_t rowCount = 0;
    std::uint32_t rowIndex = 0;

private:
    std::minstd_rand random_{0x5EED};
};

} // namespace sim
