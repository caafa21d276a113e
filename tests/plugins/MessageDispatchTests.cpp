// Module threads and the dispatcher: routing, ownership of messages, the
// synchronous send and stopping modules that still have messages out.

#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/MsgThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace sim;

TEST(ModuleRouting, CommandsGoToTheirModules)
{
    const struct {
        std::uint32_t command;
        int module;
    } table[] = {
        {1, 5}, {40, 5}, {42, 5}, {100, 5}, {41, 2}, {101, 2}, {105, 2}, {110, 2}, {111, 2}, {113, 2},
        {400, 2}, {106, 4}, {107, 4}, {601, 4}, {800, 4}, {108, 1}, {109, 1}, {112, 1}, {501, 1}, {600, 1},
        {401, 3}, {500, 3}, {801, 0}, {900, 0}, {0, -1}, {901, -1}, {950, -1}, {65535, -1},
    };
    for (const auto& row : table)
        EXPECT_EQ(ModuleForCommand(row.command), row.module) << "command " << row.command;
}

// A module that records what it handles and can be told to block.
class TestModule : public CMsgThread {
public:
    TestModule(IMsgDispatcher* d, int id) : CMsgThread(d, id) {}
    ~TestModule() override { StopNow(); }
    const char* GetName() const override { return "TestModule"; }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(HostMessage* m) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        handled_.push_back(m->command);
        cv_.notify_all();
        if (m->command == 77) {   // block until released
            blocked_ = true;
            cv_.notify_all();
            cv_.wait(lock, [this] { return !block_; });
            handledBlocking_ = true;
        }
        return true;
    }
    bool WaitHandled(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return handled_.size() >= count; });
    }
    bool WaitBlocked()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return blocked_; });
    }
    void Unblock()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        block_ = false;
        cv_.notify_all();
    }
    std::vector<std::uint16_t> Handled()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return handled_;
    }
    bool HandledBlocking()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return handledBlocking_;
    }
    void StopNow()
    {
        Unblock();
        PostThread(WM_QUIT);
        Stop(20000);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::uint16_t> handled_;
    bool block_ = true;
    bool blocked_ = false;
    bool handledBlocking_ = false;
};

class MessageDispatch : public ::testing::Test {
protected:
    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
};

TEST_F(MessageDispatch, SelfPostIsHandledAndFreed)
{
    TestModule a(&dispatcher_, 2);
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(a.Post(2, NewHostMessage(5, 4, "abcd")));
    ASSERT_TRUE(a.WaitHandled(1));
    a.StopNow();
    EXPECT_EQ(a.Handled(), std::vector<std::uint16_t>{5});
    EXPECT_EQ(a.PendingCount(), 0);
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

TEST_F(MessageDispatch, PostToFreeSlotFailsAndFreesTheMessage)
{
    TestModule a(&dispatcher_, 2);
    ASSERT_TRUE(a.Create());
    EXPECT_FALSE(a.Post(3, NewHostMessage(5, 8)));
    EXPECT_FALSE(a.PostCopy(nullptr, 2));
    EXPECT_EQ(a.PendingCount(), 0);
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

TEST_F(MessageDispatch, SecondModuleInATakenSlotDoesNotAttach)
{
    TestModule a(&dispatcher_, 4);
    TestModule b(&dispatcher_, 4);
    EXPECT_TRUE(a.Create());
    EXPECT_FALSE(b.Create());
}

TEST_F(MessageDispatch, SendCopySyncReturnsAfterTheTargetHandledIt)
{
    TestModule sender(&dispatcher_, 5);
    TestModule target(&dispatcher_, 8);
    ASSERT_TRUE(sender.Create() && target.Create());
    ASSERT_TRUE(target.Start());
    HostMessage* m = NewHostMessage(77, 0);
    std::atomic<bool> returned{false};
    std::thread caller([&] {
        EXPECT_TRUE(sender.SendCopySync(m, 8));
        returned = true;
    });
    ASSERT_TRUE(target.WaitBlocked());
    EXPECT_FALSE(returned.load());
    target.Unblock();
    caller.join();
    EXPECT_TRUE(target.HandledBlocking());
    FreeHostMessage(m);
    target.StopNow();
    EXPECT_EQ(sender.PendingCount(), 0);
}

TEST_F(MessageDispatch, MessageOfADetachedSenderIsFreedNotHandled)
{
    TestModule target(&dispatcher_, 2);
    ASSERT_TRUE(target.Create());
    ASSERT_TRUE(target.Start());
    {
        TestModule sender(&dispatcher_, 5);
        ASSERT_TRUE(sender.Create());
        ASSERT_TRUE(sender.Post(2, NewHostMessage(77, 0)));   // blocks the target
        ASSERT_TRUE(target.WaitBlocked());
        ASSERT_TRUE(sender.Post(2, NewHostMessage(9, 16)));   // waits in the queue
        // The sender goes away without waiting for its messages.
        dispatcher_.Detach(&sender);
    }
    target.Unblock();
    ASSERT_TRUE(target.WaitHandled(1));
    target.StopNow();
    // Neither message is handled after the sender left; both are freed.
    EXPECT_EQ(target.Handled(), std::vector<std::uint16_t>{77});
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

TEST_F(MessageDispatch, ModulesThatStopTogetherHandBackEachOthersMessages)
{
    TestModule a(&dispatcher_, 0);
    TestModule b(&dispatcher_, 5);
    ASSERT_TRUE(a.Create() && b.Create());
    ASSERT_TRUE(a.Start() && b.Start());
    // Each one blocks in the other's message, then both are told to quit.
    ASSERT_TRUE(a.Post(5, NewHostMessage(77, 0)));
    ASSERT_TRUE(b.Post(0, NewHostMessage(77, 0)));
    ASSERT_TRUE(a.WaitBlocked() && b.WaitBlocked());
    // The quit comes first, so both leave with the other's messages queued.
    a.PostThread(WM_QUIT);
    b.PostThread(WM_QUIT);
    for (int i = 0; i < 20; ++i) {
        a.Post(5, NewHostMessage(1, 4));
        b.Post(0, NewHostMessage(1, 4));
    }
    a.Unblock();
    b.Unblock();
    EXPECT_TRUE(a.Stop(20000));
    EXPECT_TRUE(b.Stop(20000));
    EXPECT_EQ(a.PendingCount(), 0);
    EXPECT_EQ(b.PendingCount(), 0);
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

// A control thread that stops another module from inside its own message
// handler, the way the board's control module does on a reboot.
class StoppingModule : public TestModule {
public:
    StoppingModule(IMsgDispatcher* d, int id, bool handBack) : TestModule(d, id), handBack_(handBack) {}
    CMsgThread* victim = nullptr;
    std::atomic<bool> victimEnded{false};
    std::atomic<bool> inStop{false};
    std::atomic<bool> go{false};
    std::atomic<bool> stopOver{false};
    bool OnMessage(HostMessage* m) override
    {
        if (m->command != 88)
            return TestModule::OnMessage(m);
        inStop = true;
        while (!go.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        victim->PostThread(WM_QUIT);
        // Bounded, so that a fault fails the test instead of hanging it.
        for (int i = 0; i < 50 && !victimEnded; ++i) {
            if (handBack_)
                HandBackWaitingFrom(victim->ModuleIdValue());
            victimEnded = victim->WaitEnded(20);
        }
        stopOver = true;
        return true;
    }

private:
    bool handBack_;
};

TEST_F(MessageDispatch, AModuleStoppedByTheThreadItWaitsOnEndsWhenItsMessagesAreHandedBack)
{
    for (const bool handBack : {true, false}) {
        SCOPED_TRACE(handBack ? "handing back" : "not handing back");
        StoppingModule control(&dispatcher_, 0, handBack);
        TestModule module(&dispatcher_, 5);
        TestModule trigger(&dispatcher_, 6);
        control.victim = &module;
        ASSERT_TRUE(control.Create() && module.Create() && trigger.Create());
        ASSERT_TRUE(control.Start() && module.Start());
        ASSERT_TRUE(trigger.Post(0, NewHostMessage(88, 0)));
        while (!control.inStop.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The module's last messages wait in the busy control thread's queue,
        // so the module, ending, waits for them to come back.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(module.Post(0, NewHostMessage(1, 4)));
        control.go = true;
        while (!control.stopOver.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(control.victimEnded.load(), handBack);
        // Once the stop is over the control thread goes on with its queue,
        // which lets a module it did not hand back end too.
        ASSERT_TRUE(module.Stop(20000));
        control.StopNow();
        // Handed back, they are never handled; left queued, they are handled late.
        EXPECT_EQ(control.Handled().size(), handBack ? 0u : 3u);
        EXPECT_EQ(module.PendingCount(), 0);
        EXPECT_EQ(CMessageHeap::Used(), 0u);
    }
}

// A host link stand-in that takes messages written at once on the sender's
// thread: it logs their command and gathered payload beside the posted
// ones, and can hold a write until released.
class DirectLink : public TestModule {
public:
    DirectLink(IMsgDispatcher* d) : TestModule(d, kModuleHostLink) {}
    bool WriteNow(int sender, std::uint16_t command, const PayloadPart* parts, std::size_t count) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        writing_ = true;
        cv_.notify_all();
        cv_.wait(lock, [this] { return !holdWrites_; });
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < count; ++i)
            bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(parts[i].data),
                         static_cast<const std::uint8_t*>(parts[i].data) + parts[i].size);
        written_.push_back({sender, command, bytes});
        writing_ = false;
        return true;
    }
    struct Written {
        int sender;
        std::uint16_t command;
        std::vector<std::uint8_t> payload;
        bool operator==(const Written&) const = default;
    };
    std::vector<Written> WrittenNow()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return written_;
    }
    void HoldWrites(bool hold)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdWrites_ = hold;
        cv_.notify_all();
    }
    bool WaitWriting()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [this] { return writing_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Written> written_;
    bool holdWrites_ = false;
    bool writing_ = false;
};

bool WaitNothingPending(const CMsgThread& module)
{
    for (int i = 0; i < 20000 && module.PendingCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return module.PendingCount() == 0;
}

// A module writes to the host at once only when none of its posted messages
// is still on its way: the host sees its messages in the order they were
// sent. Without a host link nothing takes the write (the module posts it).
TEST_F(MessageDispatch, AWriteAtOnceWaitsForTheModulesEarlierMessages)
{
    const std::uint8_t a[] = {1, 2, 3}, b[] = {4, 5};
    const PayloadPart parts[] = {{a, 3}, {nullptr, 0}, {b, 2}};
    TestModule module(&dispatcher_, kModuleAnalyzer);
    ASSERT_TRUE(module.Create());
    EXPECT_FALSE(module.WriteToHostNow(305, parts, 3));   // no host link yet
    DirectLink link(&dispatcher_);
    ASSERT_TRUE(link.Create() && link.Start());
    ASSERT_TRUE(module.Post(kModuleHostLink, NewHostMessage(77, 0)));   // held in the link's thread
    ASSERT_TRUE(link.WaitBlocked());
    EXPECT_FALSE(module.WriteToHostNow(305, parts, 3));
    EXPECT_TRUE(link.WrittenNow().empty());
    link.Unblock();
    ASSERT_TRUE(WaitNothingPending(module));
    EXPECT_TRUE(module.WriteToHostNow(305, parts, 3));
    EXPECT_EQ(link.Handled(), std::vector<std::uint16_t>{77});
    EXPECT_EQ(link.WrittenNow(),
              (std::vector<DirectLink::Written>{{kModuleAnalyzer, 305, {1, 2, 3, 4, 5}}}));
    link.StopNow();
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

// A write at once runs outside the dispatcher's lock; the host link's detach
// (its thread ending) waits until it is over, so the link is never freed
// under a module's write.
TEST_F(MessageDispatch, TheHostLinksDetachWaitsForAWriteAtOnce)
{
    const std::uint8_t a[] = {9};
    const PayloadPart parts[] = {{a, 1}};
    TestModule module(&dispatcher_, kModuleAnalyzer);
    DirectLink link(&dispatcher_);
    ASSERT_TRUE(module.Create() && link.Create() && link.Start());
    link.HoldWrites(true);
    std::atomic<bool> taken{false};
    std::thread writer([&] { taken = module.WriteToHostNow(305, parts, 1); });
    ASSERT_TRUE(link.WaitWriting());
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        link.StopNow();
        stopped = true;
    });
    // Detached at once (a later write finds no link), but not ended.
    for (int i = 0; i < 20000 && dispatcher_.IsAttached(kModuleHostLink); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(dispatcher_.IsAttached(kModuleHostLink));
    EXPECT_FALSE(module.WriteToHostNow(305, parts, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(stopped.load());
    link.HoldWrites(false);
    writer.join();
    stopper.join();
    EXPECT_TRUE(taken.load());
    EXPECT_TRUE(stopped.load());
    EXPECT_EQ(link.WrittenNow().size(), 1u);
}

TEST(MessageHeap, BudgetBoundsTheRecords)
{
    CMessageHeap heap(sizeof(HostMessage) * 2);
    HostMessage* a = NewHostMessage(1, 0);
    HostMessage* b = NewHostMessage(2, 0);
    HostMessage* c = NewHostMessage(3, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    FreeHostMessage(a);
    HostMessage* d = NewHostMessage(4, 0);
    EXPECT_NE(d, nullptr);
    FreeHostMessage(b);
    FreeHostMessage(d);
    EXPECT_EQ(CMessageHeap::Used(), 0u);
}

TEST(HostMessageCopy, CopyDuplicatesThePayloadAndRefusesABrokenRecord)
{
    CMessageHeap heap;
    HostMessage* m = NewHostMessage(5, 3, "xyz");
    m->busType = 7;
    m->dataType = 1;
    HostMessage* copy = CopyHostMessage(m);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->payload, m->payload);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->payload), 3), "xyz");
    EXPECT_EQ(copy->busType, 7);
    EXPECT_EQ(copy->dataType, 1);
    HostMessage broken = *m;
    broken.length = 0;   // payload without length
    EXPECT_EQ(CopyHostMessage(&broken), nullptr);
    FreeHostMessage(copy);
    FreeHostMessage(m);
}

} // namespace
