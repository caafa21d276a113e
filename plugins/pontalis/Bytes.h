/*
 * Builds and splits 16-bit and 32-bit values one byte at a time, lowest byte first, so neither the
 * host's byte order nor the pointer's alignment matters.
 */
#pragma once
// Little-endian values in byte buffers.

#include <cstdint>

namespace pontalis {

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t Le32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, because p[3] << 24 on a plain int could reach the
    // sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    for (unsigned i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace pontalis
