// The kernel's routing table (/proc/net/route), read for the PC's default
// gateway: any text. The first byte chooses the interface asked for.
#include "plugins/framework/AdapterInfo.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static constexpr std::string_view kNames[] = {"eth0", "wlan0", "", "lo"};
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    (void)sim::GatewayFromRouteTable(text, kNames[data[0] % 4]);
    return 0;
}
