#pragma once
// The host exerciser's settings in the program's settings store, under
// "Software\Trelax\Pontalis": "ConnectionPort" (dword, the TCP port of its
// host link; 24002 when absent, of another type, 0 or above 65535) and
// "AllowBusWrites" (dword 1 lets memory, I/O and configuration writes and
// the link retrain reach the bus; anything else keeps the bus read-only).

#include "comm/HostExerciserPort.h"

#include <cstdint>

namespace pontalis {

inline constexpr const char* kSettingsKey = qb::comm::kPontalisSettingsKey;
inline constexpr const char* kConnectionPortValue = qb::comm::kPontalisPortValue;
inline constexpr const char* kAllowBusWritesValue = qb::comm::kPontalisAllowBusWritesValue;
inline constexpr std::uint16_t kDefaultConnectionPort = qb::comm::kDefaultHostExerciserPort;

std::uint16_t ConnectionPort();
bool BusWritesAllowed();

} // namespace pontalis
