#pragma once
// The simulated backend of the host memory driver layer: a user-space
// program gets no physically contiguous, bus-addressed memory, so blocks
// are carved first-fit from a pool of settable capacity whose made-up bus
// addresses start at a settable base (below or above 4 GiB). No memory is
// touched; only the ranges are kept.

#include "comm/WdSystemMemory.h"

#include <cstdint>
#include <map>
#include <mutex>

class CSimulatedHostMemory {
public:
    static constexpr std::uint64_t kDefaultBase = 0xD0000000ull;
    static constexpr std::uint32_t kDefaultCapacity = 8u << 20;

    // Drops every block.
    void Configure(std::uint64_t base, std::uint32_t capacity);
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
