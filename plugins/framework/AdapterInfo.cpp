#include "plugins/framework/AdapterInfo.h"

#include "platform/Socket.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace sim {
namespace {

// The default gateway of an interface from the kernel's routing table.
std::uint32_t GatewayOf(const std::string& interfaceName)
{
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);   // header
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway;
        if (!(fields >> name >> destination >> gateway))
            continue;
        if (name != interfaceName || destination != "00000000")
            continue;
        unsigned long value = 0;
        if (std::sscanf(gateway.c_str(), "%lx", &value) != 1)
            continue;
        // The table holds the address in network order read as a host word.
        const std::uint32_t raw = static_cast<std::uint32_t>(value);
        return ((raw & 0xFF) << 24) | ((raw & 0xFF00) << 8) | ((raw >> 8) & 0xFF00) | (raw >> 24);
    }
    return 0;
}

class SystemAdapterSource : public IAdapterSource {
public:
    std::optional<AdapterInfo> FirstAdapter() override
    {
        const std::vector<plat::MacAddress> macs = plat::ListMacAddresses();
        if (macs.empty())
            return std::nullopt;
        const plat::MacAddress& first = macs.front();
        AdapterInfo info;
        std::memcpy(info.address, first.bytes, sizeof first.bytes);
        info.addressLength = sizeof first.bytes;
        for (const plat::NetInterface& itf : plat::ListIPv4Interfaces()) {
            if (itf.name == first.interfaceName) {
                info.ipAddress = itf.address;
                info.netmask = itf.netmask;
                break;
            }
        }
        info.gateway = GatewayOf(first.interfaceName);
        return info;
    }

    std::optional<std::string> LocalAddress() override
    {
        std::optional<std::string> loopback;
        for (const plat::NetInterface& itf : plat::ListIPv4Interfaces()) {
            if (itf.loopback) {
                if (!loopback)
                    loopback = plat::FormatIPv4(itf.address);
                continue;
            }
            if (itf.up && itf.address != 0)
                return plat::FormatIPv4(itf.address);
        }
        return loopback;
    }
};

std::atomic<IAdapterSource*> g_testSource{nullptr};

} // namespace

IAdapterSource& Adapters()
{
    if (IAdapterSource* source = g_testSource.load())
        return *source;
    static SystemAdapterSource system;
    return system;
}

void SetAdapterSourceForTesting(IAdapterSource* source) { g_testSource.store(source); }

} // namespace sim
