#pragma once
// Private-profile (.ini) files with the Windows rules: sections and keys are
// matched without regard to case, values are trimmed, the first match wins,
// a missing file or key gives the default. Every call reads the file afresh,
// so an edit between two calls is seen.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, const std::string& path);
// Leading decimal number (or 0x hexadecimal) of the value; fallback when absent.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int fallback,
                         const std::string& path);
std::vector<std::string> GetPrivateProfileSectionNames(const std::string& path);
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, const std::string& path);

// Writes one key (creating the section and the file when needed);
// the file is rewritten through a temporary name. false on failure.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& path);

} // namespace plat
