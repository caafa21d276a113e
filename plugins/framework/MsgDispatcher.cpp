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

bool CMsgDispatcher::WriteNow(int sender, std::uint16_t command, const PayloadPart* parts, std::size_t count)
{
    IMsgHandler* link = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        link = slots_[kModuleHostLink];
        if (!link)
            return false;
        ++writing_[kModuleHostLink];
    }
    const bool taken = link->WriteNow(sender, command, parts, count);
    {
        std::lock_guard<std::mutex> lock(lock_);
        --writing_[kModuleHostLink];
    }
    written_.notify_all();
    return taken;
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
    std::unique_lock<std::mutex> lock(lock_);
    for (std::size_t id = 0; id < slots_.size(); ++id) {
        if (slots_[id] == h && h) {
            slots_[id] = nullptr;
            // No new direct write finds it now; one still running uses it.
            written_.wait(lock, [this, id] { return writing_[id] == 0; });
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
