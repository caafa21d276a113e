#pragma once
// The main-thread message bus, in place of messages posted to a window.
//
// Any thread posts (id, wParam, lParam), optionally with a text that travels
// with the message. The thread that owns the bus (the GUI thread, or a
// headless loop in tests and tools) dispatches the messages in posting order
// to its handlers, highest priority first, until one returns true. An
// attached text belongs to the message: a handler that keeps it moves it out,
// otherwise it is freed with the message. Main-thread timers post WM_TIMER
// messages with the timer id as wParam, as window timers do.
//
// The Qt main window drives the same bus: it watches WakeFd() and calls
// DispatchPending(), and arms a single-shot timer for MillisToNextTimer().
// SetTimer wakes the owner through WakeFd(), so a timer set or changed from
// any code reaches the loop without a call of its own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace plat {

// Message numbers kept as the program's own numbers.
constexpr std::uint32_t WM_TIMER = 0x0113;
constexpr std::uint32_t WM_COMMAND = 0x0111;
constexpr std::uint32_t WM_USER = 0x0400;
constexpr std::uint32_t WM_APP = 0x8000;

struct BusMessage {
    std::uint32_t id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::unique_ptr<std::string> text;     // travels with the message; the receiver may take it
    std::shared_ptr<void> data;            // any other owned object that travels with it
};

class MessageBus {
public:
    using Handler = std::function<bool(BusMessage&)>;   // true: handled, stop here
    using HandlerId = std::uint64_t;

    MessageBus();
    ~MessageBus();
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    // The program's bus; its owner thread is the first one that dispatches.
    static MessageBus& Main();

    // Handlers: higher priority first; equal priorities in the order added.
    // Add and remove from the owner thread (also from inside a handler).
    HandlerId AddHandler(int priority, Handler handler);
    void RemoveHandler(HandlerId id);

    // From any thread. Messages from one thread arrive in the order posted.
    void Post(std::uint32_t id, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    void PostText(std::uint32_t id, std::string text, std::intptr_t lParam = 0);
    void Post(BusMessage message);

    // Dispatches synchronously on the calling thread (like a sent message);
    // returns whether a handler took it.
    bool Send(BusMessage& message);

    // Main-thread timers: (re)arms timer timerId to post WM_TIMER every
    // periodMs and wakes the owner's loop; KillTimer stops it (pending
    // WM_TIMER messages of it are dropped).
    void SetTimer(std::uintptr_t timerId, int periodMs);
    bool KillTimer(std::uintptr_t timerId);

    // Owner side.
    std::size_t DispatchPending();             // queued messages and due timers; returns the count
    std::optional<int> MillisToNextTimer() const;
    int WakeFd() const;                        // readable while messages wait or a timer changed
    bool RunOnce(int timeoutMs);               // wait for work (or timeout), dispatch; false on time-out
    int Run();                                 // headless loop until Quit; returns the quit code
    void Quit(int code = 0);                   // from any thread
    std::size_t QueuedCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace plat
