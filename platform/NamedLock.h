#pragma once

#include <string>

namespace plat {

// Inter-process lock in place of a named mutex: an flock on a lock file in
// this user's private runtime folder (RuntimeFolder) plus an in-process
// flag, so a second holder in this or another process is refused.
class NamedLock {
public:
    explicit NamedLock(std::string name);
    ~NamedLock();   // releases when held
    // false when another holder has the lock, or (Problem() not empty)
    // when the lock could not be tried at all.
    bool TryAcquire();
    // Why the last TryAcquire could not try the lock (the folder or file and
    // the cause); "" when it was tried.
    const std::string& Problem() const { return problem_; }
    void Release();
    bool IsHeld() const { return fd_ >= 0; }

private:
    std::string name_;
    std::string path_;   // lock file while held
    std::string problem_;
    int fd_ = -1;
};

} // namespace plat
