/*
 * Runs a worker-thread base class through two small subclasses, one that blocks on the thread's
 * handle table and counts the signals of an extra event, and one that sleeps through a stop
 * request. Start takes the address of a dummy global as its data, and a refused start or a false
 * Init must leave the table empty. The test and the worker share atomics, and the polling loops
 * carry a deadline so that a stuck worker fails the test instead of hanging it. Both subclasses
 * join in their own destructor.
 */
#include "comm/BasicThread.h"

#include "platform/Clock.h"
#include "platform/Event.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// A worker with one extra event in slot 1 that counts its signals.
class CountingThread : public CBasicThread {
public:
    explicit CountingThread(bool initOk = true, bool returnAtOnce = false)
        : initOk_(initOk), returnAtOnce_(returnAtOnce)
    {
    }
    // The join has to happen here: once the base destructor runs, work, count and this class's Run
    // are already gone.
    ~CountingThread() override { StopAndWait(); }

    std::shared_ptr<plat::Event> work = plat::Event::Create(false);
    std::atomic<int> count{0};
    std::atomic<bool> ran{false};

protected:
    bool Init() override { return initOk_ && SetHandle(1, work); }
    int Run() override
    {
        ran = true;
        if (returnAtOnce_)
            return 0;
        while (!IsStopRequested()) {
            const int r = WaitTable(plat::kInfinite);
            // The stop flag is read again after the wait, so a work signal that arrives together
            // with a stop is not counted.
            if (IsStopRequested() || r == 0)
                break;
            if (r == 1)
                ++count;
        }
        return 0;
    }

private:
    bool initOk_;
    bool returnAtOnce_;
};

int g_data = 0;

TEST(BasicThread, StartRefusesNullData)
{
    CountingThread t;
    EXPECT_FALSE(t.Start(nullptr));
    EXPECT_EQ(t.GetHandleCount(), 0u);
    EXPECT_FALSE(t.GetHandle(0));
    EXPECT_FALSE(t.IsRunning());
}

TEST(BasicThread, FailedInitReleasesEverything)
{
    CountingThread t(false);
    EXPECT_FALSE(t.Start(&g_data));
    EXPECT_EQ(t.GetHandleCount(), 0u);
    EXPECT_FALSE(t.GetHandle(0));
    EXPECT_FALSE(t.ran);
}

TEST(BasicThread, SetHandleRefusals)
{
    CountingThread t;
    auto e = plat::Event::Create();
    ASSERT_TRUE(t.SetHandle(3, e));
    // The count is the number of occupied slots, not the highest index: slot 3 alone gives 1.
    EXPECT_EQ(t.GetHandleCount(), 1u);
    EXPECT_FALSE(t.SetHandle(10, plat::Event::Create()));      // slot 10
    EXPECT_FALSE(t.SetHandle(3, plat::Event::Create()));       // occupied
    EXPECT_FALSE(t.SetHandle(4, plat::Handle{}));              // invalid handle
    EXPECT_EQ(t.GetHandleCount(), 1u);
    EXPECT_EQ(t.GetHandle(3), e);
    EXPECT_FALSE(t.GetHandle(10));
}

TEST(BasicThread, RunsWaitsOnItsTableAndStops)
{
    CountingThread t;
    ASSERT_TRUE(t.Start(&g_data));
    EXPECT_EQ(t.GetHandleCount(), 2u);
    t.work->Set();
    const auto deadline = plat::GetTickCount64() + 10000;
    while (t.count.load() == 0 && plat::GetTickCount64() < deadline)
        plat::SleepMs(1);
    // One Set must wake the loop once; a signal that stayed set would drive the count past 1.
    EXPECT_EQ(t.count.load(), 1);
    EXPECT_TRUE(t.Stop());
    t.StopAndWait();
    EXPECT_TRUE(t.IsStopRequested());
    EXPECT_FALSE(t.IsRunning());
    EXPECT_EQ(t.GetHandleCount(), 0u);
}

TEST(BasicThread, RunReturningAtOnceSignalsDone)
{
    auto t = std::make_unique<CountingThread>(true, true);
    ASSERT_TRUE(t->Start(&g_data));
    const auto deadline = plat::GetTickCount64() + 10000;
    while (!t->HasFinished() && plat::GetTickCount64() < deadline)
        plat::SleepMs(1);
    ASSERT_TRUE(t->HasFinished());
    const auto before = plat::GetTickCount64();
    t.reset();
    EXPECT_LT(plat::GetTickCount64() - before, 900u);   // no 1000 ms wait
}

TEST(BasicThread, NeverStartedObjectIsDestroyedAtOnce)
{
    const auto before = plat::GetTickCount64();
    {
        CountingThread t;
        EXPECT_FALSE(t.Stop());   // nothing to signal
    }
    EXPECT_LT(plat::GetTickCount64() - before, 500u);
}

// A worker that ignores the stop event for a while is still joined: the
// object is never freed under it.
class StubbornThread : public CBasicThread {
public:
    ~StubbornThread() override { StopAndWait(); }
    std::atomic<bool> finished{false};

protected:
    bool Init() override { return true; }
    int Run() override
    {
        // Longer than two waits of 1000 ms, so a join that gives up after a second or two is
        // caught.
        plat::SleepMs(2300);
        finished = true;
        return 0;
    }
};

TEST(BasicThread, DestructorKeepsJoiningAStubbornWorker)
{
    std::atomic<bool>* flag = nullptr;
    auto t = std::make_unique<StubbornThread>();
    flag = &t->finished;
    ASSERT_TRUE(t->Start(&g_data));
    t->StopAndWait();
    // The flag lives inside the object, so it is read before reset frees it.
    EXPECT_TRUE(flag->load());
    t.reset();
}

}  // namespace
