#pragma once
// Host names of device and holder addresses for the device dialogs. The
// reverse lookups block, so they run on a worker thread of their own; the
// dialogs show what is known and redraw when a listener is told that a name
// arrived. The connect sheet owns one cache for as long as it is open.
//
// Shutting down never waits for a lookup: the worker is asked to stop and
// given a short while; a lookup that still hangs (an unreachable name
// server) is left to finish on its own. What it touches then is shared with
// it alone, and no listener is called any more.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

class CHostNameCache {
public:
    using Lookup = std::function<std::optional<std::string>(std::uint32_t)>;
    using ListenerId = std::uint64_t;

    // How long the destructor lets an idle or finishing worker end.
    static constexpr int kStopWaitMs = 200;

    // lookup: the reverse lookup to use (empty: the system's).
    explicit CHostNameCache(Lookup lookup = {});
    ~CHostNameCache();
    CHostNameCache(const CHostNameCache&) = delete;
    CHostNameCache& operator=(const CHostNameCache&) = delete;

    // The host name in lower case ("" when the lookup found none), or nullopt
    // while it is being looked up (the lookup is started by this call).
    std::optional<std::string> Find(std::uint32_t address);

    // Called on the worker thread after each finished lookup.
    ListenerId AddListener(std::function<void()> listener);
    // Returns after a running call of that listener has ended.
    void RemoveListener(ListenerId id);

    // Another lookup (empty: the system's); forgets every name.
    void SetLookup(Lookup lookup);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread worker_;
};
