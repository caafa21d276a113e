#pragma once
// The host exerciser's settings in the program's settings store, under
// "Software\Trelax\Pontalis": "ConnectionPort" (dword, the TCP port of its
// host link; 24002 when absent, of another type, 0 or above 65535) and
// "AllowBusWrites" (dword 1 lets memory, I/O and configuration writes and
// the link retrain reach the bus; anything else keeps the bus read-only).

#include <cstdint>

namespace pontalis {

inline constexpr const char* kSettingsKey = "Software\\Trelax\\Pontalis";
inline constexpr const char* kConnectionPortValue = "ConnectionPort";
inline constexpr const char* kAllowBusWritesValue = "AllowBusWrites";
inline constexpr std::uint16_t kDefaultConnectionPort = 24002;

std::uint16_t ConnectionPort();
bool BusWritesAllowed();

} // namespace pontalis
