#pragma once
// The loopback sockets of this machine that listen on a port (TCP) or are
// bound to it (UDP), read from /proc/net: what a plug-in under test opened.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qbtest {

// The local addresses (host order) of the sockets on the port.
inline std::vector<std::uint32_t> ListeningAddresses(std::uint16_t port, bool udp = false)
{
    std::vector<std::uint32_t> addresses;
    std::ifstream table(udp ? "/proc/net/udp" : "/proc/net/tcp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        const std::size_t colon = local.find(':');
        if (state != (udp ? "07" : "0A") || colon == std::string::npos)
            continue;
        if (std::stoul(local.substr(colon + 1), nullptr, 16) != port)
            continue;
        const std::uint32_t raw = static_cast<std::uint32_t>(std::stoul(local.substr(0, colon), nullptr, 16));
        addresses.push_back(__builtin_bswap32(raw));
    }
    return addresses;
}

} // namespace qbtest
