#pragma once
// Archive round trips of the file-record fuzz targets: the bytes a store
// writes, and whether a load of bytes read them without an archive error.

#include "platform/Archive.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qbfuzz {

inline std::vector<std::uint8_t> Stored(const std::function<void(plat::Archive&)>& store)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    store(ar);
    return out.Bytes();
}

inline bool Loaded(const std::vector<std::uint8_t>& bytes, const std::function<void(plat::Archive&)>& load)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    try {
        load(ar);
    } catch (const plat::ArchiveError&) {
        return false;
    }
    return true;
}

} // namespace qbfuzz
