#pragma once
// The one dispatcher of a plug-in: nine handler slots under one lock. Every
// forward to a module happens while the lock is held, so a module cannot be
// detached halfway through a forward. A direct write to the host (WriteNow)
// may block on the socket, so it runs outside the lock: the slot counts it,
// and a detach of that slot waits until it is over.

#include "plugins/framework/MsgInterfaces.h"

#include <array>
#include <condition_variable>
#include <mutex>

namespace sim {

class CMsgDispatcher : public IMsgDispatcher, public IMsgObserver {
public:
    CMsgDispatcher();
    ~CMsgDispatcher() override;

    HostMessage* Accept(int id, HostMessage* m) override;
    bool Release(int id, HostMessage* m) override;
    bool Post(const MsgEnvelope* e) override;
    bool WriteNow(int sender, std::uint16_t command, const PayloadPart* parts, std::size_t count) override;

    bool Attach(int id, IMsgHandler* h) override;
    bool Detach(IMsgHandler* h) override;
    IMsgObserver* Observer() override { return this; }

    bool IsAttached(int id) const;

private:
    mutable std::mutex lock_;
    std::array<IMsgHandler*, kModuleCount> slots_{};
    std::array<int, kModuleCount> writing_{};   // direct writes running in each slot's handler
    std::condition_variable written_;
};

} // namespace sim
