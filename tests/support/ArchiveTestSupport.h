#pragma once
// Archive helpers for the tests of stored forms: store an object into bytes,
// load it back, and write hand-made bodies (little-endian words, counted
// texts) for older versions and damaged files.

#include "platform/Archive.h"

#include <cstdint>
#include <string>
#include <vector>

template <class T>
std::vector<std::uint8_t> Store(T& object, void (T::*serialize)(plat::Archive&) = &T::Serialize)
{
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    (object.*serialize)(ar);
    return out.Bytes();
}

template <class T>
void Load(T& object, const std::vector<std::uint8_t>& bytes, void (T::*serialize)(plat::Archive&) = &T::Serialize)
{
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    (object.*serialize)(ar);
}

// Writes little-endian words and counted texts for hand-made legacy bodies.
struct Bytes {
    std::vector<std::uint8_t> b;
    Bytes& U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& U64(std::uint64_t v) { return U32(static_cast<std::uint32_t>(v)).U32(static_cast<std::uint32_t>(v >> 32)); }
    Bytes& Text(const std::string& s)
    {
        b.push_back(static_cast<std::uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};
