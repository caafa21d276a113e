#pragma once
// The simulated protocol checker: up to 100 rows of rule bits read from a
// protocol checker sample file (random rows without it), the rule enables
// and the violations seen since the last clear. On PCI Express (bus mode 4)
// the checker watches both link directions: bytes 0-47 of every row, mask
// and report are the rules of link 0 ("DOWN"), bytes 48-95 those of link 1
// ("UP").

#include "plugins/simulator/common/ModuleData.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace sim {

class CBatHW : public CModuleData {
public:
    static constexpr int kMaxRows = 100;
    static constexpr int kLinkBytes = 48;        // 384 rules of one bus or link direction
    static constexpr int kRowBytes = 2 * kLinkBytes;
    static constexpr int kMaxLineLength = 99;
    enum State : std::uint32_t { kChecking = 0, kTriggered = 1, kStopped = 2, kCleared = 3 };

    // "PCI/PCI.pcs", "PCIX/PCIX.pcs", "VME/VME.pcs", "PCIE/PCIe.pcs"; empty for other bus modes.
    static std::string SampleFileName(std::uint32_t busMode);
    static std::uint32_t RuleBytes(std::uint32_t busMode)
    {
        return busMode == 0 ? 6 : busMode == 1 ? 9 : busMode == 4 ? kRowBytes : 8;
    }

    // The path of a sample file below the folder (folder + name unless a
    // board resolves its folder names otherwise).
    using PathResolver = std::string (*)(const std::string& folder, const std::string& name);

    // Reads the sample file of the bus below folder; random rows when it is missing.
    void Load(const std::string& folder, std::uint32_t busMode, PathResolver resolve = nullptr);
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
    // PCI Express: "UP" and "DOWN" lines select the direction of the rows that follow.
    void LoadLinkRows(std::FILE* file);

    std::minstd_rand random_{0x5EED};
};

} // namespace sim
