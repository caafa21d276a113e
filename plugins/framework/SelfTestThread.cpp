/*
 * Runs a memory self test as a chain of messages that the thread posts to itself. The constructor
 * copies the regions out of the start payload, Create refuses to start without them, and OnInit
 * begins the first region. Each step message then makes one RunStep call, which waits, reports
 * progress and either posts the next step or moves on through StartNextRegion. When RunStep can
 * start no further region, Finish tells the control module and closes the report. report_ gates
 * what the host is sent, while the steps go on regardless of it.
 */
#include "plugins/framework/SelfTestThread.h"

#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"

#include <chrono>

namespace sim {
namespace {

constexpr std::uint32_t kProgressKind = 2;
constexpr int kPendingPollMs = 100;

} // namespace

CSelfTestThread::CSelfTestThread(IMsgDispatcher* dispatcher, CMsgThread* control, const std::uint8_t* payload,
                                 std::uint32_t length)
    : CMsgThread(dispatcher, kModuleSelfTest), control_(control)
{
    // Each early return leaves payloadOk_ false, which makes Create fail before a thread is
    // started.
    if (!payload || length < kSetupSize)
        return;
    regionCount_ = qb::comm::ReadLe32(payload);
    passCount_ = qb::comm::ReadLe32(payload + 4);
    errorMode_ = qb::comm::ReadLe32(payload + 8);
    option_ = qb::comm::ReadLe32(payload + 12);
    // The count comes from the wire: only regions the payload holds.
    if (regionCount_ == 0 || regionCount_ > (length - kSetupSize) / kRegionSize)
        return;
    // A payload of 40 bytes has room for (40 - 16) / 12 = 2 regions. The limit is found by
    // dividing because count * 12 could wrap in 32 bits and let a huge count through.
    regions_.resize(regionCount_);
    for (std::uint32_t i = 0; i < regionCount_; ++i) {
        const std::uint8_t* p = payload + kSetupSize + i * kRegionSize;
        regions_[i] = Region{qb::comm::ReadLe32(p), qb::comm::ReadLe32(p + 4), qb::comm::ReadLe32(p + 8)};
    }
    payloadOk_ = true;
}

bool CSelfTestThread::Create()
{
    if (!payloadOk_) {
        Trace("SelfTest: %u regions announced, the payload does not hold them\n", regionCount_);
        return false;
    }
    return CMsgThread::Create() && AttachToDispatcher();
}

std::uint32_t CSelfTestThread::StepsFor(const Region& r, std::uint32_t option)
{
    switch (r.kind) {
    case 2: case 3: case 5: case 6: case 8: break;
    default: return 0;
    }
    std::uint32_t multiplier = 1;
    // For example kind 3 with word1 0, word2 1 and option 0 takes 10 * 32 = 320 steps, 64 seconds
    // at the full step wait; with word1 7 or a nonzero option it takes 10.
    if (option == 0 && !(r.kind == 3 && r.word1 == 7)) {
        if (r.word2 == 1 || r.word2 == 2)
            multiplier = (r.kind == 3 || r.kind == 6) ? 32 : 16;
        else if (r.word2 == 5)
            multiplier = 5;
    }
    return 10 * multiplier;
}

bool CSelfTestThread::OnInit()
{
    // The first region's record and first step message go out before WaitInitialised is released.
    const bool ok = StartNextRegion();
    {
        std::lock_guard<std::mutex> lock(initLock_);
        initDone_ = true;
        initOk_ = ok;
    }
    initCv_.notify_all();
    return ok;
}

bool CSelfTestThread::WaitInitialised()
{
    std::unique_lock<std::mutex> lock(initLock_);
    // The wait is cut into 50 ms slices because a thread that ends without reaching OnInit would
    // never notify; initOk_ is still false then.
    while (!initDone_) {
        if (HasEnded())
            return initOk_;
        initCv_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return initOk_;
}

void CSelfTestThread::ResetRegionState()
{
    // Only the state of the current region is cleared. nextIndex_, passesBegun_ and pass_ must
    // survive, as they carry the test from one region to the next.
    total_ = done_ = 0;
    lastPercent_ = 0;
    reportedOnce_ = false;
    status_ = 0;
    haveRegion_ = false;
    current_ = Region{};
}

void CSelfTestThread::SendRecord(std::uint32_t status)
{
    // Bytes 20 to 31 of the record stay 0.
    std::uint8_t record[kRecordSize] = {};
    qb::comm::WriteLe32(record, current_.kind);
    qb::comm::WriteLe32(record + 4, current_.word1);
    qb::comm::WriteLe32(record + 8, current_.word2);
    qb::comm::WriteLe32(record + 12, status);
    qb::comm::WriteLe32(record + 16, pass_);
    HostMessage* m = NewHostMessage(HOST_CMD_MEM_SELF_TEST_RESULT, sizeof record, record);
    if (m)
        Post(kModuleHostLink, m);
}

bool CSelfTestThread::StartNextRegion()
{
    ResetRegionState();
    // A pass that has begun is always completed, and a pass count of 0 repeats without end. With 2
    // regions and 2 passes, regions 0, 1, 0, 1 run; then nextIndex_ is 0 and passesBegun_ is 2, so
    // the test is over.
    const bool more = nextIndex_ != 0 || passCount_ == 0 || passesBegun_ < passCount_;
    if (!more)
        return false;
    // Blocks this thread, checking every 100 ms, until PendingCount is down to 0, so the next
    // region's messages are not added to a backlog.
    while (PendingCount() > 0)
        plat::SleepMs(kPendingPollMs);
    if (nextIndex_ == 0)
        ++passesBegun_;
    pass_ = passesBegun_;
    current_ = regions_[nextIndex_];
    nextIndex_ = (nextIndex_ + 1) % regionCount_;
    haveRegion_ = true;
    if (report_) {
        SendRecord(kRegionStarted);
        SendProgress(kProgressKind, 0, 0);
    }
    total_ = StepsFor(current_, option_);
    // An unsupported kind returns false just like the end of the last pass, so the caller ends the
    // test and later regions are not run.
    if (total_ == 0) {
        status_ = kNotSupported;
        return false;
    }
    return PostThread(WM_APP_SELF_TEST_STEP);
}

bool CSelfTestThread::RunStep()
{
    if (done_ >= total_) {
        if (StartNextRegion())
            return true;
        Finish();
        return false;
    }
    ++done_;
    status_ = kRunning;
    SimulatedWait(kStepMs);   // the simulated memories always pass
    const std::uint32_t percent = static_cast<std::uint32_t>(static_cast<std::uint64_t>(done_) * 100 / total_);
    const std::uint64_t now = plat::GetTickCount64();
    // The last step is always reported; others need a higher percentage and 300 ms since the last
    // report. With 160 steps, step 1 is still 0 percent, step 2 gives 1 percent and the first
    // report, and step 4 gives 2 percent.
    if (done_ == total_ || (percent > lastPercent_ && (!reportedOnce_ || now - lastReportMs_ >= 300))) {
        lastPercent_ = percent;
        lastReportMs_ = now;
        reportedOnce_ = true;
        if (report_)
            SendProgress(kProgressKind, done_, total_);
    }
    // Posting the next step instead of looping lets messages already queued have their turn
    // between two steps.
    if (done_ < total_)
        return PostThread(WM_APP_SELF_TEST_STEP);
    // status_ is still kRunning here, so that is the status a completed region is reported with;
    // kFinished stands for the whole test.
    if (report_)
        SendRecord(status_);
    if (StartNextRegion())
        return true;
    Finish();
    return false;
}

void CSelfTestThread::Finish()
{
    // Clears current_ as well, so the closing record carries zeros for the region words and, with
    // pass_ reset below, for the pass.
    ResetRegionState();
    if (control_)
        control_->PostThread(WM_APP_TEST_THREAD_EXIT, 0, reinterpret_cast<std::intptr_t>(this));
    if (report_) {
        pass_ = 0;
        SendRecord(kFinished);
    }
}

bool CSelfTestThread::OnWindowsMessage(const ThreadMsg& m)
{
    if (m.message == WM_APP_SELF_TEST_STEP)
        return RunStep();
    // Any other message ends the test. (WM_QUIT, the control module's
    // cancel, ends the loop before it gets here: no "finished" record then,
    // the control module answers "cancelled".)
    Finish();
    return false;
}

bool CSelfTestThread::OnMessage(HostMessage* m)
{
    switch (m->command) {
    case HOST_CMD_MEM_SELF_TEST_GET_STATUS:
        // Also turns reporting back on after a disconnect, so a host that reconnects gets records
        // and progress again.
        report_ = true;
        if (haveRegion_)
            SendRecord(waitingForHost_ ? status_ : kStatusAnswer);
        break;
    case HOST_CMD_MEM_SELF_TEST_STOP:
        if (waitingForHost_ && HasValidPayload(m) && m->length >= 4) {
            waitingForHost_ = false;
            errorMode_ = PayloadWord(m, 0);
            if (errorMode_ == 1 || errorMode_ == 2) {
                if (done_ > 0)
                    --done_;   // the failing step again
                PostThread(WM_APP_SELF_TEST_STEP);
            } else if (errorMode_ == 3 || errorMode_ == 4) {
                if (!StartNextRegion()) {
                    Finish();
                    PostThread(WM_QUIT);
                }
            }
        }
        break;
    case HOST_CMD_INT_DISCONNECTED:
        // The test itself keeps stepping without a host; only its records and progress stop.
        report_ = false;
        errorMode_ = 1;
        break;
    default:
        break;
    }
    return true;
}

} // namespace sim
