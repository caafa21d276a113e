#include "trace/TraceCacheFiles.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "trace/CTraceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace tracefiles {

namespace {

std::mutex& CacheFilesLock()
{
    static std::mutex lock;
    return lock;
}

std::string& TempFolderSetting()
{
    static std::string folder;
    return folder;
}

std::function<int(char*)>& MakeTempHook()
{
    static std::function<int(char*)> hook;
    return hook;
}

int MakeTempName(char* pattern)
{
    std::function<int(char*)> hook;
    {
        std::lock_guard<std::mutex> guard(CacheFilesLock());
        hook = MakeTempHook();
    }
    if (hook)
        return hook(pattern);
    return ::mkostemp(pattern, O_CLOEXEC);
}

} // namespace

void SetTempFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(CacheFilesLock());
    TempFolderSetting() = folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

std::string GetTempFolder()
{
    std::string folder;
    {
        std::lock_guard<std::mutex> guard(CacheFilesLock());
        folder = TempFolderSetting();
    }
    if (folder.empty()) {
        // This user's own folder, never one that another user made first.
        std::string problem;
        folder = plat::PrivateTempFolder(&problem);
        if (folder.empty())
            plat::Log(plat::LogLevel::Error, problem + "; trace cache files cannot be made");
        return folder;
    }
    if (!plat::FolderExists(folder))
        plat::MakeFolders(folder);
    return folder;
}

bool LockWholeFile(int fd, bool lock)
{
    struct flock range {};
    range.l_type = lock ? F_WRLCK : F_UNLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;   // to the end, however far the file grows
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

bool CreateLockedFile(const std::string& folder, const std::string& prefix, CreatedFile& out)
{
    out = CreatedFile{};
    const std::string pattern = plat::JoinPath(folder, prefix + "XXXXXX");
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        out.attempts = attempt;
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = MakeTempName(name.data());
        if (fd < 0)
            continue;
        if (!LockWholeFile(fd)) {
            // Someone else holds the fresh name already: leave it to them.
            ::close(fd);
            continue;
        }
        out.fd = fd;
        out.path.assign(name.data());
        return true;
    }
    return false;
}

int RemoveUnlockedFiles(const std::string& folder, const std::string& prefix)
{
    int removed = 0;
    for (const std::string& name : plat::ListFolder(folder)) {
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string path = plat::JoinPath(folder, name);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        struct stat info {};
        // A file that another open file keeps locked belongs to a running trace.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockWholeFile(fd)) {
            if (::unlink(path.c_str()) == 0)
                ++removed;
        }
        ::close(fd);
    }
    return removed;
}

int PrepareTempFolder(const std::string& folder)
{
    SetTempFolder(folder);
    const std::string used = GetTempFolder();
    if (used.empty())
        return 0;
    return RemoveUnlockedFiles(used, kAnalyzerCachePrefix) + RemoveUnlockedFiles(used, kSerialCachePrefix);
}

void SetMakeTempForTesting(std::function<int(char*)> makeTemp)
{
    std::lock_guard<std::mutex> guard(CacheFilesLock());
    MakeTempHook() = std::move(makeTemp);
}

std::unique_ptr<CTraceFile> OpenNewCacheFile(const std::string& prefix, std::string& path)
{
    path.clear();
    CreatedFile made;
    const std::string folder = GetTempFolder();
    if (folder.empty() || !CreateLockedFile(folder, prefix, made))
        return nullptr;
    auto file = std::make_unique<CTraceFile>();
    if (!file->Attach(made.fd, made.path, CTraceFile::kReadWrite | CTraceFile::kDenyWrite)) {
        plat::RemoveFile(made.path);
        return nullptr;
    }
    file->Compress();
    path = made.path;
    return file;
}

} // namespace tracefiles
