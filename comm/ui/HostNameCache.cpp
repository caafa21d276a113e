/*
 * Answers name queries from a map at once and leaves the blocking lookups to one worker thread.
 * Find queues an unknown address and starts the worker on first use; the worker stores the result
 * and then calls the listeners, which can call Find again. One mutex guards the names, queue and
 * flags, a second one the listeners.
 */
#include "comm/ui/HostNameCache.h"

#include "platform/Log.h"
#include "platform/Socket.h"
#include "platform/Text.h"
#include "platform/WorkerThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>

// Everything the worker uses: it holds its own reference, so a worker left
// running after the cache is gone still finds it.
struct CHostNameCache::State {
    std::mutex lock;
    std::condition_variable wake;
    std::map<std::uint32_t, std::optional<std::string>> names;   // nullopt: queued or running
    std::deque<std::uint32_t> queue;
    Lookup lookup;
    // Tells results of an old lookup from current ones: a lookup started at 0 is dropped if
    // SetLookup has raised this to 1 meanwhile.
    std::uint64_t generation = 0;
    bool stopping = false;
    bool finished = false;

    std::mutex listenerLock;
    std::map<ListenerId, std::function<void()>> listeners;
    ListenerId nextListener = 1;

    static void Run(const std::shared_ptr<State>& self) {
        plat::SetCurrentThreadName("hostnames");
        State& s = *self;
        std::unique_lock guard(s.lock);
        for (;;) {
            s.wake.wait(guard, [&s] { return s.stopping || !s.queue.empty(); });
            if (s.stopping) break;
            const std::uint32_t address = s.queue.front();
            s.queue.pop_front();
            // Copied under the lock, because SetLookup may replace the function while the call
            // runs unlocked.
            const Lookup look = s.lookup ? s.lookup : Lookup(plat::ReverseLookup);
            const std::uint64_t started = s.generation;
            guard.unlock();
            const std::optional<std::string> found = look(address);
            guard.lock();
            if (s.stopping) break;   // nobody wants the name any more
            if (started == s.generation) s.names[address] = found ? plat::ToLower(*found) : std::string();
            guard.unlock();
            {
                // The state lock is free here, so a listener may call Find. It must not add or
                // remove listeners, since this mutex is held and not recursive.
                std::lock_guard listen(s.listenerLock);
                for (auto& [id, listener] : s.listeners) listener();
            }
            guard.lock();
        }
        s.finished = true;
        s.wake.notify_all();
    }
};

CHostNameCache::CHostNameCache(Lookup lookup) : state_(std::make_shared<State>()) {
    state_->lookup = std::move(lookup);
}

CHostNameCache::~CHostNameCache() {
    {
        // From here on no listener is called: their owners may be going too.
        std::lock_guard listen(state_->listenerLock);
        state_->listeners.clear();
    }
    std::unique_lock guard(state_->lock);
    state_->stopping = true;
    state_->queue.clear();
    state_->wake.notify_all();
    if (!worker_.joinable()) return;
    const bool ended = state_->wake.wait_for(guard, std::chrono::milliseconds(kStopWaitMs),
                                             [this] { return state_->finished; });
    guard.unlock();
    if (ended) {
        worker_.join();
    } else {
        plat::Log(plat::LogLevel::Info, "A host name lookup is still running; it is left to finish on its own");
        // The worker's own reference keeps the state alive; once its lookup returns it sees the
        // stop flag and ends.
        worker_.detach();
    }
}

std::optional<std::string> CHostNameCache::Find(std::uint32_t address) {
    std::lock_guard guard(state_->lock);
    if (auto it = state_->names.find(address); it != state_->names.end()) return it->second;
    if (!worker_.joinable()) {
        try {
            // The new thread first waits for the lock held here, so it finds the address already
            // queued.
            worker_ = std::thread([state = state_] { State::Run(state); });
        } catch (const std::system_error&) {
            // No thread: the name stays unknown rather than blocking the caller.
            state_->names[address] = std::string();
            return std::string();
        }
    }
    // The empty entry makes later calls for this address return above, so it is queued only once.
    state_->names.emplace(address, std::nullopt);
    state_->queue.push_back(address);
    state_->wake.notify_all();
    return std::nullopt;
}

CHostNameCache::ListenerId CHostNameCache::AddListener(std::function<void()> listener) {
    std::lock_guard guard(state_->listenerLock);
    const ListenerId id = state_->nextListener++;
    state_->listeners.emplace(id, std::move(listener));
    return id;
}

void CHostNameCache::RemoveListener(ListenerId id) {
    std::lock_guard guard(state_->listenerLock);
    state_->listeners.erase(id);
}

void CHostNameCache::SetLookup(Lookup lookup) {
    std::lock_guard guard(state_->lock);
    state_->lookup = std::move(lookup);
    // Pending entries go too, so a caller still waiting for a name has to call Find again to have
    // it looked up.
    state_->names.clear();
    state_->queue.clear();
    ++state_->generation;
}
