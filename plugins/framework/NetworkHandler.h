#pragma once
// The TCP endpoint of the host link. It listens on 127.0.0.1 only: the
// program reaches its plug-ins over loopback, and a port open to the network
// would let any host drive the board. Of the local processes only the
// program that started the board may drive it: a connection becomes the
// host only when its first message is HOST_CMD_LINK_KEY with the key of
// this start (LinkAccess.h). Until one does, the endpoint keeps listening
// and waits on every pending connection at once, so a process that connects
// first and sends nothing delays nobody; a wrong or different first message
// closes a connection at once, one that sends nothing within the identify
// time-out is closed then. Nothing is ever written to a connection that has
// not identified itself. While a host is connected the listening socket is
// closed, so a second host's connect is refused.

#include "plugins/framework/ComHandler.h"

#include "platform/Event.h"
#include "platform/Socket.h"

#include <mutex>
#include <string>

namespace sim {

class CNetworkHandler : public IComHandler {
public:
    // stop (not owned) ends a pending accept or read.
    CNetworkHandler(std::uint16_t port, plat::Event* stop);
    ~CNetworkHandler() override;

    // Opens the listening socket; false (with the reason) when the port is taken.
    bool Listen(std::string* error = nullptr);

    bool ComConnect(std::uint32_t* peerOut) override;
    void ComClose() override;
    void ComShutdown() override;
    bool ComRead(void* buffer, std::uint32_t count) override;
    bool ComWrite(const void* data, std::uint32_t count) override;
    // One gathered send of all parts (a reply's head never travels alone,
    // so the host wakes once for it); what the socket does not take at once
    // follows as ComWrite sends it.
    bool ComWriteGathered(const PayloadPart* parts, std::size_t count) override;

    std::uint16_t Port() const { return port_; }

    // How long a new connection may take to send the key.
    static constexpr int kIdentifyTimeoutMs = 3000;
    // Connections waited on at once; a further one closes the oldest.
    static constexpr std::size_t kMaxPendingLinks = 8;
    // Tests shorten the identify time-out (0 restores it).
    static void SetIdentifyTimeoutForTesting(int ms);
    static int IdentifyTimeoutMs();

private:
    static constexpr int kWriteTimeoutMs = 10000;
    static constexpr int kRelistenDelayMs = 1000;
    static constexpr int kAcceptRetryMs = 100;

    // Accepts until a connection sends the key; false when stopped or the
    // listening socket fails.
    bool AcceptIdentified(plat::Socket& host, std::uint32_t* peer);

    std::uint16_t port_;
    plat::Event* stop_;
    std::mutex lock_;   // the connected socket against writes and shutdowns
    plat::Socket listening_;
    plat::Socket connected_;
};

// Where the host link listens (for diagnostics and tests): IPv4 and port in
// host order, 0 when it does not listen.
struct ListeningEndpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};
ListeningEndpoint HostLinkEndpoint();

} // namespace sim
