/*
 * Starts worker threads, joins them with and without time-outs, and checks their exit codes and
 * the log lines they cause. Event gates hold a body open, so that the running state can be checked
 * without guessing at timing. LogCapture replaces the log sink for its lifetime and is declared
 * before the worker, so the worker has ended when the old sink returns. Plain variables written by
 * a body are read after Join, which orders the two threads.
 */
#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/WorkerThread.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Collects log lines while alive; Signal fires on the first line holding `wanted`.
class LogCapture {
public:
    // The sink keeps a pointer to this object, so the object must stay in place until the
    // destructor puts the previous sink back.
    explicit LogCapture(std::string wanted = {}) : wanted_(std::move(wanted))
    {
        previous_ = SetLogSink([this](LogLevel, const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(text);
            // An empty search text is found in every string, so without the first test a capture
            // with no wanted text would signal on its first line.
            if (!wanted_.empty() && text.find(wanted_) != std::string::npos)
                seen_->Set();
        });
    }
    // Runs before the members are destroyed, while the mutex and the lines that the sink uses
    // still exist.
    ~LogCapture() { SetLogSink(std::move(previous_)); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    Event& Seen() { return *seen_; }

private:
    std::string wanted_;
    std::shared_ptr<Event> seen_ = Event::Create();
    std::mutex mutex_;
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace

TEST(WorkerThread, RunsTheBodyAndJoins)
{
    WorkerThread worker;
    EXPECT_TRUE(worker.Join(0));   // never ran
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_FALSE(worker.HasFinished());

    auto go = Event::Create();
    std::atomic<bool> wasCurrent{false};
    std::string name;
    ASSERT_TRUE(worker.Start([&] {
        // Keeps the body from finishing before the IsRunning check on the test thread.
        go->Wait(kInfinite);
        wasCurrent = worker.IsCurrentThread();
        // The call needs room for 16 bytes, 15 characters and the terminator, and fails with a
        // smaller buffer.
        char buffer[32] = {};
        pthread_getname_np(pthread_self(), buffer, sizeof buffer);
        name = buffer;
        return 42;
    }, "qb-test-worker-long-name"));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_FALSE(worker.IsCurrentThread());
    go->Set();
    EXPECT_TRUE(worker.Join(kInfinite));
    EXPECT_TRUE(worker.HasFinished());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.ExitCode(), 42);
    EXPECT_TRUE(wasCurrent.load());
    EXPECT_EQ(name, "qb-test-worker-");   // cut to the system's 15 characters
}

TEST(WorkerThread, JoinTimesOutAndLogsTheName)
{
    LogCapture log;
    auto stop = Event::Create();
    WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] { return stop->Wait(kInfinite) ? 7 : 0; }, "slowpoke"));
    EXPECT_FALSE(worker.Join(0));
    EXPECT_FALSE(worker.Join(10));
    EXPECT_TRUE(worker.IsRunning());
    const auto lines = log.Lines();
    // Two joins ran out, so two lines are expected; the join that succeeds comes after this copy
    // was taken.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("slowpoke"), std::string::npos);
    stop->Set();
    EXPECT_TRUE(worker.Join(qbtest::kGenerousMs));
    EXPECT_EQ(worker.ExitCode(), 7);
}

TEST(WorkerThread, RefusesASecondStartWhileRunningButRestartsWhenFinished)
{
    auto stop = Event::Create();
    std::atomic<int> runs{0};
    WorkerThread worker;
    // The exit code is the number of the run, so the 2 at the end must come from the second run
    // and not be left over from the first.
    auto body = [&] { ++runs; stop->Wait(kInfinite); return runs.load(); };
    ASSERT_TRUE(worker.Start(body));
    EXPECT_FALSE(worker.Start(body));
    EXPECT_FALSE(worker.Start({}));
    stop->Set();
    ASSERT_TRUE(worker.Join(kInfinite));
    // Still 1: the refused starts did not run the body.
    EXPECT_EQ(runs.load(), 1);

    ASSERT_TRUE(worker.Start(body));   // stop is still set: returns at once
    ASSERT_TRUE(worker.Join(kInfinite));
    EXPECT_EQ(runs.load(), 2);
    EXPECT_EQ(worker.ExitCode(), 2);
}

TEST(WorkerThread, ABodyThatThrowsFinishesWithMinusOne)
{
    LogCapture log;
    WorkerThread worker;
    // The return type has to be written out because the body has no return statement to deduce int
    // from.
    ASSERT_TRUE(worker.Start([]() -> int { throw std::runtime_error("boom"); }, "thrower"));
    ASSERT_TRUE(worker.Join(kInfinite));
    EXPECT_EQ(worker.ExitCode(), -1);
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("thrower"), std::string::npos);
    EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST(WorkerThread, DestructorWaitsForARunningWorkerAndLogsOnce)
{
    LogCapture log("still running");
    auto stop = Event::Create();
    std::atomic<bool> bodyDone{false};
    // Releases the worker only once the destructor has logged (after 1 s).
    std::thread releaser([&] {
        // The destructor's log line sets this event, which frees the body, which lets the
        // destructor return. A destructor that waited without logging would hang the test.
        log.Seen().Wait(kInfinite);
        stop->Set();
    });
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.Start([&] {
            stop->Wait(kInfinite);
            bodyDone = true;
            return 0;
        }, "lingerer"));
    }
    EXPECT_TRUE(bodyDone.load());
    releaser.join();
    const auto lines = log.Lines();
    // One line for the whole wait, not one for each attempt.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("lingerer"), std::string::npos);
}
