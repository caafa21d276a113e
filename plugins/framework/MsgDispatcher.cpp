#include "plugins/framework/MsgDispatcher.h"

namespace sim {

CMsgDispatcher::CMsgDispatcher() = default;

CMsgDispatcher::~CMsgDispatcher()
{
    std::lock_guard<std::mutex> lock(lock_);
    slots_.fill(nullptr);
}

HostMessage* CMsgDispatcher::Accept(int id, HostMessage* m)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (id < 0 || id >= kModuleCount || !slots_[id])
        return nullptr;
    return slots_[id]->Accept(id, m);
}

bool CMsgDispatcher::Release(int id, HostMessage* m)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (id < 0 || id >= kModuleCount || !slots_[id])
        return false;
    return slots_[id]->Release(id, m);
}

bool CMsgDispatcher::Post(const MsgEnvelope* e)
{
    if (!e)
        return false;
    std::lock_guard<std::mutex> lock(lock_);
    if (e->target < 0 || e->target >= kModuleCount || !slots_[e->target])
        return false;
    return slots_[e->target]->Post(e);
}

bool CMsgDispatcher::Attach(int id, IMsgHandler* h)
{
    std::lock_guard<std::mutex> lock(lock_);
    if (!h || id < 0 || id >= kModuleCount || slots_[id])
        return false;
    slots_[id] = h;
    return true;
}

bool CMsgDispatcher::Detach(IMsgHandler* h)
{
    std::lock_guard<std::mutex> lock(lock_);
    for (IMsgHandler*& slot : slots_) {
        if (slot == h && h) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}

bool CMsgDispatcher::IsAttached(int id) const
{
    std::lock_guard<std::mutex> lock(lock_);
    return id >= 0 && id < kModuleCount && slots_[id];
}

} // namespace sim
