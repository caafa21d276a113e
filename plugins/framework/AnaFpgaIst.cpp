#include "plugins/framework/AnaFpgaIst.h"

namespace sim {

void CAnaFpgaIst::SetHandler(int slot, IInterruptHandler* handler)
{
    if (slot < 0 || slot >= kSlots)
        return;
    std::lock_guard<std::mutex> lock(lock_);
    handlers_[slot] = handler;
}

IInterruptHandler* CAnaFpgaIst::Handler(int slot) const
{
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    std::lock_guard<std::mutex> lock(lock_);
    return handlers_[slot];
}

} // namespace sim
