/*
 * Decides where a Save As goes and whether it may go there, without writing a file or keeping
 * state. ChooseSaveTarget turns the dialog's filter into a kind, completes the name of a binary
 * save and passes the resulting path to CheckSaveDestination. CheckDiskSpace compares a need, such
 * as the one ExportNeed works out, with the room on the volume. Both checks answer with the user's
 * message, or with nothing when the save may go on.
 */
#include "chart/doc/ChartSaveRules.h"

#include "platform/Files.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace chartdoc {

namespace {

std::string Lower(std::string s)
{
    // tolower is defined only for unsigned char values and EOF, so the lambda's parameter type
    // keeps bytes above 127 valid.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string ExistingFolder(const std::string& path)
{
    std::string folder = plat::FolderOf(path);
    if (folder.empty())
        folder = "./";
    return folder;
}

} // namespace

std::optional<VolumeSpace> SystemFreeSpace(const std::string& path)
{
    const std::string folder = ExistingFolder(path);
    struct statvfs vfs {};
    struct stat st {};
    if (::statvfs(folder.c_str(), &vfs) != 0 || ::stat(folder.c_str(), &st) != 0)
        return std::nullopt;
    VolumeSpace v;
    v.freeBytes = static_cast<std::uint64_t>(vfs.f_bavail) * static_cast<std::uint64_t>(vfs.f_frsize);
    char resolved[4096];
    std::string root = ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
    // Climbs while the parent is on the same device: with a volume mounted at /data, /data/a/b
    // ends at /data. A cut of 0 means the parent is "/", which substr would give as an empty
    // string.
    while (root.size() > 1) {
        const std::size_t cut = root.find_last_of('/');
        const std::string up = cut == 0 ? "/" : root.substr(0, cut);
        struct stat su {};
        if (::stat(up.c_str(), &su) != 0 || su.st_dev != st.st_dev)
            break;
        root = up;
    }
    v.root = root;
    return v;
}

int KindForFilter(int filter)
{
    switch (filter) {
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return 0;
    }
}

std::string ExtensionForFilter(int filter)
{
    switch (filter) {
    case 1: return "sch";
    case 2:
    case 3: return "sca";
    case 4:
    case 5: return "csv";
    default: return "";
    }
}

SaveTarget ChooseSaveTarget(const std::string& documentPath, const std::string& chosen, int filter)
{
    SaveTarget t;
    t.kind = KindForFilter(filter);
    t.path = t.kind == 0 ? BinaryFileName(chosen) : chosen;
    t.refusal = CheckSaveDestination(documentPath, t.path);
    return t;
}

std::string BinaryFileName(const std::string& name)
{
    return Lower(plat::ExtensionOf(name)) == ".sch" ? name : name + ".sch";
}

std::string NameForFilter(const std::string& name, int filter)
{
    const std::string ext = ExtensionForFilter(filter);
    const std::string current = plat::ExtensionOf(name);
    // A name without an extension also stays as it is. With filter 4, "run.SCH" becomes "run.csv".
    if (ext.empty() || current.empty() || Lower(current) == "." + ext)
        return name;
    return name.substr(0, name.size() - current.size()) + "." + ext;
}

std::optional<std::string> CheckSaveDestination(const std::string& documentPath, const std::string& chosen)
{
    const bool same = chosen == documentPath || (!documentPath.empty() && plat::IsSameFile(documentPath, chosen));
    if (same)
        return "Cannot save chart file as " + chosen + "\nDestination and source file names are equal!";
    struct stat sc {};
    // A stat that fails, as for a new file, is no refusal. Only the mode bits count, not whether
    // this user may write.
    if (::stat(chosen.c_str(), &sc) == 0 && (sc.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return "Cannot save chart file as " + chosen + "\nDestination file is read only!";
    return std::nullopt;
}

std::uint64_t ExportNeed(std::size_t lastHeadingLength, std::size_t samples)
{
    // A 40-character heading and 1000 samples give 43 * 1000 = 43000 bytes; 10 characters and 100
    // samples give 1300, raised to 5120.
    const std::uint64_t need = (static_cast<std::uint64_t>(lastHeadingLength) + 2 + 1) * samples;
    return std::max(need, kMinimumExportNeed);
}

std::optional<std::string> CheckDiskSpace(const std::string& path, std::uint64_t need, const FreeSpaceProvider& provider)
{
    need = std::max(need, kMinimumExportNeed);
    const std::optional<VolumeSpace> space = provider ? provider(path) : SystemFreeSpace(path);
    // Unreadable space counts as 0 bytes free and so refuses. Free space equal to the need is
    // refused too, and the message, rounding down to KB, then shows the same number twice.
    const std::uint64_t free = space ? space->freeBytes : 0;
    if (free > need)
        return std::nullopt;
    char text[8192];
    std::snprintf(text, sizeof text,
                  "Not enough disk space on %s to save chart in file %s.\n%" PRId64 " KB needed but only %" PRId64
                  " KB available.\n",
                  space ? space->root.c_str() : plat::FolderOf(path).c_str(), path.c_str(),
                  static_cast<std::int64_t>(need / 1024), static_cast<std::int64_t>(free / 1024));
    return std::string(text);
}

} // namespace chartdoc
