// The wait over several waitable handles.
#include "platform/Waitable.h"

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <vector>

namespace plat {

short Waitable::PollEvents() const
{
    // WaitAny passes this mask to poll and tests the returned events against it, so here readable
    // means signalled.
    return POLLIN;
}

bool Waitable::TryAcquire()
{
    // There is nothing to consume, so a poll event alone lets WaitAny report the handle. A false
    // result would make it go on waiting.
    return true;
}

int WaitAny(std::span<Waitable* const> handles, int timeoutMs)
{
    if (handles.empty() || timeoutMs < kInfinite)
        return kWaitFailed;
    std::vector<pollfd> fds(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i] || handles[i]->PollFd() < 0)
            return kWaitFailed;
        fds[i] = pollfd{handles[i]->PollFd(), handles[i]->PollEvents(), 0};
    }

    using Clock = std::chrono::steady_clock;
    // Fixed once, so interrupted polls and lost acquires do not extend the total wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    int waitMs = timeoutMs;
    for (;;) {
        for (auto& fd : fds)
            fd.revents = 0;
        const int ready = ::poll(fds.data(), fds.size(), waitMs);
        if (ready < 0 && errno != EINTR)
            return kWaitFailed;
        if (ready > 0) {
            // The lowest ready index wins. Handles after it are not acquired.
            for (std::size_t i = 0; i < fds.size(); ++i) {
                if (fds[i].revents & POLLNVAL)
                    return kWaitFailed;
                // An error or hang-up on a socket counts as signalled: the
                // reader finds out what happened.
                if ((fds[i].revents & (fds[i].events | POLLERR | POLLHUP)) && handles[i]->TryAcquire())
                    return static_cast<int>(i);
            }
        }
        // Nothing taken (time-out, interrupted, or other waiters were faster).
        if (timeoutMs == kInfinite)
            continue;
        // Rounding up keeps the wait from ending early: 0.4 ms left polls for 1 ms instead of
        // counting as expired.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kWaitTimeout;
        waitMs = static_cast<int>(left);
    }
}

int WaitAny(std::span<const Handle> handles, int timeoutMs)
{
    std::vector<Waitable*> raw(handles.size());
    // An empty Handle becomes a null pointer, which the other overload answers with kWaitFailed.
    for (std::size_t i = 0; i < handles.size(); ++i)
        raw[i] = handles[i].get();
    return WaitAny(std::span<Waitable* const>(raw), timeoutMs);
}

bool WaitOne(Waitable& handle, int timeoutMs)
{
    Waitable* one[] = {&handle};
    // Index 0 is the sole handle; a time-out and a failure both come back as false.
    return WaitAny(std::span<Waitable* const>(one), timeoutMs) == 0;
}

} // namespace plat
