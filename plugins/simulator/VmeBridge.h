#pragma once
// The simulated PCI-to-VME bridge of the VME exerciser: its register file,
// shared by the exerciser's three transfer engines. A register reads what
// was last written to it (0 before); the slot register reads the slot the
// board sits in. The bridge runs no descriptor lists and raises no
// interrupt, so the interrupt status register stays 0.

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace sim {

class CVmeBridge {
public:
    static constexpr std::uint32_t kSlotRegister = 0x1F0;
    static constexpr std::uint32_t kSlot = 1;

    CVmeBridge() { regs_[kSlotRegister] = kSlot; }

    std::uint32_t Read(std::uint32_t offset) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = regs_.find(offset);
        return it == regs_.end() ? 0 : it->second;
    }
    void Write(std::uint32_t offset, std::uint32_t value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (offset != kSlotRegister)
            regs_[offset] = value;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::uint32_t> regs_;
};

} // namespace sim
