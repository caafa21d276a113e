#pragma once
// A minimal host side of the device link for tests and the plughost tool:
// connects to a plug-in's host link on loopback, sends device messages
// (or raw bytes) and frames the replies.

#include "comm/DeviceCommands.h"

#include "platform/Socket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plughost {

struct ReceivedMessage {
    std::uint16_t command = 0;
    std::uint8_t busType = 0;
    std::uint8_t dataType = 0;
    std::vector<std::uint8_t> payload;
};

enum class ReceiveResult { Ok, Timeout, Closed, Error };

// The link key of a started plug-in, taken through its interface object as
// the program takes it; empty while it is stopped.
template <typename Plugin>
std::vector<std::uint8_t> LinkKeyOf(Plugin& plugin)
{
    std::vector<std::uint8_t> key(qb::comm::kLinkKeySize);
    const std::int32_t size = plugin.GetLinkKey(key.data(), static_cast<std::uint32_t>(key.size()));
    key.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    return key;
}

class HostLinkClient {
public:
    // The key a started plug-in handed out (its interface's GetLinkKey):
    // every connect sends it first, as the program does. Empty (the
    // default) sends nothing.
    void SetLinkKey(std::vector<std::uint8_t> key) { key_ = std::move(key); }
    // Retries a refused connect until the time-out.
    bool Connect(std::uint16_t port, int timeoutMs, std::string* error = nullptr);
    // One attempt (a refused connect fails at once).
    bool ConnectOnce(std::uint16_t port, int timeoutMs, std::string* error = nullptr);
    bool IsConnected() const { return socket_.IsValid(); }
    void Close() { socket_.Close(); }

    bool Send(std::uint16_t command, const std::vector<std::uint8_t>& payload = {}, std::uint8_t busType = 0,
              std::uint8_t dataType = 0);
    bool SendWords(std::uint16_t command, const std::vector<std::uint32_t>& words);
    bool SendRaw(const void* data, std::size_t size);

    ReceiveResult Receive(ReceivedMessage* out, int timeoutMs);
    // Waits for a message with this command, skipping others; false on a
    // time-out or a closed link.
    bool WaitFor(std::uint16_t command, ReceivedMessage* out, int timeoutMs);
    // true when the plug-in closes the link within the time-out (messages
    // that arrive first are skipped).
    bool WaitClosed(int timeoutMs);

    static std::optional<std::vector<std::uint8_t>> ParseHex(const std::string& text);
    static std::string ToHex(const std::vector<std::uint8_t>& bytes, std::size_t maxBytes = 64);
    static std::uint32_t Word(const ReceivedMessage& m, std::size_t index);

private:
    bool SendKey(std::string* error);

    plat::Socket socket_;
    std::vector<std::uint8_t> key_;
};

} // namespace plughost
