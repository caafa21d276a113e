#pragma once
// Program version and the root of the program's settings.

namespace app {

inline constexpr const char* kProgramVersion = "5.40.000";
inline constexpr const char* kVersionDelete = "Delete";
inline constexpr const char* kApplicationName = "Quorbit5";
// Settings root of this program generation and of the older one.
inline constexpr const char* kSettingsRoot = "Software\\TRELAX\\Quorbit5";
inline constexpr const char* kOlderSettingsRoot = "Software\\TRELAX\\Quorbit";
inline constexpr const char* kVersionValue = "Version";

} // namespace app
