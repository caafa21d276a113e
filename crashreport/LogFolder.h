#pragma once
// The log folder of the problem reports, found by one rule in both programs.

#include <string>

namespace plat { class SettingsStore; }

namespace crash {

// The settings key and value the file-locations options write.
inline constexpr const char* kLogFolderKey = "Software\\TRELAX\\Quorbit5\\CustomizeFileLocationPage";
inline constexpr const char* kLogFolderValue = "Log";

// The log folder, always ending in '/': the value "Log" of the key above
// followed by '/' (even when it ends in one already) when it is a text of
// fewer than 261 characters; otherwise $XDG_DATA_HOME (else ~/.local/share)
// followed by "/TRELAX/Quorbit5/Log/". The folder is not created.
std::string GetLogFolderPath(const plat::SettingsStore& store);
std::string GetLogFolderPath();   // the per-user store

// The support address both programs name in their reports and fallback texts.
inline constexpr const char* kSupportAddressKey = "Software\\TRELAX\\Quorbit5\\CrashReport";
inline constexpr const char* kSupportAddressValue = "SupportAddress";
inline constexpr const char* kDefaultSupportAddress = "support@halvarex.example";
std::string GetSupportAddress(const plat::SettingsStore& store);

} // namespace crash
