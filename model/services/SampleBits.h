#pragma once
// Reading signals out of a raw parallel-bus trace sample: 256 bits of bus
// signals followed by the 64-bit absolute time, as little-endian 32-bit
// words.

#include "model/FieldTypes.h"

#include <cstdint>

namespace services {

// Words of a complete trace sample.
inline constexpr std::size_t kTraceSampleWords = 10;

// Bits first .. first+count-1 (count at most 64) as a number; bits past the
// end of the sample read as 0.
inline std::uint64_t SampleBitsValue(SampleWords sample, unsigned first, unsigned count)
{
    std::uint64_t value = 0;
    for (unsigned i = 0; i < count; ++i) {
        const unsigned b = first + i;
        if (b / 32 < sample.size() && ((sample[b / 32] >> (b % 32)) & 1))
            value |= std::uint64_t(1) << i;
    }
    return value;
}

inline bool SampleBit(SampleWords sample, unsigned bit) { return SampleBitsValue(sample, bit, 1) != 0; }

// An active-low signal (name ending in # or *) is asserted when its bit is 0.
inline bool Asserted(SampleWords sample, unsigned bit) { return !SampleBit(sample, bit); }

// Number of asserted (0) bits among count active-low bits.
inline unsigned AssertedCount(SampleWords sample, unsigned first, unsigned count)
{
    unsigned n = 0;
    for (unsigned i = 0; i < count; ++i)
        n += Asserted(sample, first + i) ? 1 : 0;
    return n;
}

} // namespace services
