#pragma once

#include <string>

namespace plat {

// Inter-process lock in place of a named mutex: an flock on a per-user lock
// file plus an in-process flag, so a second holder in this or another process
// is refused.
class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();   // releases when held
    bool TryAcquire();
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

private:
    std::string name_;
    std::string path_;   // lock file while held
    int fd_ = -1;
};

} // namespace plat
