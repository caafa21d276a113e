#pragma once
// The TCP port of the host exerciser plug-in's host link: the dword
// "ConnectionPort" under "Software\Trelax\Pontalis" in the settings store,
// 24002 when it is absent, of another type, 0 or above 65535. The plug-in
// listens on it and the program's "Host Exerciser" entry connects to it,
// so the two always agree.
//
// "AllowBusWrites" under the same key switches the host exerciser's bus
// writes on (dword 1; anything else, or none, keeps the bus read-only):
// memory, I/O and configuration writes and the link retrain. The user sets
// it in the program (Tools > Host PC > Host Exerciser Settings); the
// plug-in reads it before each command.

#include <cstdint>

namespace qb::comm {

inline constexpr const char* kPontalisSettingsKey = "Software\\Trelax\\Pontalis";
inline constexpr const char* kPontalisPortValue = "ConnectionPort";
inline constexpr std::uint16_t kDefaultHostExerciserPort = 24002;
inline constexpr const char* kPontalisAllowBusWritesValue = "AllowBusWrites";

std::uint16_t HostExerciserPort();
bool HostExerciserBusWritesAllowed();
// Stores the switch (dword 1 or 0); false when the settings cannot be written.
bool SetHostExerciserBusWrites(bool allow);

} // namespace qb::comm
