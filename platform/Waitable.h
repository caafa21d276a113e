#pragma once
// Waitable handles and the wait over several of them at once.
//
// Every waitable object exposes a file descriptor that poll() can watch.
// Events and semaphores are eventfd based; sockets are waited on for
// readability (or the events given). A wait over several handles returns the
// lowest index that is signalled, as the program's worker loops expect:
// slot 0 (the stop event) always wins.

#include <cstdint>
#include <memory>
#include <span>

namespace plat {

constexpr int kInfinite = -1;        // no time-out
constexpr int kWaitTimeout = -1;     // WaitAny result: time-out
constexpr int kWaitFailed = -2;      // WaitAny result: bad handle or poll failure

class Waitable {
public:
    virtual ~Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;

    // The descriptor that poll() watches, and the poll events that mean "signalled".
    virtual int PollFd() const = 0;
    virtual short PollEvents() const;

    // Called after poll() found the descriptor ready. Objects that a wait
    // consumes (auto-reset events, semaphores) take the signal here and
    // return false when another waiter was faster; others return true.
    virtual bool TryAcquire();

protected:
    Waitable() = default;
};

// Shared, reference-counted handle. A null handle is the invalid handle.
using Handle = std::shared_ptr<Waitable>;

// Waits until one of the handles is signalled. Returns its index (the lowest
// signalled one), kWaitTimeout or kWaitFailed (null handle, empty span or a
// poll error). timeoutMs is kInfinite or a number of milliseconds >= 0.
int WaitAny(std::span<Waitable* const> handles, int timeoutMs);
int WaitAny(std::span<const Handle> handles, int timeoutMs);

// One handle: true when signalled within the time-out.
bool WaitOne(Waitable& handle, int timeoutMs);

} // namespace plat
