/*
 * Runs a subclass's Run on a worker thread and steers it through two events: slot 0 of the handle
 * table asks the worker to stop, and the done event tells the owner that Run has returned. Start
 * makes both, calls Init and then launches the worker. StopAndWait signals, waits, joins and only
 * then empties the table, which leaves the object ready for another Start.
 */
#include "comm/BasicThread.h"

#include "platform/Log.h"

#include <exception>

CBasicThread::CBasicThread(std::string threadName) : threadName_(std::move(threadName)) {}

CBasicThread::~CBasicThread()
{
    StopAndWait();
}

bool CBasicThread::Start(void* data)
{
    if (data == nullptr || worker_.IsRunning())
        return false;

    // A previous run of this object has ended: join it before starting anew.
    if (worker_.HasFinished())
        worker_.Join(plat::kInfinite);
    ReleaseTable();
    // Data, stop flag and slot 0 are set before Init runs, so Init can call GetData and finds slot
    // 0 already taken.
    data_ = data;
    stopFlag_.store(0, std::memory_order_release);

    try {
        std::shared_ptr<plat::Event> stop = plat::Event::Create(true, false);
        doneEvent_ = plat::Event::Create(true, false);
        SetHandle(0, stop);
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "%s: cannot create its events: %s", threadName_.c_str(), e.what());
        ReleaseTable();
        return false;
    }

    bool ok = false;
    try {
        ok = Init();
    } catch (const std::exception& e) {
        plat::LogF(plat::LogLevel::Error, "%s: initialisation failed: %s", threadName_.c_str(), e.what());
        ok = false;
    }
    if (ok) {
        // The worker's lambda holds its own reference to the done event, so Set has a live object
        // even if ReleaseTable has dropped the member.
        std::shared_ptr<plat::Event> done = doneEvent_;
        ok = worker_.Start(
            [this, done]() {
                const int result = Run();
                done->Set();
                return result;
            },
            threadName_);
    }
    if (!ok) {
        // Also drops whatever Init put in the table, so a later Start finds the slots empty.
        ReleaseTable();
        return false;
    }
    return true;
}

bool CBasicThread::Stop()
{
    bool signalled = false;
    if (handleCount_ > 0 && table_[0]) {
        if (auto* stop = dynamic_cast<plat::Event*>(table_[0].get()))
            signalled = stop->Set();
    }
    stopFlag_.store(1, std::memory_order_release);
    return signalled;
}

void CBasicThread::StopAndWait()
{
    if (worker_.IsRunning())
        Stop();
    // Without a done event no run is pending, so the timed waits are skipped.
    bool done = !doneEvent_;
    if (doneEvent_) {
        done = doneEvent_->Wait(1000);
        if (!done && Stop())
            done = doneEvent_->Wait(1000);
    }
    // A thread cannot join itself, so a call made on the worker skips the join.
    if (!worker_.IsCurrentThread()) {
        if (!done && worker_.IsRunning()) {
            // Never free the object under a running worker.
            Stop();
            plat::LogF(plat::LogLevel::Warning, "%s: worker still running after stop; waiting for it",
                       threadName_.c_str());
        }
        // The body has signalled done (or is made to end): join the thread.
        worker_.Join(plat::kInfinite);
    }
    ReleaseTable();
}

bool CBasicThread::SetHandle(unsigned slot, plat::Handle handle)
{
    if (slot >= kSlotCount || table_[slot] || !handle)
        return false;
    table_[slot] = std::move(handle);
    // Counts filled slots, not the highest index. Fill slots without gaps: with only 0 and 2 set
    // the count is 2, and WaitTable would cover 0 and 1.
    ++handleCount_;
    return true;
}

plat::Handle CBasicThread::GetHandle(unsigned slot) const
{
    return slot < kSlotCount ? table_[slot] : plat::Handle{};
}

bool CBasicThread::HasFinished() const
{
    return doneEvent_ ? doneEvent_->IsSet() : worker_.HasFinished();
}

int CBasicThread::WaitTable(int timeoutMs)
{
    if (handleCount_ == 0)
        return plat::kWaitFailed;
    return plat::WaitAny(std::span<const plat::Handle>(table_.data(), handleCount_), timeoutMs);
}

void CBasicThread::ReleaseTable()
{
    for (auto& handle : table_)
        handle.reset();
    handleCount_ = 0;
    doneEvent_.reset();
}
