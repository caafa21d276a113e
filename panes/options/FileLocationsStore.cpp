/*
 * Maps the four folders to named string values through one table, which reading and writing both
 * walk, so a new folder needs its entry only there. Trailing slashes are cut on the way in and
 * out.
 */
#include "panes/options/FileLocationsStore.h"

#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <cstdlib>

namespace options {

namespace {

// Keeps at least one character, so "/" stays the root, while "/tmp//" becomes "/tmp".
std::string WithoutTrailingSlash(std::string_view folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return std::string(folder);
}

struct FolderEntry {
    const char* name;
    std::string FileLocations::*member;
};

constexpr FolderEntry kFolderEntries[] = {
    {"Documents", &FileLocations::documents},
    {"Templates", &FileLocations::templates},
    {"Compliance", &FileLocations::compliance},
    {"Log", &FileLocations::log},
};

} // namespace

FileLocations DefaultFileLocations(std::string_view documentsFolder, std::string_view dataFolder)
{
    const std::string p = WithoutTrailingSlash(documentsFolder) + "/Quorbit/";
    const std::string a = WithoutTrailingSlash(dataFolder) + "/TRELAX/Quorbit5/";
    return FileLocations{p + "Documents", a + "Templates", p + "Compliance", a + "Log"};
}

std::string UserDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An unset, empty or relative value is passed over.
    if (dataHome && dataHome[0] == '/')
        return WithoutTrailingSlash(dataHome);
    return plat::JoinPath(plat::HomeFolder(), ".local/share");
}

void ReadFileLocations(const plat::SettingsStore& store, std::string_view key, FileLocations& locations)
{
    // The default is trimmed too, as the cut is made on the result.
    for (const FolderEntry& e : kFolderEntries)
        locations.*e.member = WithoutTrailingSlash(store.GetString(key, e.name, locations.*e.member));
}

bool WriteFileLocations(plat::SettingsStore& store, std::string_view key, const FileLocations& locations)
{
    bool ok = true;
    // The write stands before && ok, so a failure does not keep the remaining folders from being
    // written.
    for (const FolderEntry& e : kFolderEntries)
        ok = store.SetString(key, e.name, WithoutTrailingSlash(locations.*e.member)) && ok;
    return ok;
}

} // namespace options
