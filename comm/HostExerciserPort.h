#pragma once
// The TCP port of the host exerciser plug-in's host link: the dword
// "ConnectionPort" under "Software\Trelax\Pontalis" in the settings store,
// 24002 when it is absent, of another type, 0 or above 65535. The plug-in
// listens on it and the program's "Host Exerciser" entry connects to it,
// so the two always agree.

#include <cstdint>

namespace qb::comm {

inline constexpr const char* kPontalisSettingsKey = "Software\\Trelax\\Pontalis";
inline constexpr const char* kPontalisPortValue = "ConnectionPort";
inline constexpr std::uint16_t kDefaultHostExerciserPort = 24002;

std::uint16_t HostExerciserPort();

} // namespace qb::comm
