/*
 * Listens on loopback, picks the one connection that proves itself with the key message, and then
 * carries the host link's bytes over it. ComConnect opens the listening socket if Listen has not
 * done so before, lets AcceptIdentified choose among the pending connections, moves the winner to
 * connected_ and stops listening; ComRead and the two writes then use connected_ until ComClose.
 * lock_ keeps writes, shutdown and close apart, while ComRead runs without it so that a waiting
 * read does not block writes. The stop event, when given, ends the waits.
 */
#include "plugins/framework/NetworkHandler.h"

#include "plugins/framework/LinkAccess.h"
#include "plugins/framework/LinkState.h"
#include "plugins/framework/Trace.h"

#include "comm/DeviceCommands.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Waitable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <atomic>
#include <vector>

namespace sim {
namespace {

std::atomic<std::uint64_t> g_endpoint{0};
// 0 means that kIdentifyTimeoutMs applies.
std::atomic<int> g_identifyTimeoutMs{0};

// A connection that has not identified itself yet.
struct PendingLink {
    plat::Socket socket;
    std::uint32_t peer = 0;
    // In milliseconds of plat::GetTickCount64, set once on accept: sending part of the key does
    // not extend it.
    std::uint64_t deadline = 0;
    // The key may arrive in pieces over several polls, so what came so far is kept here, with got
    // as its length.
    std::uint8_t bytes[kKeyMessageSize] = {};
    std::size_t got = 0;
};

// Reads what the connection has sent so far of its key message.
KeyMessageVerdict ReadKey(PendingLink& link)
{
    for (;;) {
        std::size_t got = 0;
        // Waits for nothing (time-out 0), and asks for no more than the rest of the key message:
        // what the host sends right behind it stays in the socket for ComRead.
        const plat::IoResult r =
            link.socket.Receive(link.bytes + link.got, kKeyMessageSize - link.got, &got, 0);
        if (r == plat::IoResult::Timeout)
            return KeyMessageVerdict::Incomplete;
        // A connection that was closed or failed counts as refused too.
        if (r != plat::IoResult::Ok)
            return KeyMessageVerdict::Refused;
        link.got += got;
        const KeyMessageVerdict verdict = JudgeKeyMessage(link.bytes, link.got);
        if (verdict != KeyMessageVerdict::Incomplete)
            return verdict;
    }
}

void Drop(PendingLink& link, const char* why)
{
    Trace("CNetworkHandler: connection from 0x%X closed: %s\n", link.peer, why);
    // The closed socket marks the entry as finished; its owner removes it from the list later.
    link.socket.ShutdownBoth();
    link.socket.Close();
}

void RecordEndpoint(const plat::Socket& socket)
{
    sockaddr_in address{};
    socklen_t size = sizeof address;
    // Asked from the socket rather than taken from port_, so that with port 0 the port the system
    // chose is recorded.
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

void CNetworkHandler::SetIdentifyTimeoutForTesting(int ms) { g_identifyTimeoutMs.store(ms > 0 ? ms : 0); }

int CNetworkHandler::IdentifyTimeoutMs()
{
    const int ms = g_identifyTimeoutMs.load();
    return ms > 0 ? ms : kIdentifyTimeoutMs;
}

CNetworkHandler::CNetworkHandler(std::uint16_t port, plat::Event* stop) : port_(port), stop_(stop) {}

CNetworkHandler::~CNetworkHandler()
{
    ComClose();
}

bool CNetworkHandler::Listen(std::string* error)
{
    // Lets the transport open the socket ahead of time; ComConnect then goes on with that same
    // socket.
    if (listening_.IsValid())
        return true;
    listening_ = plat::Socket::ListenTcp(plat::kLoopback, port_, static_cast<int>(kMaxPendingLinks), error);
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
    const bool ok = AcceptIdentified(accepted, &peer) && accepted.IsValid();
    // Closed after a failure as well; the next ComConnect listens anew.
    listening_.Close();
    g_endpoint.store(0);
    if (ok) {
        // Writes and shutdowns from other threads may look at connected_ while it is being
        // replaced.
        std::lock_guard<std::mutex> lock(lock_);
        connected_ = std::move(accepted);
        // Small messages go out at once instead of waiting to be joined with later ones.
        connected_.SetNoDelay(true);
        *peerOut = peer;
    }
    Trace("CNetworkHandler ComConnect returning %d\n", ok ? 1 : 0);
    return ok;
}

bool CNetworkHandler::AcceptIdentified(plat::Socket& host, std::uint32_t* peer)
{
    std::vector<PendingLink> pending;
    for (;;) {
        std::vector<pollfd> polled;
        if (stop_)
            polled.push_back(pollfd{stop_->PollFd(), POLLIN, 0});
        // Index of the listening socket: 1 with a stop event, 0 without. The entry for pending[i]
        // is then polled[first + 1 + i], which holds only while pending is unchanged.
        const std::size_t first = polled.size();
        polled.push_back(pollfd{listening_.Fd(), POLLIN, 0});
        std::uint64_t now = plat::GetTickCount64();
        std::uint64_t nearest = 0;
        for (const PendingLink& link : pending) {
            polled.push_back(pollfd{link.socket.Fd(), POLLIN, 0});
            nearest = nearest == 0 ? link.deadline : std::min(nearest, link.deadline);
        }
        // Sleeps until the earliest deadline: with now 10200 and a deadline of 10500 it waits 300
        // ms, with one already past it does not wait, and with no pending connection it waits
        // without limit.
        const int wait = nearest == 0 ? -1 : nearest <= now ? 0 : static_cast<int>(nearest - now);
        const int ready = ::poll(polled.data(), polled.size(), wait);
        // After an interrupting signal the round goes on with all revents still 0, so just the
        // deadlines are checked.
        if (ready < 0 && errno != EINTR)
            return false;
        if (stop_ && (polled[0].revents & POLLIN))
            return false;
        if (polled[first].revents & (POLLERR | POLLNVAL))
            return false;

        // Read again, since the poll may have slept up to a deadline.
        now = plat::GetTickCount64();
        for (std::size_t i = 0; i < pending.size(); ++i) {
            PendingLink& link = pending[i];
            if (!(polled[first + 1 + i].revents & (POLLIN | POLLHUP | POLLERR))) {
                if (now >= link.deadline)
                    Drop(link, "no key within the identify time-out");
                continue;
            }
            const KeyMessageVerdict verdict = ReadKey(link);
            if (verdict == KeyMessageVerdict::Accepted) {
                host = std::move(link.socket);
                *peer = link.peer;
                // The chosen link's socket has been moved out, so the IsValid test passes over it.
                for (PendingLink& other : pending)
                    if (other.socket.IsValid())
                        Drop(other, "another connection identified itself");
                return true;
            }
            // Data that came is judged before the deadline, so a key completed just in time is
            // still accepted.
            if (verdict == KeyMessageVerdict::Refused)
                Drop(link, "its first message is not this start's key");
            else if (now >= link.deadline)
                Drop(link, "no key within the identify time-out");
        }
        // Removed only after the loop, because erasing inside it would shift pending against
        // polled.
        pending.erase(std::remove_if(pending.begin(), pending.end(),
                                     [](const PendingLink& link) { return !link.socket.IsValid(); }),
                      pending.end());

        // New connections are added last, as they have no entry in this round's polled; the next
        // round reads them.
        if (polled[first].revents & POLLIN) {
            for (;;) {
                PendingLink link;
                const plat::IoResult accepted = listening_.Accept(link.socket, 0, nullptr, &link.peer);
                if (accepted != plat::IoResult::Ok) {
                    // Out of descriptors, say: not a busy loop while it lasts.
                    if (accepted == plat::IoResult::Error && stop_)
                        stop_->Wait(kAcceptRetryMs);
                    break;
                }
                if (pending.size() >= kMaxPendingLinks) {
                    // Links are appended and removed in order, so the front one is the oldest.
                    Drop(pending.front(), "too many connections wait to identify themselves");
                    pending.erase(pending.begin());
                }
                link.deadline = now + static_cast<std::uint64_t>(IdentifyTimeoutMs());
                pending.push_back(std::move(link));
            }
        }
    }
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
    // Ends a read waiting on another thread but keeps the descriptor open, so its number cannot be
    // reused under that reader. ComClose does the closing.
    if (connected_.IsValid())
        connected_.ShutdownBoth();
}

bool CNetworkHandler::ComRead(void* buffer, std::uint32_t count)
{
    if (!connected_.IsValid())
        return false;
    // Zero bytes succeed without touching the socket, as for a message without payload.
    if (count == 0)
        return true;
    return connected_.ReceiveAll(buffer, count, plat::kInfinite, stop_) == plat::IoResult::Ok;
}

bool CNetworkHandler::ComWrite(const void* data, std::uint32_t count)
{
    // Held for the whole send, so that messages from two threads do not mix on the wire.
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
    // The cast is needed because iovec has no const form; sendmsg only reads the data.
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
