/*
 * Keeps a table of address ranges carved from one pool and touches no memory itself; every method
 * takes the same lock, so a range is chosen and entered in one step.
 */
#include "comm/SimulatedHostMemory.h"

#include <algorithm>
#include <vector>

void CSimulatedHostMemory::Configure(std::uint64_t base, std::uint32_t capacity) {
    std::lock_guard<std::mutex> guard(lock_);
    base_ = base;
    capacity_ = capacity;
    blocks_.clear();
}

bool CSimulatedHostMemory::HasMemory() const {
    std::lock_guard<std::mutex> guard(lock_);
    return capacity_ != 0;
}

bool CSimulatedHostMemory::Allocate(WdSystemMemory_T& m) {
    std::lock_guard<std::mutex> guard(lock_);
    if (m.size == 0 || m.size > capacity_) return false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> used;
    for (const auto& [handle, range] : blocks_) used.push_back(range);
    std::sort(used.begin(), used.end());
    std::uint64_t at = 0;
    // First fit over the sorted blocks: with 0-99 and 200-299 in use, a request for 100 stops at
    // offset 100, while one for 150 moves on to 300.
    for (const auto& [offset, size] : used) {
        if (offset >= at && offset - at >= m.size) break;
        at = std::max<std::uint64_t>(at, std::uint64_t(offset) + size);
    }
    if (at + m.size > capacity_) return false;
    // A counter that has wrapped skips 0, so no block gets handle 0.
    if (nextHandle_ == 0) nextHandle_ = 1;
    const std::uint32_t handle = nextHandle_++;
    blocks_[handle] = {static_cast<std::uint32_t>(at), m.size};
    m.handle = handle;
    m.pciAddress = base_ + at;
    return true;
}

void CSimulatedHostMemory::Free(const WdSystemMemory_T& m) {
    std::lock_guard<std::mutex> guard(lock_);
    blocks_.erase(m.handle);
}

std::size_t CSimulatedHostMemory::BlockCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return blocks_.size();
}
