// The board information record and the network settings record.

#include "SimTestSupport.h"

#include "plugins/framework/BoardInfoRecord.h"
#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/FpgaImageRecord.h"
#include "plugins/framework/StartParameters.h"

#include "comm/DeviceCommands.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace sim;

// These tests build byte records from the simulated board and check them field by field, partly
// through raw offsets, so a moved or resized field fails here. The board tests share process-wide
// singletons and repeat one setup order for each bus type: start parameters, board reset, bus-mode
// registers, platform, then the board state that takes the platform. The network tests need only a
// platform and a fake adapter that stands in while it is in scope.
TEST(BoardInfoRecord, FieldsPerBusType)
{
    const struct {
        int busType;
        std::int32_t product;
        std::int32_t bus;
        std::uint8_t reg1;
        std::uint32_t pld;
    } table[] = {
        {1, 1, 0, 224, 0},
        {2, 1, 1, 225, 0},
        {3, 3, 2, 0, 0x65E79243},
    };
    for (const auto& row : table) {
        SetStartParameters(row.busType, false, "/tmp", "/tmp", "/tmp");
        CBoardState::Instance().Reset();
        CBusModeRegisters::Instance().Initialise(row.busType);
        CBoardPlatform platform;
        platform.Initialise();
        CBoardState::Instance().Initialise(&platform);
        CFpgaImageRecord fpga;
        fpga.ResetIdentifiers(CBoardState::Instance().BoardKind());
        BoardInfoSources sources{&platform, &fpga, nullptr, 6, 0, 0};
        alignas(8) HwInfo_T r;   // a wire record: fields are read through copies
        // The fill pattern makes a field that BuildBoardInfo leaves unwritten show up as 0xCC
        // bytes, so the zeros expected below, such as the end of the reserved block, must really
        // have been written.
        std::memset(&r, 0xCC, sizeof r);
        BuildBoardInfo(&r, sources);
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
        EXPECT_EQ(qb::comm::ReadLe32(bytes + 0), 112u);
        EXPECT_EQ(r.productType, row.product);
        EXPECT_EQ(qb::comm::ReadLe32(bytes + 48), static_cast<std::uint32_t>(row.bus)) << row.busType;
        EXPECT_EQ(r.serialNumber, 1u);
        EXPECT_EQ(r.secondSerialNumber, 1u);
        EXPECT_EQ(r.adapterType, -1);
        EXPECT_EQ(r.cpuType, 6);
        EXPECT_EQ(r.firmwareFlashType, 4);
        EXPECT_EQ(r.exerciserFlashType, 4);
        EXPECT_STREQ(r.firmwareDate, "Jan  7 2008");
        EXPECT_STREQ(r.firmwareTime, "13:30:19");
        // The two bytes are joined low byte first, so 4 is stored as 4, 0 and the 17 after it as
        // 17, 0.
        EXPECT_EQ(bytes[120] | (bytes[121] << 8), 4);
        EXPECT_EQ(bytes[122] | (bytes[123] << 8), 17);
        EXPECT_EQ(r.bootloaderVersionMajor, 1);
        EXPECT_EQ(r.bootloaderVersionMinor, 2);
        EXPECT_EQ(r.mainFpgaState, 1);
        EXPECT_EQ(r.carrierFpgaState, 1);
        EXPECT_EQ(r.images[9].present, 1u);
        EXPECT_STREQ(r.images[0].buildTime, "13:30:41");
        // All five tags carry the same value: 0 for bus types 1 and 2, 0x65E79243 for type 3. The
        // unary plus passes a copy, because EXPECT_EQ takes references and a reference must not
        // bind to a misaligned field.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(+r.pldTimeTags[i], row.pld);
        EXPECT_EQ(r.carrierNvRegister, row.reg1);
        EXPECT_EQ(+r.ramStatus, 0u);
        EXPECT_EQ(r.reserved1138[39], 0);
        // The platform is destroyed at the end of this iteration while the board singleton lives
        // on, so the singleton has to let go of it first.
        CBoardState::Instance().DetachPlatform();
    }
}

TEST(BoardInfoRecord, CapabilityFlagsMarkTheSimulatorOnlyInTheRecord)
{
    for (int busType : {1, 2, 3}) {
        SetStartParameters(busType, false, "/tmp", "/tmp", "/tmp");
        CBoardState::Instance().Reset();
        CBusModeRegisters::Instance().Initialise(busType);
        CBoardPlatform platform;
        platform.Initialise();
        CBoardState::Instance().Initialise(&platform);
        CBoardState::Instance().WriteBusModeFlags(0x11u, 0x11u);   // bits 0 and 4 as the carrier control sets them
        alignas(8) HwInfo_T r;
        // The second source, the FPGA record, is null here, and the capability flags must still be
        // filled in.
        BuildBoardInfo(&r, BoardInfoSources{&platform, nullptr, nullptr, 6, 0, 0});
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&r);
        const std::uint32_t flags = qb::comm::ReadLe32(bytes + 8);
        EXPECT_EQ(flags & kHwCapSimulator, kHwCapSimulator) << busType;
        // The word is read after the record was built, so this also shows that building does not
        // write the simulator bit back into the board state.
        const std::uint32_t word = CBoardState::Instance().BusModeFlags();
        EXPECT_EQ(word & kHwCapSimulator, 0u) << busType;
        EXPECT_EQ(flags & ~kHwCapSimulator, word) << busType;
        // The 0x11 written above plus bit 1 gives 0x13.
        EXPECT_EQ(flags & ~kHwCapSimulator, 0x13u) << busType;   // refreshed: bit 1 set, bits 2, 3 and 5 clear
        EXPECT_TRUE(IsPluginRecord(r));
        CBoardState::Instance().DetachPlatform();
    }
}

TEST(NetworkSettings, ModeAndOptionBits)
{
    EXPECT_EQ(OptionsFromMode(3), 3u);
    // Every four-bit option value must survive the round trip with the fixed flag on or off, so
    // that flag must not leak into the options.
    for (std::uint32_t options = 0; options < 16; ++options)
        for (bool fixed : {false, true})
            EXPECT_EQ(OptionsFromMode(ModeFromOptions(options, fixed)), options);
    // The round trip alone would also pass if both functions moved the bits the same way, so
    // literal values are checked in each direction.
    EXPECT_EQ(ModeFromOptions(3, false), 3u);
}

TEST(NetworkSettings, RecordFromDefaultsAndAdapter)
{
    CBoardPlatform platform;
    std::uint8_t r[kNetworkSettingsSize];
    {
        // The inner scope ends this adapter before the one without an address is created further
        // down.
        simtest::FakeAdapter adapter(simtest::FakeAdapter::Adapter001122334455());
        ASSERT_TRUE(BuildNetworkSettings(r, platform));
        EXPECT_EQ(qb::comm::ReadLe32(r + 0), 0u);    // DHCP
        EXPECT_EQ(qb::comm::ReadLe32(r + 28), 3u);   // options
        // The port is stored high byte first, unlike the little-endian words before it: 0x5DC1 is
        // 24001.
        const std::uint8_t port[4] = {0, 0, 0x5D, 0xC1};
        EXPECT_EQ(std::memcmp(r + 32, port, 4), 0);
        // The six address bytes sit in an eight-byte field, and the two left over must be zero.
        const std::uint8_t mac[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0, 0};
        EXPECT_EQ(std::memcmp(r + 36, mac, 8), 0);
        const std::uint8_t dhcp[8] = {192, 168, 7, 1, 0, 0, 0, 0};
        EXPECT_EQ(std::memcmp(r + 44, dhcp, 8), 0);
        const std::uint8_t ip[4] = {192, 168, 7, 20};
        EXPECT_EQ(std::memcmp(r + 52, ip, 4), 0);
        const std::uint8_t gateway[4] = {192, 168, 7, 254};
        EXPECT_EQ(std::memcmp(r + 68, gateway, 4), 0);
    }
    simtest::FakeAdapter none(std::nullopt);
    ASSERT_TRUE(BuildNetworkSettings(r, platform));
    // The buffer still holds the first build's adapter data, so zeros from offset 36 on prove that
    // a missing adapter clears those fields and does not just skip them.
    for (std::size_t i = 36; i < kNetworkSettingsSize; ++i)
        EXPECT_EQ(r[i], 0) << i;
}

} // namespace
