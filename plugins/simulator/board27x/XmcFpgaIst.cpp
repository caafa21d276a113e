#include "plugins/simulator/board27x/XmcFpgaIst.h"

namespace sim {

int CXmcFpgaIst::InterruptNumberOf(int kind)
{
    switch (kind) {
    case 1: return 20;
    case 2: return 22;
    case 3: return 23;
    case 4: return 21;
    default: return 0;
    }
}

void CXmcFpgaIst::SetHandler(int slot, IInterruptHandler* handler)
{
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard<std::mutex> lock(lock_);
    handlers_[slot] = handler;
}

IInterruptHandler* CXmcFpgaIst::Handler(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
    return handlers_[slot];
}

} // namespace sim
