#pragma once
// The stored folders of the options dialog's File Locations page
// ("CustomizeFileLocationPage"): documents, templates, compliance checker
// files and log files, each without a trailing '/'.

#include <string>
#include <string_view>

namespace plat { class SettingsStore; }

namespace options {

struct FileLocations {
    std::string documents;
    std::string templates;
    std::string compliance;
    std::string log;
    bool operator==(const FileLocations&) const = default;
};

// The defaults below the user's documents folder (P = documents + "/Quorbit/")
// and data folder (A = data + "/TRELAX/Quorbit5/"): P "Documents",
// A "Templates", P "Compliance", A "Log".
FileLocations DefaultFileLocations(std::string_view documentsFolder, std::string_view dataFolder);
// The XDG data folder: $XDG_DATA_HOME when absolute, else ~/.local/share.
std::string UserDataFolder();

// Reads the four folders, each with the value in locations as its default.
void ReadFileLocations(const plat::SettingsStore& store, std::string_view key, FileLocations& locations);
bool WriteFileLocations(plat::SettingsStore& store, std::string_view key, const FileLocations& locations);

} // namespace options
