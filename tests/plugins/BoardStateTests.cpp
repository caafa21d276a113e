// Board state: serial numbers from the adapter, identity, bus-mode
// registers and the clock-select table.

#include "SimTestSupport.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/BusModeRegisters.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/framework/StartParameters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace sim;

// These tests check the board state, the bus-mode registers, the start parameters and the port
// overrides by setting inputs and reading back the results. Tests that need a whole board use this
// fixture, whose Init runs the full setup order and may be called repeatedly in one test to switch
// bus type or serial source. The board and register objects are shared by the whole process, so
// each test sets the state it relies on. The fixture owns the platform and detaches it from the
// board before it is destroyed.
struct BoardFixture : ::testing::Test {
    void Init(int busType, bool mac)
    {
        SetStartParameters(busType, mac, "/tmp", "/tmp", "/tmp");
        CBoardState::Instance().Reset();
        CBusModeRegisters::Instance().Initialise(busType);
        // A failed ASSERT returns only from Init; the calling test carries on with its next line.
        ASSERT_TRUE(platform.Initialise());
        ASSERT_TRUE(CBoardState::Instance().Initialise(&platform));
    }
    // TearDown runs before the fixture's members are destroyed, so the board never keeps a pointer
    // to a dead platform.
    void TearDown() override { CBoardState::Instance().DetachPlatform(); }
    CBoardPlatform platform;
};

TEST_F(BoardFixture, SerialNumberComesFromTheFirstAdapter)
{
    {
        simtest::FakeAdapter adapter(simtest::FakeAdapter::Adapter001122334455());
        Init(1, false);
        EXPECT_EQ(CBoardState::Instance().SerialNumber(0), 1u);
        Init(1, true);
        // The last four address bytes, 22 33 44 55, are read low byte first as 0x55443322, and 1
        // is added. Both serial numbers get the same result.
        EXPECT_EQ(CBoardState::Instance().SerialNumber(0), 0x55443322u + 1);
        EXPECT_EQ(CBoardState::Instance().SerialNumber(1), 0x55443322u + 1);
    }
    simtest::FakeAdapter none(std::nullopt);
    Init(1, true);
    // With the adapter option on but no adapter found, the serial number is 2, which differs from
    // the 1 used when the option is off.
    EXPECT_EQ(CBoardState::Instance().SerialNumber(0), 2u);
}

TEST_F(BoardFixture, SerialWritesChangeOnlyTheCachedCopy)
{
    Init(2, false);
    CBoardState& board = CBoardState::Instance();
    // A write to index 1 reports success yet leaves the number as it was; only index 0 takes the
    // new value, and index 2 is refused.
    EXPECT_TRUE(board.WriteSerialNumber(1, 777));
    EXPECT_EQ(board.SerialNumber(1), 1u);
    EXPECT_TRUE(board.WriteSerialNumber(0, 1234));
    EXPECT_EQ(board.SerialNumber(0), 1234u);
    EXPECT_EQ(board.SerialNumber(1), 1u);
    EXPECT_FALSE(board.WriteSerialNumber(2, 5));
    EXPECT_EQ(board.Value64(0), 0u);
    EXPECT_EQ(board.Value64(2), 0u);
}

TEST_F(BoardFixture, IdentityByBusType)
{
    // Bus type 7 belongs to no known kind: setup still succeeds, with kind -1, bus mode 5 and no
    // clock. For type 3 the integer division gives 13333.
    const struct {
        int busType;
        int kind;
        std::uint32_t busMode;
        std::uint32_t clock;
        std::uint8_t reg1copy0;
    } table[] = {
        {1, 1, 0, 0, 224},
        {2, 1, 1, 0, 225},
        {3, 3, 2, 1000000000u / 75000, 0},
        {7, -1, 5, 0, 0},
    };
    for (const auto& row : table) {
        Init(row.busType, false);
        CBoardState& board = CBoardState::Instance();
        EXPECT_EQ(board.BoardKind(), row.kind) << row.busType;
        EXPECT_EQ(board.BusMode(), row.busMode) << row.busType;
        EXPECT_EQ(board.ClockPeriod(), row.clock) << row.busType;
        EXPECT_EQ(board.Name(), "Simulator");
        EXPECT_EQ(board.Port(), 24001);
        EXPECT_EQ(CBusModeRegisters::Instance().Register(1, 0), row.reg1copy0) << row.busType;
        // The mask 0x2E picks bits 1, 2, 3 and 5, of which only bit 1 may be set. Bits 0 and 4 are
        // left out of the check.
        EXPECT_EQ(board.BusModeFlags() & 0x2Eu, 0x2u) << row.busType;
    }
}

TEST_F(BoardFixture, NameOfSixteenCharactersKeepsFifteen)
{
    Init(1, false);
    // Sixteen letters plus the terminator fill the array. SetName still returns true, but the
    // final P is dropped.
    const char name[17] = "ABCDEFGHIJKLMNOP";
    ASSERT_TRUE(CBoardState::Instance().SetName(reinterpret_cast<const std::uint8_t*>(name)));
    EXPECT_EQ(CBoardState::Instance().Name(), "ABCDEFGHIJKLMNO");
}

TEST(BusModeRegisters, ClockSelectTable)
{
    CBusModeRegisters& r = CBusModeRegisters::Instance();
    r.Initialise(1);
    // The periods are integer quotients, rounded down: 133333 gives 7500, 37500 gives 26666, 75000
    // gives 13333 and 33333 gives 30000.
    const struct {
        int type;
        std::uint8_t code;
        std::uint32_t period;
    } table[] = {
        {12, 23, 120004}, {11, 0, 40000}, {0, 22, 1000000000u / 133333}, {9, 1, 1000000000u / 37500},
        {5, 4, 1000000000u / 75000}, {99, 4, 1000000000u / 75000}, {10, 16, 1000000000u / 33333},
    };
    for (const auto& row : table) {
        r.ClockSelectByType(row.type);
        EXPECT_EQ(r.ClockCode(), row.code) << row.type;
        EXPECT_EQ(CBusModeRegisters::ClockPeriodFromCode(row.code), row.period) << row.type;
    }
    // The return value does not tell whether a code was selected: type 10 returns false although
    // the table shows it selecting code 16.
    EXPECT_FALSE(r.ClockSelectByType(10));
    EXPECT_TRUE(r.ClockSelectByType(11));
}

TEST(BusModeRegisters, SetBusModeAndCarrierModeByFamily)
{
    CBusModeRegisters& r = CBusModeRegisters::Instance();
    // PCI family: register 1 copy 1, upper three bits.
    const std::uint32_t pciModes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {0, 0}};
    for (const auto& row : pciModes) {
        r.Initialise(1);
        // The low five bits are preset to ones so that the check below catches a mode write that
        // spills out of the upper three.
        r.SetRegister(1, 1, 0x1F);
        r.SetBusMode(row[0]);
        EXPECT_EQ(r.Register(1, 1) & 0x1F, 0x1F);
        EXPECT_EQ(r.CarrierMode(), row[1]) << row[0];
        // Copy 0 must keep its initial 224, since on this family the mode goes into copy 1 only.
        EXPECT_EQ(r.Register(1, 0), 224);
    }
    // VME family: register 1 copy 0, upper two bits.
    const std::uint32_t vmeModes[][2] = {{1, 1}, {2, 2}, {4, 4}, {3, 0}};
    for (const auto& row : vmeModes) {
        r.Initialise(3);
        // Here six low bits must survive. Mode 3 has no setting of its own in this family and
        // reads back as 0.
        r.SetRegister(1, 0, 0x3F);
        r.SetBusMode(row[0]);
        EXPECT_EQ(r.Register(1, 0) & 0x3F, 0x3F);
        EXPECT_EQ(r.CarrierMode(), row[1]) << row[0];
    }
}

TEST(BusModeRegisters, CarrierSelectionOnThePciFamilyOnly)
{
    CBusModeRegisters& r = CBusModeRegisters::Instance();
    r.Initialise(2);
    r.SetRegister(1, 1, 0xE1);
    r.SetCarrierSelection(1, 5);
    // Selection 5 lands in bits 2 to 4 as 0x14 and bit 1 marks it as on, so 0xE1 becomes 0xF7 with
    // the preset bits kept.
    EXPECT_EQ(r.Register(1, 1), 0xE1 | (4 * 5) | 0x2);
    r.SetCarrierSelection(0, 9);   // out of range: no selection bits
    EXPECT_EQ(r.Register(1, 1), 0xE1);
    r.Initialise(3);
    r.SetCarrierSelection(1, 2);
    // On bus type 3 the call must leave the register at its initial 0.
    EXPECT_EQ(r.Register(1, 1), 0);
}

TEST(StartParameters, FoldersAreCutTo511Characters)
{
    // The 600 characters exceed the limit, so only the first 511 remain, while the short names
    // pass unchanged.
    const std::string longFolder(600, 'f');
    SetStartParameters(1, false, longFolder.c_str(), "c", "s");
    EXPECT_EQ(AnalyzerFolder(), std::string(511, 'f'));
    EXPECT_EQ(CheckerFolder(), "c");
    EXPECT_EQ(StatisticsFolder(), "s");
}

// The simulators' fixed ports hold unless the variable holds a port 1 to
// 65535 (the program's side reads the same variables).
TEST(PortOverrides, FixedPortUnlessTheVariableHoldsAPort)
{
    const char* name = "QB_SIM_TEST_PORT_VARIABLE";
    struct Row {
        const char* value;   // nullptr: unset
        std::uint16_t port;
    };
    // The rows cover both sides of each limit: 0 and 65536 fall back, 1 and 65535 are taken. "24x"
    // shows that trailing text rejects the whole value instead of yielding 24.
    const Row rows[] = {{nullptr, 24001}, {"", 24001},     {"0", 24001},      {"65536", 24001}, {"-5", 24001},
                        {"24x", 24001},   {"24002", 24002}, {"65535", 65535}, {"1", 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        // The last argument makes setenv replace the value left by the previous row.
        if (row.value) ::setenv(name, row.value, 1);
        else ::unsetenv(name);
        EXPECT_EQ(PortFromEnvironment(name, 24001), row.port);
    }
    ::unsetenv(name);
    // The names are compared as text because the program's side must find the same variables;
    // renaming one here alone would separate the two.
    EXPECT_STREQ(kTcpPortVariable, "QB_SIM_TCP_PORT");
    EXPECT_STREQ(kDiscoveryPortVariable, "QB_SIM_DISCOVERY_PORT");
    EXPECT_STREQ(kDiscoveryAnswerPortVariable, "QB_SIM_DISCOVERY_ANSWER_PORT");
}

} // namespace
