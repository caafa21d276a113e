#include "platform/NamedLock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

std::mutex g_namedLockMutex;
std::set<std::string>& NamedLocksHeld() {
    static std::set<std::string> held;
    return held;
}

// The lock file of a name: only letters, digits, '.', '-' and '_' survive,
// and a hash of the whole name keeps names that map to the same text apart.
std::string NamedLockFilePath(const std::string& name) {
    std::string folder;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st{};
    if (runtime && runtime[0] == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid()) {
        folder = runtime;
        if (folder.back() != '/') folder += '/';
    } else {
        folder = "/tmp/";
    }
    std::string safe;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_';
        safe += ok ? c : '_';
        if (safe.size() >= 100) break;
    }
    std::uint64_t hash = 14695981039346656037ull;   // FNV-1a
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char tail[64];
    std::snprintf(tail, sizeof tail, "-%016llx-%u.lock", static_cast<unsigned long long>(hash),
                  static_cast<unsigned>(::getuid()));
    return folder + "quorbit5-" + safe + tail;
}

} // namespace

NamedLock::NamedLock(std::string name) : name_(std::move(name)) {}

NamedLock::~NamedLock() { Release(); }

bool NamedLock::TryAcquire() {
    if (IsHeld()) return true;
    const std::string path = NamedLockFilePath(name_);
    std::lock_guard<std::mutex> guard(g_namedLockMutex);
    if (NamedLocksHeld().count(path) != 0) return false;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A file that another user planted is not ours to lock.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        ::close(fd);
        return false;
    }
    NamedLocksHeld().insert(path);
    path_ = path;
    fd_ = fd;
    return true;
}

void NamedLock::Release() {
    if (fd_ < 0) return;
    std::lock_guard<std::mutex> guard(g_namedLockMutex);
    NamedLocksHeld().erase(path_);
    path_.clear();
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

} // namespace plat
