#pragma once
// The CR/CSR values packed into a VME slot's scan entry, in entry order.

#include <cstddef>
#include <cstdint>

namespace busdev {

struct VmeRegister {
    std::uint16_t entryOffset;
    std::uint8_t size;           // bytes in the entry (3-byte values take a word)
    std::uint32_t first;         // CR/CSR byte address, most significant first
    std::uint32_t last;
    bool list;                   // addresses first, first + 4, ... last; else the range first...last
    const char* name;
};

const VmeRegister* VmeRegisters(std::size_t* count);

} // namespace busdev
