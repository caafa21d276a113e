#pragma once
// Where the board learns about the PC's network: the first network adapter
// (its hardware address and addresses) and the PC's own IPv4 address.
// Replaceable, so tests use a fake adapter instead of the machine's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

struct AdapterInfo {
    std::uint8_t address[8] = {};     // hardware address
    std::uint32_t addressLength = 0;  // bytes used of address
    // IPv4 addresses in host byte order; 0 when unknown.
    std::uint32_t dhcpServer = 0;
    std::uint32_t ipAddress = 0;
    std::uint32_t netmask = 0;
    std::uint32_t gateway = 0;
};

class IAdapterSource {
public:
    virtual ~IAdapterSource() = default;
    // The first adapter; nullopt when the adapter list cannot be read or is empty.
    virtual std::optional<AdapterInfo> FirstAdapter() = 0;
    // The PC's first IPv4 address as dotted text; nullopt when none is known.
    virtual std::optional<std::string> LocalAddress() = 0;
};

// The default gateway (host byte order) of an interface in the text of
// /proc/net/route: its line whose destination is 00000000; 0 without one.
std::uint32_t GatewayFromRouteTable(std::string_view table, std::string_view interfaceName);

// The source in use: the system's unless a test replaced it.
IAdapterSource& Adapters();
// Replaces the source (nullptr: back to the system's). The caller keeps it alive.
void SetAdapterSourceForTesting(IAdapterSource* source);

} // namespace sim
