#pragma once
// Base of every firmware module thread. Threads stop cooperatively: the owner
// asks the thread to end (WM_QUIT or the module's own stop flag) and then
// calls Stop with a time-out. A thread that does not end in time is logged
// and left running; it is never terminated.

#include "platform/WorkerThread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace sim {

class CAbstractThread {
public:
    CAbstractThread() = default;
    virtual ~CAbstractThread();
    CAbstractThread(const CAbstractThread&) = delete;
    CAbstractThread& operator=(const CAbstractThread&) = delete;

    virtual int Run() = 0;
    virtual const char* GetName() const { return "AbstractThread"; }

    // Prepares the thread; it runs from Start on.
    virtual bool Create();
    virtual bool Start();
    // Asks the thread to end and ends the waits it may block in (reads,
    // writes, accepts); returns at once. Threads that block override it.
    virtual void RequestStop() {}
    // Waits up to ms for the thread to end; true when it has ended (or never ran).
    virtual bool Stop(int ms);
    // Waits up to ms for the thread to end, without logging; true once it has.
    bool WaitEnded(int ms);

    bool IsRunning() const { return worker_.IsRunning(); }
    bool HasEnded() const { return !worker_.IsRunning(); }
    std::uint32_t ThreadId() const { return threadId_.load(); }
    bool IsCreated() const { return created_; }

protected:
    std::mutex& ThreadLock() { return lock_; }

private:
    int ThreadProc();

    std::mutex lock_;
    plat::WorkerThread worker_;
    std::atomic<std::uint32_t> threadId_{0};
    bool created_ = false;
};

// Stops a thread object and deletes it; true when it ended. When it does not
// end within ms the object is kept alive for the running thread (and
// logged), never freed under it.
bool DestroyThread(std::unique_ptr<CAbstractThread> thread, int ms);

template <typename T>
bool DestroyThread(std::unique_ptr<T>& thread, int ms)
{
    return DestroyThread(std::unique_ptr<CAbstractThread>(thread.release()), ms);
}

// How many thread objects were kept for a thread that did not end in time.
std::size_t KeptThreadCount();

} // namespace sim
