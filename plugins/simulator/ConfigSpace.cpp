/*
 * Holds each object's base addresses and target windows in members, while the device number sits
 * in one atomic outside the class, so all instances share it and it outlives them.
 */
#include "plugins/simulator/ConfigSpace.h"

#include <atomic>

namespace sim {

namespace {
std::atomic<std::uint32_t> g_device{0xFFFF};
} // namespace

void CConfigSpace::SetBase(std::uint32_t base, std::uint32_t space)
{
    // Spaces 0 and 2 share one base, so a value set through either is read back through both.
    if (space == 0 || space == 2)
        memoryBase_ = base;
    else if (space == 1)
        ioBase_ = base;
}

std::uint32_t CConfigSpace::GetBase(std::uint32_t space) const
{
    return space == 0 || space == 2 ? memoryBase_ : space == 1 ? ioBase_ : 0;
}

void CConfigSpace::SetWindow(std::uint32_t word1, std::uint32_t word2, std::uint32_t window)
{
    if (window > 2)
        return;
    windows_[window][0] = word1;
    windows_[window][1] = word2;
}

void CConfigSpace::GetWindow(std::uint32_t window, std::uint32_t out[2]) const
{
    out[0] = window <= 2 ? windows_[window][0] : 0;
    out[1] = window <= 2 ? windows_[window][1] : 0;
}

// 0xFFFF is the mark for no device, so storing it with SetDevice makes this false again.
bool CConfigSpace::IsConfigured() { return g_device.load() != 0xFFFF; }
std::uint32_t CConfigSpace::GetDevice() { return g_device.load(); }
void CConfigSpace::SetDevice(std::uint32_t device) { g_device.store(device); }

} // namespace sim
