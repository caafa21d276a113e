// Worker thread with a cooperative stop: started, asked to stop, joined.
#include "platform/WorkerThread.h"

#include "platform/Log.h"
#include "platform/SignalStack.h"
#include "platform/Waitable.h"

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace plat {

struct WorkerThread::State {
    std::string name;
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
    int exitCode = 0;
    std::thread::id id;
    std::mutex joinMutex;   // guards thread: Join may come from more than one thread
    std::thread thread;

    void RunBody(const std::function<int()>& body);
    bool WaitFinished(int timeoutMs);
};

namespace {

std::string WorkerLabel(const std::string& name)
{
    return name.empty() ? std::string("(unnamed)") : name;
}

} // namespace

void WorkerThread::State::RunBody(const std::function<int()>& body)
{
    State* state = this;
    const SignalStack signalStack;   // the crash handler runs on it, also after a stack overflow
    {
        // Start publishes the thread's id under this lock before the body runs.
        std::lock_guard<std::mutex> lock(state->mutex);
    }
    if (!state->name.empty())
        SetCurrentThreadName(state->name);
    int code = -1;
    try {
        code = body();
    } catch (const std::exception& e) {
        LogF(LogLevel::Error, "worker thread %s ended by an exception: %s", WorkerLabel(state->name).c_str(), e.what());
    } catch (...) {
        LogF(LogLevel::Error, "worker thread %s ended by an unknown exception", WorkerLabel(state->name).c_str());
    }
    std::lock_guard<std::mutex> lock(state->mutex);
    state->exitCode = code;
    state->finished = true;
    state->finishedChanged.notify_all();
}

// Waits for the body to return; true when it has (the thread is then joined).
bool WorkerThread::State::WaitFinished(int timeoutMs)
{
    State& state = *this;
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        auto done = [&] { return state.finished; };
        if (timeoutMs == kInfinite)
            state.finishedChanged.wait(lock, done);
        else if (!state.finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs), done))
            return false;
    }
    std::lock_guard<std::mutex> lock(state.joinMutex);
    if (state.thread.joinable())
        state.thread.join();   // the body has returned: only the thread's exit is left
    return true;
}

WorkerThread::~WorkerThread()
{
    if (!state_)
        return;
    if (IsCurrentThread()) {
        // Destroyed by its own body: the thread cannot join itself. It keeps
        // the shared state alive and ends on its own.
        LogF(LogLevel::Error, "worker thread %s destroyed from its own body; left to finish on its own",
             WorkerLabel(state_->name).c_str());
        std::lock_guard<std::mutex> lock(state_->joinMutex);
        if (state_->thread.joinable())
            state_->thread.detach();
        return;
    }
    if (!state_->WaitFinished(1000)) {
        LogF(LogLevel::Warning, "worker thread %s still running at destruction; waiting for it to stop",
             WorkerLabel(state_->name).c_str());
        state_->WaitFinished(kInfinite);
    }
}

bool WorkerThread::Start(std::function<int()> body, const std::string& name)
{
    if (!body)
        return false;
    if (state_) {
        if (IsRunning())
            return false;
        if (IsCurrentThread())
            return false;   // a finished body cannot restart its own thread
        state_->WaitFinished(kInfinite);   // finished: reap the old thread
    }
    auto state = std::make_shared<State>();
    state->name = name.substr(0, 15);
    std::shared_ptr<State> previous = std::exchange(state_, state);
    try {
        std::lock_guard<std::mutex> joinLock(state->joinMutex);
        std::lock_guard<std::mutex> lock(state->mutex);
        state->thread = std::thread([state, body = std::move(body)] { state->RunBody(body); });
        state->id = state->thread.get_id();
    } catch (const std::system_error& e) {
        state_ = std::move(previous);
        LogF(LogLevel::Error, "cannot start worker thread %s: %s", WorkerLabel(name).c_str(), e.what());
        return false;
    }
    return true;
}

bool WorkerThread::Join(int timeoutMs)
{
    if (!state_)
        return true;
    if (IsCurrentThread()) {
        LogF(LogLevel::Error, "worker thread %s cannot join itself", WorkerLabel(state_->name).c_str());
        return false;
    }
    if (state_->WaitFinished(timeoutMs))
        return true;
    LogF(LogLevel::Warning, "worker thread %s did not stop within %d ms", WorkerLabel(state_->name).c_str(), timeoutMs);
    return false;
}

bool WorkerThread::IsRunning() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return !state_->finished;
}

bool WorkerThread::HasFinished() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->finished;
}

int WorkerThread::ExitCode() const
{
    if (!state_)
        return 0;
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->finished ? state_->exitCode : 0;
}

bool WorkerThread::IsCurrentThread() const
{
    return state_ && state_->id == std::this_thread::get_id();
}

void SetCurrentThreadName(const std::string& name)
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

} // namespace plat
