#pragma once
// One-shot and periodic timers run on one timer thread (in place of the
// multimedia timers). Callbacks run on that thread, one at a time.

#include <cstdint>
#include <functional>
#include <memory>

namespace plat {

class TimerQueue {
public:
    using TimerId = std::uint64_t;   // 0 is never a valid id
    using Callback = std::function<void()>;

    TimerQueue();
    ~TimerQueue();   // cancels every timer and joins the timer thread
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;

    // The process-wide queue, started on first use.
    static TimerQueue& Default();

    // Fires once after delayMs, or every periodMs after the first delay when
    // periodMs > 0. Returns 0 when the queue is shutting down.
    TimerId Schedule(int delayMs, Callback callback, int periodMs = 0);
    TimerId ScheduleOnce(int delayMs, Callback callback) { return Schedule(delayMs, std::move(callback), 0); }
    TimerId SchedulePeriodic(int periodMs, Callback callback) { return Schedule(periodMs, std::move(callback), periodMs); }

    // Cancels a timer from any thread. Called from another thread while the
    // timer's callback runs, it waits until that callback has returned; called
    // from a callback (its own or another's) it does not wait. true when the
    // timer existed. After it returns the callback is not started again.
    bool Cancel(TimerId id);

    std::size_t PendingCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
