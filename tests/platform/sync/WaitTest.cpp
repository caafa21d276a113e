/*
 * Waits on sets of events and a socket and checks which index comes back, then counts a semaphore
 * up and down. Signals are given before a wait with time-out 0 where the result must be exact, and
 * from other threads where the wake-up itself is tested. A manual-reset event and an unread socket
 * byte stay signalled, while a wait takes an auto-reset event's signal or one semaphore count, so
 * most tests build fresh objects for each case.
 */
#include "platform/Event.h"
#include "platform/Waitable.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// Three events and one end of a socket pair, in that order.
struct WaitSet {
    // The middle event is auto-reset and the outer two are manual-reset, so a set mixes both
    // kinds.
    std::shared_ptr<Event> events[3] = {Event::Create(), Event::Create(false), Event::Create()};
    int pair[2] = {-1, -1};
    std::shared_ptr<FdWaitable> socket;

    WaitSet()
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        // The wait watches pair[0]; a byte written to pair[1] makes it readable.
        socket = FdWaitable::Create(pair[0]);
    }
    ~WaitSet()
    {
        ::close(pair[0]);
        ::close(pair[1]);
    }
    std::vector<Handle> Handles() const { return {events[0], events[1], events[2], socket}; }
    // Nothing reads the byte back, so index 3 stays signalled for the life of the set. A failed
    // ASSERT leaves this function but not the calling test.
    void Signal(int index)
    {
        if (index < 3) {
            ASSERT_TRUE(events[index]->Set());
        } else {
            ASSERT_EQ(::write(pair[1], "x", 1), 1);
        }
    }
};

} // namespace

TEST(WaitAny, WakesOnTheSignalledHandleFromAnotherThread)
{
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        WaitSet set;
        const auto handles = set.Handles();
        std::thread signaller([&] { set.Signal(index); });
        // The signal may come before or during the wait; both must give the same index.
        EXPECT_EQ(WaitAny(handles, kInfinite), index);
        signaller.join();
    }
}

TEST(WaitAny, LowestSignalledIndexWins)
{
    struct Case { std::vector<int> signalled; int expected; };
    const Case cases[] = {
        {{3, 2}, 2},
        {{1, 3}, 1},
        {{2, 1, 3}, 1},
        {{3, 0, 2}, 0},
        {{3}, 3},
    };
    for (const auto& c : cases) {
        WaitSet set;
        for (int index : c.signalled)
            set.Signal(index);
        // The order of signalling must not matter: for 2, 1, 3 the answer is 1. Time-out 0 takes
        // the state as it stands.
        EXPECT_EQ(WaitAny(set.Handles(), 0), c.expected);
    }
}

TEST(WaitAny, ManualEventStaysSetAutoEventIsTakenOnce)
{
    auto manual = Event::Create(true, true);
    EXPECT_TRUE(manual->Wait(0));
    EXPECT_TRUE(manual->Wait(0));
    EXPECT_TRUE(manual->IsSet());
    EXPECT_TRUE(manual->Reset());
    EXPECT_FALSE(manual->IsSet());
    EXPECT_FALSE(manual->Wait(0));

    auto automatic = Event::Create(false);
    EXPECT_FALSE(automatic->IsManualReset());
    automatic->Set();
    automatic->Set();   // a second Set before the wait is not a second signal
    EXPECT_TRUE(automatic->IsSet());
    EXPECT_TRUE(automatic->Wait(0));
    EXPECT_FALSE(automatic->IsSet());
    EXPECT_FALSE(automatic->Wait(0));
}

TEST(WaitAny, AutoResetSignalGoesToExactlyOneOfTwoWaiters)
{
    for (int round = 0; round < 50; ++round) {
        auto signal = Event::Create(false);
        auto stop = Event::Create(true);
        std::vector<Handle> handles{signal, stop};
        std::atomic<int> gotSignal{0}, gotStop{0}, other{0};
        auto waiter = [&] {
            const int result = WaitAny(handles, qbtest::kGenerousMs);
            (result == 0 ? gotSignal : result == 1 ? gotStop : other)++;
        };
        std::thread a(waiter), b(waiter);
        signal->Set();
        // stop is set after one waiter has taken the signal. Had the signal survived, the other
        // waiter would return the lower index 0 and gotSignal would become 2.
        ASSERT_TRUE(qbtest::WaitUntil([&] { return gotSignal.load() == 1; }));
        stop->Set();
        a.join();
        b.join();
        EXPECT_EQ(gotSignal.load(), 1);
        EXPECT_EQ(gotStop.load(), 1);
        EXPECT_EQ(other.load(), 0);
    }
}

TEST(WaitAny, TimeOutAndFailureResults)
{
    WaitSet set;
    const auto handles = set.Handles();
    EXPECT_EQ(WaitAny(handles, 0), kWaitTimeout);
    EXPECT_EQ(WaitAny(handles, 20), kWaitTimeout);
    EXPECT_FALSE(WaitOne(*set.events[0], 0));

    // An empty set, a null entry and the time-out -7 are failures, told apart from a wait that ran
    // out.
    EXPECT_EQ(WaitAny(std::span<const Handle>(), 0), kWaitFailed);
    const std::vector<Handle> withNull{set.events[0], nullptr};
    EXPECT_EQ(WaitAny(withNull, 0), kWaitFailed);
    EXPECT_EQ(WaitAny(handles, -7), kWaitFailed);

    FdWaitable negative(-1);
    // WaitOne gives false for a time-out and a failure alike, so the bad descriptor below goes
    // through WaitAny, which can tell them apart.
    EXPECT_FALSE(WaitOne(negative, 0));
    Waitable* notOpen[] = {set.events[0].get(), nullptr};
    FdWaitable closed(987654);   // far above anything this process opens
    notOpen[1] = &closed;
    EXPECT_EQ(WaitAny(std::span<Waitable* const>(notOpen), 0), kWaitFailed);
}

TEST(WaitAny, SocketHangUpCountsAsSignalled)
{
    WaitSet set;
    ::close(set.pair[1]);
    // Keeps the destructor from closing this number again after it may have been given to another
    // descriptor; close(-1) just fails.
    set.pair[1] = -1;
    EXPECT_EQ(WaitAny(set.Handles(), 0), 3);
}

TEST(Semaphore, CountsAndRefusesToPassItsMaximum)
{
    // Starts at 0 with a maximum of 2. The count then goes 1, 2, stays 2 for both refusals, and
    // drops to 1 at the first wait that succeeds.
    auto semaphore = Semaphore::Create(0, 2);
    EXPECT_FALSE(semaphore->Wait(0));
    EXPECT_TRUE(semaphore->Release());
    EXPECT_TRUE(semaphore->Release());
    EXPECT_FALSE(semaphore->Release());       // would be 3 of 2
    EXPECT_FALSE(semaphore->Release(0));
    EXPECT_TRUE(semaphore->Wait(0));
    // A release is all or nothing: were one of the two added, the second wait below would succeed
    // as well.
    EXPECT_FALSE(semaphore->Release(2));      // 1 + 2 passes the maximum: no change
    EXPECT_TRUE(semaphore->Wait(0));
    EXPECT_FALSE(semaphore->Wait(0));
    EXPECT_TRUE(semaphore->Release(2));
    EXPECT_TRUE(semaphore->Wait(0));
    EXPECT_TRUE(semaphore->Wait(0));
    EXPECT_FALSE(semaphore->Wait(0));

    // The start count may not exceed the maximum, and the maximum must be above zero.
    EXPECT_THROW(Semaphore(3, 2), std::invalid_argument);
    EXPECT_THROW(Semaphore(0, 0), std::invalid_argument);
}

TEST(Semaphore, EachReleaseWakesOneWaiter)
{
    auto semaphore = Semaphore::Create(0, 100);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            // Four waiters take 25 each, which uses up the 100 releases exactly, so a lost wake-up
            // shows as a smaller total and an extra count in the last wait.
            for (int n = 0; n < 25; ++n)
                if (semaphore->Wait(qbtest::kGenerousMs))
                    ++taken;
        });
    for (int n = 0; n < 100; ++n)
        while (!semaphore->Release())
            std::this_thread::yield();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(taken.load(), 100);
    EXPECT_FALSE(semaphore->Wait(0));
}
