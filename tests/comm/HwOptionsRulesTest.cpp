// The hardware options sheet's rules: the network record, the pages per
// product, the exerciser function and bus mode rules, the LED mask and the
// board display settings.
#include "comm/HwOptionsRules.h"

#include "comm/DeviceCommands.h"
#include "comm/HwInfo.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace hwoptions;

// A received record: DHCP, link speed "Auto Detect", APIPA on, port 24001,
// every byte the host does not interpret set to a marker.
HwOptions Received() {
    // The flag word at offset 28 is little-endian 3: bit 0 is APIPA, bit 1 is Auto Detect. The
    // port at offset 32 is big-endian: 0x5D * 256 + 0xC1 = 23808 + 193 = 24001. The reserved words
    // at 8, 16 and 24 are zero, which the unchanged case depends on.
    const std::uint8_t raw[kHwOptionsSize] = {
        0, 0, 0, 0,          10, 0, 0, 5,       0, 0, 0, 0,        255, 255, 255, 0,
        0, 0, 0, 0,          10, 0, 0, 1,       0, 0, 0, 0,        3, 0, 0, 0,
        0, 0, 0x5D, 0xC1,    0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F,   0xA1, 0xA2,
        192, 168, 1, 1,      0xB1, 0xB2, 0xB3, 0xB4,               192, 168, 1, 20,
        0xC1, 0xC2, 0xC3, 0xC4,                                    255, 255, 0, 0,
        0xD1, 0xD2, 0xD3, 0xD4,                                    192, 168, 1, 254,
        0xE1, 0xE2, 0xE3, 0xE4};
    return *ReadHwOptions(raw, sizeof raw);
}

TEST(HwOptionsRules, ReadsOnlyExactly76Bytes) {
    // One byte longer than a record, so the 77-byte call is refused for its length while the
    // memory behind it is still valid.
    std::uint8_t raw[kHwOptionsSize + 1] = {};
    EXPECT_TRUE(ReadHwOptions(raw, 76));
    for (std::size_t length : {0u, 16u, 75u, 77u}) EXPECT_FALSE(ReadHwOptions(raw, length)) << length;
    EXPECT_FALSE(ReadHwOptions(nullptr, 76));
}

TEST(HwOptionsRules, NetworkPageFromRecord) {
    const Network n = ReadNetwork(Received());
    EXPECT_FALSE(n.staticAddressing);
    EXPECT_EQ(n.address, (Ipv4{10, 0, 0, 5}));
    EXPECT_EQ(n.mask, (Ipv4{255, 255, 255, 0}));
    EXPECT_EQ(n.gateway, (Ipv4{10, 0, 0, 1}));
    EXPECT_TRUE(n.apipa);
    EXPECT_EQ(n.linkSpeed, 0);
    EXPECT_EQ(n.port, 24001u);
    EXPECT_EQ(n.mac, (std::array<std::uint8_t, 6>{0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F}));
    EXPECT_EQ(n.dhcpServer, (Ipv4{192, 168, 1, 1}));
    EXPECT_EQ(n.leasedAddress, (Ipv4{192, 168, 1, 20}));
    EXPECT_EQ(n.leasedMask, (Ipv4{255, 255, 0, 0}));
    EXPECT_EQ(n.leasedGateway, (Ipv4{192, 168, 1, 254}));
}

TEST(HwOptionsRules, LinkSpeedList) {
    struct Case { int index; std::uint32_t bits; };
    // Index 1 combines the bits of indexes 2 and 3, 4 + 8 = 12, and index 4 has no bit at all.
    // Both directions are checked because a speed read from a record must be written back as the
    // same bits.
    for (const Case c : {Case{0, 2}, Case{1, 12}, Case{2, 4}, Case{3, 8}, Case{4, 0}}) {
        EXPECT_EQ(LinkSpeedBits(c.index), c.bits) << c.index;
        EXPECT_EQ(LinkSpeedIndex(c.bits), c.index) << c.index;
    }
    EXPECT_EQ(LinkSpeedIndex(2 | 12), 0);  // bit 1 wins
    EXPECT_EQ(LinkSpeedBits(5), 0u);
}

TEST(HwOptionsRules, NetworkChange) {
    const HwOptions r = Received();
    const Network same = ReadNetwork(r);
    EXPECT_FALSE(NetworkChanged(r, same));
    // Each edit touches one field of a fresh copy, so a field left out of the comparison fails
    // under its own name. The lambdas capture nothing, which lets them convert to a plain function
    // pointer.
    struct Case { const char* name; void (*edit)(Network&); };
    const Case cases[] = {
        {"10Mbps / Half Duplex", [](Network& n) { n.linkSpeed = 4; }},
        {"static", [](Network& n) { n.staticAddressing = true; }},
        {"APIPA", [](Network& n) { n.apipa = false; }},
        {"address", [](Network& n) { n.address[3] = 6; }},
        {"mask", [](Network& n) { n.mask[3] = 128; }},
        {"gateway", [](Network& n) { n.gateway[0] = 11; }},
        {"port", [](Network& n) { n.port = 24002; }},
    };
    for (const Case& c : cases) {
        Network n = same;
        c.edit(n);
        EXPECT_TRUE(NetworkChanged(r, n)) << c.name;
    }
    Network tenHalf = same;
    tenHalf.linkSpeed = 4;
    EXPECT_EQ(NetworkFlags(tenHalf), 1u);  // the APIPA bit alone
    // A non-zero reserved word counts as a change even with untouched settings, since applying the
    // page would zero it. Dirtying the third byte shows that the check looks beyond the first byte
    // of the word.
    for (std::size_t reserved : {8u, 16u, 24u}) {
        HwOptions dirty = r;
        dirty.bytes[reserved + 2] = 1;
        EXPECT_TRUE(NetworkChanged(dirty, same)) << reserved;
    }
}

TEST(HwOptionsRules, AppliedRecordGolden) {
    HwOptions r = Received();
    r.bytes[8] = 0x77;  // a reserved word the host zeroes
    Network n = ReadNetwork(r);
    n.staticAddressing = true;
    n.address = {172, 16, 0, 9};
    n.linkSpeed = 4;
    // Four different bytes expose the order on the wire: the port is written 01 02 03 04, most
    // significant byte first, while the flag word before it is least significant first.
    n.port = 0x01020304;
    // Against the received record, the mode word becomes 1, the address and port are new, and byte
    // 8 is back to zero. The flag word drops from 3 to 1, because link speed 4 adds no bit and
    // APIPA stays on. The marker bytes and the lease must come through untouched, so the result
    // has to be an edited copy of what the board sent.
    const std::uint8_t golden[kHwOptionsSize] = {
        1, 0, 0, 0,          172, 16, 0, 9,     0, 0, 0, 0,        255, 255, 255, 0,
        0, 0, 0, 0,          10, 0, 0, 1,       0, 0, 0, 0,        1, 0, 0, 0,
        1, 2, 3, 4,          0x00, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F,   0xA1, 0xA2,
        192, 168, 1, 1,      0xB1, 0xB2, 0xB3, 0xB4,               192, 168, 1, 20,
        0xC1, 0xC2, 0xC3, 0xC4,                                    255, 255, 0, 0,
        0xD1, 0xD2, 0xD3, 0xD4,                                    192, 168, 1, 254,
        0xE1, 0xE2, 0xE3, 0xE4};
    const HwOptions out = ApplyNetwork(r, n);
    for (std::size_t i = 0; i < kHwOptionsSize; ++i) EXPECT_EQ(out.bytes[i], golden[i]) << "offset " << i;
}

TEST(HwOptionsRules, IpWarningText) {
    // The argument adds just the middle sentence about the connection; the sentences around it are
    // the same in both texts.
    EXPECT_EQ(IpChangedText(false),
              "You have changed the IP settings and the Halvarex will be reset to enable the new settings.\n"
              "Select Ok to continue, or Cancel to exit without changing the settings");
    EXPECT_EQ(IpChangedText(true),
              "You have changed the IP settings and the Halvarex will be reset to enable the new settings.\n"
              "Quorbit will be disconnnected from current connection!\n"
              "Select Ok to continue, or Cancel to exit without changing the settings");
}

TEST(HwOptionsRules, PagesPerProduct) {
    using P = Page;
    struct Case { std::int32_t product; std::uint32_t flags; std::vector<Page> pages; };
    // Page order is part of the result, as the vectors compare by position. The host exerciser
    // flag overrides the product: kProductPci falls from four pages to Network alone.
    const Case cases[] = {
        {kProductPci, 0, {P::Carrier, P::Trigger, P::Network, P::Led}},
        {kProductCompactPci, 0, {P::CarrierCPci, P::Trigger, P::Network, P::Led}},
        {kProductPmc, 0, {P::Carrier, P::Trigger, P::Network}},
        {kProductVme, 0, {P::Trigger, P::Network, P::Led}},
        {kProductPciZeroSlot, 0, {P::NullSlot, P::HostNullSlot, P::Trigger, P::Network, P::Led}},
        {kProductXmc, 0, {P::Link, P::Trigger, P::Network, P::Led}},
        {kProductPci, kHwCapHostExerciser, {P::Network}},
    };
    for (const Case& c : cases) EXPECT_EQ(PagesFor(c.product, c.flags), c.pages) << c.product << "/" << c.flags;
}

TEST(HwOptionsRules, ExerciserFunctionAndBusMode) {
    struct Nv { std::uint8_t nv; int index; };
    // Bit 5 wins over the lower bits: 0x3F has bits 0 to 5 set and still gives 0. 0x50 gives 1
    // just like 0x10, since bit 6 does not belong to the function; on the carrier page it is part
    // of the bus mode.
    for (const Nv c : {Nv{0x20, 0}, Nv{0x3F, 0}, Nv{0x10, 1}, Nv{0x50, 1}, Nv{0x05, 2}, Nv{0x04, 3}, Nv{0x01, -1}})
        EXPECT_EQ(FunctionIndex(c.nv), c.index) << int(c.nv);
    // PCI only over PCI-X 133 moves to PCI 66; E2 over PCI 33 moves to PCI-X 66.
    struct Move { int function; int from; int to; };
    for (const Move c : {Move{1, 3, 1}, Move{1, 2, 1}, Move{1, 0, 0}, Move{2, 0, 2}, Move{2, 1, 2}, Move{2, 3, 3},
                         Move{0, 3, 3}, Move{3, 0, 0}})
        EXPECT_EQ(BusModeAfterFunction(c.function, c.from), c.to) << c.function << " from " << c.from;
    // The limit between modes 1 and 2 is tested from both sides. It agrees with the moves above: a
    // mode that the function disables is one it moves away from.
    EXPECT_FALSE(BusModeEnabled(1, 2));
    EXPECT_TRUE(BusModeEnabled(1, 1));
    EXPECT_FALSE(BusModeEnabled(2, 1));
    EXPECT_TRUE(BusModeEnabled(2, 2));
    for (int b = 0; b < 4; ++b) EXPECT_TRUE(BusModeEnabled(0, b) && BusModeEnabled(3, b)) << b;
}

TEST(HwOptionsRules, ClockPeriodDisablesAutomaticAndPciOnly) {
    struct Case { std::uint32_t ps; bool enabled; };
    // The rule disables both choices from 1 to 9799 ps. A period of 0 means there is no clock
    // reading and must not be taken for a very fast clock.
    for (const Case c : {Case{7500, false}, Case{1, false}, Case{9799, false}, Case{9800, true}, Case{0, true},
                         Case{30000, true}})
        EXPECT_EQ(AutoAndPciOnlyEnabled(c.ps), c.enabled) << c.ps;
}

TEST(HwOptionsRules, LedMaskPerBus) {
    // Bit 0 passes on each bus tested, while bits 7 and 13 depend on it: buses 0 and 1 keep bit 7,
    // bus 4 keeps bit 13, and bus 2 keeps neither.
    const std::uint32_t mask = (1u << 7) | (1u << 13) | 1u;
    struct Case { std::int32_t bus; std::uint32_t sent; };
    for (const Case c : {Case{0, (1u << 7) | 1u}, Case{1, (1u << 7) | 1u}, Case{2, 1u}, Case{4, (1u << 13) | 1u}})
        EXPECT_EQ(LedMaskForBus(mask, c.bus), c.sent) << c.bus;
}

TEST(HwOptionsRules, BoardDisplaySettings) {
    DisplaySettings s;
    s.product = kProductXmc;
    s.busType = 4;
    s.link = {0x19, 4, 0x0F, 0xF0};
    s.triggerSource = 2;
    s.triggerPolarity = 1;
    s.ledMask = (1u << 7) | (1u << 13);
    auto m = BoardDisplaySettings(s);
    // The link settings go first, then the trigger, then the LED mask. The count is asserted
    // because the lines below index all three.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].command, HOST_CMD_CONTROL_43);
    EXPECT_EQ(m[0].payload, (std::vector<std::uint8_t>{0x19, 0, 0, 0, 4, 0, 0, 0, 0x0F, 0, 0, 0, 0xF0, 0, 0, 0}));
    EXPECT_EQ(m[1].command, HOST_CMD_ANALYZER_103);
    EXPECT_EQ(m[1].payload, (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(m[2].command, HOST_CMD_CONTROL_33);
    // Bus type 4 drops bit 7 from the mask, leaving 1 << 13 = 0x2000, which is 00 20 00 00 on the
    // wire.
    EXPECT_EQ(m[2].payload, (std::vector<std::uint8_t>{0, 0x20, 0, 0}));

    s.link.linkWidth = 0;  // no 43 without a width
    EXPECT_EQ(BoardDisplaySettings(s).size(), 2u);
    // The width is put back so that the missing 43 below can be due to the product alone.
    s.link.linkWidth = 4;
    s.product = kProductSae - 2;  // type 5: below 6
    EXPECT_EQ(BoardDisplaySettings(s).front().command, HOST_CMD_ANALYZER_103);
    s.capabilityFlags = kHwCapHostExerciser;
    EXPECT_TRUE(BoardDisplaySettings(s).empty());
}

}  // namespace
