#pragma once
// A module thread's message queue with thread timers: posted messages are
// delivered in order; a due timer produces WM_TIMER (wParam = timer id) only
// when no posted message waits, one per timer however late it is.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

constexpr std::uint32_t WM_QUIT = 0x0012;
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;
constexpr std::uint32_t WM_APP_MODULE_MESSAGE = WM_APP + 1;     // a HostMessage from the dispatcher
constexpr std::uint32_t WM_APP_TEST_THREAD_EXIT = WM_APP + 3;   // the self-test module ended

struct ThreadMsg {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

class CThreadQueue {
public:
    // false once the queue is closed.
    bool Post(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    // Blocks for the next message; false only for WM_QUIT (which is returned in *out).
    bool Get(ThreadMsg* out);
    // Takes a waiting posted message without blocking; false when none.
    bool TakePosted(ThreadMsg* out);
    // Takes every queued message the test accepts, in order; the rest keep their order.
    std::vector<ThreadMsg> TakePostedIf(const std::function<bool(const ThreadMsg&)>& test);
    // A WM_QUIT waits in the queue (the thread has been asked to end).
    bool QuitPosted() const;
    // Refuses every later post; messages already queued stay for TakePosted.
    void Close();
    bool IsClosed() const;

    // (Re)arms timer id (non-zero) with the period; KillTimer stops it.
    bool SetTimer(std::uintptr_t id, int periodMs);
    bool KillTimer(std::uintptr_t id);
    bool HasTimer(std::uintptr_t id) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        std::uintptr_t id;
        int periodMs;
        Clock::time_point due;
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ThreadMsg> posted_;
    std::vector<Timer> timers_;
    bool closed_ = false;
};

} // namespace sim
