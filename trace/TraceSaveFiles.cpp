/*
 * Does the file work of a save: it checks the space, copies a trace file to a new destination or
 * rewrites the tail and header of an existing one. The copy retries and reports progress, and the
 * rewrite keeps the old bytes so that it can undo a failed step. Failures come back as text, never
 * as a box. Two replaceable probes, shared by the whole program behind one lock, can stand in for
 * the free space answer and watch the progress.
 */
#include "trace/TraceSaveFiles.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceJob.h"
#include "trace/CTraceSaveTarget.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace tracesave {
namespace {

std::mutex& ProbeLock()
{
    static std::mutex lock;
    return lock;
}

FreeSpaceProbe& FreeSpaceProbeSlot()
{
    static FreeSpaceProbe probe;
    return probe;
}

StepProbe& StepProbeSlot()
{
    static StepProbe probe;
    return probe;
}

// Bytes moved per read while copying a whole trace file.
constexpr std::uint64_t kCopyChunk = 1u << 20;
// Said when a read finds the file shorter than it must be.
constexpr const char* kEndsEarlyText = "the file ends early";

} // namespace

void SetFreeSpaceProbe(FreeSpaceProbe probe)
{
    std::lock_guard<std::mutex> guard(ProbeLock());
    FreeSpaceProbeSlot() = std::move(probe);
}

void SetStepProbe(StepProbe probe)
{
    std::lock_guard<std::mutex> guard(ProbeLock());
    StepProbeSlot() = std::move(probe);
}

// The probe is copied under the lock and called outside it, so one that waits or installs another
// probe does not block or deadlock.
void CallStepProbe(std::uint64_t done, std::uint64_t total)
{
    StepProbe probe;
    {
        std::lock_guard<std::mutex> guard(ProbeLock());
        probe = StepProbeSlot();
    }
    if (probe)
        probe(done, total);
}

std::string SaveTargetOf(const std::string& path)
{
    struct stat info {};
    // lstat looks at the link itself, where stat would follow it. A link whose target is gone has
    // no real path, so the link's own path is returned.
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target(real);
            std::free(real);
            return target;
        }
    }
    return path;
}

std::string CheckDiskSpace(const std::string& destination, std::uint64_t need, std::uint64_t reported)
{
    FreeSpaceProbe probe;
    {
        std::lock_guard<std::mutex> guard(ProbeLock());
        probe = FreeSpaceProbeSlot();
    }
    const std::string folder = plat::FolderOf(SaveTargetOf(destination));
    // A bare file name has no folder and means the current directory.
    const std::string volume = folder.empty() ? std::string(".") : folder;
    const std::optional<std::uint64_t> free = probe ? probe(volume) : plat::FreeDiskSpace(volume);
    if (!free)
        return {};   // unknown: a write that does not fit fails on its own
    // Exactly the needed amount is not enough: with need 5120 and 5120 free the save is refused,
    // and the text says 5 KB available.
    if (*free > need)
        return {};
    return plat::Format(kDiskSpaceFormat, volume.c_str(), destination.c_str(), static_cast<long long>(reported / 1024),
                        static_cast<long long>(*free / 1024));
}

bool CopyTraceFile(CTraceFile& source, const std::string& sourcePath, std::uint64_t bytes,
                   const std::string& destination, CTraceSaveTarget& target, CTraceFile& file, const CTraceJob& job,
                   const std::function<void(std::uint64_t)>& progress, std::string& error)
{
    std::string lastError;
    // At least one byte, because the buffer's size is also the loop's step and 0 would never
    // advance. A file of 2.5 MiB goes in chunks of 1, 1 and 0.5 MiB.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::clamp<std::uint64_t>(bytes, 1, kCopyChunk)));
    for (int attempt = 0; attempt < kCopyAttempts && !job.IsAborted(); ++attempt) {
        // Each attempt starts over with a newly created file, so progress may fall back to the
        // start. A failed Create ends the copy at once, with no further attempt.
        file.Close();
        bool cloned = false;
        if (!target.Create(destination, file, error, &sourcePath, &cloned))
            return false;
        if (cloned) {
            // A clone has no chunks to count, so the full amount is reported in one step.
            progress(bytes);
            return !job.IsAborted();
        }
        bool copied = true;
        for (std::uint64_t at = 0; at < bytes && copied; at += buffer.size()) {
            if (job.IsAborted())
                return false;
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), bytes - at));
            if (!source.ReadAt(at, buffer.data(), n)) {
                lastError = source.GetErrorText();
                copied = false;
            } else if (!file.WriteAt(at, buffer.data(), n)) {
                lastError = file.GetErrorText();
                copied = false;
            } else {
                progress(at + n);
            }
        }
        if (copied)
            return !job.IsAborted();
    }
    // An abort must not look like a failure, so it leaves before the error text is made.
    if (job.IsAborted())
        return false;
    error = plat::Format(kCopyFailedFormat, destination.c_str(),
                         lastError.empty() ? kEndsEarlyText : lastError.c_str());
    return false;
}

bool WriteInPlace(CTraceFile& file, std::uint64_t tailOffset, const std::vector<std::uint8_t>& tail,
                  std::uint32_t headerBytes, const std::function<bool(CTraceFile&)>& writeHeader,
                  const std::function<void()>& tailWritten, std::string& error)
{
    // Held from the first read to the last flush, so no other user of this lock sees a
    // half-written file.
    std::lock_guard<std::recursive_mutex> guard(file.Mutex());
    const std::uint64_t end = tailOffset + tail.size();
    std::uint64_t length = 0;
    if (!file.GetLength(length)) {
        error = file.GetErrorText();
        return false;
    }
    // The bytes this save overwrites, read before anything changes.
    std::vector<std::uint8_t> oldHeader(static_cast<std::size_t>(std::min<std::uint64_t>(headerBytes, length)));
    // With a length of 1000 and a tail at 800, 200 bytes are kept; a file ending before the tail
    // has none to keep.
    std::vector<std::uint8_t> oldTail(static_cast<std::size_t>(length > tailOffset ? length - tailOffset : 0));
    if (!file.ReadAt(0, oldHeader.data(), oldHeader.size()) ||
        !file.ReadAt(tailOffset, oldTail.data(), oldTail.size())) {
        error = file.GetErrorText().empty() ? std::string(kEndsEarlyText) : file.GetErrorText();
        return false;
    }
    // A failed step: its text, then the old bytes and length come back.
    auto fail = [&] {
        // Taken before the restore, whose own file calls could change the file's error text.
        error = file.GetErrorText();
        const bool restored = file.WriteAt(0, oldHeader.data(), oldHeader.size()) &&
                              file.WriteAt(tailOffset, oldTail.data(), oldTail.size()) &&
                              file.SetLength(length) && file.Flush();
        if (!restored && error.empty())
            error = file.GetErrorText();
        return false;
    };
    // Reserve fails with the file as it was.
    if (length < end && !file.Reserve(end)) {
        error = file.GetErrorText();
        return false;
    }
    // The tail goes first, so the header is written only once the tail it belongs to is in the
    // file.
    if (!file.WriteAt(tailOffset, tail.data(), tail.size()))
        return fail();
    if (tailWritten)
        tailWritten();
    if (!writeHeader(file))
        return fail();
    if (!file.Flush())
        return fail();
    // Cutting comes last, after the new tail and header are flushed. A 150-byte tail at 800 ends
    // at 950, so a file of 1000 loses its last 50 bytes; a longer or equal tail needs no cut.
    if (end < length && !(file.SetLength(end) && file.Flush()))
        return fail();
    return true;
}

} // namespace tracesave
