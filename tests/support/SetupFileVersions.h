#pragma once
// The header versions the setup-kind files (analyzer and statistics setups
// and their templates) take: 1.0 and every older one; a newer one is
// refused, whatever its words read as signed numbers.

#include <cstdint>
#include <string>

namespace qbtest {

struct SetupFileVersion {
    std::uint32_t major, minor;
    bool taken;
    std::string Text() const { return std::to_string(major) + "." + std::to_string(minor); }
};

inline constexpr SetupFileVersion kSetupFileVersions[] = {
    {1, 0, true},           {0, 0, true},  {0, 5, true},          {0, 0xFFFFFFFF, true},
    {1, 1, false},          {1, 0xFFFFFFFF, false}, {2, 0, false}, {0xFFFFFFFF, 0, false},
    {0xFFFFFFFF, 0xFFFFFFFF, false}, {0x80000000, 0, false},
};

} // namespace qbtest
