#pragma once
// A FIFO where a reader expects a file. A reader must refuse it without
// waiting for a writer; should one block in its open or read, the guard
// ends the wait after a few seconds (it opens the FIFO for writing and
// closes it again, which lets the blocked open return and the read see the
// end) and Blocked() tells, so a regression fails instead of hanging.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qbtest {

class FifoGuard {
public:
    explicit FifoGuard(std::string path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
    ~FifoGuard()
    {
        if (made_)
            ::unlink(path_.c_str());
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    bool Made() const { return made_; }
    const std::string& Path() const { return path_; }
    // The reader waited on the FIFO during a Run.
    bool Blocked() const { return blocked_; }

    // Runs read (the reader under test) with the guard watching.
    template <typename F>
    auto Run(F read)
    {
        {
            std::lock_guard<std::mutex> hold(lock_);
            finished_ = false;
        }
        std::thread watch([this] { Watch(); });
        struct Join {
            FifoGuard* guard;
            std::thread& watch;
            ~Join()
            {
                {
                    std::lock_guard<std::mutex> hold(guard->lock_);
                    guard->finished_ = true;
                }
                guard->wake_.notify_all();
                watch.join();
            }
        } join{this, watch};
        return read();
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> hold(lock_);
        if (wake_.wait_for(hold, std::chrono::seconds(3), [this] { return finished_; }))
            return;
        blocked_ = true;
        // Unblock the reader as often as it takes until it gives up.
        while (!finished_) {
            hold.unlock();
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            hold.lock();
            wake_.wait_for(hold, std::chrono::milliseconds(20), [this] { return finished_; });
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> blocked_{false};
    std::mutex lock_;
    std::condition_variable wake_;
    bool finished_ = false;
};

} // namespace qbtest
