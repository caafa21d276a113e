// Records what is posted to a message bus; the test thread owns the bus
// and pumps it while it waits for a condition.
#pragma once

#include "platform/MessageBus.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qbtest {

struct PostedMessage {
    std::uint32_t id = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
    std::string text;
    bool hasText = false;
    std::uint64_t tick = 0;
};

class BusRecorder {
public:
    BusRecorder();
    plat::MessageBus& Bus() { return bus_; }

    // Pumps the bus until pred holds for the recorded messages or the time is up.
    bool WaitFor(const std::function<bool(const std::vector<PostedMessage>&)>& pred, int timeoutMs);
    // Pumps for a while.
    void Pump(int ms);
    bool WaitForCommand(std::uintptr_t commandId, std::size_t count, int timeoutMs);
    std::size_t Count(std::uint32_t id, std::uintptr_t wParam) const;   // wParam ignored for id != WM_COMMAND
    std::size_t CountId(std::uint32_t id) const;
    const std::vector<PostedMessage>& Messages() const { return messages_; }
    const PostedMessage* FirstOf(std::uint32_t id, std::uintptr_t wParam = 0) const;
    void Clear() { messages_.clear(); }

private:
    plat::MessageBus bus_;
    std::vector<PostedMessage> messages_;
};

}  // namespace qbtest
