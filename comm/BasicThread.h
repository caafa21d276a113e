// Base of every worker thread: a table of up to ten waitable handles (slot 0
// is the stop event), a stop flag and a done event.
//
// A subclass fills slots 1-9 in Init (called by Start on the owner's thread)
// and waits on the table in Run (the worker's body). A subclass destructor
// must call StopAndWait() first: the base destructor runs after the
// subclass's members are gone, so the worker has to be finished by then.
#pragma once

#include "platform/Event.h"
#include "platform/Waitable.h"
#include "platform/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CBasicThread {
public:
    static constexpr unsigned kSlotCount = 10;

    explicit CBasicThread(std::string threadName = "qb-worker");
    virtual ~CBasicThread();
    CBasicThread(const CBasicThread&) = delete;
    CBasicThread& operator=(const CBasicThread&) = delete;

    // false for null data, while a worker still runs, when an event cannot be
    // made, when Init refuses or the thread cannot be created (everything made
    // is released again). true when the worker exists.
    bool Start(void* data);

    // Signals the stop event (when the table holds one) and sets the stop
    // flag. Does not wait. Returns whether something was signalled.
    bool Stop();

    // Stops the worker and waits for it: up to 1000 ms, then Stop again and
    // up to 1000 ms more, then (logged) for as long as it takes. Releases the
    // table afterwards. Safe to call more than once.
    void StopAndWait();

    // Refuses slot >= 10, an occupied slot and a null (invalid) handle.
    bool SetHandle(unsigned slot, plat::Handle handle);
    plat::Handle GetHandle(unsigned slot) const;
    std::uint16_t GetHandleCount() const { return handleCount_; }

    bool IsStopRequested() const { return stopFlag_.load(std::memory_order_acquire) != 0; }
    // The run loop has returned (the done event is signalled).
    bool HasFinished() const;
    bool IsRunning() const { return worker_.IsRunning(); }

protected:
    virtual bool Init() = 0;
    virtual int Run() = 0;

    void* GetData() const { return data_; }
    // Waits on the first GetHandleCount() slots, any one sufficing; returns
    // the index, plat::kWaitTimeout or plat::kWaitFailed.
    int WaitTable(int timeoutMs);

private:
    void ReleaseTable();

    std::string threadName_;
    std::array<plat::Handle, kSlotCount> table_{};
    std::uint16_t handleCount_ = 0;
    std::atomic<std::uint32_t> stopFlag_{0};
    std::shared_ptr<plat::Event> doneEvent_;
    void* data_ = nullptr;
    plat::WorkerThread worker_;
};
