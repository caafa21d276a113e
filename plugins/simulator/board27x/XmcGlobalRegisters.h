#pragma once
// The XMC board's global register block (process-wide): 32 registers of
// 16 bits under one lock. Register 1 starts at 0x101; its bits 4 and 5 are
// the probe bits, bit 6 the probe answer (never given by the simulated
// board) and bits 7 and 8 the link option.

#include <cstdint>
#include <mutex>

namespace sim {

class CXmcGlobalRegisters {
public:
    static constexpr int kRegisters = 32;
    static constexpr std::uint16_t kLinkOptionBits = 0x180;

    static CXmcGlobalRegisters& Instance();

    // Back to the state at board start.
    void Reset();
    std::uint16_t Register(int n) const;
    void Modify(int n, std::uint16_t mask, std::uint16_t value);

    // Sets bits 4 and 5; when bit 6 then answers, clears bit 4 and succeeds
    // once bit 6 went clear; always clears bit 5. The simulated board never
    // answers, so the probe fails and bit 4 stays set.
    bool Probe();

private:
    mutable std::mutex lock_;
    std::uint16_t registers_[kRegisters] = {};
};

} // namespace sim
