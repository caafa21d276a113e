#pragma once
// The rules of a statistics chart document's Save As: which kind the save
// dialog's filter gives, the names the dialog and its hook make, the checks
// of the destination (same file, read-only, room) and their messages.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace chartdoc {

inline constexpr const char* kSaveErrorCaption = "Trace Save As Error";
inline constexpr const char* kChartSaveErrorCaption = "Chart Save Error";
inline constexpr std::uint64_t kMinimumExportNeed = 5120;

// The free space of the volume that holds a path, and the volume's root.
struct VolumeSpace {
    std::string root;
    std::uint64_t freeBytes = 0;
};
using FreeSpaceProvider = std::function<std::optional<VolumeSpace>(const std::string& path)>;
// statvfs of the path's folder; the root is the top folder on the same device.
std::optional<VolumeSpace> SystemFreeSpace(const std::string& path);

// Save dialog filter (1-based, in the dialog's order) to file kind 0-4.
int KindForFilter(int filter);
// The default extension the hook gives a filter ("" for All Files).
std::string ExtensionForFilter(int filter);
// The name a binary save uses: ".sch" appended unless it ends so (any case).
std::string BinaryFileName(const std::string& name);
// The hook's rename on a change of filter: the name with the filter's
// extension in place of another one; unchanged when it has it already or
// the filter has none.
std::string NameForFilter(const std::string& name, int filter);

// The refusal of a chosen destination, or nothing: equal to the document's
// path (as text, or the same file by device and inode: hard and symbolic
// links), or an existing file without any write permission bit.
std::optional<std::string> CheckSaveDestination(const std::string& documentPath, const std::string& chosen);

// Where a confirmed save dialog's choice goes: the file kind of the filter,
// the path written (".sch" appended for a binary save) and the refusal of
// that destination, if any.
struct SaveTarget {
    int kind = 0;
    std::string path;
    std::optional<std::string> refusal;
};
SaveTarget ChooseSaveTarget(const std::string& documentPath, const std::string& chosen, int filter);

// The bytes an export needs: (last heading line with its line end + 1) x
// samples, raised to kMinimumExportNeed.
std::uint64_t ExportNeed(std::size_t lastHeadingLength, std::size_t samples);
// The "Not enough disk space" message when the destination's volume has
// no more than the need free (or its space cannot be read), else nothing.
std::optional<std::string> CheckDiskSpace(const std::string& path, std::uint64_t need, const FreeSpaceProvider& provider);

} // namespace chartdoc
