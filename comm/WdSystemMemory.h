#pragma once
// The host memory allocation record: a block of host system memory that the
// instrument can reach at a bus address (24 bytes).

#include <cstddef>
#include <cstdint>

struct WdSystemMemory_T {
    std::uint64_t pciAddress = 0;   // bus address of the block
    std::uint32_t handle = 0;       // the driver layer's block number, 0 for none
    std::uint32_t size = 0;         // bytes; 0 for none
    std::uint8_t reserved[8] = {};
};

static_assert(sizeof(WdSystemMemory_T) == 24);
static_assert(offsetof(WdSystemMemory_T, size) == 12);
