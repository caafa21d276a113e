#pragma once
// Manual- and auto-reset events and counting semaphores on eventfd.

#include "platform/Waitable.h"

#include <atomic>
#include <memory>

namespace plat {

class Event : public Waitable {
public:
    // manualReset: stays signalled until Reset; otherwise one successful
    // wait takes the signal. Throws std::system_error when no eventfd is left.
    explicit Event(bool manualReset = true, bool initiallySet = false);
    ~Event() override;

    static std::shared_ptr<Event> Create(bool manualReset = true, bool initiallySet = false);

    bool Set();                 // signal; false on a system failure
    bool Reset();               // clear
    bool IsSet() const;         // signalled now (does not consume)
    bool Wait(int timeoutMs);   // WaitOne on this event
    bool IsManualReset() const { return manual_; }

    int PollFd() const override { return fd_; }
    bool TryAcquire() override;

private:
    int fd_ = -1;
    bool manual_;
};

class Semaphore : public Waitable {
public:
    // Throws std::invalid_argument when maxCount is 0 or initialCount passes it,
    // std::system_error when no eventfd is left.
    Semaphore(unsigned initialCount, unsigned maxCount);
    ~Semaphore() override;

    static std::shared_ptr<Semaphore> Create(unsigned initialCount, unsigned maxCount);

    // Adds count; false (and no change) when it would pass the maximum.
    bool Release(unsigned count = 1);
    bool Wait(int timeoutMs);

    int PollFd() const override { return fd_; }
    bool TryAcquire() override;

private:
    int fd_ = -1;
    unsigned max_;
    std::atomic<unsigned> count_{0};   // never below the eventfd's counter
};

// A socket (or any descriptor) as a waitable handle. Does not own the descriptor.
class FdWaitable : public Waitable {
public:
    explicit FdWaitable(int fd, short pollEvents = 0x001 /* POLLIN */);
    static std::shared_ptr<FdWaitable> Create(int fd, short pollEvents = 0x001);

    int PollFd() const override { return fd_; }
    short PollEvents() const override { return events_; }

private:
    int fd_;
    short events_;
};

} // namespace plat
