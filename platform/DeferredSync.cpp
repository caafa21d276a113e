/*
 * Writers queue paths under one mutex; a detached thread takes the whole queue as a batch, then
 * opens and syncs each file and its folder with the mutex released. Two counters join the sides: a
 * request raises requested, and after a batch synced becomes the value requested had when the
 * batch was taken, which releases waiters in SyncPending. The thread starts with the first request
 * and runs in that process alone, so a forked child syncs on the calling thread.
 */
#include "platform/DeferredSync.h"

#include "platform/Files.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

struct Syncer {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    std::deque<std::string> queue;
    std::uint64_t requested = 0;   // requests made
    std::uint64_t synced = 0;      // requests whose files are synced
    pid_t owner = 0;               // the process whose thread runs; 0: none yet
    std::function<int(int)> sync;
};

// Never destroyed: writes made while statics are torn down still find it.
Syncer& TheSyncer()
{
    static Syncer* syncer = new Syncer;
    return *syncer;
}

void SyncPath(const std::string& path, const std::function<int(int)>& sync)
{
    const auto run = [&sync](int fd) { return sync ? sync(fd) : ::fsync(fd); };
    if (int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        run(fd);
        ::close(fd);
    }
    std::string folder = FolderOf(path);
    if (folder.empty())
        folder = "./";
    if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        run(fd);
        ::close(fd);
    }
}

void Run(Syncer& s)
{
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&s] { return !s.queue.empty(); });
        std::vector<std::string> batch(s.queue.begin(), s.queue.end());
        s.queue.clear();
        // Taken under the same lock as the queue, so requests that arrive during the syncs stay
        // uncounted. With 5 requests at this point and 2 more while the batch runs, synced becomes
        // 5 and the 2 wait for the next batch.
        const std::uint64_t upTo = s.requested;
        const std::function<int(int)> sync = s.sync;
        lock.unlock();
        for (const std::string& path : batch)
            SyncPath(path, sync);
        lock.lock();
        s.synced = upTo;
        s.done.notify_all();
    }
}

} // namespace

void SyncLater(const std::string& path)
{
    Syncer& s = TheSyncer();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.owner != 0 && s.owner != ::getpid()) {
        // A child of a fork has no sync thread: it waits itself.
        const std::function<int(int)> sync = s.sync;
        lock.unlock();
        SyncPath(path, sync);
        return;
    }
    if (s.owner == 0) {
        s.owner = ::getpid();
        std::thread(Run, std::ref(s)).detach();
        std::atexit(SyncPending);
    }
    // Counted even when the path is already queued: that entry has not been taken yet, so the
    // batch that takes it also covers this request.
    ++s.requested;
    for (const std::string& queued : s.queue)
        if (queued == path)
            return;
    s.queue.push_back(path);
    s.wake.notify_one();
}

void SyncPending()
{
    Syncer& s = TheSyncer();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (s.owner != ::getpid())
        return;
    // A snapshot, so that writers who keep adding requests cannot prolong this wait.
    const std::uint64_t wanted = s.requested;
    s.done.wait(lock, [&s, wanted] { return s.synced >= wanted; });
}

int SyncDescriptor(int fd)
{
    Syncer& s = TheSyncer();
    std::function<int(int)> sync;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sync = s.sync;
    }
    return sync ? sync(fd) : ::fsync(fd);
}

void SetSyncFunctionForTesting(std::function<int(int fd)> sync)
{
    Syncer& s = TheSyncer();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.sync = std::move(sync);
}

} // namespace plat
