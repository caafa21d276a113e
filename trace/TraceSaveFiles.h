#pragma once
// What the save jobs of both trace kinds do alike with files: the free
// space check of a destination, the whole-file copy (a reflink first,
// else the bytes in chunks with progress and cancel, four attempts), the
// rewrite of a trace file's tail and header in place (undone when a step
// fails), and the probes through which tests hold a save part-way or fake
// a full disk.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CTraceFile;
class CTraceJob;
class CTraceSaveTarget;

namespace tracesave {

inline constexpr std::uint64_t kMinFreeSpace = 5120;
inline constexpr const char* kDiskSpaceFormat =
    "Not enough disk space on %s to save trace in file %s.\n%lld KB needed but only %lld KB available.\n";
inline constexpr const char* kCopyFailedFormat = "Copy of trace file to %s failed, %s";
inline constexpr int kCopyAttempts = 4;

// Free bytes of the volume that holds path (none when unknown). Tests
// replace it; null restores the file system's answer.
using FreeSpaceProbe = std::function<std::optional<std::uint64_t>(const std::string& path)>;
void SetFreeSpaceProbe(FreeSpaceProbe probe);
// Called with the bytes done and the total at every progress step of a
// save (on the worker, before the percent is posted). Null removes it.
using StepProbe = std::function<void(std::uint64_t done, std::uint64_t total)>;
void SetStepProbe(StepProbe probe);
void CallStepProbe(std::uint64_t done, std::uint64_t total);

// The path a new file replaces: an existing symbolic link's target, else the path.
std::string SaveTargetOf(const std::string& path);

// Empty when the destination's volume has more than need bytes free or
// its free space is unknown; else the disk-space text with reported as
// the KB needed (the frame shows it in a box; the worker never does).
std::string CheckDiskSpace(const std::string& destination, std::uint64_t need, std::uint64_t reported);

// Copies the first bytes of source (at sourcePath) into a new file of
// target for destination, attached to file: a reflink of the whole file
// first, else the bytes in chunks, progress(bytes so far) after each; up
// to four attempts. The job's abort stops it (false, error empty); a
// failure gives "Copy of trace file to %s failed, %s".
bool CopyTraceFile(CTraceFile& source, const std::string& sourcePath, std::uint64_t bytes,
                   const std::string& destination, CTraceSaveTarget& target, CTraceFile& file, const CTraceJob& job,
                   const std::function<void(std::uint64_t)>& progress, std::string& error);

// Save in place, under the file's lock, so that a failure at any step
// leaves the file as it was, byte for byte: keeps the bytes the save
// overwrites (the first headerBytes, which writeHeader may write, and
// everything from tailOffset on), reserves the space of a longer tail for
// real (so a full disk refuses the save before the first byte changes),
// writes the tail at tailOffset, then the header (writeHeader; a false
// result fails with the file's text), syncs, cuts the file after the tail
// and syncs again. A failed step puts the kept bytes and the old length
// back. tailWritten runs after the tail went out. False with the text.
bool WriteInPlace(CTraceFile& file, std::uint64_t tailOffset, const std::vector<std::uint8_t>& tail,
                  std::uint32_t headerBytes, const std::function<bool(CTraceFile&)>& writeHeader,
                  const std::function<void()>& tailWritten, std::string& error);

} // namespace tracesave
