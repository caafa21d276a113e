#pragma once
// A host link transport: connects a host through its endpoint, frames the
// messages it reads and hands them to the link, and writes the link's
// messages to the host.

#include "plugins/framework/AbstractThread.h"
#include "plugins/framework/ComHandler.h"
#include "plugins/framework/HostMessage.h"

#include "comm/DeviceCommands.h"
#include "platform/Event.h"

#include <atomic>
#include <memory>

namespace sim {

class CComThread;

class CComTransportThread : public CAbstractThread {
public:
    // The largest request the program sends (a command list of 5460 PCI-X rows).
    // Every command but a command list; a list is bound by its row count.
    static constexpr std::uint32_t kMaxPayload = qb::comm::kDeviceMaxPayload;

    explicit CComTransportThread(CComThread* link);
    ~CComTransportThread() override;

    bool Create() override;
    // Sets the stop event that every read, write and accept of the
    // endpoint waits on, so that a blocked one ends at once.
    void RequestStop() override;
    bool Stop(int ms) override;
    int Run() override;

    virtual void OnConnecting();
    virtual void OnConnected();
    virtual void OnDisconnecting();
    // The next message from the host; nullptr ends the connection.
    virtual HostMessage* ReadMessage();
    virtual bool CreateEndpoint() = 0;
    virtual bool WriteMessage(const HostMessage* m);
    // A message (bus and data type 0) whose payload is the parts one after the other.
    virtual bool WriteParts(std::uint16_t command, const PayloadPart* parts, std::size_t count);

    IComHandler* Endpoint() const { return endpoint_.get(); }
    std::uint32_t Peer() const { return peer_.load(); }

protected:
    CComThread* link_;
    std::unique_ptr<IComHandler> endpoint_;
    plat::Event stopEvent_{true, false};
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> peer_;
};

} // namespace sim
