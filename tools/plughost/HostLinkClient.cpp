/*
 * Acts as the host end of a device link over one loopback TCP socket. Both connect calls finish in
 * SendKey, so a configured key is the first message on a new link. Send and SendWords build a
 * header-plus-payload buffer and pass it to SendRaw; Receive does the reverse, and WaitFor and
 * WaitClosed loop over it until a deadline. The socket is the shared state: while it is invalid,
 * sends return false and Receive returns Closed.
 */
#include "tools/plughost/HostLinkClient.h"

#include "comm/DeviceCommands.h"

#include "platform/Clock.h"
#include "platform/Text.h"

#include <cctype>

namespace plughost {

bool HostLinkClient::Connect(std::uint16_t port, int timeoutMs, std::string* error)
{
    // The plug-in re-opens its listening socket shortly after a host left:
    // a refused connect is retried until the time-out.
    const std::uint64_t end = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        const std::uint64_t now = plat::GetTickCount64();
        // Past the deadline left is 0 and the attempt below is the last one, so even a zero
        // time-out tries once.
        const int left = now >= end ? 0 : static_cast<int>(end - now);
        socket_ = plat::Socket::ConnectTcp(plat::kLoopback, port, left, error);
        if (socket_.IsValid() || left == 0)
            return socket_.IsValid() && SendKey(error);
        // The pause is capped by the time left when the attempt began: with 30 ms left it waits
        // 30, not 50.
        plat::SleepMs(left < 50 ? left : 50);
    }
}

bool HostLinkClient::ConnectOnce(std::uint16_t port, int timeoutMs, std::string* error)
{
    socket_ = plat::Socket::ConnectTcp(plat::kLoopback, port, timeoutMs, error);
    return socket_.IsValid() && SendKey(error);
}

bool HostLinkClient::SendKey(std::string* error)
{
    if (key_.empty() || Send(HOST_CMD_LINK_KEY, key_))
        return true;
    if (error)
        *error = "cannot send the link key";
    // Closing here makes IsConnected false after a failed connect, so no caller goes on over a
    // link that lacks its key.
    socket_.Close();
    return false;
}

bool HostLinkClient::Send(std::uint16_t command, const std::vector<std::uint8_t>& payload, std::uint8_t busType,
                          std::uint8_t dataType)
{
    std::vector<std::uint8_t> bytes(qb::comm::kHeaderSize + payload.size());
    qb::comm::EncodeHeader(
        qb::comm::MessageHeader{command, busType, dataType, static_cast<std::uint32_t>(payload.size())}, bytes.data());
    std::copy(payload.begin(), payload.end(), bytes.begin() + qb::comm::kHeaderSize);
    return SendRaw(bytes.data(), bytes.size());
}

bool HostLinkClient::SendWords(std::uint16_t command, const std::vector<std::uint32_t>& words)
{
    std::vector<std::uint8_t> payload(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i)
        qb::comm::WriteLe32(payload.data() + i * 4, words[i]);
    return Send(command, payload);
}

bool HostLinkClient::SendRaw(const void* data, std::size_t size)
{
    // A time-out also gives false, and part of the data may have gone out by then.
    return socket_.IsValid() && socket_.SendAll(data, size, 10000) == plat::IoResult::Ok;
}

// The caller's time-out covers only the first byte; the rest of the header and the payload get 10
// seconds each, so a call can outlast timeoutMs. A time-out in those later reads returns Error,
// not Timeout: part of a message is consumed, and another read would not start at a header.
ReceiveResult HostLinkClient::Receive(ReceivedMessage* out, int timeoutMs)
{
    if (!socket_.IsValid())
        return ReceiveResult::Closed;
    std::uint8_t header[qb::comm::kHeaderSize];
    std::size_t got = 0;
    // Wait for the first byte with the caller's time-out, then read the rest.
    plat::IoResult r = socket_.Receive(header, 1, &got, timeoutMs);
    if (r == plat::IoResult::Timeout)
        return ReceiveResult::Timeout;
    if (r != plat::IoResult::Ok)
        return r == plat::IoResult::Closed ? ReceiveResult::Closed : ReceiveResult::Error;
    r = socket_.ReceiveAll(header + 1, sizeof header - 1, 10000);
    if (r != plat::IoResult::Ok)
        return r == plat::IoResult::Closed ? ReceiveResult::Closed : ReceiveResult::Error;
    const qb::comm::MessageHeader h = qb::comm::DecodeHeader(header);
    // The length comes from the peer, so it is bounded before the payload is allocated. Until here
    // out is untouched; if the payload read below fails, out holds the new header fields with
    // incomplete data.
    if (h.length > qb::comm::kMaxPayload)
        return ReceiveResult::Error;
    out->command = h.command;
    out->busType = h.busType;
    out->dataType = h.dataType;
    out->payload.assign(h.length, 0);
    if (h.length) {
        r = socket_.ReceiveAll(out->payload.data(), h.length, 10000);
        if (r != plat::IoResult::Ok)
            return r == plat::IoResult::Closed ? ReceiveResult::Closed : ReceiveResult::Error;
    }
    return ReceiveResult::Ok;
}

bool HostLinkClient::WaitFor(std::uint16_t command, ReceivedMessage* out, int timeoutMs)
{
    const std::uint64_t end = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
    for (;;) {
        const std::uint64_t now = plat::GetTickCount64();
        if (now >= end)
            return false;
        // Each round gets just the time left, so other messages do not restart the wait. They are
        // received into out as well, which may hold one of them after a false return.
        if (Receive(out, static_cast<int>(end - now)) != ReceiveResult::Ok)
            return false;
        if (out->command == command)
            return true;
    }
}

bool HostLinkClient::WaitClosed(int timeoutMs)
{
    const std::uint64_t end = plat::GetTickCount64() + static_cast<std::uint64_t>(timeoutMs);
    ReceivedMessage m;
    for (;;) {
        const std::uint64_t now = plat::GetTickCount64();
        if (now >= end)
            return false;
        const ReceiveResult r = Receive(&m, static_cast<int>(end - now));
        // An unconnected client gets Closed from Receive and so reports true, provided the
        // time-out is above 0.
        if (r == ReceiveResult::Closed || r == ReceiveResult::Error)
            return true;
        if (r == ReceiveResult::Timeout)
            return false;
    }
}

// Separators are skipped anywhere, even inside a byte: "0a:ff" and "0 a f f" both give 10, 255.
// Empty text gives an empty vector, while a foreign character or an odd number of digits gives
// nullopt.
std::optional<std::vector<std::uint8_t>> HostLinkClient::ParseHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == '-' || c == ',')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0)
        return std::nullopt;
    return bytes;
}

std::string HostLinkClient::ToHex(const std::vector<std::uint8_t>& bytes, std::size_t maxBytes)
{
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && i < maxBytes; ++i)
        text += plat::Format("%02x", bytes[i]);
    if (bytes.size() > maxBytes)
        text += "...";
    return text;
}

std::uint32_t HostLinkClient::Word(const ReceivedMessage& m, std::size_t index)
{
    // Only whole words count: a 10-byte payload has words 0 and 1. The 0 returned beyond them
    // looks the same as a stored 0.
    if (index >= m.payload.size() / 4)
        return 0;
    return qb::comm::ReadLe32(m.payload.data() + index * 4);
}

} // namespace plughost
