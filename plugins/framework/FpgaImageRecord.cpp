#include "plugins/framework/FpgaImageRecord.h"

#include "plugins/framework/PortOverrides.h"

namespace sim {

void CFpgaImageRecord::ResetIdentifiers(int boardKind)
{
    std::lock_guard<std::mutex> lock(lock_);
    ids_.fill(boardKind == 3 ? kVmeIdentifier : 0);
}

std::uint32_t CFpgaImageRecord::Identifier(int n) const
{
    if (n < 0 || n >= 5)
        return 0;
    std::lock_guard<std::mutex> lock(lock_);
    return ids_[n];
}

bool CFpgaImageRecord::Program(const void*, std::uint32_t)
{
    SimulatedWait(500);
    return true;
}

} // namespace sim
