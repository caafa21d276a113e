#pragma once
// Module 0, the host link: one host at a time. Host messages are routed to
// the module that serves their command; every message a module addresses to
// module 0 is written to the host.

#include "plugins/framework/MsgThread.h"

#include <memory>
#include <mutex>

class ISimObserver;

namespace sim {

class CComTransportThread;

class CComThread : public CMsgThread {
public:
    CComThread(IMsgDispatcher* dispatcher, ISimObserver* observer, std::uint16_t port);
    ~CComThread() override;

    const char* GetName() const override { return "ComThread"; }
    // Creates the transport (its listening socket is open from here on) and
    // attaches to the dispatcher as module 0.
    bool Create() override;
    bool OnInit() override;
    bool OnMessage(HostMessage* m) override;
    // A module's message written at once on the module's thread, under the
    // link lock as the posted ones are.
    bool WriteNow(int sender, std::uint16_t command, const PayloadPart* parts, std::size_t count) override;
    // Ends the module loop and the transport: a write to a host that does
    // not read ends at once (it waits on the transport's stop event).
    void RequestStop() override;

    // Called on the transport thread.
    bool OnTransportConnected(CComTransportThread* transport, std::uint32_t peer);
    bool OnTransportDisconnected(CComTransportThread* transport);
    bool DispatchHostMessage(CComTransportThread* transport, HostMessage* m);

    bool IsConnected() const;

private:
    void CloseConnection();
    void NotifyLinkState(int state);

    ISimObserver* observer_;
    std::uint16_t port_;
    std::unique_ptr<CComTransportThread> tcp_;
    CComTransportThread* current_ = nullptr;
    bool connected_ = false;
    mutable std::recursive_mutex linkLock_;
};

} // namespace sim
