#pragma once
// The report file list: which files of the log folder a report holds, their
// size texts, the description file and the archive's name and backups.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat { class SettingsStore; }

namespace crash {

struct ReportFileEntry {
    std::string path;
    std::string description;
    std::string size;   // FormatFileSizeKB
    std::string type;
    bool send = true;
};

using ReportFileList = std::vector<std::unique_ptr<ReportFileEntry>>;

inline constexpr const char* kRegistryFileName = "REGISTRY.TXT";
inline constexpr const char* kErrorLogFileName = "ERRORLOG.TXT";
inline constexpr const char* kDeviceMessagesFileName = "DEVICEMESSAGES.LOG";
inline constexpr const char* kCrashDumpFileName = "CRASH.DMP";
inline constexpr const char* kDescriptionFileName = "ERRORDESC.TXT";
inline constexpr const char* kSettingsKeyText = "HKCU\\Software\\TRELAX\\Quorbit5";
inline constexpr std::size_t kDescriptionLimit = 65534;   // characters written of the description

// "n KB " with n = (size + 512) / 1024, at least 1, grouped by thousands;
// false (and out cleared) for a missing, unreadable or empty file.
bool FormatFileSizeKB(const std::string& path, std::string& out);
// The size of a byte count: kilobytes as above (0 shows as 1) followed by
// " KB ", from 1024 KB on the whole megabytes followed by " MB ".
std::string FormatSizeKBorMB(std::uint64_t bytes);
// A decimal number text grouped by three with the locale's thousands
// separator ("," when the locale has none); any other text unchanged.
std::string FormatNumberText(std::string_view number);
// The part after the last '/' (or backslash).
std::string GetFileNamePart(std::string_view path);

// The archive's path: the log folder, the reporting program's base name
// without extension (any folder part of the given path is dropped, so the
// archive always lies in the log folder), "_Error.zip".
std::string ArchivePathFor(const std::string& logFolder, std::string_view programPath);
// The reporting program's name: the base name up to its last '.'; "Quorbit5"
// when that leaves nothing usable; at most 200 bytes.
std::string ProgramNameOf(std::string_view programPath);

// Copies an existing file to path + ".%04d" with the first free number from
// 1 to 9999 (no copy when all are taken). A missing file counts as success.
bool BackupExistingFile(const std::string& path);

// Adds path to the list when it exists and is not empty.
bool AddReportEntry(ReportFileList& list, const std::string& path, const char* description, const char* type);
// REGISTRY.TXT: the settings key exported from store.
void AddRegistryFiles(ReportFileList& list, const std::string& logFolder, const plat::SettingsStore& store);
// ERRORLOG.TXT, DEVICEMESSAGES.LOG and (not in mode 2) CRASH.DMP.
void AddReportFiles(ReportFileList& list, const std::string& logFolder, int mode);
// Writes ERRORDESC.TXT (at most 65534 characters) and, while *added is
// false, adds it to the list when it is not empty (then *added is set).
// When it cannot be written, an older ERRORDESC.TXT is removed and nothing is added.
void WriteDescription(ReportFileList& list, const std::string& logFolder, const std::string& text, bool* added);
// Removes ERRORDESC.TXT: at the start of a report, one left by an earlier
// report is not this report's description.
void RemoveStaleDescription(const std::string& logFolder);

} // namespace crash
