#pragma once
// Bit fields of a packet record read from any bit position: the lane
// cells take a line's symbols from the record at the lane field's place.

#include <cstddef>
#include <cstdint>

namespace serialbits {

// outCount words of the record's bits from bit `from` on; bits outside the
// record (before it or past count words) read as 0.
inline void BitsFrom(const std::uint32_t* words, std::size_t count, std::int64_t from, std::uint32_t* out,
                     std::size_t outCount)
{
    const std::int64_t total = std::int64_t(count) * 32;
    for (std::size_t i = 0; i < outCount; ++i) {
        const std::int64_t base = from + std::int64_t(i) * 32;
        if (base >= 0 && base + 32 <= total && (base % 32) == 0) {
            out[i] = words[std::size_t(base / 32)];
            continue;
        }
        std::uint32_t v = 0;
        for (int b = 0; b < 32; ++b) {
            const std::int64_t at = base + b;
            if (at >= 0 && at < total && ((words[std::size_t(at / 32)] >> (at % 32)) & 1))
                v |= 1u << b;
        }
        out[i] = v;
    }
}

} // namespace serialbits
