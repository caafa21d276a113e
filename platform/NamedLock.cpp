#include "platform/NamedLock.h"

#include "platform/Files.h"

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

// The lock file of a name in this user's private runtime folder ("" with
// *error set when that folder is unusable): only letters, digits, '.', '-'
// and '_' survive, and a hash of the whole name keeps names that map to the
// same text apart.
std::string NamedLockFilePath(const std::string& name, std::string* error) {
    const std::string folder = RuntimeFolder(error);
    if (folder.empty()) return {};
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
    std::snprintf(tail, sizeof tail, "-%016llx.lock", static_cast<unsigned long long>(hash));
    return folder + "quorbit5-" + safe + tail;
}

} // namespace

NamedLock::NamedLock(std::string name) : name_(std::move(name)) {}

NamedLock::~NamedLock() { Release(); }

bool NamedLock::TryAcquire() {
    if (IsHeld()) return true;
    problem_.clear();
    const std::string path = NamedLockFilePath(name_, &problem_);
    if (path.empty()) return false;
    std::lock_guard<std::mutex> guard(g_namedLockMutex);
    if (NamedLocksHeld().count(path) != 0) return false;
    int fd = OpenRegularFile(path, O_RDWR | O_CREAT | O_NOFOLLOW, &problem_, 0600);
    if (fd < 0) {
        problem_ = "Cannot open the lock file " + problem_;
        return false;
    }
    // The folder is this user's own; a file in it that is not is refused all the same.
    struct stat st{};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid()) {
        problem_ = "The lock file " + path + " belongs to another user";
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
