#include "plugins/framework/AdapterInfo.h"

#include "platform/Files.h"
#include "platform/Socket.h"

#include <atomic>
#include <cstdio>
#include <cstring>

namespace sim {
namespace {

// The default gateway of an interface from the kernel's routing table.
std::uint32_t GatewayOf(const std::string& interfaceName)
{
    const auto table = plat::ReadFileText("/proc/net/route", 1 << 20);
    return table ? GatewayFromRouteTable(*table, interfaceName) : 0;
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

std::uint32_t GatewayFromRouteTable(std::string_view table, std::string_view interfaceName)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    // The next blank-separated field of a line.
    const auto field = [&](std::string_view& line) {
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        std::size_t n = 0;
        while (n < line.size() && !isBlank(line[n]))
            ++n;
        const std::string_view f = line.substr(0, n);
        line.remove_prefix(n);
        return f;
    };
    // Eight hex digits, as the kernel writes an address.
    const auto address = [](std::string_view f, std::uint32_t& value) {
        if (f.size() != 8)
            return false;
        value = 0;
        for (char c : f) {
            const int digit = c >= '0' && c <= '9' ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                   : -1;
            if (digit < 0)
                return false;
            value = value << 4 | static_cast<std::uint32_t>(digit);
        }
        return true;
    };
    std::size_t pos = table.find('\n');   // past the heading line
    while (pos != std::string_view::npos && pos < table.size()) {
        std::size_t end = table.find('\n', pos + 1);
        std::string_view line = table.substr(pos + 1, end == std::string_view::npos ? std::string_view::npos
                                                                                 : end - pos - 1);
        pos = end;
        const std::string_view name = field(line);
        std::uint32_t destination = 0, raw = 0;
        if (name != interfaceName || !address(field(line), destination) || destination != 0 ||
            !address(field(line), raw))
            continue;
        // The table holds the address in network order read as a host word.
        return ((raw & 0xFF) << 24) | ((raw & 0xFF00) << 8) | ((raw >> 8) & 0xFF00) | (raw >> 24);
    }
    return 0;
}

IAdapterSource& Adapters()
{
    if (IAdapterSource* source = g_testSource.load())
        return *source;
    static SystemAdapterSource system;
    return system;
}

void SetAdapterSourceForTesting(IAdapterSource* source) { g_testSource.store(source); }

} // namespace sim
