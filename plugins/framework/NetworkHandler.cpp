#include "plugins/framework/NetworkHandler.h"

#include "plugins/framework/LinkState.h"
#include "plugins/framework/Trace.h"

#include "platform/Log.h"
#include "platform/Waitable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>

#include <atomic>

namespace sim {
namespace {

std::atomic<std::uint64_t> g_endpoint{0};

void RecordEndpoint(const plat::Socket& socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (socket.IsValid() && ::getsockname(socket.Fd(), reinterpret_cast<sockaddr*>(&address), &size) == 0) {
        g_endpoint.store((static_cast<std::uint64_t>(ntohl(address.sin_addr.s_addr)) << 16) |
                         ntohs(address.sin_port));
    }
}

} // namespace

ListeningEndpoint HostLinkEndpoint()
{
    const std::uint64_t value = g_endpoint.load();
    return ListeningEndpoint{static_cast<std::uint32_t>(value >> 16), static_cast<std::uint16_t>(value & 0xFFFF)};
}

CNetworkHandler::CNetworkHandler(std::uint16_t port, plat::Event* stop) : port_(port), stop_(stop) {}

CNetworkHandler::~CNetworkHandler()
{
    ComClose();
}

bool CNetworkHandler::Listen(std::string* error)
{
    if (listening_.IsValid())
        return true;
    listening_ = plat::Socket::ListenTcp(plat::kLoopback, port_, 1, error);
    if (!listening_.IsValid())
        return false;
    RecordEndpoint(listening_);
    return true;
}

bool CNetworkHandler::ComConnect(std::uint32_t* peerOut)
{
    Trace("CNetworkHandler ComConnect\n");
    *peerOut = kNoPeer;
    std::string error;
    if (!Listen(&error)) {
        plat::LogF(plat::LogLevel::Warning, "Host link cannot listen on 127.0.0.1:%u: %s",
                   static_cast<unsigned>(port_), error.c_str());
        // Not a busy loop: wait before the transport tries again.
        if (stop_)
            stop_->Wait(kRelistenDelayMs);
        Trace("CNetworkHandler ComConnect returning %d\n", 0);
        return false;
    }
    plat::Socket accepted;
    std::uint32_t peer = 0;
    const plat::IoResult result = listening_.Accept(accepted, plat::kInfinite, stop_, &peer);
    listening_.Close();
    g_endpoint.store(0);
    const bool ok = result == plat::IoResult::Ok && accepted.IsValid();
    if (ok) {
        std::lock_guard<std::mutex> lock(lock_);
        connected_ = std::move(accepted);
        connected_.SetNoDelay(true);
        *peerOut = peer;
    }
    Trace("CNetworkHandler ComConnect returning %d\n", ok ? 1 : 0);
    return ok;
}

void CNetworkHandler::ComClose()
{
    Trace("CNetworkHandler ComClose\n");
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (connected_.IsValid()) {
            connected_.ShutdownBoth();
            connected_.Close();
        }
    }
    if (listening_.IsValid()) {
        listening_.Close();
        g_endpoint.store(0);
    }
}

void CNetworkHandler::ComShutdown()
{
    std::lock_guard<std::mutex> lock(lock_);
    if (connected_.IsValid())
        connected_.ShutdownBoth();
}

bool CNetworkHandler::ComRead(void* buffer, std::uint32_t count)
{
    if (!connected_.IsValid())
        return false;
    if (count == 0)
        return true;
    return connected_.ReceiveAll(buffer, count, plat::kInfinite, stop_) == plat::IoResult::Ok;
}

bool CNetworkHandler::ComWrite(const void* data, std::uint32_t count)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!connected_.IsValid())
        return false;
    if (count == 0)
        return true;
    return connected_.SendAll(data, count, kWriteTimeoutMs, stop_) == plat::IoResult::Ok;
}

bool CNetworkHandler::ComWriteGathered(const PayloadPart* parts, std::size_t count)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!connected_.IsValid())
        return false;
    // A message has at most a handful of parts; more would follow one by one.
    constexpr std::size_t kMaxVector = 8;
    iovec vector[kMaxVector];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count && used < kMaxVector; ++i)
        vector[used++] = iovec{const_cast<void*>(parts[i].data), parts[i].size};
    msghdr message{};
    message.msg_iov = vector;
    message.msg_iovlen = used;
    ssize_t sent = 0;
    do
        sent = ::sendmsg(connected_.Fd(), &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        sent = 0;   // the socket is full: the rest below waits for room
    }
    // What the socket did not take at once, part by part.
    std::size_t skip = static_cast<std::size_t>(sent);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t size = parts[i].size;
        if (skip >= size) {
            skip -= size;
            continue;
        }
        const auto* from = static_cast<const std::uint8_t*>(parts[i].data) + skip;
        if (connected_.SendAll(from, size - skip, kWriteTimeoutMs, stop_) != plat::IoResult::Ok)
            return false;
        skip = 0;
    }
    return true;
}

} // namespace sim
