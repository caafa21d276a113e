#pragma once
// Host names of device and holder addresses for the device dialogs. The
// reverse lookups block, so they run on a worker thread of their own; the
// dialogs show what is known and redraw when a listener is told that a name
// arrived. Names are kept for the program's run.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CHostNameCache {
public:
    using Lookup = std::function<std::optional<std::string>(std::uint32_t)>;
    using ListenerId = std::uint64_t;

    static CHostNameCache& Instance();

    // The host name in lower case ("" when the lookup found none), or nullopt
    // while it is being looked up (the lookup is started by this call).
    std::optional<std::string> Find(std::uint32_t address);

    // Called on the worker thread after each finished lookup.
    ListenerId AddListener(std::function<void()> listener);
    // Returns after a running call of that listener has ended.
    void RemoveListener(ListenerId id);

    // Tests: another lookup (empty: the system's); forgets every name.
    void SetLookupForTesting(Lookup lookup);

private:
    CHostNameCache();
    ~CHostNameCache();
    struct Impl;
    Impl* impl_;
};
