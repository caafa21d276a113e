/*
 * Merges posted messages and periodic timers into one stream for a thread that blocks in Get. One
 * mutex guards the messages, the timers and the closed flag, and a condition variable wakes Get
 * when a message arrives or a timer is armed. Timer messages are made at the moment Get returns
 * them and are not stored in the queue. Close stops further posts but wakes nobody, so a thread
 * waiting in Get has to be ended by a WM_QUIT posted before the close.
 */
#include "plugins/framework/ThreadQueue.h"

#include <algorithm>

namespace sim {

bool CThreadQueue::Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_)
            return false;
        posted_.push_back(ThreadMsg{message, wParam, lParam});
    }
    // Notifies after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    wake_.notify_one();
    return true;
}

bool CThreadQueue::Get(ThreadMsg* out)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // After a wake-up everything is examined afresh, as a wait can end without cause and a posted
    // message goes before a due timer.
    for (;;) {
        if (!posted_.empty()) {
            *out = posted_.front();
            posted_.pop_front();
            // WM_QUIT has no priority: messages posted before it are delivered first.
            return out->message != WM_QUIT;
        }
        const Clock::time_point now = Clock::now();
        auto next = timers_.end();
        // Finds the timer that is due earliest; of equal ones, the first in the list wins.
        for (auto it = timers_.begin(); it != timers_.end(); ++it)
            if (next == timers_.end() || it->due < next->due)
                next = it;
        if (next != timers_.end() && next->due <= now) {
            // Counts from now and not from the missed due time, so lost periods are not made up. A
            // 100 ms timer due at 1000 and served at 1350 is next due at 1450.
            next->due = now + std::chrono::milliseconds(next->periodMs);
            *out = ThreadMsg{WM_TIMER, next->id, 0};
            return true;
        }
        if (next == timers_.end())
            wake_.wait(lock);
        else
            wake_.wait_until(lock, next->due);
    }
}

bool CThreadQueue::TakePosted(ThreadMsg* out)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (posted_.empty())
        return false;
    *out = posted_.front();
    posted_.pop_front();
    return true;
}

// The test runs with the mutex held, so it must not call this queue's methods: the mutex is not
// recursive and the thread would block itself.
std::vector<ThreadMsg> CThreadQueue::TakePostedIf(const std::function<bool(const ThreadMsg&)>& test)
{
    std::vector<ThreadMsg> taken;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = posted_.begin(); it != posted_.end();) {
        if (test(*it)) {
            taken.push_back(*it);
            it = posted_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

bool CThreadQueue::QuitPosted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(posted_.begin(), posted_.end(), [](const ThreadMsg& m) { return m.message == WM_QUIT; });
}

void CThreadQueue::Close()
{
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
}

bool CThreadQueue::IsClosed() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return closed_;
}

bool CThreadQueue::SetTimer(std::uintptr_t id, int periodMs)
{
    if (id == 0 || periodMs <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(periodMs);
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
        // Arming an existing timer replaces its period and starts the wait anew, so an id occurs
        // once in the list.
        if (it != timers_.end()) {
            it->periodMs = periodMs;
            it->due = due;
        } else {
            timers_.push_back(Timer{id, periodMs, due});
        }
    }
    // The new due time may be earlier than the one Get is waiting for, so Get must work out its
    // wait again.
    wake_.notify_one();
    return true;
}

bool CThreadQueue::KillTimer(std::uintptr_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    if (it == timers_.end())
        return false;
    // No WM_TIMER from this timer can be left in posted_, so nothing needs removing there.
    timers_.erase(it);
    return true;
}

bool CThreadQueue::HasTimer(std::uintptr_t id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
}

} // namespace sim
