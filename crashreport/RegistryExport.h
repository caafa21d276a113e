#pragma once
// REGEDIT4 text export of a settings key, its values and its sub-keys.
//
// The settings store stands for the per-user registry, so only the current
// user's root (HKEY_CURRENT_USER, HKCU, or a prefix of either) exports; the
// other root names are known but give false. Lines end in CR LF; the header
// "REGEDIT4" is followed by one block per key: CR LF, "[full path]", CR LF,
// then one line per value:
//   string   "name"="text"   with \ and " escaped by a backslash and bytes
//                            outside 0x20..0x7E written as \%02x
//   number   "name"=dword:%08x
//   binary   "name"=hex:aa,bb,...  a bare CR LF after byte 16, 32, 48, ...
// A value whose name holds password, secret, token or credential (any case)
// is written "name"="<hidden>" whatever its type. On any failure (bad key
// text, missing key, failed write) no file is left and the result is false.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace crash {

enum class RegistryRoot { None, ClassesRoot, CurrentUser, LocalMachine, CurrentConfig, Users, PerformanceData, DynData };

// The root the part before the first backslash names (compared over its own
// length, long names first, then short names, in table order).
RegistryRoot ParseRegistryRoot(std::string_view rootText);
const char* RegistryRootLongName(RegistryRoot root);   // "UNKNOWN" for None

bool IsSecretValueName(std::string_view name);

// The text written for one key tree (without the header); false when the
// key does not exist.
bool FormatRegistryTree(const plat::SettingsStore& store, std::string_view parentPath, std::string_view subKey,
                        std::string& out);

bool ExportRegistryKey(std::string_view keyText, const std::string& outputPath, const plat::SettingsStore& store);
bool ExportRegistryKey(std::string_view keyText, const std::string& outputPath);   // the per-user store
bool ExportRegistryKeyToFile(RegistryRoot root, std::string_view subKey, const std::string& outputPath,
                             const plat::SettingsStore& store);

// Tests replace the write(2) of the export; an empty function restores it.
using RegistryWriteFunction = std::function<long(int fd, const void* data, std::size_t size)>;
void SetRegistryWriteFunctionForTesting(RegistryWriteFunction write);

} // namespace crash
