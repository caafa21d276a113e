/*
 * Fills the byte image with defaults or with bytes of a reply; both copying methods check lengths
 * before the first write, so a refused payload leaves the old image whole.
 */
#include "exerciser/ExerciserStateBlock.h"

#include <algorithm>

void CExerciserStateBlock::Reset() {
    m_bytes.fill(0);
    SetU32(kExerStateBusType, 5);
    for (int channel = 1; channel <= 2; ++channel) {
        const std::size_t base = DmaBase(channel);
        SetU32(base + kDmaState, 2);
        SetU32(base + kDmaDirection, 3);
        SetU32(base + kDmaRepeat, 1);
    }
    SetU32(kExerStateUnused92, 1);
    SetU32(kExerStateMasterRetry, 255);
    SetU32(kExerStateRetryEnable, 1);
    m_bytes[kExerStateDecodeSpeed] = 3;
    SetU32(kExerStateNextAdbDelay, 1);
    SetU32(kExerStateVmeBusLevel, 3);
    SetU32(kExerStateVme2esstSpeed, 3);
    SetU32(kExerStateVmeTimeout, 256);
    for (int i = 0; i < 6; ++i) {
        const std::size_t entry = kExerStateBars + 20 * static_cast<std::size_t>(i);
        const std::uint32_t type = i == 0 ? 3 : i == 1 ? 5 : 0;
        const std::uint64_t last = i == 0 ? 0x1FFF : i == 1 ? 0xFF : 0xFFFFFFFFu;
        // Bytes 4 to 11 of an entry keep the zero of the fill above; the 64-bit last value follows
        // at 12.
        SetU32(entry, type);
        SetU64(entry + 12, last);
    }
}

bool CExerciserStateBlock::Assign(std::span<const std::uint8_t> payload) {
    // A longer payload is accepted and its surplus ignored.
    if (payload.size() < kSize) return false;
    std::copy_n(payload.begin(), kSize, m_bytes.begin());
    if (U32(kExerStateNextAdbDelay) == 0) SetU32(kExerStateNextAdbDelay, 1);
    if (U32(kExerStateVmeTimeout) == 0) SetU32(kExerStateVmeTimeout, 256);
    return true;
}

bool CExerciserStateBlock::CopyIn(std::span<const std::uint8_t> payload, std::size_t from, std::size_t to,
                                  std::size_t count) {
    // The offsets are compared before they are subtracted, so the unsigned differences cannot
    // wrap: from 10 and count 5 on a 12-byte payload leave 2 < 5 and fail.
    if (from > payload.size() || payload.size() - from < count || to > kSize || kSize - to < count) return false;
    std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(from), count,
                m_bytes.begin() + static_cast<std::ptrdiff_t>(to));
    return true;
}
