#pragma once
// A worker thread with a cooperative stop. No thread is ever terminated:
// the owner asks it to stop (through its own event or flag) and joins it.

#include <functional>
#include <memory>
#include <string>

namespace plat {

class WorkerThread {
public:
    WorkerThread() = default;
    // Joins a worker that is still running: logs once when that takes longer
    // than a second, then keeps waiting (an object is never freed under a
    // running worker).
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts body on a new thread; false when one is already running or the
    // system refuses a thread. name (at most 15 characters) shows in debuggers.
    bool Start(std::function<int()> body, const std::string& name = {});

    // Waits up to timeoutMs (kInfinite for no limit) for the body to return.
    // true when it has returned (or never ran); on a time-out the stop is
    // logged with the thread's name and false is returned: the thread goes on.
    bool Join(int timeoutMs);

    bool IsRunning() const;       // started and the body has not returned
    bool HasFinished() const;     // the body has returned
    int ExitCode() const;         // the body's result once finished
    bool IsCurrentThread() const; // called from the worker itself

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Current thread's name for logs.
void SetCurrentThreadName(const std::string& name);

} // namespace plat
