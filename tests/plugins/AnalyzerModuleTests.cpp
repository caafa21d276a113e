// The analyzer, protocol checker and statistics modules on a dispatcher of
// their own, with recording stand-ins for the host link (module 0) and the
// control module (5): byte statuses, the run handshake, absent siblings,
// injected interrupts, and list replies that the host link still holds
// while a run rebuilds the trace memory.

#include "AnalyzerTestSupport.h"
#include "SimTestSupport.h"

#include "plugins/framework/BoardState.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/Analyzer.h"
#include "plugins/simulator/AnalyzerHW.h"
#include "plugins/simulator/AnalyzerSetup.h"
#include "plugins/simulator/common/Bat.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/common/Statistics.h"
#include "plugins/simulator/StatisticsHW.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

using namespace sim;

struct Got {
    std::uint16_t command = 0;
    std::vector<std::uint8_t> payload;
    // Reads the payload as little-endian 32-bit words: word 2 starts at byte 8.
    std::uint32_t Word(std::size_t i) const { return simtest::Le32(payload, 4 * i); }
};

// Records what reaches its slot; can hold one command until released,
// copying the payload only afterwards.
class Recorder : public CMsgThread {
public:
    Recorder(IMsgDispatcher* d, int id) : CMsgThread(d, id) {}
    // The thread has to stop before the members go, since OnMessage uses the mutex and the list.
    // After TearDown this is a second Quit.
    ~Recorder() override { Quit(); }
    const char* GetName() const override { return "Recorder"; }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    // Copying the payload after the hold is what makes the borrowed-reply test work: if the sender
    // rewrote its memory during the hold, the copy would show the new contents.
    bool OnMessage(HostMessage* m) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (m->command == holdCommand_ && holding_) {
            held_ = true;
            cv_.notify_all();
            // The wait gives up the mutex, so Unhold, All and the other methods still work while
            // this thread is held. Later messages stay in its queue.
            cv_.wait(lock, [this] { return !holding_; });
        }
        got_.push_back(Got{m->command, std::vector<std::uint8_t>(m->payload, m->payload + m->length)});
        cv_.notify_all();
        return true;
    }
    void Send(int target, std::uint16_t command, std::vector<std::uint32_t> words = {})
    {
        ASSERT_TRUE(PostWords(target, command, words.data(), static_cast<std::uint32_t>(words.size())));
    }
    void SendBytes(int target, std::uint16_t command, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_TRUE(Post(target, NewHostMessage(command, static_cast<std::uint32_t>(bytes.size()), bytes.data())));
    }
    // Waits until a message satisfies pred; returns it.
    Got WaitFor(const std::function<bool(const Got&)>& pred, int ms = simtest::kReplyWait)
    {
        // seen_ is a cursor into the list. A match moves it just past the matched message, so
        // anything skipped on the way cannot be waited for later: after waiting for the second of
        // two messages, a wait for the first times out. With no match the cursor stays. The
        // predicate runs under the mutex and must not call back into the recorder.
        std::unique_lock<std::mutex> lock(mutex_);
        Got found;
        const bool ok = cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (std::size_t i = seen_; i < got_.size(); ++i)
                if (pred(got_[i])) {
                    found = got_[i];
                    seen_ = i + 1;
                    return true;
                }
            return false;
        });
        // A time-out is recorded as a test failure, but the caller carries on with an empty
        // message.
        EXPECT_TRUE(ok) << "nothing arrived";
        return found;
    }
    Got WaitCommand(std::uint16_t command, int ms = simtest::kReplyWait)
    {
        return WaitFor([command](const Got& g) { return g.command == command; }, ms);
    }
    // Returns the whole history, including what WaitFor has passed over.
    std::vector<Got> All()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return got_;
    }
    // Call this before sending the request, or the reply may already be recorded when the hold
    // begins.
    void Hold(std::uint16_t command)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holdCommand_ = command;
        holding_ = true;
    }
    // held_ is not cleared by Unhold, so for a second hold on the same recorder this would return
    // at once.
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return cv_.wait_for(lock, std::chrono::seconds(20), [this] { return held_; });
    }
    void Unhold()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        cv_.notify_all();
    }
    void Quit()
    {
        // A held thread cannot get to the quit message, so the hold has to end first.
        Unhold();
        PostThread(WM_QUIT);
        Stop(20000);
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Got> got_;
    std::size_t seen_ = 0;
    std::uint16_t holdCommand_ = 0;
    bool holding_ = false;
    bool held_ = false;
};

class AnalyzerModules : public ::testing::Test {
protected:
    // Called by each test instead of SetUp, so that a test can choose the bus and leave out the
    // checker or the statistics. The start parameters come first because the bus mode and the
    // checker's file depend on them. The recorders start before the modules, so the statuses that
    // the modules send on starting are recorded.
    void Board(int busType, bool checker = true, bool statistics = true)
    {
        folder_ = simtest::MakeDataFolder();
        SetStartParameters(busType, false, folder_.c_str(), folder_.c_str(), folder_.c_str());
        CBoardState::Instance().RefreshBusMode();
        ASSERT_TRUE(host_.Create() && host_.Start());
        ASSERT_TRUE(control_.Create() && control_.Start());
        analyzer_ = std::make_unique<CAnalyzer>(&dispatcher_, &analyzerHw_, &handshake_);
        ASSERT_TRUE(analyzer_->Create() && analyzer_->Start());
        if (checker) {
            batHw_.Load(folder_, CBoardState::Instance().BusMode());
            bat_ = std::make_unique<CBat>(&dispatcher_, &batHw_, &handshake_);
            ASSERT_TRUE(bat_->Create() && bat_->Start());
        }
        if (statistics) {
            statistics_ = std::make_unique<CStatistics>(&dispatcher_, &statisticsHw_, &handshake_);
            ASSERT_TRUE(statistics_->Create() && statistics_->Start());
        }
    }
    void TearDown() override
    {
        // The modules stop before the recorders, which can still take what a module posts while it
        // ends. Pointers to modules that Board left out are null and are skipped.
        for (CMsgThread* m : std::initializer_list<CMsgThread*>{analyzer_.get(), bat_.get(), statistics_.get()})
            if (m) {
                m->PostThread(WM_QUIT);
                m->Stop(20000);
            }
        analyzer_.reset();
        bat_.reset();
        statistics_.reset();
        host_.Quit();
        control_.Quit();
    }
    // The third argument sets the trigger sample, counted back from the end: sample = depth - word
    // - 1. For depth 2000 and word 999 that is sample 1000. The wait for the reply also moves the
    // host's cursor past it.
    void SendSetup(std::uint32_t mode, std::uint32_t depth, std::uint32_t word)
    {
        host_.SendBytes(kModuleAnalyzer, HOST_CMD_ANALYZER_SETUP, simtest::SetupImage(mode, depth, word));
        EXPECT_EQ(host_.WaitCommand(HOST_CMD_ANALYZER_SETUP).Word(0), 0u);
    }
    // Skips other messages, and analyzer statuses with other values, up to the next one with this
    // value. Two calls with the same value need two messages.
    Got Status(std::uint32_t value)
    {
        return host_.WaitFor([value](const Got& g) { return g.command == HOST_CMD_ANALYZER_STATUS && g.Word(0) == value; });
    }

    // Members are destroyed from the bottom up, so the dispatcher, the semaphore and the hardware
    // objects outlive the modules that hold pointers to them.
    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
    plat::Semaphore handshake_{0, 0x7FFFFFFF};
    Recorder host_{&dispatcher_, kModuleHostLink};
    Recorder control_{&dispatcher_, kModuleControl};
    CAnalyzerHW analyzerHw_;
    CBatHW batHw_;
    CStatisticsHW statisticsHw_;
    std::unique_ptr<CAnalyzer> analyzer_;
    std::unique_ptr<CBat> bat_;
    std::unique_ptr<CStatistics> statistics_;
    std::string folder_;
};

std::vector<std::uint32_t> ByteStatuses(const std::vector<Got>& all)
{
    // Packs both words into one number so that a list can be searched by value: words 1 and 102
    // become 1102. This is unambiguous while the second word stays below 1000.
    std::vector<std::uint32_t> out;
    for (const Got& g : all)
        if (g.command == HOST_CMD_INT_BYTE_STATUS)
            out.push_back(g.Word(0) * 1000 + g.Word(1));
    return out;
}

TEST_F(AnalyzerModules, FullRunReleasesTheHandshakeTwiceAndReportsEveryModule)
{
    Board(1);
    simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 300);
    SendSetup(1, 1000, 499);
    host_.Send(kModuleAnalyzer, HOST_CMD_RUN, {0x15, 0});
    // The statistics status ends the run, so once it is here the statuses of the other modules are
    // in the list too, and the releases have been given.
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 0u);
    // Every release was taken: nothing is left on the semaphore.
    EXPECT_FALSE(handshake_.TryAcquire());
    // Each entry is the command times ten plus the status: 4010 is command 401 with status 0, and
    // 2023 is command 202 with status 3. The checker reports first, then the analyzer goes through
    // 1, 2 and 3, and the statistics come last.
    std::vector<std::uint32_t> order;
    for (const Got& g : host_.All())
        if (g.command == HOST_CMD_PCHK_STATUS || g.command == HOST_CMD_ANALYZER_STATUS ||
            g.command == HOST_CMD_STATISTICS_STATUS)
            order.push_back(g.command * 10u + g.Word(0));
    EXPECT_EQ(order, (std::vector<std::uint32_t>{4010, 2021, 2022, 2023, 6010}));
    // Start statuses of the three threads, then checker start, analyzer
    // loaded, statistics start.
    control_.WaitFor([](const Got& g) { return g.command == HOST_CMD_INT_BYTE_STATUS && g.Word(1) == 202; });
    const auto statuses = ByteStatuses(control_.All());
    // A value that is missing gives the list's size. The three comparisons in a row therefore also
    // prove that 1102, 2 and 3202 are present, because the last of them must lie below the size.
    auto at = [&](std::uint32_t v) {
        return std::find(statuses.begin(), statuses.end(), v) - statuses.begin();
    };
    EXPECT_LT(at(1), static_cast<std::ptrdiff_t>(statuses.size()));
    EXPECT_LT(at(1102), at(2));
    EXPECT_LT(at(2), at(3202));
    EXPECT_LT(at(3202), static_cast<std::ptrdiff_t>(statuses.size()));
}

TEST_F(AnalyzerModules, RunCompletesWithoutCheckerAndStatistics)
{
    // With both siblings left out, no thread exists that could release the handshake for the
    // analyzer.
    Board(1, false, false);
    simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 300);
    SendSetup(1, 1000, 499);
    const std::uint64_t start = plat::GetTickCount64();
    host_.Send(kModuleAnalyzer, HOST_CMD_RUN, {0x15, 0});
    Status(3);
    // Nobody to wait for: far below the handshake's time-out.
    EXPECT_LT(plat::GetTickCount64() - start, 2000u);
    host_.Send(kModuleAnalyzer, HOST_CMD_HALT, {0x15, 0});
    // The cursor is already past the run's own 3, so this needs a new status in answer to the
    // halt.
    Status(3);
}

TEST_F(AnalyzerModules, InjectedInterruptsInDeferredModeBuildThePerSampleTable)
{
    Board(1);
    const auto script = simtest::WriteTrace(folder_, simdata::kPci, 2, 50, 2000);
    SendSetup(2, 2000, 999);   // the file's depth and trigger: its records as they are
    ASSERT_EQ(script.trigger, 1000u);
    host_.Send(kModuleAnalyzer, HOST_CMD_ANALYZER_110);
    host_.Send(kModuleAnalyzer, HOST_CMD_RUN, {1, 0});
    // The run's status has to be in before the interrupts are injected, or they could reach the
    // module ahead of the run. Waiting after each one keeps their order fixed as well.
    Status(3);
    analyzer_->OnInterrupt(1);   // trigger
    Status(2);
    analyzer_->OnInterrupt(2);   // completion
    Status(3);
    // Waits for the completion to reach the control module before any trace data is asked for.
    control_.WaitFor([](const Got& g) { return g.command == HOST_CMD_INT_BYTE_STATUS && g.Word(1) == 5; });
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_302);
    // In this mode the list request is answered with a bare zero word.
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_TRACE_302).payload, std::vector<std::uint8_t>(4, 0));
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_315, {1000, 1009});
    const Got timed = host_.WaitCommand(HOST_CMD_TRACE_315);
    // The range includes both ends, so 1000 to 1009 is 10 records after a 16-byte header. A record
    // is 40 bytes, 8 for the time and 32 for the sample, which makes 416 bytes.
    ASSERT_EQ(timed.payload.size(), 16u + 10 * 40);
    EXPECT_EQ(timed.Word(2), 1000u);
    EXPECT_EQ(timed.Word(3), 1009u);
    // Time-base 1 times: sample p holds the time before its own delta.
    const std::uint64_t triggerTime = script.times[script.trigger] / script.timeBase;
    for (std::uint32_t i = 0; i < 10; ++i) {
        const std::uint32_t p = 1000 + i;
        const std::uint64_t before = script.times[p - 1] / script.timeBase;
        // The times are relative to the trigger, and those before it are negative. For p = 1000
        // the unsigned subtraction wraps to the same 64 bits as the signed result, so the
        // comparison still holds.
        EXPECT_EQ(simtest::Le64(timed.payload, 16 + 40 * i), before - triggerTime) << p;
        EXPECT_EQ(0, std::memcmp(timed.payload.data() + 16 + 40 * i + 8, script.samples[p].data(), 32)) << p;
    }
    // The end is cut to the last sample, 1999, which again leaves 10 records.
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_315, {1990, 5000});
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_TRACE_315).payload.size(), 16u + 10 * 40);
    // Back to immediate mode: 3 becomes 0.
    host_.Send(kModuleAnalyzer, HOST_CMD_ANALYZER_111);
    // The mode change is checked through a status asked for here, sent after it to the same
    // module.
    host_.Send(kModuleAnalyzer, HOST_CMD_ANALYZER_STATUS);
    Status(0);
}

TEST_F(AnalyzerModules, VmeBusErrorInterruptGoesToTheHost)
{
    Board(3, false, false);
    // Bit 0x80 reports the bus signal as on and 0x100 as off; the host sees them as 1 and 0.
    analyzer_->OnInterrupt(0x80);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_BUS_RESET).Word(0), 1u);
    analyzer_->OnInterrupt(0x100);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_BUS_RESET).Word(0), 0u);
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_311, {1});
    // The test waits for no reply to 311 itself. The status request queued behind it serves as a
    // fence: when its answer arrives, 311 has been handled and the flags can be read.
    host_.Send(kModuleAnalyzer, HOST_CMD_ANALYZER_STATUS);
    Status(0);
    EXPECT_EQ(CBoardState::Instance().BusModeFlags() & 8u, 8u);
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_311, {0});
    host_.Send(kModuleAnalyzer, HOST_CMD_ANALYZER_STATUS);
    Status(0);
    EXPECT_EQ(CBoardState::Instance().BusModeFlags() & 8u, 0u);
}

// A list reply that the host link still holds keeps its contents: the next
// run's rebuild waits for it.
TEST_F(AnalyzerModules, RebuildWaitsForListRepliesStillWithTheHostLink)
{
    Board(1, false, false);
    const auto first = simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 3000);
    const auto second = simtest::WriteTrace(folder_, simdata::kPci, 1, 100, 2000);
    // If both files gave the same list, the test could not tell an overwritten reply from one that
    // was kept.
    ASSERT_NE(first.transactions, second.transactions);
    // Each setup asks for its file's depth and trigger sample.
    ASSERT_EQ(first.trigger, 1500u);
    ASSERT_EQ(second.trigger, 1800u);
    // Picks the first file: 3000 - 1499 - 1 is its trigger sample, 1500. The later setup with 2000
    // and 199 gives 1800, the trigger of the second.
    SendSetup(1, 3000, 1499);
    host_.Send(kModuleAnalyzer, HOST_CMD_RUN, {1, 0});
    Status(3);
    host_.Hold(HOST_CMD_TRACE_302);
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_302);
    ASSERT_TRUE(host_.WaitHeld());
    // The one borrowed reply is the list that the recorder is holding, not yet copied.
    EXPECT_EQ(analyzer_->BorrowedReplies(), 1);
    // The end trace next; the answers queue up behind the held reply.
    host_.SendBytes(kModuleAnalyzer, HOST_CMD_ANALYZER_SETUP, simtest::SetupImage(1, 2000, 199));
    // Neither this run nor the setup before it can be waited for yet, because the held recorder
    // thread would not record their answers. That is why the setup is sent directly and not
    // through SendSetup.
    host_.Send(kModuleAnalyzer, HOST_CMD_RUN, {1, 0});
    // Gives a rebuild that did not wait enough time to overwrite the list. The count below shows
    // that the reply is still out.
    plat::SleepMs(300);
    EXPECT_EQ(analyzer_->BorrowedReplies(), 1);
    host_.Unhold();
    const Got list = host_.WaitCommand(HOST_CMD_TRACE_302);
    // The copy was made after the release, so finding the first file's entries proves that the
    // memory was untouched up to then.
    EXPECT_EQ(simtest::Entries(list.payload), first.transactions);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_ANALYZER_SETUP).Word(0), 0u);
    Status(3);
    host_.Send(kModuleAnalyzer, HOST_CMD_TRACE_302);
    EXPECT_EQ(simtest::Entries(host_.WaitCommand(HOST_CMD_TRACE_302).payload), second.transactions);
    // The reply goes back once the host link has handled it.
    for (int i = 0; i < 500 && analyzer_->BorrowedReplies() != 0; ++i)
        plat::SleepMs(10);
    // Polled for up to 5 seconds because the recorder notes a message before its handler returns,
    // so the wait above can end while the reply is still on loan.
    EXPECT_EQ(analyzer_->BorrowedReplies(), 0);
}

TEST_F(AnalyzerModules, StatisticsPauseOnlyWithPatternsAndAlwaysRelease)
{
    // No checker and no analyzer run takes part, so the releases on the semaphore come from the
    // statistics commands sent here.
    Board(1, false);
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_605);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 0u);
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_607);
    // Taking the release each time leaves the count at zero, so the next wait proves that the next
    // command released too, whether or not it paused anything.
    ASSERT_TRUE(handshake_.Wait(5000));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_STATUS);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 0u);   // no patterns: not paused
    // The image is 268 bytes of header, with the pattern count at byte 264, and then 400 bytes for
    // each pattern: 1068 bytes for two.
    std::vector<std::uint8_t> patterns(268 + 2 * 400, 0);
    qb::comm::WriteLe32(patterns.data() + 264, 2);
    // One byte short of what its count asks for, which is enough to have the whole image refused.
    host_.SendBytes(kModuleStatistics, HOST_CMD_STATISTICS_604, std::vector<std::uint8_t>(patterns.begin(), patterns.end() - 1));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_607);   // a short 604 stored nothing
    ASSERT_TRUE(handshake_.Wait(5000));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_STATUS);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 0u);
    host_.SendBytes(kModuleStatistics, HOST_CMD_STATISTICS_604, patterns);
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_607);
    ASSERT_TRUE(handshake_.Wait(5000));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_STATUS);
    // Status 4 is the paused state, reached now that patterns are stored. Command 608 below brings
    // it back to 0.
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 4u);
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_608);
    ASSERT_TRUE(handshake_.Wait(5000));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_STATUS);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 0u);
    // A pattern count above 8 keeps 8 blocks.
    std::vector<std::uint8_t> many(268 + 8 * 400, 0);
    // The count says 12 while the data holds 8 blocks. The pause that follows shows that the image
    // was accepted, where taking the count literally would have made it too short.
    qb::comm::WriteLe32(many.data() + 264, 12);
    host_.SendBytes(kModuleStatistics, HOST_CMD_STATISTICS_604, many);
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_607);
    ASSERT_TRUE(handshake_.Wait(5000));
    host_.Send(kModuleStatistics, HOST_CMD_STATISTICS_STATUS);
    EXPECT_EQ(host_.WaitCommand(HOST_CMD_STATISTICS_STATUS).Word(0), 4u);
}

TEST(AnalyzerSetup, ImageRulesAndTriggerOutput)
{
    SetStartParameters(1, false, "/tmp/", "/tmp/", "/tmp/");
    CAnalyzerHW hw;
    CSetup setup(&hw);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::uint32_t result;
        bool stop;
        std::uint16_t stopIndex;
    } cases[] = {
        {"two stop states", simtest::SetupImage(1, 500, 9, {{18, {}}, {1, {0, 2}}, {18, {1}}}), 0, true, 2},
        {"one stop state", simtest::SetupImage(1, 500, 9, {{18, {}}, {3, {}}}), 0, true, 0},
        {"none", simtest::SetupImage(1, 500, 9, {{3, {}}}), 0, false, 0},
        {"no states", simtest::SetupImage(1, 500, 9, {}), 1, false, 0},
        {"target beyond", simtest::SetupImage(1, 500, 9, {{18, {1}}}), 1, false, 0},
        {"mode 3", simtest::SetupImage(3, 500, 9), 1, false, 0},
        {"patterns and words", simtest::SetupImage(2, 500, 9, {{18, {}}}, 3, 7), 0, true, 0},
    };
    // States that begin with 18 are the stop states. With two of them, at 0 and 2, the last one
    // wins and the index is 2. In the refused case with a target, state 0 points to state 1 in a
    // list of one, so the target does not exist and no stop state is reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the 500 below must come from this Apply and not from the
        // one before.
        hw.depth = 0;
        EXPECT_EQ(setup.Apply(c.image.data(), static_cast<std::uint32_t>(c.image.size())), c.result);
        EXPECT_EQ(setup.HasStopState(), c.stop);
        // The index has a meaning only when a stop state was found.
        if (c.stop) {
            EXPECT_EQ(setup.StopStateIndex(), c.stopIndex);
        }
        EXPECT_EQ(hw.depth, 500u);   // the header reaches the hardware even when refused
        if (c.result == 0) {
            // The register takes the setup word plus one: 9 becomes 10.
            EXPECT_EQ(hw.registers[12], 10u);
        }
    }
    // Shorter than its header: nothing changes.
    const auto image = simtest::SetupImage(1, 700, 9);
    // 39 bytes is one less than the 40-byte header. The depth of 700 in the image must not get
    // through, so the hardware keeps 500.
    EXPECT_EQ(setup.Apply(image.data(), 39), 1u);
    EXPECT_EQ(hw.depth, 500u);
    // Output code from header word 4 unless 103 chose a mode.
    auto withOutput = [](std::uint32_t word4) {
        auto i = simtest::SetupImage(1, 500, 9);
        // Header word 4 starts at byte 16.
        qb::comm::WriteLe32(i.data() + 16, word4);
        return i;
    };
    // The output code sits in bits 24 to 26 of the second control word.
    auto code = [&hw] { return (hw.control[1] >> 24) & 7u; };
    auto apply = [&setup](const std::vector<std::uint8_t>& i) {
        return setup.Apply(i.data(), static_cast<std::uint32_t>(i.size()));
    };
    EXPECT_EQ(apply(withOutput(1)), 0u);
    EXPECT_EQ(code(), 1u);
    EXPECT_EQ(apply(withOutput(2)), 0u);
    EXPECT_EQ(code(), 0u);
    EXPECT_EQ(apply(withOutput(7)), 0u);
    EXPECT_EQ(code(), 2u);
    // A chosen mode overrides the header: word 4 is 1 in the next image, yet the code becomes 3.
    setup.SetTriggerOutput(2, 1);
    EXPECT_EQ(apply(withOutput(1)), 0u);
    EXPECT_EQ(code(), 3u);
    setup.SetTriggerOutput(0, 0);
    // Going back to mode 0 takes effect without another Apply. The code returns to 1, which
    // follows from the word 4 of the last image.
    EXPECT_EQ(code(), 1u);
    EXPECT_EQ(apply(withOutput(2)), 0u);
    EXPECT_EQ(code(), 0u);
    // Both start at 9, so a value that was not written would show.
    std::uint32_t mode = 9, enable = 9;
    setup.ReadTriggerOutput(&mode, &enable);
    EXPECT_EQ(mode, 0u);
    EXPECT_EQ(enable, 0u);
}

TEST(CheckerSamples, RowsFromTheFile)
{
    const std::string folder = simtest::MakeDataFolder();
    const std::string longLine(120, '1');
    // The blank line and the one without numbers give no row. In the line after them 400 and -1
    // are out of range and are dropped, which leaves 47. The 5 at the end is not reached.
    simtest::WriteText(folder, "PCI/PCI.pcs", "3 12\n\nnone\n47 400 -1\n383\n" + longLine + "\n5\n");
    CBatHW hw;
    hw.Load(folder, 0);
    EXPECT_EQ(hw.fromFile, 1u);
    ASSERT_EQ(hw.rowCount, 3u);   // the long line ends the file
    // Bit n goes to byte n / 8 at position n % 8: 3 is bit 3 of byte 0, 0x08, and 12 is bit 4 of
    // byte 1, 0x10. 383 is the top bit of byte 47.
    EXPECT_EQ(hw.rows[0][0], 0x08);
    EXPECT_EQ(hw.rows[0][1], 0x10);
    EXPECT_EQ(hw.rows[1][5], 0x80);
    EXPECT_EQ(hw.rows[2][47], 0x80);
    EXPECT_EQ(hw.state, 2u);
    CBatHW missing;
    missing.Load(folder, 1);
    // There is no file for this bus yet, so the rows come from the built-in default.
    EXPECT_EQ(missing.fromFile, 0u);
    EXPECT_EQ(missing.rowCount, 100u);
    EXPECT_EQ(missing.ruleBytes, 9u);
    // The generator's rows are the rows the board takes.
    for (int bus = 0; bus <= 2; ++bus) {
        SCOPED_TRACE(bus);
        const simdata::CheckerScript script = simdata::BuildCheckerScript(bus);
        simtest::WriteText(folder, simdata::CheckerFileName(bus), script.text);
        CBatHW generated;
        generated.Load(folder, static_cast<std::uint32_t>(bus));
        ASSERT_EQ(generated.rowCount, script.rows.size());
        for (std::size_t r = 0; r < script.rows.size(); ++r) {
            std::uint8_t expected[CBatHW::kRowBytes] = {};
            for (int n : script.rows[r])
                expected[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
            // Compares whole rows, zero bytes included, so a stray bit fails as surely as a
            // missing one.
            EXPECT_EQ(0, std::memcmp(generated.rows[r], expected, sizeof expected)) << r;
        }
    }
}

TEST(ChartSamples, ReplayOfTheGeneratedChart)
{
    const std::string folder = simtest::MakeDataFolder();
    for (int bus = 0; bus <= 2; ++bus) {
        SCOPED_TRACE(bus);
        const auto chart = simdata::BuildChartScript(bus, 1, 3);
        simtest::WriteBytes(folder, simdata::ChartFileName(bus, 1), simdata::ChartFileImage(bus, chart));
        CStatisticsHW hw;
        ASSERT_TRUE(hw.OpenChart(folder, static_cast<std::uint32_t>(bus), 1));
        EXPECT_EQ(hw.SampleCount(), 3u);
        // Ticks run round the three samples: 3 reads sample 0 again and 7 reads sample 1.
        for (std::uint32_t tick : {0u, 1u, 2u, 3u, 7u}) {
            ASSERT_TRUE(hw.ReadSample(tick, chart.counters));
            for (std::uint32_t k = 0; k < chart.counters; ++k)
                ASSERT_EQ(hw.Counter(static_cast<int>(k)), static_cast<std::uint32_t>(chart.samples[tick % 3][k]));
        }
    }
    CStatisticsHW none;
    EXPECT_FALSE(none.OpenChart(folder, 2, 2));   // VME has no third chart
    // No chart was opened on this object, so there is nothing to read from.
    EXPECT_FALSE(none.ReadSample(0, 64));
    // A chart whose samples the file does not hold keeps the counters.
    auto chart = simdata::BuildChartScript(0, 0, 4);
    auto image = simdata::ChartFileImage(0, chart);
    // Keeps the 702 bytes ahead of the samples and two of the four samples, each 55 counters of 8
    // bytes: 702 + 880 = 1582 bytes.
    image.resize(702 + 55 * 8 * 2);
    simtest::WriteBytes(folder, "PCI/PciXfer.sch", image);
    CStatisticsHW cut;
    ASSERT_TRUE(cut.OpenChart(folder, 0, 0));
    ASSERT_TRUE(cut.ReadSample(1, 55));
    EXPECT_FALSE(cut.ReadSample(2, 55));
    // The failed read of sample 2 must leave the counters of sample 1 in place.
    EXPECT_EQ(cut.Counter(5), static_cast<std::uint32_t>(chart.samples[1][5]));
}

// A setup's sample period: each replayed sample adds up as many 100 ms
// samples of the file in a row as the period's clocks (setup word 0) hold,
// sample j those from j x that many on, round the file; a sum past 32 bits
// stays at 0xFFFFFFFF.
TEST(ChartSamples, ReplayAddsUpTheSetupsPeriod)
{
    const std::string folder = simtest::MakeDataFolder();
    const auto chart = simdata::BuildChartScript(0, 1, 7);
    simtest::WriteBytes(folder, simdata::ChartFileName(0, 1), simdata::ChartFileImage(0, chart));
    // Counter 1 holds the clocks of one 100 ms sample. With a clock of 15000 ps that is
    // 100000000000 / 15000, cut to 6666666.
    const std::uint64_t tenth = chart.samples[0][1];
    ASSERT_EQ(tenth, 100000000000ull / 15000);
    struct Case {
        std::uint32_t clocks, step;
    };
    // The period is divided by one sample's clocks and rounded down, so five samples and 3 clocks
    // still give 5. A period one clock short of a sample gives 1 and not 0, so a replay adds up at
    // least one sample.
    for (const Case c : {Case{std::uint32_t(tenth), 1}, Case{std::uint32_t(tenth * 5 + 3), 5},
                         Case{std::uint32_t(tenth - 1), 1}, Case{std::uint32_t(tenth * 300), 300}}) {
        SCOPED_TRACE(c.clocks);
        CStatisticsHW hw;
        ASSERT_TRUE(hw.OpenChart(folder, 0, 1));
        std::uint8_t setup[16] = {};
        qb::comm::WriteLe32(setup, c.clocks);
        std::uint32_t status = 0;
        hw.ApplySetup(setup, &status);
        EXPECT_EQ(hw.SamplesPerPeriod(chart.counters), c.step);
        for (std::uint32_t j : {0u, 1u, 4u}) {
            ASSERT_TRUE(hw.ReplaySample(j, chart.counters));
            for (std::uint32_t k = 0; k < chart.counters; ++k) {
                std::uint64_t sum = 0;
                for (std::uint64_t i = 0; i < c.step; ++i)
                    sum += chart.samples[(std::uint64_t(j) * c.step + i) % 7][k] & 0xFFFFFFFFu;
                ASSERT_EQ(hw.Counter(static_cast<int>(k)), std::uint32_t(std::min<std::uint64_t>(sum, 0xFFFFFFFFu)))
                    << "sample " << j << " counter " << k;
            }
        }
    }
}

} // namespace
