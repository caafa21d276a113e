#pragma once
// The simulated backend of the host memory driver layer: a user-space
// program gets no physically contiguous, bus-addressed memory, so the pool
// is empty (capacity 0) and the program has no such memory: the dialog says
// it is not available. Tests stand in for a driver that has some: blocks
// are then carved first-fit from a pool of settable capacity whose bus
// addresses start at a settable base (below or above 4 GiB). No memory is
// touched; only the ranges are kept.

#include "comm/WdSystemMemory.h"

#include <cstdint>
#include <map>
#include <mutex>

class CSimulatedHostMemory {
public:
    static constexpr std::uint64_t kDefaultBase = 0xD0000000ull;
    static constexpr std::uint32_t kDefaultCapacity = 0;   // none on this system

    // Drops every block.
    void Configure(std::uint64_t base, std::uint32_t capacity);
    // Whether there is bus-addressable memory at all.
    bool HasMemory() const;
    // Fills in address and handle for memory.size bytes; false when no free range is that large.
    bool Allocate(WdSystemMemory_T& memory);
    void Free(const WdSystemMemory_T& memory);
    std::size_t BlockCount() const;

private:
    mutable std::mutex lock_;
    std::uint64_t base_ = kDefaultBase;
    std::uint32_t capacity_ = kDefaultCapacity;
    std::uint32_t nextHandle_ = 1;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> blocks_;   // handle -> offset, size
};
