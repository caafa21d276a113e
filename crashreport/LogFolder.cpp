/*
 * Reads the log folder and support address from the settings store, falling back to built-in
 * defaults when no usable value is stored.
 */
#include "crashreport/LogFolder.h"

#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <cstdlib>

namespace crash {

namespace {

// The value with its terminating zero must stay below this many bytes.
constexpr std::size_t kValueBufferBytes = 262;

std::string DefaultLogFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // An empty XDG_DATA_HOME counts as unset; otherwise the path would start at the root folder.
    std::string base = (data && *data) ? std::string(data) : plat::JoinPath(plat::HomeFolder(), ".local/share");
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/TRELAX/Quorbit5/" + "Log" + "/";
}

} // namespace

std::string GetLogFolderPath(const plat::SettingsStore& store)
{
    const std::optional<std::string> value = store.GetString(kLogFolderKey, kLogFolderValue);
    // 260 characters pass (261 < 262); 261 characters give the default folder instead.
    if (value && value->size() + 1 < kValueBufferBytes) return *value + "/";
    return DefaultLogFolder();
}

std::string GetLogFolderPath()
{
    return GetLogFolderPath(plat::SettingsStore::User());
}

std::string GetSupportAddress(const plat::SettingsStore& store)
{
    return store.GetString(kSupportAddressKey, kSupportAddressValue, kDefaultSupportAddress);
}

} // namespace crash
