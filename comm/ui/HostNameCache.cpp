#include "comm/ui/HostNameCache.h"

#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

struct CHostNameCache::Impl {
    std::mutex lock;
    std::condition_variable wake;
    std::map<std::uint32_t, std::optional<std::string>> names;   // nullopt: queued or running
    std::deque<std::uint32_t> queue;
    Lookup lookup;
    std::uint64_t generation = 0;
    bool stopping = false;

    std::mutex listenerLock;
    std::map<ListenerId, std::function<void()>> listeners;
    ListenerId nextListener = 1;

    plat::WorkerThread worker;

    int Run() {
        std::unique_lock guard(lock);
        for (;;) {
            wake.wait(guard, [this] { return stopping || !queue.empty(); });
            if (stopping) return 0;
            const std::uint32_t address = queue.front();
            queue.pop_front();
            Lookup look = lookup ? lookup : Lookup(plat::ReverseLookup);
            const std::uint64_t started = generation;
            guard.unlock();
            std::optional<std::string> found = look(address);
            std::string name = found ? plat::ToLower(*found) : std::string();
            guard.lock();
            if (started == generation) names[address] = std::move(name);
            guard.unlock();
            {
                std::lock_guard listen(listenerLock);
                for (auto& [id, listener] : listeners) listener();
            }
            guard.lock();
        }
    }
};

CHostNameCache& CHostNameCache::Instance() {
    static CHostNameCache cache;
    return cache;
}

CHostNameCache::CHostNameCache() : impl_(new Impl) {}

CHostNameCache::~CHostNameCache() {
    {
        std::lock_guard guard(impl_->lock);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->worker.Join(-1);
    delete impl_;
}

std::optional<std::string> CHostNameCache::Find(std::uint32_t address) {
    std::lock_guard guard(impl_->lock);
    if (auto it = impl_->names.find(address); it != impl_->names.end()) return it->second;
    impl_->names.emplace(address, std::nullopt);
    impl_->queue.push_back(address);
    if (!impl_->worker.IsRunning() && !impl_->worker.Start([this] { return impl_->Run(); }, "hostnames")) {
        // No thread: the name stays unknown rather than blocking the caller.
        impl_->queue.clear();
        impl_->names[address] = std::string();
        return std::string();
    }
    impl_->wake.notify_one();
    return std::nullopt;
}

CHostNameCache::ListenerId CHostNameCache::AddListener(std::function<void()> listener) {
    std::lock_guard guard(impl_->listenerLock);
    const ListenerId id = impl_->nextListener++;
    impl_->listeners.emplace(id, std::move(listener));
    return id;
}

void CHostNameCache::RemoveListener(ListenerId id) {
    std::lock_guard guard(impl_->listenerLock);
    impl_->listeners.erase(id);
}

void CHostNameCache::SetLookupForTesting(Lookup lookup) {
    std::lock_guard guard(impl_->lock);
    impl_->lookup = std::move(lookup);
    impl_->names.clear();
    impl_->queue.clear();
    ++impl_->generation;
}
