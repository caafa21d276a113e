#pragma once
// A small disk for the tests of saving on a full disk: a tmpfs of a few
// hundred KB mounted on a new folder in a mount namespace of the calling
// thread alone (no other thread, process or test sees it). Root makes the
// namespace directly; any other user through a user namespace of its own.
// Threads started afterwards by the calling thread share the namespace, so
// trace objects are made after the disk. Where neither is allowed, error
// says so and the test fails: it never passes without the disk.

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace tracetest {

class SmallDisk {
public:
    explicit SmallDisk(std::uint64_t bytes)
    {
        char pattern[] = "/tmp/qb-smalldisk-XXXXXX";
        if (!::mkdtemp(pattern)) {
            error = Why("mkdtemp");
            return;
        }
        folder_ = pattern;
        if (!EnterOwnNamespace())
            return;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("qb-smalldisk", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            error = Why("mount tmpfs");
            return;
        }
        mounted_ = true;
        path = folder_ + "/";
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        if (!folder_.empty())
            ::rmdir(folder_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Ready() const { return mounted_; }

    // Writes a filler file until the disk is full; false when the disk
    // never filled (then nothing would fail for want of space).
    bool Fill()
    {
        const std::string name = path + "filler";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> chunk(4096, 'f');
        bool full = false;
        for (int i = 0; i < 1 << 20 && !full; ++i) {
            if (::write(fd, chunk.data(), chunk.size()) >= 0)
                continue;
            if (errno != ENOSPC)
                break;
            full = true;
        }
        ::close(fd);
        return full;
    }
    void Empty() { ::unlink((path + "filler").c_str()); }

    std::string path;    // the mounted folder with its slash; empty until mounted
    std::string error;   // why there is no disk

private:
    static std::string Why(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

    static bool WriteText(const char* file, const std::string& text)
    {
        const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return ok;
    }

    bool EnterOwnNamespace()
    {
        if (::unshare(CLONE_NEWNS) != 0) {
            if (errno != EPERM) {
                error = Why("unshare(CLONE_NEWNS)");
                return false;
            }
            // Without CAP_SYS_ADMIN: a user namespace in which this user is root.
            const uid_t uid = ::geteuid();
            const gid_t gid = ::getegid();
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
                error = Why("unshare(CLONE_NEWNS) needs root; unshare(CLONE_NEWUSER | CLONE_NEWNS)");
                return false;
            }
            if (!WriteText("/proc/thread-self/setgroups", "deny") ||
                !WriteText("/proc/thread-self/uid_map", "0 " + std::to_string(uid) + " 1\n") ||
                !WriteText("/proc/thread-self/gid_map", "0 " + std::to_string(gid) + " 1\n")) {
                error = Why("user namespace maps");
                return false;
            }
        }
        // Nothing mounted here reaches the namespace this one came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            error = Why("mount --make-rprivate /");
            return false;
        }
        return true;
    }

    std::string folder_;
    bool mounted_ = false;
};

} // namespace tracetest
