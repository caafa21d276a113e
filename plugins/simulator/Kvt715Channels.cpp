/*
 * Cuts numbered bit fields out of one 32-byte sample, assembling the bytes lowest first so that
 * the result does not depend on the host's byte order.
 */
#include "plugins/simulator/Kvt715Channels.h"

#include <cstring>

namespace sim {

void CKvt715Channels::Load(const std::uint8_t* sample)
{
    std::memcpy(image_.get(), sample, kBytes);
}

std::uint32_t CKvt715Channels::Bits(int first, int last) const
{
    const int width = last - first + 1;
    if (first < 0 || last >= kBytes * 8 || width <= 0 || width > 32)
        return 0;
    const int unitBits = width <= 8 ? 8 : 32;
    auto unit = [this, unitBits](int index) -> std::uint64_t {
        std::uint64_t v = 0;
        const int bytes = unitBits / 8;
        for (int i = 0; i < bytes; ++i) {
            const int at = index * bytes + i;
            if (at < kBytes)
                v |= static_cast<std::uint64_t>(image_[at]) << (8 * i);
        }
        return v;
    };
    const int lowUnit = first / unitBits;
    const int shift = first % unitBits;
    // The mask is built in 64 bits because a width of 32 would overflow a 32-bit shift.
    const std::uint64_t mask = (std::uint64_t(1) << width) - 1;
    if (shift + width <= unitBits)
        return static_cast<std::uint32_t>((unit(lowUnit) >> shift) & mask);
    // The field crosses into the next unit: its low part, then its high part.
    const int lowBits = unitBits - shift;
    const std::uint64_t low = unit(lowUnit) >> shift;
    const std::uint64_t high = unit(lowUnit + 1) & ((std::uint64_t(1) << (width - lowBits)) - 1);
    return static_cast<std::uint32_t>((low | (high << lowBits)) & mask);
}

} // namespace sim
