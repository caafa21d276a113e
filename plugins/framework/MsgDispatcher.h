#pragma once
// The one dispatcher of a plug-in: nine handler slots under one lock. Every
// forward to a module happens while the lock is held, so a module cannot be
// detached halfway through a forward.

#include "plugins/framework/MsgInterfaces.h"

#include <array>
#include <mutex>

namespace sim {

class CMsgDispatcher : public IMsgDispatcher, public IMsgObserver {
public:
    CMsgDispatcher();
    ~CMsgDispatcher() override;

    HostMessage* Accept(int id, HostMessage* m) override;
    bool Release(int id, HostMessage* m) override;
    bool Post(const MsgEnvelope* e) override;

    bool Attach(int id, IMsgHandler* h) override;
    bool Detach(IMsgHandler* h) override;
    IMsgObserver* Observer() override { return this; }

    bool IsAttached(int id) const;

private:
    mutable std::mutex lock_;
    std::array<IMsgHandler*, kModuleCount> slots_{};
};

} // namespace sim
