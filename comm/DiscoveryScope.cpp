/*
 * Turns a caller's override or the stored setting into a discovery scope, then turns that scope
 * and the interface table into pairs of address and destination; a value that is not recognized
 * ends as loopback, so only an explicit 1 reaches the network.
 */
#include "comm/DiscoveryScope.h"

#include "platform/SettingsStore.h"

namespace qb::comm {

std::uint32_t ReadDiscoveryScope(int overrideScope)
{
    if (overrideScope == static_cast<int>(kScopeLoopback) || overrideScope == static_cast<int>(kScopeNetwork))
        return static_cast<std::uint32_t>(overrideScope);
    const std::uint32_t stored =
        plat::SettingsStore::User().GetDword(kCommunicationKey, kDiscoveryScopeValue, kScopeLoopback);
    return stored == kScopeNetwork ? kScopeNetwork : kScopeLoopback;
}

std::vector<DiscoveryInterface> DiscoveryInterfaces(std::uint32_t scope, const std::vector<plat::NetInterface>& table)
{
    std::vector<DiscoveryInterface> out;
    if (scope != kScopeNetwork) {
        out.push_back({plat::kLoopback, plat::kLoopback});
        return out;
    }
    for (const auto& row : table) {
        // Ethernet only: no tunnels or other links that are not Ethernet.
        if (!row.up || !row.ethernet || row.loopback || row.address == 0 || row.address == 0xFFFFFFFF)
            continue;
        const std::uint32_t broadcast =
            row.broadcast != 0 ? row.broadcast : ((row.address & row.netmask) | ~row.netmask);
        out.push_back({row.address, broadcast});
    }
    return out;
}

}  // namespace qb::comm
