// The PC's default gateway as the board learns it: from the kernel's
// routing table text (/proc/net/route), the addresses written out by hand.

#include "plugins/framework/AdapterInfo.h"

#include <gtest/gtest.h>

namespace {

constexpr char kHeading[] = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

TEST(RouteTable, DefaultGatewayOfTheInterface)
{
    const std::string table = std::string(kHeading) +
                              "eth0\t0000A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
                              "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                              "wlan0\t00000000\tFE01000A\t0003\t0\t0\t600\t00000000\t0\t0\t0\n";
    struct Case {
        const char* what;
        std::string table;
        const char* interfaceName;
        std::uint32_t gateway;
    };
    const Case cases[] = {
        {"first interface", table, "eth0", 0xC0A80101u},     // 192.168.1.1
        {"second interface", table, "wlan0", 0x0A0001FEu},   // 10.0.1.254
        {"no such interface", table, "eth1", 0},
        {"a prefix of a name is not the name", table, "eth", 0},
        {"only the heading", kHeading, "eth0", 0},
        {"empty", "", "eth0", 0},
        {"heading line only counts once", "eth0\t00000000\t0101A8C0\n", "eth0", 0},
        {"no line end", std::string(kHeading) + "eth0 00000000 0101A8C0", "eth0", 0xC0A80101u},
        {"CRLF and spaces", std::string(kHeading) + "eth0  00000000  0101a8c0 \r\n", "eth0", 0xC0A80101u},
        {"gateway too long", std::string(kHeading) + "eth0\t00000000\t10101A8C0\n", "eth0", 0},
        {"gateway not hex", std::string(kHeading) + "eth0\t00000000\t0101A8CZ\n", "eth0", 0},
        {"gateway signed", std::string(kHeading) + "eth0\t00000000\t-101A8C0\n", "eth0", 0},
        {"gateway missing", std::string(kHeading) + "eth0\t00000000\n", "eth0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::GatewayFromRouteTable(c.table, c.interfaceName), c.gateway) << c.what;
}

} // namespace
