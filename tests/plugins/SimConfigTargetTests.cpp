// The configuration spaces of the simulated bus: what reads back after a
// write, register by register, as the PCI rules for a configuration header
// give it (read-only IDs, BAR size masks, implemented Command bits, Status
// bits cleared by a 1), and the functions a configuration address reaches.

#include "plugins/simulator/SimConfigTargets.h"

#include "plugins/pontalis/ScanEntry.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using sim::CSimConfigBus;
using sim::CSimConfigFunction;

struct Header {
    std::array<std::uint8_t, 256> b{};
    std::array<std::uint32_t, 6> sizes{};
    void Put32(unsigned at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
};

// A type 0 function: 1234h/5678h, a 4 KiB memory BAR, a 32-byte I/O BAR, a
// 1 MiB 64-bit BAR, a power-management capability at 40h.
Header Function()
{
    Header h;
    h.Put32(0x00, 0x56781234);
    h.Put32(0x04, 0x82100006);   // status: detected parity error, capability list, DEVSEL medium
    h.Put32(0x08, 0x02000003);
    h.Put32(0x0C, 0x00004008);
    h.Put32(0x10, 0xFE001000);
    h.sizes[0] = 0x1000;
    h.Put32(0x14, 0x0000C021);
    h.sizes[1] = 0x20;
    h.Put32(0x18, 0xF0000004);
    h.Put32(0x1C, 0x00000001);
    h.sizes[2] = 0x100000;
    h.Put32(0x2C, 0x00011234);
    h.b[0x34] = 0x40;
    h.Put32(0x3C, 0x0000010B);
    h.Put32(0x40, 0x00020001);
    return h;
}

TEST(SimConfigSpace, WritesReadBackAsTheHeaderRulesSay)
{
    const Header h = Function();
    struct Case {
        unsigned reg;
        std::uint32_t write;
        std::uint32_t readBack;
    };
    const Case cases[] = {
        {0x00, 0xFFFFFFFF, 0x56781234},   // vendor and device ID read-only
        {0x02, 0x00000000, 0x02000003},   // class code and revision read-only
        {0x01, 0x0000FFFF, 0x82100547},   // command: I/O, memory, master, parity, SERR, INTx disable
        {0x01, 0x80000006, 0x02100006},   // status: a 1 clears detected parity error
        {0x01, 0x00000000, 0x82100000},   // a 0 clears nothing
        {0x04, 0xFFFFFFFF, 0xFFFFF000},   // 4 KiB memory BAR
        {0x05, 0xFFFFFFFF, 0xFFFFFFE1},   // 32-byte I/O BAR
        {0x06, 0xFFFFFFFF, 0xFFF00004},   // 1 MiB 64-bit BAR, lower half
        {0x07, 0xFFFFFFFF, 0xFFFFFFFF},   // its upper half
        {0x08, 0xFFFFFFFF, 0x00000000},   // no BAR 4
        {0x0C, 0xFFFFFFFF, 0x00000000},   // no expansion ROM
        {0x0B, 0xFFFFFFFF, 0x00011234},   // subsystem IDs read-only
        {0x0D, 0xFFFFFFFF, 0x00000040},   // capability pointer read-only
        {0x10, 0xFFFFFFFF, 0x00020001},   // capability read-only
        {0x0F, 0xFFFFFFFF, 0x000001FF},   // interrupt line read/write, pin read-only
        {0x03, 0x00000010, 0x00000010},   // a supported cache line size, latency written 0
        {0x03, 0x0000FF07, 0x0000FF00},   // an unsupported one reads 0
        {0x03, 0x00000040, 0x00000000},
    };
    for (const Case& c : cases) {
        CSimConfigFunction f(h.b.data(), h.sizes.data(), 0);
        f.Write(c.reg, c.write);
        EXPECT_EQ(f.Read(c.reg), c.readBack) << std::hex << "register " << c.reg * 4 << " written " << c.write;
    }
}

TEST(SimConfigSpace, ExpansionRomByteEnablesAndReset)
{
    const Header h = Function();
    CSimConfigFunction f(h.b.data(), h.sizes.data(), 0x10000);
    f.Write(0x0C, 0xFFFFFFFE);
    EXPECT_EQ(f.Read(0x0C), 0xFFFF0000u);
    f.Write(0x0C, 0xFFFFFFFF);
    EXPECT_EQ(f.Read(0x0C), 0xFFFF0001u);
    f.Write(0x0F, 0x000000AA, 0x1);     // line only
    f.Write(0x0F, 0x00000055, 0x2);     // not the line
    EXPECT_EQ(f.Read(0x0F) & 0xFF, 0xAAu);
    f.Reset();
    EXPECT_EQ(f.Read(0x0C), 0u);
    EXPECT_EQ(f.Read(0x0F), 0x0000010Bu);
}

TEST(SimConfigBus, ConfigurationAddressesReachTheirFunction)
{
    const Header h = Function();
    std::vector<std::uint8_t> scan = {2, 0, 0, 0};
    for (std::uint32_t bus : {0u, 1u}) {
        const auto e = pontalis::BuildPciScanEntry(h.b.data(), bus, 2, 1, h.sizes.data());
        scan.insert(scan.end(), e.begin(), e.end());
    }
    CSimConfigBus configBus;
    ASSERT_TRUE(configBus.Load(scan.data(), scan.size()));
    ASSERT_EQ(configBus.Slots().size(), 2u);
    std::uint8_t data[4] = {};
    std::uint32_t v = 0;
    // PCI type 0: IDSEL AD13 is device 2; function 1; register 14h.
    EXPECT_EQ(configBus.ConfigCycle(0, (1u << 13) | (1u << 8) | 0x14, false, data, 0xF), 0u);
    std::memcpy(&v, data, 4);
    EXPECT_EQ(v, 0x0000C021u);
    // PCI-X type 0: device number in bits 11-15.
    EXPECT_EQ(configBus.ConfigCycle(1, (1u << 18) | (2u << 11) | (1u << 8), false, data, 0xF), 0u);
    std::memcpy(&v, data, 4);
    EXPECT_EQ(v, 0x56781234u);
    // Type 1 to bus 1: a write reaches that function only.
    const std::uint32_t ones = 0xFFFFFFFF;
    std::memcpy(data, &ones, 4);
    EXPECT_EQ(configBus.ConfigCycle(0, (1u << 16) | (2u << 11) | (1u << 8) | 0x10 | 1u, true, data, 0xF), 0u);
    EXPECT_EQ(configBus.Find(1, 2, 1)->Read(4), 0xFFFFF000u);
    EXPECT_EQ(configBus.Find(0, 2, 1)->Read(4), 0xFE001000u);
    // Nobody at device 5, function 0 of device 2: master abort, all ones.
    std::memset(data, 0, 4);
    EXPECT_EQ(configBus.ConfigCycle(0, (1u << 16) | 0x00, false, data, 0xF), 1u);
    std::memcpy(&v, data, 4);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(configBus.ConfigCycle(0, (1u << 13), false, data, 0xF), 1u);
    // A cut scan is no bus.
    EXPECT_FALSE(configBus.Load(scan.data(), scan.size() - 1));
    EXPECT_TRUE(configBus.Slots().empty());
}

} // namespace
