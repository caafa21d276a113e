// Which interfaces the network discovery uses. The value "DiscoveryScope"
// (DWORD) of the settings key "Software\TRELAX\Quorbit5\Communication":
// 0 or absent = loopback only, 1 = the machine's Ethernet interfaces.
#pragma once

#include "platform/Socket.h"

#include <cstdint>
#include <vector>

namespace qb::comm {

inline constexpr const char* kCommunicationKey = "Software\\TRELAX\\Quorbit5\\Communication";
inline constexpr const char* kDiscoveryScopeValue = "DiscoveryScope";
inline constexpr std::uint32_t kScopeLoopback = 0;
inline constexpr std::uint32_t kScopeNetwork = 1;

// The scope: the override when it is 0 or 1, else the stored setting.
std::uint32_t ReadDiscoveryScope(int overrideScope);

struct DiscoveryInterface {
    std::uint32_t address = 0;      // host order
    std::uint32_t destination = 0;  // where the requests go (directed broadcast, or loopback)
};

// The interfaces to use in that scope: loopback gives 127.0.0.1 only; the
// network scope the Ethernet interfaces that are up, with their directed
// broadcast address.
std::vector<DiscoveryInterface> DiscoveryInterfaces(std::uint32_t scope,
                                                    const std::vector<plat::NetInterface>& table);

}  // namespace qb::comm
