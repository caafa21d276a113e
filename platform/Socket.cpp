/*
 * Wraps Linux IPv4 sockets for TCP and UDP and reads interface and address facts from the system.
 * Sockets are made non-blocking, so the transfer calls try the system call first and go to a
 * shared poll-based wait only when it would block. That wait also watches an optional stop event,
 * which lets another thread end a pending accept, send or receive. Addresses and ports are in host
 * byte order at the interface and are swapped only next to the system calls. A socket object owns
 * its descriptor, and -1 means it has none.
 */
#include "platform/Socket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace plat {

namespace {

using SocketClock = std::chrono::steady_clock;

sockaddr_in SocketAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

void SocketSetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string SocketErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

// A zero time-out makes this a peek that never blocks. The transfer methods call it before their
// first system call, because a socket that is always ready would otherwise never reach SocketWait
// and a set stop would go unseen.
bool SocketStopIsSet(Event* stop) {
    if (stop == nullptr) return false;
    pollfd p{stop->PollFd(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Waits until fd is ready for events, the stop event is set or the time-out
// passes. The stop event is looked at first, so a set stop always wins.
IoResult SocketWait(int fd, short events, int timeoutMs, Event* stop) {
    // The deadline is fixed once, so interruptions do not lengthen the wait: with 500 ms asked and
    // a signal after 200 ms, the next poll gets about 300. A negative timeoutMs goes to poll
    // unchanged and waits without limit; the deadline is then not used.
    const auto deadline = SocketClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
        nfds_t count = 1;
        if (stop) {
            fds[1].fd = stop->PollFd();
            count = 2;
        }
        int wait = timeoutMs;
        if (timeoutMs > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SocketClock::now()).count();
            wait = left > 0 ? static_cast<int>(left) : 0;
        }
        int rc = ::poll(fds, count, wait);
        if (rc < 0) {
            // A signal handler ran; go round again with the time that is left.
            if (errno == EINTR) continue;
            return IoResult::Error;
        }
        if (stop && (fds[1].revents & POLLIN)) return IoResult::Stopped;
        if (stop && (fds[1].revents & (POLLERR | POLLNVAL))) return IoResult::Error;
        if (fds[0].revents & POLLNVAL) return IoResult::Error;
        // POLLERR and POLLHUP also count as ready, so the caller's next system call returns the
        // real errno or end of stream instead of a bare failure from here.
        if (fds[0].revents != 0) return IoResult::Ok;   // ready, or an error the next call reports
        // The remaining time is cut to whole milliseconds, so poll can return 0 slightly early:
        // 0.4 ms left becomes a wait of 0. The clock is checked again, and the loop repeats until
        // the deadline has truly passed.
        if (rc == 0 && (timeoutMs == 0 || (timeoutMs > 0 && SocketClock::now() >= deadline)))
            return IoResult::Timeout;
    }
}

// A new non-blocking IPv4 socket; invalid, with the reason in *error, when none is left.
Socket SocketNew(int type, std::string* error) {
    // SOCK_NONBLOCK is what the try-then-wait loops rely on; a blocking descriptor would hang in
    // the system call, where neither the time-out nor the stop event counts. SOCK_CLOEXEC keeps
    // the descriptor out of programs started with exec.
    Socket s(::socket(AF_INET, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!s.IsValid()) SocketSetError(error, SocketErrnoText("cannot create a socket", errno));
    return s;
}

} // namespace

std::string FormatIPv4(std::uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return text;
}

std::optional<std::uint32_t> ParseIPv4(const std::string& text) {
    in_addr addr{};
    // inet_pton takes only the full four-part decimal form, so "10.1" or a host name yields
    // nullopt.
    if (::inet_pton(AF_INET, text.c_str(), &addr) != 1) return std::nullopt;
    return ntohl(addr.s_addr);
}

std::optional<std::string> ReverseLookup(std::uint32_t address) {
    sockaddr_in sa = SocketAddress(address, 0);
    char host[NI_MAXHOST];
    // NI_NAMEREQD makes an address without a name fail; otherwise the numeric address would come
    // back as if it were a host name. The lookup may ask a name server and has no time-out here,
    // so the calling thread can be held up.
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                      NI_NAMEREQD) != 0)
        return std::nullopt;
    return std::string(host);
}

std::vector<NetInterface> ListIPv4Interfaces() {
    std::vector<NetInterface> list;
    ifaddrs* all = nullptr;
    // A failed query gives an empty list, which callers cannot tell from a machine without IPv4
    // addresses.
    if (::getifaddrs(&all) != 0) return list;
    // The hardware type comes with the interface's link-layer entry.
    std::vector<std::string> ethernet;
    // getifaddrs returns a separate entry for each address family, so the Ethernet names are
    // gathered in a first pass and matched by name below, whatever order the entries come in.
    for (ifaddrs* ifa = all; ifa; ifa = ifa->ifa_next)
        if (ifa->ifa_addr && ifa->ifa_addr->sa_family == AF_PACKET && ifa->ifa_name &&
            reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr)->sll_hatype == ARPHRD_ETHER)
            ethernet.emplace_back(ifa->ifa_name);
    // One result is made per IPv4 address, so an interface with two addresses appears twice under
    // the same name.
    for (ifaddrs* ifa = all; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET) continue;
        NetInterface n;
        n.name = ifa->ifa_name ? ifa->ifa_name : "";
        n.address = ntohl(reinterpret_cast<sockaddr_in*>(ifa->ifa_addr)->sin_addr.s_addr);
        if (ifa->ifa_netmask && ifa->ifa_netmask->sa_family == AF_INET)
            n.netmask = ntohl(reinterpret_cast<sockaddr_in*>(ifa->ifa_netmask)->sin_addr.s_addr);
        // The broadcast pointer shares its storage with the peer address of point-to-point links.
        // The flag has to be tested first, or such a peer would be reported as a broadcast
        // address.
        if ((ifa->ifa_flags & IFF_BROADCAST) && ifa->ifa_broadaddr && ifa->ifa_broadaddr->sa_family == AF_INET)
            n.broadcast = ntohl(reinterpret_cast<sockaddr_in*>(ifa->ifa_broadaddr)->sin_addr.s_addr);
        n.loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
        n.up = (ifa->ifa_flags & IFF_UP) != 0;
        for (const std::string& name : ethernet) n.ethernet = n.ethernet || name == n.name;
        list.push_back(std::move(n));
    }
    ::freeifaddrs(all);
    return list;
}

std::vector<MacAddress> ListMacAddresses() {
    std::vector<MacAddress> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return list;
    for (ifaddrs* ifa = all; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_PACKET || (ifa->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(ifa->ifa_addr);
        // Only six-byte hardware addresses fit MacAddress; other link types are passed over, as
        // are all-zero addresses below.
        if (ll->sll_halen != 6) continue;
        bool zero = true;
        for (int i = 0; i < 6; ++i) zero = zero && ll->sll_addr[i] == 0;
        if (zero) continue;
        MacAddress mac;
        mac.interfaceName = ifa->ifa_name ? ifa->ifa_name : "";
        std::memcpy(mac.bytes, ll->sll_addr, 6);
        list.push_back(std::move(mac));
    }
    ::freeifaddrs(all);
    return list;
}

Socket::~Socket() { Close(); }

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the new one is taken. The self-assignment
        // test keeps this from closing the very socket being assigned.
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void Socket::Close() {
    if (fd_ >= 0) ::close(fd_);
    // Resetting to -1 makes a second Close harmless; otherwise it could close an unrelated file
    // that had since been given the same number.
    fd_ = -1;
}

// Ownership passes to the caller, who must close the descriptor; this object becomes invalid.
int Socket::Release() { return std::exchange(fd_, -1); }

Socket Socket::ConnectTcp(std::uint32_t address, std::uint16_t port, int timeoutMs, std::string* error) {
    Socket s = SocketNew(SOCK_STREAM, error);
    if (!s.IsValid()) return s;
    sockaddr_in sa = SocketAddress(address, port);
    const std::string target = FormatIPv4(address) + ":" + std::to_string(port);
    int rc;
    do {
        rc = ::connect(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // EINPROGRESS is the normal answer of a non-blocking connect: the handshake goes on in the
        // background. Other errors are final.
        if (errno != EINPROGRESS) {
            SocketSetError(error, SocketErrnoText(("cannot connect to " + target).c_str(), errno));
            return {};
        }
        // The socket becomes writable when the attempt ends, whether it succeeded or failed, so
        // the outcome still has to be fetched with SO_ERROR below. On each failure path the local
        // Socket closes the descriptor as it goes out of scope.
        IoResult waited = SocketWait(s.fd_, POLLOUT, timeoutMs, nullptr);
        if (waited == IoResult::Timeout) {
            SocketSetError(error, "cannot connect to " + target + ": timed out");
            return {};
        }
        int err = 0;
        socklen_t len = sizeof err;
        if (waited != IoResult::Ok || ::getsockopt(s.fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno ? errno : EIO;
        if (err != 0) {
            SocketSetError(error, SocketErrnoText(("cannot connect to " + target).c_str(), err));
            return {};
        }
    }
    return s;
}

Socket Socket::ListenTcp(std::uint32_t address, std::uint16_t port, int backlog, std::string* error) {
    Socket s = SocketNew(SOCK_STREAM, error);
    if (!s.IsValid()) return s;
    // A server re-opened on its port while old connections linger in
    // TIME_WAIT (Linux still refuses a second listener on the port).
    int reuse = 1;
    ::setsockopt(s.fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in sa = SocketAddress(address, port);
    if (::bind(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        SocketSetError(error, SocketErrnoText(("cannot listen on " + FormatIPv4(address) + ":" + std::to_string(port)).c_str(), errno));
        return {};
    }
    // A backlog of zero or less is raised to 1.
    if (::listen(s.fd_, backlog > 0 ? backlog : 1) != 0) {
        SocketSetError(error, SocketErrnoText("cannot listen", errno));
        return {};
    }
    return s;
}

IoResult Socket::Accept(Socket& accepted, int timeoutMs, Event* stop, std::uint32_t* peerAddress) {
    if (!IsValid()) return IoResult::Error;
    if (SocketStopIsSet(stop)) return IoResult::Stopped;
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both
        // flags are given again here.
        int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            // The move assignment closes a connection that accepted may still hold.
            accepted = Socket(fd);
            if (peerAddress) *peerAddress = ntohl(peer.sin_addr.s_addr);
            return IoResult::Ok;
        }
        // ECONNABORTED means that one client gave up before it was accepted; the listener is still
        // good, so the next one is tried.
        if (errno == EINTR || errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Error;
        IoResult waited = SocketWait(fd_, POLLIN, timeoutMs, stop);
        if (waited != IoResult::Ok) return waited;
    }
}

Socket Socket::BindUdp(std::uint32_t address, std::uint16_t port, bool broadcast, bool reuseAddress,
                       std::string* error) {
    Socket s = SocketNew(SOCK_DGRAM, error);
    if (!s.IsValid()) return s;
    int on = 1;
    if (broadcast && ::setsockopt(s.fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        SocketSetError(error, SocketErrnoText("cannot allow broadcasts", errno));
        return {};
    }
    // This has to come before bind, which is where the kernel looks at the option.
    if (reuseAddress && ::setsockopt(s.fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        SocketSetError(error, SocketErrnoText("cannot share the address", errno));
        return {};
    }
    sockaddr_in sa = SocketAddress(address, port);
    if (::bind(s.fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        SocketSetError(error, SocketErrnoText(("cannot bind to " + FormatIPv4(address) + ":" + std::to_string(port)).c_str(), errno));
        return {};
    }
    return s;
}

// The time-out applies to each wait for buffer space, not to the whole transfer, so a slow peer
// that keeps reading can make the call last longer. After Stopped, Timeout or an error, part of
// the data may already be sent, and the count is not reported.
IoResult Socket::SendAll(const void* data, std::size_t size, int timeoutMs, Event* stop) {
    if (!IsValid()) return IoResult::Error;
    if (SocketStopIsSet(stop)) return IoResult::Stopped;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE, reported as Closed below,
        // instead of a SIGPIPE that would by default end the process.
        ssize_t n = ::send(fd_, p, size, MSG_NOSIGNAL);
        if (n > 0) {
            // The kernel may take only part: if 6000 of 10000 bytes are accepted, the next round
            // sends the remaining 4000 from the moved pointer.
            p += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            IoResult waited = SocketWait(fd_, POLLOUT, timeoutMs, stop);
            if (waited != IoResult::Ok) return waited;
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET)) return IoResult::Closed;
        return IoResult::Error;
    }
    return IoResult::Ok;
}

IoResult Socket::Receive(void* buffer, std::size_t size, std::size_t* received, int timeoutMs, Event* stop) {
    if (received) *received = 0;
    if (!IsValid()) return IoResult::Error;
    if (SocketStopIsSet(stop)) return IoResult::Stopped;
    // A zero-size recv returns 0, which would be mistaken below for the peer closing the
    // connection.
    if (size == 0) return IoResult::Ok;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, size, 0);
        // Whatever has arrived is returned at once, possibly less than size; ReceiveAll is the
        // call that fills a buffer.
        if (n > 0) {
            if (received) *received = static_cast<std::size_t>(n);
            return IoResult::Ok;
        }
        if (n == 0) return IoResult::Closed;
        if (errno == EINTR) continue;
        if (errno == ECONNRESET) return IoResult::Closed;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Error;
        IoResult waited = SocketWait(fd_, POLLIN, timeoutMs, stop);
        if (waited != IoResult::Ok) return waited;
    }
}

IoResult Socket::ReceiveAll(void* buffer, std::size_t size, int timeoutMs, Event* stop) {
    auto* p = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        std::size_t got = 0;
        // Each call starts with a fresh time-out, so the limit is on silence between pieces. If a
        // later piece fails, the earlier bytes are already in the buffer, but their number is not
        // returned.
        IoResult r = Receive(p, size, &got, timeoutMs, stop);
        if (r != IoResult::Ok) return r;
        p += got;
        size -= got;
    }
    return IoResult::Ok;
}

bool Socket::SendTo(const void* data, std::size_t size, std::uint32_t address, std::uint16_t port) {
    if (!IsValid()) return false;
    sockaddr_in sa = SocketAddress(address, port);
    for (int attempt = 0; attempt < 2; ++attempt) {
        ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        if (n >= 0) return static_cast<std::size_t>(n) == size;
        if (errno == EINTR) {
            // Cancels the loop's increment, so an interruption does not use up one of the two
            // attempts.
            --attempt;
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // A full send buffer drains quickly; wait a little once.
        if (SocketWait(fd_, POLLOUT, 1000, nullptr) != IoResult::Ok) return false;
    }
    return false;
}

IoResult Socket::ReceiveFrom(void* buffer, std::size_t size, std::size_t* received, std::uint32_t* fromAddress,
                             std::uint16_t* fromPort, int timeoutMs, Event* stop) {
    if (received) *received = 0;
    if (!IsValid()) return IoResult::Error;
    if (SocketStopIsSet(stop)) return IoResult::Stopped;
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd_, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // Zero is a success here, unlike in Receive: UDP allows empty datagrams and has no end of
        // stream. A datagram longer than size is cut to fit, and its remainder is lost.
        if (n >= 0) {
            if (received) *received = static_cast<std::size_t>(n);
            if (fromAddress) *fromAddress = ntohl(from.sin_addr.s_addr);
            if (fromPort) *fromPort = ntohs(from.sin_port);
            return IoResult::Ok;
        }
        if (errno == EINTR) continue;
        // An ICMP "port unreachable" of an earlier datagram is not this one's fault.
        if (errno == ECONNREFUSED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return IoResult::Error;
        IoResult waited = SocketWait(fd_, POLLIN, timeoutMs, stop);
        if (waited != IoResult::Ok) return waited;
    }
}

std::uint16_t Socket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // After binding to port 0 this tells which port the kernel chose. 0 is returned when the
    // socket is invalid or the query fails.
    if (!IsValid() || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

std::uint32_t Socket::PeerAddress() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Fails, and so gives 0, when the socket is not connected.
    if (!IsValid() || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohl(sa.sin_addr.s_addr);
}

bool Socket::SetNoDelay(bool on) {
    int value = on ? 1 : 0;
    return IsValid() && ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0;
}

bool Socket::SetBuffers(int sendBytes, int receiveBytes) {
    if (!IsValid()) return false;
    bool ok = true;
    // A size of zero or less leaves that buffer as it is. The call stands before "&& ok", so the
    // receive size is still applied when the send size was refused.
    if (sendBytes > 0) ok = ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &sendBytes, sizeof sendBytes) == 0 && ok;
    if (receiveBytes > 0)
        ok = ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBytes, sizeof receiveBytes) == 0 && ok;
    return ok;
}

void Socket::ShutdownBoth() {
    // The descriptor stays open and owned, so its number cannot be reused while another thread is
    // still using it. On a connected TCP socket, a thread waiting in Receive wakes and gets Closed
    // once any buffered data is read.
    if (IsValid()) ::shutdown(fd_, SHUT_RDWR);
}

} // namespace plat
