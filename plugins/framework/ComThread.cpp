#include "plugins/framework/ComThread.h"

#include "plugins/framework/LinkState.h"
#include "plugins/framework/NetworkTransportThread.h"
#include "plugins/framework/Trace.h"

#include "plugins/ISimInterface.h"

#include "comm/DeviceCommands.h"

#include <arpa/inet.h>

namespace sim {

CComThread::CComThread(IMsgDispatcher* dispatcher, ISimObserver* observer, std::uint16_t port)
    : CMsgThread(dispatcher, kModuleHostLink), observer_(observer), port_(port)
{
}

CComThread::~CComThread()
{
    NotifyLinkState(3);
    DestroyThread(tcp_, 4000);
    SetLinkConnected(false);
    SetLinkPeerAddress(kNoPeer);
}

void CComThread::NotifyLinkState(int state)
{
    if (observer_)
        observer_->OnLinkState(state);
}

bool CComThread::Create()
{
    if (!CMsgThread::Create())
        return false;
    tcp_ = std::make_unique<CNetworkTransportThread>(this, port_);
    if (!tcp_->Create()) {
        tcp_.reset();
        return false;
    }
    return AttachToDispatcher();
}

bool CComThread::OnInit()
{
    {
        std::lock_guard<std::recursive_mutex> lock(linkLock_);
        connected_ = false;
        SetLinkConnected(false);
        SetLinkPeerAddress(kNoPeer);
    }
    NotifyLinkState(1);
    // Listening is told before a host that connects at once is: the
    // transport's connect waits for the link lock.
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    if (!tcp_ || !tcp_->Start())
        return false;
    NotifyLinkState(2);
    return true;
}

void CComThread::RequestStop()
{
    PostThread(WM_QUIT);
    if (tcp_)
        tcp_->RequestStop();
}

bool CComThread::IsConnected() const
{
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    return connected_;
}

bool CComThread::OnMessage(HostMessage* m)
{
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    if (!connected_ || !current_)
        return true;   // no host: dropped
    if (m->command == HOST_CMD_DISCONNECT) {
        CloseConnection();
        return false;
    }
    Trace("Sending to host: cmd %d busType %d length %d\n", m->command, m->busType, static_cast<int>(m->length));
    if (current_->WriteMessage(m)) {
        if (observer_)
            observer_->OnCommandSent(m->command);
    } else {
        Trace("Error writing host message to transport\n");
        CloseConnection();
    }
    return true;
}

bool CComThread::WriteNow(int /*sender*/, std::uint16_t command, const PayloadPart* parts, std::size_t count)
{
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    if (!connected_ || !current_)
        return true;   // no host: dropped, as a posted one is
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < count; ++i)
        length += parts[i].size;
    Trace("Sending to host: cmd %d busType %d length %d\n", command, 0, static_cast<int>(length));
    if (current_->WriteParts(command, parts, count)) {
        if (observer_)
            observer_->OnCommandSent(command);
    } else {
        Trace("Error writing host message to transport\n");
        CloseConnection();
    }
    return true;
}

bool CComThread::OnTransportConnected(CComTransportThread* transport, std::uint32_t peer)
{
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    if (connected_) {
        Trace("ComThread: Connection request while already connected\n");
        return false;
    }
    current_ = transport;
    connected_ = true;
    SetLinkConnected(true);
    SetLinkPeerAddress(peer);
    NotifyLinkState(4);
    Trace("ComThread: Connected to 0x%X\n", htonl(peer));
    if (HostMessage* m = NewHostMessage(HOST_CMD_INT_CONNECTED, 0))
        Post(kModuleControl, m);
    return true;
}

bool CComThread::OnTransportDisconnected(CComTransportThread* transport)
{
    {
        std::lock_guard<std::recursive_mutex> lock(linkLock_);
        if (connected_) {
            CloseConnection();
            NotifyLinkState(2);
        } else {
            Trace("ComThread: Disconnect request while not connected\n");
        }
    }
    if (HostMessage* m = NewHostMessage(HOST_CMD_INT_DISCONNECTED, 0))
        Post(kModuleControl, m);
    return true;
}

bool CComThread::DispatchHostMessage(CComTransportThread* transport, HostMessage* m)
{
    {
        std::lock_guard<std::recursive_mutex> lock(linkLock_);
        if (observer_)
            observer_->OnCommandReceived(m->command);
    }
    if (m->command == HOST_CMD_DISCONNECT) {
        {
            std::lock_guard<std::recursive_mutex> lock(linkLock_);
            if (connected_ && current_ == transport)
                CloseConnection();
        }
        FreeHostMessage(m);
        return true;
    }
    // The key opens a link once; sent again it is not echoed like the other
    // link commands, so it never travels back.
    const int target = m->command == HOST_CMD_LINK_KEY ? -1 : ModuleForCommand(m->command);
    if (target < 0) {
        FreeHostMessage(m);
        return false;
    }
    return Post(target, m);
}

void CComThread::CloseConnection()
{
    NotifyLinkState(3);
    std::lock_guard<std::recursive_mutex> lock(linkLock_);
    if (current_ && current_->Endpoint())
        current_->Endpoint()->ComShutdown();
    current_ = nullptr;
    connected_ = false;
    SetLinkConnected(false);
    SetLinkPeerAddress(kNoPeer);
}

} // namespace sim
