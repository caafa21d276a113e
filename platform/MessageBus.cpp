// The main-thread message bus: a locked FIFO with a wake descriptor,
// prioritised handlers and main-thread timers.
#include "platform/MessageBus.h"

#include "platform/Log.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace plat {
namespace {

using BusClock = std::chrono::steady_clock;

int MakeBusEventFd()
{
    const int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    return fd;
}

void SignalBusFd(int fd)
{
    const std::uint64_t one = 1;
    while (::write(fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void DrainBusFd(int fd)
{
    std::uint64_t value = 0;
    while (::read(fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

} // namespace

struct MessageBus::Impl {
    struct HandlerEntry {
        HandlerId id = 0;
        int priority = 0;
        Handler handler;
        std::atomic<bool> removed{false};
    };
    using HandlerList = std::vector<std::shared_ptr<HandlerEntry>>;

    struct BusTimer {
        BusClock::duration period{};
        BusClock::time_point due;
    };

    int wakeFd = MakeBusEventFd();   // readable while messages wait or after a timer change
    int quitFd = MakeBusEventFd();   // readable after Quit until Run returns

    mutable std::mutex mutex;        // queue, batch, timers
    std::deque<BusMessage> queue;    // posted, not yet taken by a dispatch
    std::deque<BusMessage> batch;    // taken by a dispatch in progress
    std::map<std::uintptr_t, BusTimer> timers;
    bool wakeSignalled = false;      // wakeFd holds a count not yet drained

    std::mutex handlerMutex;
    std::shared_ptr<const HandlerList> handlers = std::make_shared<HandlerList>();
    HandlerId nextHandlerId = 1;

    std::atomic<bool> quitRequested{false};
    std::atomic<int> quitCode{0};

    ~Impl()
    {
        ::close(wakeFd);
        ::close(quitFd);
    }

    // Caller holds mutex.
    void Wake()
    {
        if (!wakeSignalled) {
            SignalBusFd(wakeFd);
            wakeSignalled = true;
        }
    }

    void Enqueue(BusMessage message)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(message));
        Wake();
    }

    // Moves what is queued now and a WM_TIMER per due timer into the batch.
    // The wake descriptor is drained here too: a timer change that woke the
    // owner has been seen once the owner dispatches and asks for the next due time.
    void TakeWork()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& message : queue)
            batch.push_back(std::move(message));
        queue.clear();
        if (wakeSignalled) {
            DrainBusFd(wakeFd);
            wakeSignalled = false;
        }
        const auto now = BusClock::now();
        for (auto& [id, timer] : timers) {
            if (timer.due > now)
                continue;
            timer.due += timer.period;
            if (timer.due <= now)
                timer.due = now + timer.period;   // missed periods are not made up
            BusMessage tick;
            tick.id = WM_TIMER;
            tick.wParam = id;
            batch.push_back(std::move(tick));
        }
    }

    bool NextFromBatch(BusMessage& message)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (batch.empty())
            return false;
        message = std::move(batch.front());
        batch.pop_front();
        return true;
    }

    std::shared_ptr<const HandlerList> Handlers()
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        return handlers;
    }

    std::optional<int> MillisToNextTimer() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (timers.empty())
            return std::nullopt;
        auto next = BusClock::time_point::max();
        for (const auto& [id, timer] : timers)
            next = std::min(next, timer.due);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - BusClock::now()).count();
        return static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
    }
};

MessageBus::MessageBus() : impl_(std::make_unique<Impl>())
{
}

MessageBus::~MessageBus() = default;

MessageBus& MessageBus::Main()
{
    // Never destroyed: workers may still post while the program exits.
    static MessageBus* bus = new MessageBus;
    return *bus;
}

MessageBus::HandlerId MessageBus::AddHandler(int priority, Handler handler)
{
    if (!handler)
        return 0;
    auto entry = std::make_shared<Impl::HandlerEntry>();
    entry->priority = priority;
    entry->handler = std::move(handler);
    std::lock_guard<std::mutex> lock(impl_->handlerMutex);
    entry->id = impl_->nextHandlerId++;
    auto list = std::make_shared<Impl::HandlerList>(*impl_->handlers);
    // After every handler of the same or a higher priority.
    auto at = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e->priority < priority; });
    list->insert(at, entry);
    impl_->handlers = std::move(list);
    return entry->id;
}

void MessageBus::RemoveHandler(HandlerId id)
{
    std::shared_ptr<Impl::HandlerEntry> removed;   // freed outside the lock
    std::lock_guard<std::mutex> lock(impl_->handlerMutex);
    auto list = std::make_shared<Impl::HandlerList>(*impl_->handlers);
    auto at = std::find_if(list->begin(), list->end(), [&](const auto& e) { return e->id == id; });
    if (at == list->end())
        return;
    (*at)->removed = true;   // a dispatch in progress skips it from now on
    removed = *at;
    list->erase(at);
    impl_->handlers = std::move(list);
}

void MessageBus::Post(std::uint32_t id, std::uintptr_t wParam, std::intptr_t lParam)
{
    BusMessage message;
    message.id = id;
    message.wParam = wParam;
    message.lParam = lParam;
    impl_->Enqueue(std::move(message));
}

void MessageBus::PostText(std::uint32_t id, std::string text, std::intptr_t lParam)
{
    BusMessage message;
    message.id = id;
    message.lParam = lParam;
    message.text = std::make_unique<std::string>(std::move(text));
    impl_->Enqueue(std::move(message));
}

void MessageBus::Post(BusMessage message)
{
    impl_->Enqueue(std::move(message));
}

bool MessageBus::Send(BusMessage& message)
{
    const auto handlers = impl_->Handlers();
    for (const auto& entry : *handlers) {
        if (entry->removed)
            continue;
        try {
            if (entry->handler(message))
                return true;
        } catch (const std::exception& e) {
            LogF(LogLevel::Error, "handler of message 0x%X threw: %s", message.id, e.what());
        } catch (...) {
            LogF(LogLevel::Error, "handler of message 0x%X threw", message.id);
        }
    }
    return false;
}

void MessageBus::SetTimer(std::uintptr_t timerId, int periodMs)
{
    if (periodMs < 1)
        periodMs = 1;   // a zero period would fire on every dispatch
    const auto period = std::chrono::milliseconds(periodMs);
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->timers[timerId] = Impl::BusTimer{period, BusClock::now() + period};
    // The owner's loop waits for the next due time it knew; wake it so that
    // it takes the new one (a GUI loop re-arms its timer on every dispatch).
    impl_->Wake();
}

bool MessageBus::KillTimer(std::uintptr_t timerId)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const bool existed = impl_->timers.erase(timerId) > 0;
    auto isTick = [&](const BusMessage& m) { return m.id == WM_TIMER && m.wParam == timerId; };
    std::erase_if(impl_->queue, isTick);
    std::erase_if(impl_->batch, isTick);
    // A stopped timer needs no wake: a loop that wakes for it finds nothing due.
    return existed;
}

std::size_t MessageBus::DispatchPending()
{
    impl_->TakeWork();
    std::size_t count = 0;
    BusMessage message;
    while (impl_->NextFromBatch(message)) {
        Send(message);
        message = BusMessage{};   // an unclaimed text is freed here
        ++count;
    }
    return count;
}

std::optional<int> MessageBus::MillisToNextTimer() const
{
    return impl_->MillisToNextTimer();
}

int MessageBus::WakeFd() const
{
    return impl_->wakeFd;
}

bool MessageBus::RunOnce(int timeoutMs)
{
    const bool forever = timeoutMs < 0;
    const auto deadline = BusClock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        int waitMs = -1;
        if (!forever) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - BusClock::now()).count();
            waitMs = static_cast<int>(std::max<long long>(left, 0));
        }
        if (auto next = MillisToNextTimer(); next && (waitMs < 0 || *next < waitMs))
            waitMs = *next;
        pollfd fd{impl_->wakeFd, POLLIN, 0};
        if (::poll(&fd, 1, waitMs) < 0 && errno != EINTR) {
            LogF(LogLevel::Error, "message bus wait failed: errno %d", errno);
            return false;
        }
        if (DispatchPending() > 0)
            return true;
        if (!forever && BusClock::now() >= deadline)
            return false;
    }
}

int MessageBus::Run()
{
    for (;;) {
        if (impl_->quitRequested.exchange(false))
            return impl_->quitCode.load();
        int waitMs = -1;
        if (auto next = MillisToNextTimer())
            waitMs = *next;
        pollfd fds[2] = {{impl_->wakeFd, POLLIN, 0}, {impl_->quitFd, POLLIN, 0}};
        if (::poll(fds, 2, waitMs) < 0 && errno != EINTR) {
            LogF(LogLevel::Error, "message bus loop failed: errno %d", errno);
            return -1;
        }
        if (fds[1].revents & POLLIN)
            DrainBusFd(impl_->quitFd);   // the flag, checked above, is what counts
        DispatchPending();
    }
}

void MessageBus::Quit(int code)
{
    impl_->quitCode = code;
    impl_->quitRequested = true;
    SignalBusFd(impl_->quitFd);
}

std::size_t MessageBus::QueuedCount() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->queue.size();
}

} // namespace plat
