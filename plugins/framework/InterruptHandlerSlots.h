#pragma once
// The handler slots of an FPGA interrupt service thread, set and cleared
// by the modules' owner while the thread runs. Slot numbers outside 0 to
// N - 1 are ignored.

#include "plugins/framework/InterruptServiceThread.h"

#include <array>
#include <mutex>

namespace sim {

template <int N>
class CInterruptHandlerSlots {
public:
    static constexpr int kSlots = N;

    void SetHandler(int slot, IInterruptHandler* handler)
    {
        if (slot < 0 || slot >= N)
            return;
        std::lock_guard<std::mutex> lock(lock_);
        handlers_[static_cast<std::size_t>(slot)] = handler;
    }
    void ClearHandler(int slot) { SetHandler(slot, nullptr); }
    IInterruptHandler* Handler(int slot) const
    {
        if (slot < 0 || slot >= N)
            return nullptr;
        std::lock_guard<std::mutex> lock(lock_);
        return handlers_[static_cast<std::size_t>(slot)];
    }

private:
    mutable std::mutex lock_;
    std::array<IInterruptHandler*, N> handlers_{};
};

} // namespace sim
