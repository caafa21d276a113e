#pragma once
// The temporary cache files of the traces: made unique from a prefix in the
// program's temporary folder, locked for their whole life by an open-file
// lock over the whole file, and removed at start-up when nobody holds them
// any more (left over by a program that ended without cleaning up).

#include <functional>
#include <memory>
#include <string>

class CTraceFile;

namespace tracefiles {

// Name prefixes of the two trace kinds' cache files.
inline constexpr const char* kAnalyzerCachePrefix = "@TRELAXtrace";
inline constexpr const char* kSerialCachePrefix = "@TRELAXSerialTrace";
inline constexpr int kCreateAttempts = 6;

// The folder for new cache files (ending with '/'): set by the program at
// start; by default this user's private folder in the system's temporary
// folder (plat::PrivateTempFolder); "" when that is unusable (the cause is
// logged and no cache file can be made).
void SetTempFolder(const std::string& folder);
std::string GetTempFolder();

struct CreatedFile {
    int fd = -1;            // read-write, close-on-exec, write-locked over the whole file
    std::string path;
    int attempts = 0;       // names tried
};

// Makes the file "<folder><prefix>XXXXXX" (the six characters chosen by
// the unique-name rule), up to kCreateAttempts names; false when none could
// be made (out.attempts tells how many were tried).
bool CreateLockedFile(const std::string& folder, const std::string& prefix, CreatedFile& out);

// A new cache file of the prefix in the temporary folder, open read-write
// with writes denied to others and compressed; null (nothing left behind)
// when none could be made. path is its name.
std::unique_ptr<CTraceFile> OpenNewCacheFile(const std::string& prefix, std::string& path);

// Takes (true) or releases the whole-file open-file write lock of fd; a
// lock held by another open file fails at once.
bool LockWholeFile(int fd, bool lock = true);

// Removes every file of the folder whose name starts with the prefix and
// that no open file holds locked; returns how many were removed.
int RemoveUnlockedFiles(const std::string& folder, const std::string& prefix);

// At start-up: the folder for new cache files, and the leftovers of both
// trace kinds removed from it; returns how many were removed.
int PrepareTempFolder(const std::string& folder);

// Tests replace the unique-name maker (mkstemp's signature); null restores it.
void SetMakeTempForTesting(std::function<int(char*)> makeTemp);

} // namespace tracefiles
