// One-shot and periodic timers on one timer thread.
#include "platform/TimerQueue.h"

#include "platform/Log.h"
#include "platform/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace plat {
namespace {

using TimerClock = std::chrono::steady_clock;

// Set while this thread runs a callback of any timer queue: a Cancel from
// there must not wait for a callback (its own, or one that waits for us).
thread_local int tlsTimerCallbackDepth = 0;

} // namespace

struct TimerQueue::Impl {
    struct Timer {
        TimerClock::time_point due;
        TimerClock::duration period{};
        std::shared_ptr<Callback> callback;
    };

    // Shared with the timer thread, which keeps it alive on its own.
    struct Core {
        std::mutex mutex;
        std::condition_variable changed;       // queue changed or stop asked
        std::condition_variable callbackDone;  // running_ went back to 0
        std::map<TimerId, Timer> timers;
        std::set<std::pair<TimerClock::time_point, TimerId>> order;
        TimerId nextId = 1;
        TimerId running = 0;
        bool stopping = false;
        std::thread::id threadId;

        void Loop();
    };

    std::shared_ptr<Core> core = std::make_shared<Core>();
    std::thread thread;
};

void TimerQueue::Impl::Core::Loop()
{
    SetCurrentThreadName("qb-timers");
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (order.empty()) {
            changed.wait(lock);
            continue;
        }
        const auto [due, id] = *order.begin();
        const auto now = TimerClock::now();
        if (due > now) {
            changed.wait_until(lock, due);
            continue;
        }
        order.erase(order.begin());
        auto found = timers.find(id);
        std::shared_ptr<Callback> callback = found->second.callback;
        if (found->second.period.count() > 0) {
            // Re-arm from the due time, so the period does not drift; after a
            // stall of more than a period, start over from now.
            auto next = due + found->second.period;
            if (next + found->second.period <= now)
                next = now + found->second.period;
            found->second.due = next;
            order.emplace(next, id);
        } else {
            timers.erase(found);
        }
        running = id;
        lock.unlock();
        ++tlsTimerCallbackDepth;
        try {
            (*callback)();
        } catch (const std::exception& e) {
            LogF(LogLevel::Error, "timer %llu callback threw: %s", static_cast<unsigned long long>(id), e.what());
        } catch (...) {
            LogF(LogLevel::Error, "timer %llu callback threw", static_cast<unsigned long long>(id));
        }
        --tlsTimerCallbackDepth;
        callback.reset();   // the callback's captures go on this thread, outside the lock
        lock.lock();
        running = 0;
        callbackDone.notify_all();
    }
}

TimerQueue::TimerQueue() : impl_(std::make_unique<Impl>())
{
    auto core = impl_->core;
    std::lock_guard<std::mutex> lock(core->mutex);
    impl_->thread = std::thread([core] { core->Loop(); });
    core->threadId = impl_->thread.get_id();
}

TimerQueue::~TimerQueue()
{
    auto& core = *impl_->core;
    std::map<TimerId, Impl::Timer> dropped;   // callbacks freed outside the lock
    {
        std::lock_guard<std::mutex> lock(core.mutex);
        core.stopping = true;
        dropped.swap(core.timers);
        core.order.clear();
        core.changed.notify_all();
    }
    dropped.clear();
    if (std::this_thread::get_id() == impl_->thread.get_id()) {
        // Destroyed from one of its own callbacks: the thread ends when that
        // callback returns and holds what it still needs.
        Log(LogLevel::Error, "timer queue destroyed from its own callback");
        impl_->thread.detach();
    } else if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

TimerQueue& TimerQueue::Default()
{
    // Never destroyed: callbacks may still come during the program's exit.
    static TimerQueue* queue = new TimerQueue;
    return *queue;
}

TimerQueue::TimerId TimerQueue::Schedule(int delayMs, Callback callback, int periodMs)
{
    if (!callback) {
        Log(LogLevel::Error, "timer scheduled without a callback");
        return 0;
    }
    auto& core = *impl_->core;
    const auto due = TimerClock::now() + std::chrono::milliseconds(delayMs < 0 ? 0 : delayMs);
    std::lock_guard<std::mutex> lock(core.mutex);
    if (core.stopping)
        return 0;
    const TimerId id = core.nextId++;
    Impl::Timer timer;
    timer.due = due;
    timer.period = std::chrono::milliseconds(periodMs < 0 ? 0 : periodMs);
    timer.callback = std::make_shared<Callback>(std::move(callback));
    core.timers.emplace(id, std::move(timer));
    const bool first = core.order.empty() || due < core.order.begin()->first;
    core.order.emplace(due, id);
    if (first)
        core.changed.notify_all();
    return id;
}

bool TimerQueue::Cancel(TimerId id)
{
    if (id == 0)
        return false;
    auto& core = *impl_->core;
    std::shared_ptr<Callback> dropped;   // freed after the lock is released
    std::unique_lock<std::mutex> lock(core.mutex);
    bool existed = false;
    auto found = core.timers.find(id);
    if (found != core.timers.end()) {
        dropped = std::move(found->second.callback);
        core.order.erase({found->second.due, id});
        core.timers.erase(found);
        existed = true;
    }
    if (core.running == id) {
        existed = true;
        if (tlsTimerCallbackDepth == 0)
            core.callbackDone.wait(lock, [&] { return core.running != id; });
    }
    lock.unlock();
    dropped.reset();
    return existed;
}

std::size_t TimerQueue::PendingCount() const
{
    auto& core = *impl_->core;
    std::lock_guard<std::mutex> lock(core.mutex);
    return core.timers.size();
}

} // namespace plat
