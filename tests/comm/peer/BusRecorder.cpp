/*
 * Stores the messages dispatched on its own bus in a list and lets a test wait for a condition on
 * that list. Messages arrive only while the bus is pumped: WaitFor dispatches, the handler set in
 * the constructor appends, and then the condition is tried. The counting and search functions look
 * only at what has been recorded so far, so they need a wait or a pump first.
 */
#include "comm/peer/BusRecorder.h"

#include "platform/Clock.h"

namespace qbtest {

BusRecorder::BusRecorder()
{
    bus_.AddHandler(0, [this](plat::BusMessage& m) {
        PostedMessage p;
        p.id = m.id;
        p.wParam = m.wParam;
        p.lParam = m.lParam;
        if (m.text) {
            p.text = *m.text;
            p.hasText = true;
        }
        p.tick = plat::GetTickCount64();
        messages_.push_back(std::move(p));
        return true;
    });
}

bool BusRecorder::WaitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred, int timeoutMs)
{
    const std::uint64_t deadline = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        // Dispatching and testing come before the time check, so even a timeout of 0 gets one try.
        bus_.DispatchPending();
        if (pred(messages_))
            return true;
        const std::uint64_t now = plat::GetTickCount64();
        if (now >= deadline)
            return false;
        const std::uint64_t left = deadline - now;
        // Sleeps at most 20 ms at a time, because a condition may depend on something that posts
        // no message.
        bus_.RunOnce(static_cast<int>(left < 20 ? left : 20));
    }
}

void BusRecorder::Pump(int ms)
{
    WaitFor([](const auto&) { return false; }, ms);
}

bool BusRecorder::WaitForCommand(std::uintptr_t commandId, std::size_t count, int timeoutMs)
{
    return WaitFor([&](const auto&) { return Count(plat::WM_COMMAND, commandId) >= count; }, timeoutMs);
}

std::size_t BusRecorder::Count(std::uint32_t id, std::uintptr_t wParam) const
{
    std::size_t n = 0;
    for (const auto& m : messages_)
        n += m.id == id && (id != plat::WM_COMMAND || m.wParam == wParam);
    return n;
}

std::size_t BusRecorder::CountId(std::uint32_t id) const
{
    std::size_t n = 0;
    for (const auto& m : messages_)
        n += m.id == id;
    return n;
}

const PostedMessage* BusRecorder::FirstOf(std::uint32_t id, std::uintptr_t wParam) const
{
    for (const auto& m : messages_) {
        if (m.id == id && (id != plat::WM_COMMAND || m.wParam == wParam))
            return &m;
    }
    return nullptr;
}

}  // namespace qbtest
