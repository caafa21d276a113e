/*
 * Checks plat::MessageBus, a queue that other threads may post to and that one thread empties
 * through DispatchPending, RunOnce or Run. Each message goes to the handlers from the highest
 * priority down until one returns true. WakeFd is readable while messages wait or a timer change
 * has not been noticed, so an outside poll loop can sleep on it. Timers arrive as WM_TIMER
 * messages with the timer id in wParam, and Quit supplies the value Run returns. Apart from the
 * check of Main, the tests build their own bus and share no handlers or timers.
 */
#include "platform/MessageBus.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// A poll with time-out 0 only looks: it neither waits nor uses up the wake signal. It returns the
// number of descriptors with events, so 0 and the error value -1 both count as not readable.
bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

} // namespace

TEST(MessageBus, PostsFromFourThreadsArriveInPerThreadOrder)
{
    MessageBus bus;
    constexpr int kThreads = 4;
    constexpr int kEach = 2000;
    // Maps a poster's number (wParam) to the sequence numbers it sent (lParam). It needs no lock,
    // because the handler runs inside RunOnce on this thread.
    std::map<std::uintptr_t, std::vector<std::intptr_t>> received;
    bus.AddHandler(0, [&](BusMessage& m) {
        received[m.wParam].push_back(m.lParam);
        return true;
    });
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([&bus, t] {
            for (int n = 0; n < kEach; ++n)
                bus.Post(WM_APP + 1, static_cast<std::uintptr_t>(t), n);
        });
    std::size_t total = 0;
    while (total < kThreads * kEach) {
        // False means nothing was dispatched within the time limit; leaving the loop lets the
        // checks below fail instead of hanging the test.
        if (!bus.RunOnce(qbtest::kGenerousMs))
            break;
        // Counted afresh from the map, since one RunOnce may dispatch more than one message. The
        // loop ends at 4 * 2000 = 8000.
        total = 0;
        for (const auto& [thread, seqs] : received)
            total += seqs.size();
    }
    for (auto& t : posters)
        t.join();
    ASSERT_EQ(received.size(), static_cast<std::size_t>(kThreads));
    for (const auto& [thread, seqs] : received) {
        ASSERT_EQ(seqs.size(), static_cast<std::size_t>(kEach)) << "thread " << thread;
        // Only the order within one poster is fixed; how the four streams interleave is left open.
        for (int n = 0; n < kEach; ++n)
            ASSERT_EQ(seqs[n], n) << "thread " << thread;
    }
    EXPECT_FALSE(Readable(bus.WakeFd()));
    EXPECT_EQ(bus.QueuedCount(), 0u);
}

TEST(MessageBus, HandlersRunByPriorityUntilOneTakesTheMessage)
{
    MessageBus bus;
    std::string order;
    // takes: the message id the handler takes, 0 for every message, ~0 for none.
    auto add = [&](int priority, char name, std::uint32_t takes) {
        return bus.AddHandler(priority, [&order, name, takes](BusMessage& m) {
            order += name;
            return takes == 0 || m.id == takes;
        });
    };
    constexpr std::uint32_t kNone = ~0u;
    add(0, 'a', kNone);
    add(10, 'b', kNone);
    const auto c = add(5, 'c', WM_USER);
    // Has the same priority as b but is added later, so the expected "bd" fixes that equal
    // priorities run in order of registration. The full order is b, d (10), c (5), a (0), e (-3).
    add(10, 'd', kNone);
    add(-3, 'e', 0);

    struct Case { std::uint32_t id; bool handled; const char* order; };
    const Case cases[] = {
        {WM_USER, true, "bdc"},        // c takes it: a and e never see it
        {WM_APP, true, "bdcae"},       // e takes everything
    };
    for (const auto& tc : cases) {
        order.clear();
        BusMessage message;
        message.id = tc.id;
        EXPECT_EQ(bus.Send(message), tc.handled);
        EXPECT_EQ(order, tc.order);
    }
    // Without c, WM_USER travels on to e, which gives "bdae". This time it goes through the queue,
    // which must follow the same order as Send.
    bus.RemoveHandler(c);
    order.clear();
    bus.Post(WM_USER);
    EXPECT_EQ(bus.DispatchPending(), 1u);
    EXPECT_EQ(order, "bdae");
}

TEST(MessageBus, HandlersMayAddAndRemoveHandlersWhileDispatching)
{
    MessageBus bus;
    std::string order;
    // Declared ahead of the handlers and captured by reference, because AddHandler returns an id
    // only after its lambda has been built.
    MessageBus::HandlerId self = 0, victim = 0;
    self = bus.AddHandler(5, [&](BusMessage&) {
        order += 's';
        // The lambda goes on using its captures after this call, so the bus must keep a running
        // handler alive even once it is removed.
        bus.RemoveHandler(self);     // itself
        bus.RemoveHandler(victim);   // one later in this message's round
        bus.AddHandler(9, [&](BusMessage&) { order += 'n'; return false; });
        return false;
    });
    victim = bus.AddHandler(1, [&](BusMessage&) { order += 'v'; return false; });
    bus.AddHandler(0, [&](BusMessage&) { order += 'z'; return false; });
    bus.Post(WM_USER);
    bus.Post(WM_USER);
    EXPECT_EQ(bus.DispatchPending(), 2u);
    // In the first message s removes itself and v and adds n, which has to wait for the next
    // message, so only z follows: "sz". In the second, n runs first with priority 9, then z: "nz".
    EXPECT_EQ(order, "sznz");
    bus.RemoveHandler(12345);   // unknown: nothing happens
}

TEST(MessageBus, TextBelongsToTheMessage)
{
    MessageBus bus;
    std::vector<std::string> kept;
    bus.AddHandler(0, [&](BusMessage& m) {
        if (m.id != WM_APP + 15 || !m.text)
            return false;
        kept.push_back(std::move(*m.text));
        m.text.reset();
        return true;
    });
    auto shared = std::make_shared<int>(5);
    // Observes the object without owning it. The only owner is moved into the message, so expiry
    // after dispatch shows that the bus released a message no handler took.
    std::weak_ptr<int> watch = shared;
    bus.PostText(WM_APP + 15, "kept text", 3);
    bus.PostText(WM_APP + 16, std::string(1000, 'u'));   // nobody takes it: freed
    BusMessage withData;
    withData.id = WM_APP + 17;
    withData.data = std::move(shared);
    bus.Post(std::move(withData));
    EXPECT_EQ(bus.QueuedCount(), 3u);
    EXPECT_EQ(bus.DispatchPending(), 3u);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], "kept text");
    EXPECT_TRUE(watch.expired());
}

TEST(MessageBus, MessagesPostedDuringDispatchWaitForTheNextCall)
{
    MessageBus bus;
    int seen = 0;
    bus.AddHandler(0, [&](BusMessage& m) {
        ++seen;
        bus.Post(m.id);   // would spin forever if dispatched in the same call
        return true;
    });
    EXPECT_EQ(bus.DispatchPending(), 0u);
    EXPECT_FALSE(Readable(bus.WakeFd()));
    bus.Post(WM_USER);
    EXPECT_TRUE(Readable(bus.WakeFd()));
    // Each call handles just the message that was queued when it began, and the handler posts the
    // next one. Two calls give seen == 2 and leave one message, which keeps the descriptor
    // readable.
    EXPECT_EQ(bus.DispatchPending(), 1u);
    EXPECT_EQ(bus.DispatchPending(), 1u);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(Readable(bus.WakeFd()));
    EXPECT_EQ(bus.QueuedCount(), 1u);
}

TEST(MessageBus, TimersPostWmTimerUntilKilled)
{
    MessageBus bus;
    EXPECT_FALSE(bus.MillisToNextTimer().has_value());
    std::map<std::uintptr_t, int> ticks;
    bus.AddHandler(0, [&](BusMessage& m) {
        if (m.id != WM_TIMER)
            return false;
        ++ticks[m.wParam];
        return true;
    });
    bus.SetTimer(471, 5);
    ASSERT_TRUE(bus.MillisToNextTimer().has_value());
    EXPECT_LE(*bus.MillisToNextTimer(), 5);
    // Counts ticks instead of measuring time, so a slow machine only takes longer.
    while (ticks[471] < 3)
        ASSERT_TRUE(bus.RunOnce(qbtest::kGenerousMs));
    EXPECT_TRUE(bus.KillTimer(471));
    EXPECT_FALSE(bus.KillTimer(471));
    EXPECT_FALSE(bus.MillisToNextTimer().has_value());
    // 20 ms is four periods of the killed timer, enough for a surviving one to show itself.
    EXPECT_FALSE(bus.RunOnce(20));
    EXPECT_EQ(ticks[471], 3);
}

// A loop that waits for its next due time must hear of a timer set or
// changed after it went to sleep, from its own code or another thread.
TEST(MessageBus, SetTimerWakesTheOwnersWait)
{
    MessageBus bus;
    int ticks = 0;
    bus.AddHandler(0, [&](BusMessage& m) {
        if (m.id != WM_TIMER || m.wParam != 480)
            return false;
        ++ticks;
        return true;
    });
    EXPECT_FALSE(Readable(bus.WakeFd()));
    // Ten minutes, so the timer cannot fall due during the test. Setting it must signal the
    // descriptor although no message is queued, and the next DispatchPending clears that signal
    // while dispatching nothing.
    bus.SetTimer(480, 600000);
    EXPECT_TRUE(Readable(bus.WakeFd()));
    EXPECT_EQ(bus.DispatchPending(), 0u);   // seen: nothing due yet
    EXPECT_FALSE(Readable(bus.WakeFd()));

    // The owner sleeps until the far due time; a shorter period set from
    // another thread wakes it and fires long before the wait would end.
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        bus.SetTimer(480, 5);
    });
    // The limit of 30 seconds is far below the ten minutes, so true can only come from the
    // shortened timer. The wake alone must not end the call; it has to wait on for the tick.
    const bool dispatched = bus.RunOnce(qbtest::kGenerousMs);
    other.join();
    EXPECT_TRUE(dispatched);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(bus.KillTimer(480));
}

TEST(MessageBus, KillTimerDropsItsQueuedTicks)
{
    MessageBus bus;
    std::vector<std::uintptr_t> ticks;
    // Periods of ten minutes keep real ticks away, so the WM_TIMER messages posted by hand below
    // are the only ones.
    bus.SetTimer(472, 600000);
    bus.SetTimer(473, 600000);
    bus.AddHandler(0, [&](BusMessage& m) {
        if (m.id != WM_TIMER)
            return false;
        ticks.push_back(m.wParam);
        if (m.wParam == 474)
            bus.KillTimer(473);   // its tick is already in this call's batch
        return true;
    });
    bus.Post(WM_TIMER, 472);
    bus.Post(WM_TIMER, 474);
    bus.Post(WM_TIMER, 473);
    // Killing 472 removes its waiting tick, so the count drops from 3 to 2. Dispatching 474 then
    // kills 473, whose tick is skipped and not counted, hence the result 1.
    EXPECT_TRUE(bus.KillTimer(472));
    EXPECT_EQ(bus.QueuedCount(), 2u);
    EXPECT_EQ(bus.DispatchPending(), 1u);
    EXPECT_EQ(ticks, std::vector<std::uintptr_t>{474});
    EXPECT_FALSE(bus.KillTimer(473));
}

TEST(MessageBus, QuitFromAnotherThreadEndsRun)
{
    MessageBus bus;
    std::atomic<int> handled{0};
    bus.AddHandler(0, [&](BusMessage&) { ++handled; return true; });
    std::thread other([&] {
        bus.Post(WM_USER);
        // Holds Quit back until the message has been handled, so that the count of 1 does not
        // depend on which of the two Run notices first.
        qbtest::WaitUntil([&] { return handled.load() == 1; });
        bus.Quit(5);
    });
    EXPECT_EQ(bus.Run(), 5);
    other.join();
    EXPECT_EQ(handled.load(), 1);

    bus.Quit(9);   // before Run: it returns at once
    // Returning 9 also shows that the earlier code 5 does not linger after the first Run.
    EXPECT_EQ(bus.Run(), 9);
    EXPECT_FALSE(bus.RunOnce(0));
}

TEST(MessageBus, MainIsOneBus)
{
    EXPECT_EQ(&MessageBus::Main(), &MessageBus::Main());
}
