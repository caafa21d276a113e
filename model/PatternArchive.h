#pragma once
// The archive words of the pattern records (event-pattern and search fields,
// search patterns and setups): u32 words and u64 values stored as two u32
// (low word first).

#include "platform/Archive.h"

#include <cstdint>

namespace patternarchive {

inline std::uint32_t U32(int v) { return static_cast<std::uint32_t>(v); }

inline void StoreU64(plat::Archive& ar, std::uint64_t v)
{
    ar << static_cast<std::uint32_t>(v) << static_cast<std::uint32_t>(v >> 32);
}

inline std::uint32_t LoadU32(plat::Archive& ar)
{
    std::uint32_t v = 0;
    ar >> v;
    return v;
}

inline int LoadInt(plat::Archive& ar) { return static_cast<int>(LoadU32(ar)); }

inline std::uint64_t LoadU64(plat::Archive& ar)
{
    const std::uint32_t low = LoadU32(ar);
    const std::uint32_t high = LoadU32(ar);
    return low | (static_cast<std::uint64_t>(high) << 32);
}

} // namespace patternarchive
