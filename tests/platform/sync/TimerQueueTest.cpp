/*
 * Runs real timers on a queue and checks from the test thread what their callbacks did, so the
 * results hang on thread order as well as on time. Callbacks report through atomics, a mutex or an
 * event, and the test thread waits on those before it reads any result. Captured state is declared
 * ahead of the queue, or is held by a copied event pointer, because the queue's destructor waits
 * for a running callback. Delays of 600000 ms stand for timers that must not fire by themselves
 * during a test.
 */
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/TimerQueue.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace plat;

TEST(TimerQueue, AThousandTimersEachFireExactlyOnce)
{
    constexpr int kTimers = 1000;
    std::vector<std::atomic<int>> fired(kTimers);
    std::atomic<int> total{0};
    SeedRandom(12345);
    TimerQueue queue;   // after the state its callbacks use: stopped first
    for (int i = 0; i < kTimers; ++i) {
        const int delay = Random15() % 3001;   // 0 to 3 s
        // The slot is counted before the total, so once the total reads 1000 the slots behind it
        // are already up to date.
        ASSERT_NE(queue.ScheduleOnce(delay, [&, i] { ++fired[i]; ++total; }), 0u);
    }
    ASSERT_TRUE(qbtest::WaitUntil([&] { return total.load() >= kTimers; }, 60000));
    EXPECT_TRUE(qbtest::WaitUntil([&] { return queue.PendingCount() == 0; }));
    for (int i = 0; i < kTimers; ++i)
        EXPECT_EQ(fired[i].load(), 1) << "timer " << i;
    // If one timer fired twice and another not yet, the total could reach 1000 too early; the loop
    // over the slots catches that.
    EXPECT_EQ(total.load(), kTimers);
}

TEST(TimerQueue, CancelBeforeFiring)
{
    std::atomic<int> fired{0};
    TimerQueue queue;
    const auto id = queue.ScheduleOnce(600000, [&] { ++fired; });
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_TRUE(queue.Cancel(id));
    // An id works once. Zero is what a refused schedule returns, so it names no timer.
    EXPECT_FALSE(queue.Cancel(id));
    EXPECT_FALSE(queue.Cancel(0));
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_EQ(fired.load(), 0);
}

TEST(TimerQueue, OneShotIsGoneAfterFiring)
{
    auto done = Event::Create();
    TimerQueue queue;
    const auto id = queue.ScheduleOnce(0, [done] { done->Set(); });
    ASSERT_TRUE(done->Wait(qbtest::kGenerousMs));
    EXPECT_EQ(queue.PendingCount(), 0u);
    queue.Cancel(id);   // true only while the callback is still returning (then it waits)
    EXPECT_FALSE(queue.Cancel(id));
}

TEST(TimerQueue, CancelFromItsOwnCallbackDoesNotWait)
{
    std::atomic<TimerQueue::TimerId> id{0};
    std::atomic<int> calls{0};
    std::atomic<bool> cancelled{false};
    auto idKnown = Event::Create();
    TimerQueue queue;
    id = queue.SchedulePeriodic(1, [&] {
        // The first call can come before the assignment to id is done. Without this gate it could
        // cancel id 0 and leave the timer running.
        idKnown->Wait(kInfinite);
        ++calls;
        // Cancel must not wait for the running callback here, since that callback is the caller
        // and would wait for itself.
        cancelled = queue.Cancel(id);
    });
    idKnown->Set();
    // A later timer runs after the periodic one had many chances to fire again.
    auto marker = Event::Create();
    queue.ScheduleOnce(50, [marker] { marker->Set(); });
    ASSERT_TRUE(marker->Wait(qbtest::kGenerousMs));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(TimerQueue, CallbackCancelsAnotherPendingTimer)
{
    std::atomic<bool> victimFired{false};
    auto done = Event::Create();
    TimerQueue queue;
    const auto victim = queue.ScheduleOnce(100, [&] { victimFired = true; });
    queue.ScheduleOnce(0, [&] {
        EXPECT_TRUE(queue.Cancel(victim));
        // Scheduled after the cancel, this ends about 200 ms into the test, past the victim's due
        // time of 100 ms, so a victim still alive would have shown itself.
        queue.ScheduleOnce(200, [done] { done->Set(); });
    });
    ASSERT_TRUE(done->Wait(qbtest::kGenerousMs));
    EXPECT_FALSE(victimFired.load());
}

TEST(TimerQueue, CancelFromAnotherThreadWaitsForTheRunningCallback)
{
    auto entered = Event::Create();
    auto release = Event::Create();
    std::atomic<bool> callbackReturned{false};
    std::atomic<int> calls{0};
    TimerQueue queue;
    const auto id = queue.SchedulePeriodic(1, [&] {
        ++calls;
        entered->Set();
        // Holds the first call open for as long as the test needs, while many 1 ms periods pass.
        release->Wait(kInfinite);
        callbackReturned = true;
    });
    ASSERT_TRUE(entered->Wait(qbtest::kGenerousMs));

    std::atomic<bool> cancelReturned{false};
    std::atomic<bool> sawCallbackDone{false};
    // A plain bool is enough: it is read after join, which orders it behind the write.
    bool result = false;
    std::thread canceller([&] {
        result = queue.Cancel(id);
        sawCallbackDone = callbackReturned.load();
        cancelReturned = true;
    });
    // The timer leaves the queue when Cancel starts; Cancel itself must then
    // wait for the callback.
    ASSERT_TRUE(qbtest::WaitUntil([&] { return queue.PendingCount() == 0; }));
    // The callback is still blocked on release, so a Cancel that had returned by now would not
    // have waited.
    EXPECT_FALSE(cancelReturned.load());
    release->Set();
    canceller.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(sawCallbackDone.load());
    EXPECT_EQ(calls.load(), 1);
}

TEST(TimerQueue, PeriodicTimerKeepsItsScheduleAndStopsOnCancel)
{
    constexpr int kPeriodMs = 5;
    std::mutex mutex;
    std::vector<std::chrono::steady_clock::time_point> times;
    // Taken before scheduling, so the queue's own start is no earlier and the lower bounds below
    // hold: 5 ms for the first call, 50 ms for the tenth.
    const auto start = std::chrono::steady_clock::now();
    TimerQueue queue;
    const auto id = queue.SchedulePeriodic(kPeriodMs, [&] {
        std::lock_guard<std::mutex> lock(mutex);
        times.push_back(std::chrono::steady_clock::now());
    });
    ASSERT_TRUE(qbtest::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return times.size() >= 10;
    }));
    // Called without the mutex: the callback locks it, and Cancel waits for a running callback, so
    // holding it here could deadlock.
    EXPECT_TRUE(queue.Cancel(id));
    std::size_t count = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        count = times.size();
        // The k-th call is never early: it is due at start + k periods.
        for (std::size_t k = 0; k < times.size(); ++k)
            EXPECT_GE(times[k] - start, std::chrono::milliseconds(kPeriodMs * static_cast<int>(k + 1)));
    }
    auto marker = Event::Create();
    // 20 ms is four periods, enough for a timer that survived the cancel to add another entry.
    queue.ScheduleOnce(20, [marker] { marker->Set(); });
    ASSERT_TRUE(marker->Wait(qbtest::kGenerousMs));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(times.size(), count);
}

TEST(TimerQueue, DestructorCancelsPendingAndWaitsForTheRunningCallback)
{
    std::atomic<int> late{0};
    std::atomic<bool> callbackReturned{false};
    auto entered = Event::Create();
    {
        TimerQueue queue;
        // Still pending when the scope ends: the destructor has to drop it, neither running it nor
        // waiting ten minutes.
        queue.ScheduleOnce(600000, [&] { ++late; });
        queue.ScheduleOnce(0, [&] {
            entered->Set();
            // Still running when the destructor starts.
            SleepMs(20);
            callbackReturned = true;
        });
        ASSERT_TRUE(entered->Wait(qbtest::kGenerousMs));
    }
    EXPECT_TRUE(callbackReturned.load());
    EXPECT_EQ(late.load(), 0);
}

TEST(TimerQueue, RefusesAnEmptyCallbackAndKeepsRunningAfterAThrow)
{
    TimerQueue queue;
    EXPECT_EQ(queue.ScheduleOnce(0, {}), 0u);
    auto done = Event::Create();
    // An int is not a std::exception, so a handler for that type alone would miss it; an exception
    // that leaves a thread's function ends the process.
    queue.ScheduleOnce(0, [] { throw 1; });
    queue.ScheduleOnce(1, [done] { done->Set(); });
    EXPECT_TRUE(done->Wait(qbtest::kGenerousMs));
    EXPECT_EQ(&TimerQueue::Default(), &TimerQueue::Default());
}
