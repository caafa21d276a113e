#include "plugins/simulator/board27x/XmcGlobalRegisters.h"

namespace sim {

CXmcGlobalRegisters& CXmcGlobalRegisters::Instance()
{
    static CXmcGlobalRegisters instance;
    return instance;
}

void CXmcGlobalRegisters::Reset()
{
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& r : registers_)
        r = 0;
    registers_[1] = 0x101;
}

std::uint16_t CXmcGlobalRegisters::Register(int n) const
{
    if (n < 0 || n >= kRegisters)
        return 0;
    std::lock_guard<std::mutex> lock(lock_);
    return registers_[n];
}

void CXmcGlobalRegisters::Modify(int n, std::uint16_t mask, std::uint16_t value)
{
    if (n < 0 || n >= kRegisters)
        return;
    std::lock_guard<std::mutex> lock(lock_);
    registers_[n] = static_cast<std::uint16_t>((registers_[n] & ~mask) | (value & mask));
}

bool CXmcGlobalRegisters::Probe()
{
    std::lock_guard<std::mutex> lock(lock_);
    std::uint16_t& r = registers_[1];
    r |= 0x30;
    bool ok = false;
    if (r & 0x40) {
        r &= static_cast<std::uint16_t>(~0x10);
        ok = (r & 0x40) == 0;
    }
    r &= static_cast<std::uint16_t>(~0x20);
    return ok;
}

} // namespace sim
