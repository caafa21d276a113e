// The XMC simulator's board pieces in-process: the analyzer setup of both
// emulated FPGAs, the fan regulation and over-temperature shutdown of the
// control module, the protocol checker rows of both link directions, the
// data folder's case-blind lookup, the IPMI log of the analyzer and the
// board variant with the AMC active adapter.

#include "SimTestSupport.h"
#include "XmcTestSupport.h"

#include "plugins/framework/BoardPlatform.h"
#include "plugins/framework/BoardState.h"
#include "plugins/framework/MessageHeap.h"
#include "plugins/framework/MsgDispatcher.h"
#include "plugins/framework/StartParameters.h"
#include "plugins/simulator/board27x/XmcAmcAdapter.h"
#include "plugins/simulator/board27x/XmcAnalyzer.h"
#include "plugins/simulator/board27x/XmcBatchPipe.h"
#include "plugins/simulator/board27x/XmcControl.h"
#include "plugins/simulator/board27x/XmcFpga.h"
#include "plugins/simulator/board27x/XmcGlobalRegisters.h"
#include "plugins/simulator/board27x/XmcIndexDecoder.h"
#include "plugins/simulator/board27x/XmcModuleContainer.h"
#include "plugins/simulator/board27x/XmcSetup.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"
#include "plugins/simulator/common/BatHW.h"
#include "plugins/simulator/xmc/XmcLinkTrace.h"
#include "plugins/simulator/xmc/XmcSimPath.h"
#include "plugins/simulator/xmc/XmcTraceLoader.h"

#include "tools/simdata/PcieTraffic.h"

#include "comm/DeviceCommands.h"
#include "platform/Files.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <mutex>

namespace {

using namespace sim;
using simtest::BuildXmcImage;
using simtest::SeqState;
using simtest::XmcImage;

struct XmcSetupPair : ::testing::Test {
    void SetUp() override
    {
        CXmcGlobalRegisters::Instance().Reset();
        fpga0.SetTraceSize(0x100000);
        fpga1.SetTraceSize(0x100000);
    }
    std::uint32_t ApplyBoth(const std::vector<std::uint8_t>& image)
    {
        const std::uint32_t r = setup1.Apply(image.data(), static_cast<std::uint32_t>(image.size()));
        return r != 0 ? r : setup0.Apply(image.data(), static_cast<std::uint32_t>(image.size()));
    }
    CXmcFpga fpga0{0}, fpga1{1};
    CXmcSetup setup0{&fpga0}, setup1{&fpga1};
};

TEST_F(XmcSetupPair, NoSequencerStateIsRefusedOnlyByFpgaZero)
{
    XmcImage image;
    image.states.clear();
    const auto bytes = BuildXmcImage(image);
    EXPECT_EQ(setup1.Apply(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 0u);
    EXPECT_EQ(setup0.Apply(bytes.data(), static_cast<std::uint32_t>(bytes.size())), 1u);
    EXPECT_EQ(ApplyBoth(bytes), 1u);
    // More states than the table has blocks, a target beyond the states, a cut image.
    image.states.assign(33, SeqState{18, {}});
    EXPECT_EQ(ApplyBoth(BuildXmcImage(image)), 1u);
    image.states = {SeqState{0, {5}}};
    EXPECT_EQ(ApplyBoth(BuildXmcImage(image)), 1u);
    image.states = {SeqState{0, {0}}};
    auto cut = BuildXmcImage(image);
    EXPECT_EQ(ApplyBoth(cut), 0u);
    cut.resize(cut.size() - 1);
    EXPECT_EQ(ApplyBoth(cut), 1u);
    EXPECT_EQ(setup0.Apply(cut.data(), 39), 1u);
}

TEST_F(XmcSetupPair, TwoPatternsGoToUnitsTwoAndThreeOfFpgaZero)
{
    XmcImage image;
    image.patterns = {{0x11, 0x21, 0xA1}, {0x12, 0x22, 0xA2}};
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(fpga0.patternFirst[i][0], 0u);
        EXPECT_EQ(fpga0.patternFirst[2 + i][0], 0x21u + i);
        EXPECT_EQ(fpga0.patternSecond[2 + i][1], 0x01010101u * (0xA1 + i));
        EXPECT_EQ(fpga1.patternFirst[i][0], 0x11u + i);
        EXPECT_EQ(fpga1.patternFirst[i][14], 0x01010101u * (0xA1 + i));
        EXPECT_EQ(fpga1.patternFirst[2 + i][0], 0u);
    }
    // Five patterns: record i into unit i with the FPGA's own link enable.
    image.patterns.assign(5, {0x31, 0x41, 0x55});
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    EXPECT_EQ(fpga0.patternFirst[0][0], 0x41u);
    EXPECT_EQ(fpga1.patternFirst[4][0], 0x31u);
}

TEST_F(XmcSetupPair, TriggerRegisterAndOptions)
{
    struct Case {
        std::uint32_t depth, post, expected;
    } cases[] = {
        {1000, 500, 260},                 // e / 2 = 250
        {2 * 8351, 2 * 8351, 260},        // e / 2 = 8351
        {2 * 8352, 2 * 8352, 8352 / 32},  // e / 2 = 8352
        {0x200000, 0x200000, 0x100000 / 32 - 1},   // a capped to twice the trace size, then one less
    };
    for (const Case& c : cases) {
        XmcImage image;
        image.depth = c.depth;
        image.post = c.post;
        image.control = 1u << 6;
        image.option = 0x2A;
        ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
        EXPECT_EQ(fpga0.trigger[0], c.expected) << c.depth;
        EXPECT_EQ(fpga0.trigger[4] & 2u, 2u);
        EXPECT_EQ((fpga0.control[1] >> 12) & 0x3Fu, 0x2Au);
        EXPECT_EQ(fpga0.captureOption, 0x77u);
    }
}

TEST_F(XmcSetupPair, ExtraWordsAndRecordingMode)
{
    XmcImage image;
    image.extraWords = {2, 0, 1};
    image.recording = 1;
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    EXPECT_EQ(fpga0.sequencerBlock[2], 0u);
    EXPECT_EQ(fpga0.sequencerBlock[3], 1u);
    EXPECT_EQ(fpga0.sequencerBlock[4], 2u);
    EXPECT_EQ(fpga0.sequencerBlock[6], 1u);
    EXPECT_EQ((fpga0.control[1] >> 8) & 7u, 1u);   // word 4 = 1 gives code 1

    std::uint32_t mode = 9, flag = 9;
    setup0.SetRecordingMode(1, 0);
    EXPECT_EQ((fpga0.control[1] >> 8) & 7u, 4u);
    EXPECT_NE(fpga0.control[1] & (1u << 11), 0u);
    setup0.GetRecordingMode(&mode, &flag);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(flag, 0u);
    // The mode set by 103 survives a download.
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    EXPECT_EQ((fpga0.control[1] >> 8) & 7u, 4u);
}

TEST_F(XmcSetupPair, LinkSettingsRoundTrip)
{
    struct Case {
        std::uint32_t flags, width, expectedFlags, expectedWidth;
    } cases[] = {
        {0, 12, 0, 12},
        {1u << 3, 12, 1u << 3, 1},
        {(1u << 5) | (1u << 2) | 2u, 4, (1u << 5) | (1u << 2) | 2u, 4},
        {(1u << 8), 8, 1u << 8, 8},   // option 2 on link 0 only: link 1 reads option 1
    };
    for (const Case& c : cases) {
        XmcLinkSettings_T in{c.flags, c.width, 7, 9};
        setup1.SetLinkSettings(in);
        setup0.SetLinkSettings(in);
        XmcLinkSettings_T out;
        setup1.GetLinkSettings(&out);
        setup0.GetLinkSettings(&out);
        EXPECT_EQ(out.flags, c.expectedFlags) << c.flags;
        EXPECT_EQ(out.width, c.expectedWidth) << c.flags;
        EXPECT_EQ(out.valueLink1, 7u);
        EXPECT_EQ(out.valueLink0, 9u);
    }
}

TEST_F(XmcSetupPair, SequencerTableAndFilter)
{
    XmcImage image;
    image.states = {SeqState{19, {1}}, SeqState{18, {}}};
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    EXPECT_TRUE(setup0.HasStopState());
    EXPECT_EQ(setup0.GetStopState(), 1u);
    EXPECT_FALSE(setup1.HasStopState());
    EXPECT_FALSE(setup0.IsFiltered());
    EXPECT_EQ(fpga0.sequencer[0], 16u);      // kind 19: to state 1 (a stop state: b = 0)
    EXPECT_EQ(fpga0.sequencer[2048], 16u);   // kind 18: state 1 to itself
    EXPECT_EQ(fpga0.sequencer[4096], 0u);
    image.stateEvents = 0x7F;
    ASSERT_EQ(ApplyBoth(BuildXmcImage(image)), 0u);
    EXPECT_TRUE(setup0.IsFiltered());
}

// ---- Fan and over-temperature ------------------------------------------------

SensorRecord Sample(int temperature, std::uint16_t voltage = 0)
{
    SensorRecord r{};
    r.temperatureD = static_cast<std::int8_t>(temperature);
    r.voltage[0] = voltage;
    return r;
}

TEST(XmcFan, RegulatesEveryFifthValidSample)
{
    struct Case {
        const char* name;
        std::vector<int> samples;   // temperature, or -1 for a failed sample
        std::int32_t start;
        std::int32_t expected;
    } cases[] = {
        {"five at 60", {60, 60, 60, 60, 60}, 60, 50},
        {"four at 60", {60, 60, 60, 60}, 60, 60},
        {"six at 50 from 80", {50, 50, 50, 50, 50, 50}, 80, 90},
        {"58 and 59 keep it", {58, 59, 58, 59, 58, 59, 58, 59, 58, 59}, 60, 60},
        {"four failed", {-1, -1, -1, -1}, 60, 0},
        {"three failed", {-1, -1, -1}, 60, 60},
        {"cold from 90 stays", {0, 0, 0, 0, 0}, 90, 90},
        {"hot at 0 stays", {70, 70, 70, 70, 70}, 0, 0},
        {"simulated sensors climb to 90", std::vector<int>(30, 0), 60, 90},
    };
    for (const Case& c : cases) {
        CXmcControl control(nullptr, BoardObjects{});
        // Five samples per step of 10: the count of valid samples restarts each time.
        for (int guard = 0; guard < 20 && control.Fan().value != c.start; ++guard) {
            const SensorRecord r = Sample(control.Fan().value < c.start ? 0 : 70);
            for (int i = 0; i < 5; ++i)
                control.OnSensorSample(true, &r);
        }
        ASSERT_EQ(control.Fan().value, c.start) << c.name;
        for (int t : c.samples) {
            const SensorRecord r = Sample(t < 0 ? 0 : t);
            control.OnSensorSample(t >= 0, &r);
        }
        EXPECT_EQ(control.Fan().value, c.expected) << c.name;
    }
}

TEST(XmcFan, TurboBitOncePerProcess)
{
    CXmcControl control(nullptr, BoardObjects{});
    const SensorRecord low = Sample(40, 1023 | 0x200);
    control.OnSensorSample(true, &low);
    EXPECT_FALSE(control.Fan().turbo);
    const SensorRecord high = Sample(40, 1024 | 0x200);
    control.OnSensorSample(true, &high);
    EXPECT_TRUE(control.Fan().turbo);
}

// Messages that reach one module slot.
class SlotRecorder : public CMsgThread {
public:
    SlotRecorder(IMsgDispatcher* d, int id) : CMsgThread(d, id) {}
    ~SlotRecorder() override
    {
        PostThread(WM_QUIT);
        Stop(20000);
    }
    bool Create() override { return CMsgThread::Create() && AttachToDispatcher(); }
    bool OnMessage(HostMessage* m) override
    {
        std::lock_guard<std::mutex> lock(lock_);
        got_.push_back({m->command, std::vector<std::uint8_t>(m->payload, m->payload + m->length)});
        cv_.notify_all();
        return true;
    }
    bool SendBytes(int target, std::uint16_t command, const std::vector<std::uint8_t>& bytes)
    {
        return Post(target, NewHostMessage(command, static_cast<std::uint32_t>(bytes.size()), bytes.data()));
    }
    // The next message of a command, or an empty payload with command 0.
    std::pair<std::uint16_t, std::vector<std::uint8_t>> Next(std::uint16_t command, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(lock_);
        std::pair<std::uint16_t, std::vector<std::uint8_t>> found{0, {}};
        cv_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
            for (auto it = got_.begin(); it != got_.end(); ++it)
                if (it->first == command) {
                    found = *it;
                    got_.erase(it);
                    return true;
                }
            return false;
        });
        return found;
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    std::deque<std::pair<std::uint16_t, std::vector<std::uint8_t>>> got_;
};

struct XmcBoardInProcess : ::testing::Test {
    void SetUp() override
    {
        simtest::UsePrivateSettings();
        folder_ = simtest::MakeDataFolder();
        SetStartParameters(4, false, folder_.c_str(), folder_.c_str(), folder_.c_str());
        CBoardState::Instance().Reset();
        ASSERT_TRUE(platform_.Initialise());
        CBoardState::Instance().Initialise(&platform_);
        ASSERT_NE(CBoardState::Instance().SerialNumber(0), 0u);
        ASSERT_TRUE(host_.Create() && host_.Start());
    }
    void TearDown() override { CBoardState::Instance().DetachPlatform(); }

    std::string folder_;
    CBoardPlatform platform_;
    CMessageHeap heap_;
    CMsgDispatcher dispatcher_;
    SlotRecorder host_{&dispatcher_, kModuleHostLink};
};

TEST_F(XmcBoardInProcess, OverTemperatureShutsTheModulesDown)
{
    CXmcControl control(&dispatcher_, BoardObjects{});
    ASSERT_TRUE(control.InitializeModules());
    ASSERT_NE(control.Container(), nullptr);
    HwInfo_T record;
    control.BuildXmcBoardInfo(&record);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    EXPECT_EQ(qb::comm::ReadLe32(bytes + 144), 1u);
    EXPECT_EQ(qb::comm::ReadLe32(bytes + 4), 6u);
    EXPECT_EQ(qb::comm::ReadLe32(bytes + 48), 4u);
    EXPECT_EQ(CBoardState::Instance().BusMode(), 4u);
    const SensorRecord warm = Sample(84);
    control.OnSensorSample(true, &warm);
    EXPECT_NE(control.Container(), nullptr);
    const SensorRecord hot = Sample(85);
    control.OnSensorSample(true, &hot);
    EXPECT_EQ(control.Container(), nullptr);
    control.BuildXmcBoardInfo(&record);
    EXPECT_EQ(qb::comm::ReadLe32(bytes + 144), 0u);
    // A later initialisation makes them again.
    ASSERT_TRUE(control.InitializeModules());
    control.BuildXmcBoardInfo(&record);
    EXPECT_EQ(qb::comm::ReadLe32(bytes + 144), 1u);
    control.ShutdownModules();
}

TEST_F(XmcBoardInProcess, IpmiLogStatusReplies)
{
    CXmcModuleContainer container(&dispatcher_);
    ASSERT_TRUE(container.Initialize());
    container.Fpga(0);   // made with module 2
    ASSERT_TRUE(container.CreateModule(2));
    // Set before the module runs: status word with bit 7 set.
    container.Fpga(0)->ipmiControl[5] = 0x0280 | 0x05;
    ASSERT_TRUE(container.StartModule(2));
    const std::uint32_t enable = 1;
    const std::vector<std::uint8_t> on(reinterpret_cast<const std::uint8_t*>(&enable),
                                       reinterpret_cast<const std::uint8_t*>(&enable) + 4);
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, on));
    const auto status = host_.Next(HOST_CMD_IPMI_LOG);
    ASSERT_EQ(status.second.size(), 10u);
    EXPECT_EQ(simtest::Le32(status.second, 4), 2u);
    EXPECT_EQ(status.second[8], static_cast<std::uint8_t>((2 << 6) | 5));
    EXPECT_EQ(status.second[9], 0x0Eu);
    // Enabling again does not restart the log.
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, on));
    EXPECT_EQ(host_.Next(HOST_CMD_IPMI_LOG, 600).first, 0u);
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, std::vector<std::uint8_t>(4, 0)));
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, on));
    EXPECT_EQ(host_.Next(HOST_CMD_IPMI_LOG).second.size(), 10u);
    container.Shutdown();
}

// The raw trace header (41) carries only its text and version while either
// FPGA samples or has triggered; otherwise the registers and sizes as well.
TEST_F(XmcBoardInProcess, RawHeaderDuringARunCarriesOnlyTextAndVersion)
{
    simdata::PcieTrafficOptions o;
    o.packets = 1000;
    simtest::WriteBytes(folder_, simdata::PcieTraceFileName(0), simdata::PcieTraceFileImage(simdata::BuildPcieTrace(o)));
    CXmcModuleContainer container(&dispatcher_);
    ASSERT_TRUE(container.Initialize());
    ASSERT_TRUE(container.CreateModule(2));
    ASSERT_TRUE(container.StartModule(2));
    struct Case {
        std::uint32_t state0, state1;
        bool filled;
    };
    for (const Case c : {Case{1, 0, false}, Case{2, 0, false}, Case{3, 1, false}, Case{3, 2, false},
                         Case{3, 0, true}, Case{4, 4, true}, Case{0, 0, true}}) {
        SCOPED_TRACE("run states " + std::to_string(c.state0) + ", " + std::to_string(c.state1));
        container.Fpga(0)->SetRunState(c.state0);
        container.Fpga(1)->SetRunState(c.state1);
        ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_READ_RAW_TRACE, {0xFF, 0xFF, 0xFF, 0xFF}));
        const auto raw = host_.Next(HOST_CMD_READ_RAW_TRACE);
        ASSERT_EQ(raw.second.size(), 2400u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.second.data()), 16), "Raw Trace Memory");
        EXPECT_EQ(simtest::Le32(raw.second, 32), 3u);
        const auto nonZero = std::count_if(raw.second.begin() + 36, raw.second.end(), [](std::uint8_t b) { return b != 0; });
        if (c.filled) {
            EXPECT_EQ(simtest::Le32(raw.second, 36), 4u);
            EXPECT_EQ(simtest::Le32(raw.second, 104), 2144u);
            EXPECT_GT(simtest::Le32(raw.second, 128), 0u) << "memory size of link 0";
            EXPECT_GT(simtest::Le32(raw.second, 124), 0u) << "memory size of link 1";
        } else {
            EXPECT_EQ(std::count(raw.second.begin() + 16, raw.second.begin() + 32, 0), 16);
            EXPECT_EQ(nonZero, 0);
        }
    }
    container.Shutdown();
}

// The IPMI ring of FPGA 0 as the IPMI controller fills it: the bytes, then
// the write position (register word 1 holds half of it).
void XmcIpmiWrite(CXmcFpga& fpga, std::uint32_t& position, std::uint32_t count, std::uint8_t first)
{
    for (std::uint32_t i = 0; i < count; ++i)
        fpga.ipmiRing[(position + i) % CXmcFpga::kIpmiRingBytes] = static_cast<std::uint8_t>(first + i);
    position = (position + count) % CXmcFpga::kIpmiRingBytes;
    fpga.ipmiControl[1] = position / 2;
}

TEST_F(XmcBoardInProcess, IpmiLogDataReplies)
{
    CXmcModuleContainer container(&dispatcher_);
    ASSERT_TRUE(container.Initialize());
    ASSERT_TRUE(container.CreateModule(2));
    CXmcFpga& fpga = *container.Fpga(0);
    std::uint32_t position = 0x3000;
    fpga.ipmiControl[1] = position / 2;
    fpga.ipmiControl[5] = 0x0180 | 0x11;
    ASSERT_TRUE(container.StartModule(2));
    const std::vector<std::uint8_t> on = {1, 0, 0, 0};
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, on));
    const auto status = host_.Next(HOST_CMD_IPMI_LOG);
    ASSERT_EQ(status.second.size(), 10u);
    EXPECT_EQ(status.second[8], (1 << 6) | 0x11);

    // Data reply: u32 read position, u32 pending, then the pending bytes.
    auto expectData = [&](std::uint32_t from, std::uint32_t count, std::uint8_t first) {
        const auto data = host_.Next(HOST_CMD_IPMI_LOG, 20000);
        ASSERT_EQ(data.first, HOST_CMD_IPMI_LOG);
        ASSERT_EQ(data.second.size(), 8u + count);
        EXPECT_EQ(simtest::Le32(data.second, 0), from);
        EXPECT_EQ(simtest::Le32(data.second, 4), count);
        for (std::uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(data.second[8 + i], static_cast<std::uint8_t>(first + i)) << i;
    };
    // Below the threshold the bytes wait nine ticks, then come together.
    const auto before = std::chrono::steady_clock::now();
    XmcIpmiWrite(fpga, position, 60, 1);
    XmcIpmiWrite(fpga, position, 40, 61);
    expectData(0x3000, 100, 1);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(8 * 250));
    // From 4096 bytes on they come at the next tick, here round the end of the ring.
    const std::uint32_t from = position;
    XmcIpmiWrite(fpga, position, 5000, 7);
    ASSERT_LT(position, from);
    expectData(from, 5000, 7);
    // A changed status byte is reported (bit 7 clear: 0x3F with word 5 bits 8-9 as 6-7).
    fpga.ipmiControl[5] = 0x0300;
    const auto changed = host_.Next(HOST_CMD_IPMI_LOG, 20000);
    ASSERT_EQ(changed.second.size(), 10u);
    EXPECT_EQ(changed.second[8], 0xFF);
    EXPECT_EQ(changed.second[9], 0x0E);
    // Stopped, it sends nothing more.
    ASSERT_TRUE(host_.SendBytes(kModuleAnalyzer, HOST_CMD_IPMI_LOG, std::vector<std::uint8_t>(4, 0)));
    ASSERT_EQ(host_.Next(HOST_CMD_IPMI_LOG, 600).first, 0u);
    XmcIpmiWrite(fpga, position, 4200, 3);
    EXPECT_EQ(host_.Next(HOST_CMD_IPMI_LOG, 1000).first, 0u);
    container.Shutdown();
}

// ---- Protocol checker rows of both directions and the data folder ---------------

TEST(XmcChecker, RowsOfBothDirectionsFromTheCaseBlindPath)
{
    const std::string folder = simtest::MakeDataFolder();
    // The board asks for "PCIE/PCIe.pcs"; the folder is spelled "PCIe".
    simtest::WriteText(folder, "PCIe/pcie.PCS", "3 12\nUP\n0 383\n7\nDOWN\n1\n2 9\n384 -1\n");
    CBatHW hw;
    hw.Load(folder, 4, &XmcResolveSimPath);
    EXPECT_EQ(hw.ruleBytes, 96u);
    EXPECT_EQ(hw.fromFile, 1u);
    EXPECT_EQ(hw.rowCount, 3u);   // link 0 has three rows, link 1 two
    // Link 0 ("DOWN") in bytes 0-47, link 1 ("UP") in 48-95; "3 12" came before both.
    EXPECT_EQ(hw.rows[0][0], 0x02u);
    EXPECT_EQ(hw.rows[1][0], 0x04u);
    EXPECT_EQ(hw.rows[1][1], 0x02u);
    EXPECT_EQ(hw.rows[2][0], 0x00u);
    EXPECT_EQ(hw.rows[0][48], 0x01u);
    EXPECT_EQ(hw.rows[0][95], 0x80u);
    EXPECT_EQ(hw.rows[1][48], 0x80u);
    EXPECT_EQ(hw.rows[2][48], 0x00u);
}

} // namespace

namespace {

// The trace index in-process against the generator.

// A trace written as the board's position-0 file, loaded and indexed.
struct XmcIndexedTrace {
    explicit XmcIndexedTrace(const simdata::PcieTrace& trace, int trigger = simdata::kPcieTriggerEarly)
        : XmcIndexedTrace(simdata::PcieTraceFileImage(trace), trigger)
    {
    }
    // Any file image; halted as a halt during the run leaves the trace memory.
    // depth and post: the setup's (0: the file as recorded).
    XmcIndexedTrace(const std::vector<std::uint8_t>& image, int trigger, bool halted = false, std::uint32_t depth = 0,
                    std::uint32_t post = 0)
        : folder(simtest::MakeDataFolder())
    {
        simtest::WriteBytes(folder, simdata::PcieTraceFileName(trigger), image);
        SetStartParameters(4, false, folder.c_str(), folder.c_str(), folder.c_str());
        created = memory.Create();
        loaded = created && memory.LoadTrace(trigger == 0 ? 0 : trigger == 50 ? 50 : 100, depth, post) == 1;
        memory.SetHalted(halted);
        if (loaded)
            memory.BuildIndex();
    }
    std::string folder;
    CXmcFpga fpga0{0}, fpga1{1};
    CXmcTraceMemory memory{&fpga1, &fpga0};
    bool created = false;
    bool loaded = false;
};

// Every chunk's records and acknowledge distances equal the generator's packets.
void ExpectChunksEqualTrace(const CXmcTraceMemory& memory, const simdata::PcieTrace& trace)
{
    int reported = 0;
    std::uint32_t next = 0;   // packets are numbered on from chunk to chunk
    for (std::uint32_t k = 0; k < memory.ChunkCount() && reported < 8; ++k) {
        const std::vector<std::uint8_t> chunk = memory.GetChunk(k);
        const std::uint32_t count = simtest::Le32(chunk, 0), first = simtest::Le32(chunk, 4);
        EXPECT_EQ(first, next) << "chunk " << k;
        next = first + count;
        ASSERT_LE(next, trace.packets.size());
        std::size_t at = 12 + 12ull * count;
        for (std::uint32_t i = 0; i < count && reported < 8; ++i) {
            const simdata::PciePacket& want = trace.packets[first + i];
            const std::uint32_t descriptor = chunk[12 + 2 * i] | (chunk[13 + 2 * i] << 8);
            const std::uint32_t bytes = 10 + (descriptor & 0x7FFF);
            const std::vector<std::uint8_t> upload = want.UploadRecord();
            std::uint64_t e = 0;
            for (int b = 0; b < 7; ++b)
                e |= std::uint64_t(chunk[at + b]) << (8 * b);
            const std::size_t rel = 12 + 6ull * count + 6ull * i;
            const std::uint32_t d0 = chunk[rel] | (chunk[rel + 1] << 8);
            const std::uint32_t d1 = chunk[rel + 2] | (chunk[rel + 3] << 8);
            const std::uint32_t d2 = chunk[rel + 4] | (chunk[rel + 5] << 8);
            const bool same = bytes == upload.size() && at + bytes <= chunk.size() &&
                              std::equal(upload.begin(), upload.end(), chunk.begin() + at);
            if (!same || d0 != want.linkDistance || d1 != want.splitForward || d2 != want.splitBackward ||
                int(descriptor >> 15) != want.link) {
                ++reported;
                ADD_FAILURE() << "packet " << first + i << " link " << want.link << " kind " << want.kind
                              << " seq " << want.sequence << " E " << (e & ((1ull << 49) - 1)) << " want "
                              << want.end << " S " << want.start << " times " << want.symbolTimes << " stamp "
                              << want.stamp << " d0 " << d0 << " want " << want.linkDistance << " split " << d1
                              << "/" << d2 << " want " << want.splitForward << "/" << want.splitBackward
                              << " descriptor " << descriptor;
            }
            at += bytes;
        }
    }
    EXPECT_EQ(next, trace.packets.size());
}

// The 60 counters of the 301 header.
std::array<std::uint32_t, 60> HeaderCounters(const std::vector<std::uint8_t>& header)
{
    std::array<std::uint32_t, 60> c{};
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = simtest::Le32(header, 48 + 4 * i);
    return c;
}

// Every packet's record and relations, per generated file.
TEST(XmcTraceIndex, ChunksEqualTheGeneratedTraffic)
{
    for (int trigger : {simdata::kPcieTriggerEarly, simdata::kPcieTriggerMiddle, simdata::kPcieTriggerLate}) {
        SCOPED_TRACE("trigger " + std::to_string(trigger));
        simdata::PcieTrafficOptions o;
        o.trigger = trigger;
        o.width = simdata::PcieTraceFileWidth(trigger);
        o.packets = 3000;
        const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
        XmcIndexedTrace t(trace, trigger);
        ASSERT_TRUE(t.loaded);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        ASSERT_EQ(t.memory.PacketCount(), trace.packets.size());
        const std::vector<std::uint8_t> header = t.memory.GetHeader();
        EXPECT_EQ(simtest::Le32(header, 12), trace.triggerPacket);
        ExpectChunksEqualTrace(t.memory, trace);
    }
}

// The 305 payloads of a generated trace, built from its packets with the
// board's rules written out: chunks cut at the 0x11000-byte budget, link
// bit and packed length, idle times, relations and upload records.
// *rules counts the packets that took each idle rule: the first of a link,
// a start in the entry the previous packet ended in, no time passed, time passed.
std::vector<std::vector<std::uint8_t>> ChunkRepliesOf(const simdata::PcieTrace& trace,
                                                      std::array<int, 4>* rules = nullptr)
{
    std::array<int, 4> counted{};
    const auto& ps = trace.packets;
    auto put16 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
    };
    auto put32 = [&](std::vector<std::uint8_t>& b, std::uint32_t v) {
        put16(b, v & 0xFFFF);
        put16(b, v >> 16);
    };
    // Idle time of each packet.
    std::vector<std::uint32_t> idle(ps.size(), 0);
    std::uint64_t firstStart[2] = {0, 0};
    bool seen[2] = {false, false};
    for (const simdata::PciePacket& p : ps)
        if (!seen[p.link]) {
            seen[p.link] = true;
            firstStart[p.link] = p.start;
        }
    for (int l : {0, 1})
        if (!seen[l])
            firstStart[l] = firstStart[1 - l];
    const simdata::PciePacket* previous[2] = {nullptr, nullptr};
    for (std::size_t n = 0; n < ps.size(); ++n) {
        const simdata::PciePacket& p = ps[n];
        const simdata::PciePacket* q = previous[p.link];
        if (!q) {
            const std::uint64_t mine = firstStart[p.link], other = firstStart[1 - p.link];
            idle[n] = mine > other ? std::uint32_t(mine - other) : 0;
            ++counted[0];
        } else if (trace.width == 8 && p.link == 0 && p.startLane == 4 &&
                   (q->startLane + q->Length()) % 8 == 4) {
            // Starts in the entry the previous packet ended in: S - E.
            idle[n] = p.start > q->end ? std::uint32_t(p.start - q->end) : 0;
            ++counted[1];
        } else if (p.stamp != q->stamp) {
            idle[n] = p.start > q->end ? std::uint32_t(p.start - q->end - 1) : 0;
            ++counted[3];
        } else {
            ++counted[2];
        }
        previous[p.link] = &p;
    }
    std::vector<std::vector<std::uint8_t>> replies;
    std::uint64_t offset = 0;
    for (std::size_t first = 0; first < ps.size();) {
        std::size_t end = first;
        std::uint64_t bytes = 0;
        while (end < ps.size() && (end == first || bytes + ps[end].PackedBytes() + 10 < 0x11000))
            bytes += ps[end++].PackedBytes() + 10;
        std::vector<std::uint8_t> r;
        put32(r, std::uint32_t(end - first));
        put32(r, std::uint32_t(first));
        put32(r, std::uint32_t(offset));
        for (std::size_t n = first; n < end; ++n)
            put16(r, (ps[n].link ? 0x8000u : 0u) | ps[n].PackedBytes());
        for (std::size_t n = first; n < end; ++n)
            put32(r, idle[n]);
        for (std::size_t n = first; n < end; ++n) {
            put16(r, ps[n].linkDistance);
            put16(r, ps[n].splitForward);
            put16(r, ps[n].splitBackward);
        }
        for (std::size_t n = first; n < end; ++n) {
            const std::vector<std::uint8_t> record = ps[n].UploadRecord();
            r.insert(r.end(), record.begin(), record.end());
        }
        replies.push_back(std::move(r));
        offset += bytes;
        first = end;
    }
    if (rules)
        *rules = counted;
    return replies;
}

// Every 305 payload, byte for byte, for each generated file (x4, x8, x1),
// asked for twice and out of order.
// The payload of a gathered write: its pieces one after the other.
std::vector<std::uint8_t> Gathered(const PayloadPart* parts, std::size_t count)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < count; ++i) {
        const auto* from = static_cast<const std::uint8_t*>(parts[i].data);
        out.insert(out.end(), from, from + parts[i].size);
    }
    return out;
}

TEST(XmcTraceIndex, ChunkRepliesEqualTheGeneratedTrafficByteForByte)
{
    for (int trigger : {simdata::kPcieTriggerEarly, simdata::kPcieTriggerMiddle, simdata::kPcieTriggerLate}) {
        SCOPED_TRACE("trigger " + std::to_string(trigger));
        simdata::PcieTrafficOptions o;
        o.trigger = trigger;
        o.width = simdata::PcieTraceFileWidth(trigger);
        o.packets = 6000;
        const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
        std::array<int, 4> rules{};
        const std::vector<std::vector<std::uint8_t>> want = ChunkRepliesOf(trace, &rules);
        // Both links' first packets and thousands of idle times after time passed.
        EXPECT_EQ(rules[0], 2);
        EXPECT_GT(rules[3], 5000);
        XmcIndexedTrace t(trace, trigger);
        ASSERT_TRUE(t.loaded);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        ASSERT_EQ(t.memory.ChunkCount(), want.size());
        ASSERT_GT(want.size(), 2u);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t i = 0; i < want.size(); ++i) {
                const std::uint32_t k = std::uint32_t(pass == 0 ? i : want.size() - 1 - i);
                const std::vector<std::uint8_t> got = t.memory.GetChunk(k);
                ASSERT_EQ(got.size(), want[k].size()) << "chunk " << k;
                const auto diff = std::mismatch(got.begin(), got.end(), want[k].begin());
                const std::size_t at = std::size_t(diff.first - got.begin()), c = simtest::Le32(want[k], 0);
                ASSERT_TRUE(diff.first == got.end())
                    << "chunk " << k << " differs at byte " << at << " ("
                    << (at < 12 ? "head" : at < 12 + 2 * c ? "descriptors" : at < 12 + 6 * c ? "idle times"
                                                            : at < 12 + 12 * c ? "relations" : "records")
                    << "): " << int(*diff.first) << " want " << int(*diff.second);
                std::uint8_t head[12];
                PayloadPart parts[CXmcTraceMemory::kChunkParts];
                ASSERT_TRUE(t.memory.ChunkParts(k, head, parts));
                EXPECT_TRUE(Gathered(parts, CXmcTraceMemory::kChunkParts) == want[k]) << "gathered chunk " << k;
            }
        // Beyond the chunk count: no packets.
        EXPECT_EQ(t.memory.GetChunk(t.memory.ChunkCount()), std::vector<std::uint8_t>(12, 0));
    }
}

// A setup's depth: the board's trace holds what half the depth per direction
// holds, the recording played again past its end, its packets numbered on,
// every 305 payload byte for byte the played trace's (worked out from the
// recorded packets alone), the header's counts its counts.
TEST(XmcTraceIndex, TheTraceHasTheSetupsDepth)
{
    simdata::PcieTrafficOptions o;
    o.trigger = simdata::kPcieTriggerMiddle;
    o.width = simdata::PcieTraceFileWidth(o.trigger);
    o.packets = 1500;
    const simdata::PcieTrace recorded = simdata::BuildPcieTrace(o);
    std::uint64_t fileEntries[2] = {0, 0};
    for (const simdata::PciePacket& p : recorded.packets)
        fileEntries[p.link] += simdata::PcieMemoryEntries(p, recorded.width);
    const std::uint64_t fileDepth = 32 * std::max(fileEntries[0], fileEntries[1]);
    struct Case {
        std::uint64_t depth, post;
    };
    // Less than the file, about as much, three and a half times; the
    // trigger early, in the middle, late and at the very end.
    for (const Case c : {Case{fileDepth / 3, fileDepth / 3 / 2}, Case{fileDepth, fileDepth * 9 / 10},
                         Case{fileDepth * 7 / 2, fileDepth * 7 / 2 / 10}, Case{fileDepth * 2, 0}}) {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + " post " + std::to_string(c.post));
        const simdata::PcieTrace played =
            simdata::PlayPcieTrace(recorded, std::uint32_t(c.depth), std::uint32_t(c.post));
        XmcIndexedTrace t(simdata::PcieTraceFileImage(recorded), o.trigger, false, std::uint32_t(c.depth),
                          std::uint32_t(c.post));
        ASSERT_TRUE(t.loaded);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        ASSERT_EQ(t.memory.PacketCount(), played.packets.size());
        // Each direction within its half, and a full one.
        std::uint64_t entries[2] = {0, 0};
        for (const simdata::PciePacket& p : played.packets)
            entries[p.link] += simdata::PcieMemoryEntries(p, recorded.width);
        EXPECT_LE(std::max(entries[0], entries[1]), c.depth / 32);
        EXPECT_GT(std::max(entries[0], entries[1]) + 40, c.depth / 32);
        const std::vector<std::uint8_t> header = t.memory.GetHeader();
        EXPECT_EQ(simtest::Le32(header, 4), played.PacketDataBytes());
        EXPECT_EQ(simtest::Le32(header, 12), played.triggerPacket);
        EXPECT_EQ(simtest::Le32(header, 32), 1u);   // the trigger packet is in the trace
        const std::array<std::uint32_t, 60> census = simtest::HandCensus(played);
        for (std::uint32_t i = 0; i < 60; ++i)
            EXPECT_EQ(simtest::Le32(header, 48 + 4 * i), census[i]) << "counter " << i;
        // Each chunk's payload count is the lines its packets add to the
        // host's data view: MWr32, MWr64, IOWr, CfgWr0, CfgWr1, Msg, MsgD,
        // Cpl, CplD, CplLk and CplDLk.
        {
            auto listed = [](const simdata::PciePacket& p) {
                const std::uint32_t ft = p.fmtType & 0x7F;
                return p.packetClass == 1 && (ft == 0x40 || ft == 0x60 || ft == 0x42 || ft == 0x44 || ft == 0x45 ||
                                              (ft >= 0x30 && ft <= 0x37) || (ft >= 0x70 && ft <= 0x77) ||
                                              ft == 0x0A || ft == 0x4A || ft == 0x0B || ft == 0x4B);
            };
            std::size_t first = 0, completions = 0;
            for (std::uint32_t k = 0; k < t.memory.ChunkCount(); ++k) {
                const std::uint32_t last = simtest::Le32(header, 304 + 28 * k);
                ASSERT_LT(last, played.packets.size());
                std::uint32_t lines = 0;
                for (std::size_t n = first; n <= last; ++n) {
                    lines += listed(played.packets[n]) ? 1 : 0;
                    const std::uint32_t ft = played.packets[n].fmtType & 0x7F;
                    completions += played.packets[n].packetClass == 1 && (ft == 0x0A || ft == 0x0B);
                }
                EXPECT_EQ(simtest::Le32(header, 304 + 28 * k + 20), lines) << "chunk " << k;
                first = last + 1;
            }
            EXPECT_EQ(first, played.packets.size());
            EXPECT_GT(completions, 0u) << "no completion without data to count";
        }
        const std::vector<std::vector<std::uint8_t>> want = ChunkRepliesOf(played);
        ASSERT_EQ(t.memory.ChunkCount(), want.size());
        for (std::uint32_t k = 0; k < want.size(); ++k) {
            const std::vector<std::uint8_t> got = t.memory.GetChunk(k);
            ASSERT_EQ(got.size(), want[k].size()) << "chunk " << k;
            const auto diff = std::mismatch(got.begin(), got.end(), want[k].begin());
            ASSERT_TRUE(diff.first == got.end()) << "chunk " << k << " differs at byte " << (diff.first - got.begin());
        }
        // Deeper than the file: more packets than it holds, time going on,
        // and in each direction every TLP numbered one above the one before.
        if (c.depth > fileDepth) {
            EXPECT_GT(played.packets.size(), recorded.packets.size() * c.depth / fileDepth * 9 / 10);
        }
        std::int64_t last[2] = {-1, -1};
        int wrong = 0;
        for (std::size_t n = 1; n < played.packets.size(); ++n)
            EXPECT_LE(played.packets[n - 1].end, played.packets[n].end) << n;
        for (const simdata::PciePacket& p : played.packets) {
            if (p.packetClass != 1)
                continue;
            const std::int64_t seq = ((p.symbols[1] & 0x0F) << 8) | (p.symbols[2] & 0xFF);
            if (last[p.link] >= 0 && seq != ((last[p.link] + 1) & 0xFFF))
                ++wrong;
            last[p.link] = seq;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The 315 payload of first..last of a generated trace, built from its
// packets: clipped to the last packet, the byte offset of the chunk (of
// the 305 payloads chunks) that holds first; a first packet beyond the
// trace or a last one before it gives the counts alone.
std::vector<std::uint8_t> RangeReplyOf(const simdata::PcieTrace& trace,
                                       const std::vector<std::vector<std::uint8_t>>& chunks, std::uint32_t first,
                                       std::uint32_t last)
{
    const std::uint32_t n = std::uint32_t(trace.packets.size());
    std::vector<std::uint8_t> want(12, 0);
    if (first >= n || last < first)
        return want;
    last = std::min(last, n - 1);
    const std::uint32_t count = last - first + 1;
    std::uint32_t k = 0;
    while (k + 1 < chunks.size() && simtest::Le32(chunks[k + 1], 4) <= first)
        ++k;
    for (int b = 0; b < 4; ++b) {
        want[b] = std::uint8_t(count >> (8 * b));
        want[4 + b] = std::uint8_t(first >> (8 * b));
        want[8 + b] = chunks[k][8 + b];
    }
    std::vector<std::uint8_t> records;
    for (std::uint32_t p = first; p <= last; ++p) {
        const std::vector<std::uint8_t> r = trace.packets[p].UploadRecord();
        const std::uint32_t d = (trace.packets[p].link ? 0x8000u : 0u) | std::uint32_t(r.size());
        want.push_back(std::uint8_t(d));
        want.push_back(std::uint8_t(d >> 8));
        records.insert(records.end(), r.begin(), r.end());
    }
    want.insert(want.end(), records.begin(), records.end());
    return want;
}

// A 315 range across chunk boundaries equals the generated records.
TEST(XmcTraceIndex, RangesAcrossChunksEqualTheGeneratedRecords)
{
    simdata::PcieTrafficOptions o;
    o.packets = 6000;
    const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    const std::vector<std::vector<std::uint8_t>> chunks = ChunkRepliesOf(trace);
    ASSERT_GT(chunks.size(), 3u);
    const std::uint32_t n = std::uint32_t(trace.packets.size());
    const std::uint32_t second = simtest::Le32(chunks[1], 4), third = simtest::Le32(chunks[2], 4);
    for (auto range : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {second - 3, third + 5}, {second, second},
                       {1, n + 7}, {n - 1, n - 1}}) {
        SCOPED_TRACE("range " + std::to_string(range.first) + ".." + std::to_string(range.second));
        EXPECT_EQ(t.memory.GetRange(range.first, range.second), RangeReplyOf(trace, chunks, range.first, range.second));
    }
}

// The 305 and 315 replies as the analyzer sends them, written in place into
// memory that holds a marker before (so a byte left unwritten shows), equal
// the generator's byte for byte: the first chunk, the second, one in the
// middle, the last (partial) one and chunk indices at and beyond the count;
// ranges within a chunk, across chunks, up to and past the last packet,
// beyond it and backwards. Both with the trace unfiltered and filtered (no
// relations then). Each reply asks its sink once, for its exact size; a sink
// without memory makes the reply fail.
TEST(XmcTraceIndex, RepliesWrittenInPlaceEqualTheGeneratedTraffic)
{
    simdata::PcieTrafficOptions o;
    o.packets = 9000;
    const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    const std::vector<std::vector<std::uint8_t>> unfiltered = ChunkRepliesOf(trace);
    const std::uint32_t chunks = std::uint32_t(unfiltered.size());
    ASSERT_GT(chunks, 4u);   // a middle one apart from the second and the last
    ASSERT_EQ(t.memory.ChunkCount(), chunks);
    // The last chunk is the rest of the trace, below the budget.
    ASSERT_LT(unfiltered.back().size(), unfiltered.front().size());
    const std::uint32_t n = std::uint32_t(trace.packets.size());
    const std::uint32_t second = simtest::Le32(unfiltered[1], 4), lastFirst = simtest::Le32(unfiltered.back(), 4);

    std::vector<std::uint8_t> memory;
    int asked = 0;
    const CXmcTraceMemory::PayloadSink sink = [&](std::size_t size) {
        ++asked;
        memory.assign(size, 0xA5);
        return memory.data();
    };
    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "not filtered");
        std::vector<std::vector<std::uint8_t>> want = unfiltered;
        if (filtered) {
            t.memory.SetFiltered(true);
            t.memory.Refresh();
            t.memory.ClearStopRequest();
            t.memory.BuildIndex();
            ASSERT_EQ(t.memory.ChunkCount(), chunks);
            for (std::vector<std::uint8_t>& r : want) {
                const std::size_t c = simtest::Le32(r, 0);
                std::fill(r.begin() + std::ptrdiff_t(12 + 6 * c), r.begin() + std::ptrdiff_t(12 + 12 * c), 0);
            }
        }
        for (const std::uint32_t k : {0u, 1u, chunks / 2, chunks - 1, chunks, chunks + 1, 0xFFFFFFFFu}) {
            SCOPED_TRACE("chunk " + std::to_string(k));
            asked = 0;
            ASSERT_TRUE(t.memory.GetChunk(k, sink));
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(memory, k < chunks ? want[k] : std::vector<std::uint8_t>(12, 0));
            // The pieces the analyzer writes to the host without a copy:
            // the same bytes; none for a chunk beyond the count.
            std::uint8_t head[12];
            PayloadPart parts[CXmcTraceMemory::kChunkParts];
            ASSERT_EQ(t.memory.ChunkParts(k, head, parts), k < chunks);
            if (k < chunks) {
                EXPECT_EQ(Gathered(parts, CXmcTraceMemory::kChunkParts), want[k]);
            }
        }
        for (const auto& range : {std::pair<std::uint32_t, std::uint32_t>{0, 0}, {0, second - 1}, {second - 3, second + 5},
                                 {5, lastFirst + 2}, {lastFirst, n - 1}, {n - 5, n + 100}, {n - 1, 0xFFFFFFFFu},
                                 {n, n + 3}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {40, 39}}) {
            SCOPED_TRACE("range " + std::to_string(range.first) + ".." + std::to_string(range.second));
            asked = 0;
            ASSERT_TRUE(t.memory.GetRange(range.first, range.second, sink));
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(memory, RangeReplyOf(trace, want, range.first, range.second));
        }
    }
    const CXmcTraceMemory::PayloadSink none = [](std::size_t) { return static_cast<std::uint8_t*>(nullptr); };
    EXPECT_FALSE(t.memory.GetChunk(0, none));
    EXPECT_FALSE(t.memory.GetChunk(chunks, none));
    EXPECT_FALSE(t.memory.GetRange(0, 10, none));
    EXPECT_FALSE(t.memory.GetRange(n, n, none));
}

// Only link 1 has data: its packets are numbered from 0 and link 0's first
// time is link 1's (no idle time before the first packet).
TEST(XmcTraceIndex, LinkOneAloneIsNumberedFromZero)
{
    simdata::PcieTrafficOptions o;
    o.packets = 2000;
    simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    std::erase_if(trace.packets, [](const simdata::PciePacket& p) { return p.link == 0; });
    ASSERT_GT(trace.packets.size(), 100u);
    // The board counts time from the file's first stamp, now link 1's.
    const std::uint64_t origin = trace.packets.front().stamp;
    std::uint64_t previousEnd = 0;
    for (simdata::PciePacket& p : trace.packets) {
        p.stamp -= origin;
        p.start = (p.stamp * 125 + 66) / 133;
        if (&p != &trace.packets.front() && p.start <= previousEnd)
            p.start = previousEnd + 1;
        p.end = p.symbolTimes ? p.start + p.symbolTimes - 1 : p.start;
        previousEnd = p.end;
    }
    trace.triggerPacket = 40;
    simdata::ComputePcieIndexResults(trace);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
    ASSERT_EQ(t.memory.PacketCount(), trace.packets.size());
    const std::vector<std::uint8_t> header = t.memory.GetHeader();
    EXPECT_EQ(simtest::Le32(header, 8), trace.packets.size());
    EXPECT_EQ(simtest::Le32(header, 12), 40u);
    EXPECT_EQ(simtest::Le64(header, 16), trace.packets[40].end);
    EXPECT_EQ(HeaderCounters(header), simtest::HandCensus(trace));
    const std::vector<std::uint8_t> chunk = t.memory.GetChunk(0);
    ASSERT_GE(chunk.size(), 12u);
    const std::uint32_t count = simtest::Le32(chunk, 0);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(simtest::Le32(chunk, 4), 0u);
    EXPECT_EQ(simtest::Le32(chunk, 8), 0u);
    EXPECT_EQ(simtest::Le32(chunk, 12 + 2 * count), 0u) << "idle time of packet 0";
    ExpectChunksEqualTrace(t.memory, trace);
    // A range from packet 0 starts with link 1's first packet.
    const std::vector<std::uint8_t> range = t.memory.GetRange(0, 1);
    ASSERT_GE(range.size(), 16u);
    EXPECT_EQ(simtest::Le32(range, 0), 2u);
    EXPECT_EQ(simtest::Le32(range, 4), 0u);
    EXPECT_EQ(range[13] >> 7, 1);
    const std::vector<std::uint8_t> upload = trace.packets[0].UploadRecord();
    ASSERT_GE(range.size(), 16 + upload.size());
    EXPECT_TRUE(std::equal(upload.begin(), upload.end(), range.begin() + 16));
}

// Two link-0 transaction layer packets with one sequence number (a replay)
// and one Ack of link 1 with that number: the Ack acknowledges one of them.
TEST(XmcTraceIndex, AnAckEqualToTwoSequenceNumbersCountsOne)
{
    simdata::PcieTrafficOptions o;
    o.packets = 4000;
    o.naks = true;   // with replays
    const simdata::PcieTrace full = simdata::BuildPcieTrace(o);
    const auto& ps = full.packets;
    auto isTlp = [](const simdata::PciePacket& p) { return p.kind >= 1 && p.kind <= 6; };
    auto isAck = [](const simdata::PciePacket& p) { return p.kind == 7 || p.kind == 8; };
    // A replayed link-0 packet and a later Ack of link 1 with its number.
    std::size_t first = 0, replay = 0, ack = 0;
    for (std::size_t j = 0; j < ps.size() && !ack; ++j) {
        if (ps[j].link != 0 || !isTlp(ps[j]))
            continue;
        for (std::size_t i = 0; i < j && !ack; ++i) {
            if (ps[i].link != 0 || !isTlp(ps[i]) || ps[i].sequence != ps[j].sequence)
                continue;
            for (std::size_t k = j + 1; k < ps.size(); ++k)
                if (ps[k].link == 1 && isAck(ps[k]) && (ps[k].sequence & 0xFFF) == ps[j].sequence) {
                    first = i;
                    replay = j;
                    ack = k;
                    break;
                }
        }
    }
    ASSERT_NE(ack, 0u) << "the generated traffic holds no replay acknowledged by its number";
    // Keep the links' first packets (both links deliver before the pair, so the
    // overlap window is open), the three, and link 0's last packet (the window
    // stays open up to the Ack).
    auto firstOf = [&](int link) {
        std::size_t k = 0;
        while (ps[k].link != link)
            ++k;
        return k;
    };
    std::size_t last0 = ps.size() - 1;
    while (ps[last0].link != 0)
        --last0;
    const std::size_t first0 = firstOf(0), first1 = firstOf(1);
    ASSERT_LT(std::max(first0, first1), first);
    ASSERT_GT(last0, ack);
    for (std::size_t k : {first0, first1, last0})
        ASSERT_FALSE(isTlp(ps[k]) || isAck(ps[k])) << k;
    // In the generated order: merged by E, link 0 first on equal E.
    simdata::PcieTrace trace = full;
    trace.packets.clear();
    for (std::size_t k : {std::min(first0, first1), std::max(first0, first1), first, replay, ack, last0})
        trace.packets.push_back(ps[k]);
    trace.triggerPacket = 0;
    simdata::ComputePcieIndexResults(trace);
    ASSERT_EQ(trace.census[47], 1u) << "the generator's rule";
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.memory.PacketCount(), trace.packets.size());
    const std::vector<std::uint8_t> header = t.memory.GetHeader();
    EXPECT_EQ(simtest::Le32(header, 48 + 4 * 47), 1u) << "acknowledged packets";
    EXPECT_EQ(HeaderCounters(header), simtest::HandCensus(trace));
    // The chunk's 28 bytes: last packet, E, non-posted, acknowledged, payload, time covered.
    ASSERT_EQ(t.memory.ChunkCount(), 1u);
    ASSERT_GE(header.size(), 304u + 28u);
    EXPECT_EQ(simtest::Le32(header, 304 + 16), 1u);
    ExpectChunksEqualTrace(t.memory, trace);
}

// The packets of a generated trace at chosen symbol times: S from a time
// stamp in ticks, E from S and the symbol times.
void XmcPlaceAt(simdata::PciePacket& p, std::uint64_t start)
{
    std::uint64_t stamp = start * 133 / 125;
    while (stamp && (stamp * 125 + 66) / 133 >= start)
        --stamp;
    while ((stamp * 125 + 66) / 133 < start)
        ++stamp;
    p.stamp = stamp;
    p.start = (stamp * 125 + 66) / 133;
    p.end = p.symbolTimes ? p.start + p.symbolTimes - 1 : p.start;
}

// Packets of both links that end at the same symbol time, built so: the
// link-0 packet comes first, also when the link-1 packet started earlier.
TEST(XmcTraceIndex, EqualEndTimesPutLinkZeroFirst)
{
    simdata::PcieTrafficOptions o;
    o.packets = 600;
    const simdata::PcieTrace full = simdata::BuildPcieTrace(o);
    std::vector<simdata::PciePacket> framed[2];
    for (const simdata::PciePacket& p : full.packets)
        if ((p.packetClass == 1 || p.packetClass == 2) && p.symbolTimes > 0 && framed[p.link].size() < 24)
            framed[p.link].push_back(p);
    ASSERT_EQ(framed[0].size(), 24u);
    ASSERT_EQ(framed[1].size(), 24u);
    simdata::PcieTrace trace = full;
    trace.packets.clear();
    // A lone link-0 packet at time 0 (the file's first packet is its time
    // origin), then the pairs, 1000 symbol times apart.
    trace.packets.push_back(framed[0][0]);
    XmcPlaceAt(trace.packets.back(), 0);
    int link1Earlier = 0;
    for (std::size_t i = 1; i < framed[0].size(); ++i) {
        simdata::PciePacket a = framed[0][i], b = framed[1][i];
        const std::uint64_t end = 1000 * i;
        XmcPlaceAt(a, end + 1 - a.symbolTimes);
        XmcPlaceAt(b, end + 1 - b.symbolTimes);
        ASSERT_EQ(a.end, end);
        ASSERT_EQ(b.end, end);
        link1Earlier += b.start < a.start;
        trace.packets.push_back(a);
        trace.packets.push_back(b);
    }
    ASSERT_GT(link1Earlier, 0) << "no pair where link 1 starts first";
    trace.triggerPacket = 0;
    simdata::ComputePcieIndexResults(trace);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
    ASSERT_EQ(t.memory.PacketCount(), trace.packets.size());
    ExpectChunksEqualTrace(t.memory, trace);
    // And a range across the pairs.
    const std::vector<std::uint8_t> range = t.memory.GetRange(1, 4);
    ASSERT_GE(range.size(), 20u);
    ASSERT_EQ(simtest::Le32(range, 0), 4u);
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(range[13 + 2 * i] >> 7, trace.packets[1 + i].link) << "packet " << 1 + i;
}

// A transaction id in a packet's header symbols: bytes 4-6 of a request,
// 8-10 of a completion. (The index reads the header, not the CRCs.)
void XmcSetTransactionId(simdata::PciePacket& p, std::uint32_t id)
{
    const std::size_t at = 3 + ((p.kind == 5 || p.kind == 6) ? 8 : 4);   // after the start and sequence symbols
    for (std::size_t i = 0; i < 3; ++i) {
        std::uint16_t& symbol = p.symbols[at + i];
        symbol = static_cast<std::uint16_t>((symbol & ~0xFFu) | ((id >> (16 - 8 * i)) & 0xFFu));
    }
    p.transactionId = id;
}

// Two transactions whose 24-bit ids share their low 20 bits, interleaved:
// request 1, request 2, completion 1, completion 2. Each completion is
// matched to its own request.
TEST(XmcTraceIndex, TransactionIdsAlikeInTheirLow20BitsStayApart)
{
    simdata::PcieTrafficOptions o;
    o.packets = 3000;
    simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    auto& ps = trace.packets;
    auto next = [&ps](std::size_t from, auto wanted) {
        while (from < ps.size() && !wanted(ps[from]))
            ++from;
        return from;
    };
    auto request = [](const simdata::PciePacket& p) { return p.kind == 1 || p.kind == 3; };
    auto completion = [](const simdata::PciePacket& p) { return p.kind == 5 || p.kind == 6; };
    const std::size_t r1 = next(ps.size() / 4, request);
    const std::size_t r2 = next(r1 + 1, request);
    const std::size_t c1 = next(r2 + 1, completion);
    const std::size_t c2 = next(c1 + 1, completion);
    ASSERT_LT(c2, ps.size());
    constexpr std::uint32_t kFirst = 0x3C5A11, kSecond = 0x4C5A11;
    XmcSetTransactionId(ps[r1], kFirst);
    XmcSetTransactionId(ps[c1], kFirst);
    XmcSetTransactionId(ps[r2], kSecond);
    XmcSetTransactionId(ps[c2], kSecond);
    simdata::ComputePcieIndexResults(trace);
    ASSERT_EQ(ps[r1].splitForward, c1 - r1);
    ASSERT_EQ(ps[c1].splitBackward, c1 - r1);
    ASSERT_EQ(ps[r2].splitForward, c2 - r2);
    ASSERT_EQ(ps[c2].splitBackward, c2 - r2);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.memory.PacketCount(), ps.size());
    ExpectChunksEqualTrace(t.memory, trace);
}

// Without a trigger bit on either link the trigger packet is the last one;
// a halted run also gives it the last packet's E, a run that was not halted
// time 0.
TEST(XmcTraceIndex, WithoutTriggerBitsTheLastPacketIsTheTrigger)
{
    simdata::PcieTrafficOptions o;
    o.packets = 2000;
    const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::uint32_t n = static_cast<std::uint32_t>(trace.packets.size());
    for (const bool halted : {true, false}) {
        SCOPED_TRACE(halted ? "halted" : "not halted");
        XmcIndexedTrace t(simtest::UntriggeredRawImage(trace), simdata::kPcieTriggerEarly, halted);
        ASSERT_TRUE(t.loaded);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        const std::vector<std::uint8_t> header = t.memory.GetHeader();
        EXPECT_EQ(simtest::Le32(header, 8), n);
        EXPECT_EQ(simtest::Le32(header, 12), n - 1);
        EXPECT_EQ(simtest::Le64(header, 16), halted ? trace.packets.back().end : 0u);
        EXPECT_EQ(simtest::Le32(header, 32), 0u);
    }
    // With a trigger bit a halt changes nothing.
    XmcIndexedTrace t(simdata::PcieRawTraceImage(trace), simdata::kPcieTriggerEarly, true);
    ASSERT_TRUE(t.loaded);
    const std::vector<std::uint8_t> header = t.memory.GetHeader();
    EXPECT_EQ(simtest::Le32(header, 12), trace.triggerPacket);
    EXPECT_EQ(simtest::Le64(header, 16), trace.packets[trace.triggerPacket].end);
    EXPECT_EQ(simtest::Le32(header, 32), 1u);
}

// The work of an index build is bounded by the bytes of the trace file: a
// few visits per memory entry the file holds, whatever memory size, write
// pointer or wrap its header claims (a raw file of 2.5 KB that claimed a
// memory of 1 GB, wrapped, once kept the build busy for many seconds).
TEST(XmcTraceIndex, DecodeWorkIsBoundedByTheFileSize)
{
    // The fuzz seed: five bytes of the fuzz target's own, then the file.
    const auto seed = plat::ReadFileBytes(std::string(QB_TEST_SOURCE_DIR) +
                                          "/tests/fuzz/corpus/sim_xmc_input/sim_xmc_input-hang.bin");
    ASSERT_TRUE(seed.has_value());
    ASSERT_GT(seed->size(), 14u);
    simdata::PcieTrafficOptions o;
    o.packets = 600;
    const std::vector<std::uint8_t> whole = simdata::PcieRawTraceImage(simdata::BuildPcieTrace(o));
    const struct {
        const char* what;
        std::vector<std::uint8_t> file;
    } cases[] = {
        {"1 GB claimed, 2.5 KB held", std::vector<std::uint8_t>(seed->begin() + 14, seed->end())},
        {"a whole raw trace", whole},
        {"a raw trace cut to a third", std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 3))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        XmcIndexedTrace t(c.file, simdata::kPcieTriggerEarly);
        ASSERT_TRUE(t.loaded);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        const std::uint64_t entries = c.file.size() / 16 + 2;
        EXPECT_LE(t.memory.DecodeSteps(), 8 * entries) << entries << " entries in the file";
        EXPECT_LE(t.memory.PacketCount(), entries * 4);
    }
}

} // namespace

namespace {

// The index decoder against the link decoder: one link's packets decoded
// one by one with CXmcLinkTrace::DecodeNext and timed from its entry
// times (SumTime, EntryTime) as the index's rules have it, set against
// what CXmcIndexDecoder gives for the same memory.
struct XmcReferencePacket {
    XmcIndexPacket p;
    std::vector<std::uint8_t> record;
};

std::vector<XmcReferencePacket> XmcReferenceDecode(CXmcLinkTrace& link, std::uint32_t width0)
{
    std::vector<XmcReferencePacket> out;
    if (link.GetWordCount() == 0)
        return out;
    const bool counted = link.GetStartWord() != 0 || link.GetWrapped();
    const std::uint64_t sum = link.SumTime(link.GetStartWord(), link.GetEndWord());
    const std::uint64_t startTime = counted && link.GetNewestStamp() >= sum ? link.GetNewestStamp() - sum : 0;
    std::uint32_t from = link.GetStartWord();
    bool first = true;
    std::uint32_t prevStart = 0, prevNext = 0;
    std::uint64_t prevRaw = 0, prevE = 0;
    for (std::size_t guard = 0; guard < 4 * std::size_t(link.GetMemoryWords()) + 16; ++guard) {
        const XmcPacketInfo info = link.DecodeNext(from);
        if (!info.found)
            break;
        std::uint64_t raw = 0, step = 0;
        if (first) {
            raw = startTime + link.SumTime(link.GetStartWord(), info.startWord);
            step = raw - startTime;
        } else {
            step = link.SumTime(prevStart, info.startWord);
            if ((prevStart & 1) == 0)
                step -= std::min<std::uint64_t>(step, link.EntryTime(prevStart));
            raw = prevRaw + step;
        }
        const bool oddStart = width0 == 8 && (info.startWord & 1);
        std::uint64_t s = (raw * 125 + 66) / 133;
        if (!first && s <= prevE)
            s = oddStart ? prevE : prevE + 1;
        const std::uint64_t e = info.symbolTimes ? s + info.symbolTimes - 1 : s;
        XmcReferencePacket r;
        r.p.s = s;
        r.p.e = e;
        r.p.startWord = info.startWord;
        r.p.nextWord = info.nextWord;
        r.p.length = info.length;
        r.p.packedBytes = info.packedBytes;
        r.p.symbolTimes = info.symbolTimes;
        r.p.sequence = info.sequence;
        r.p.transactionId = info.transactionId;
        r.p.packetClass = std::uint8_t(info.packetClass);
        r.p.kind = std::uint8_t(info.kind);
        r.p.fmtType = info.fmtType;
        r.p.firstOfLink = first;
        if (!first && oddStart && (prevNext & 1))
            r.p.idle = s > prevE ? std::uint32_t(s - prevE) : 0;
        else if (!first && step != 0)
            r.p.idle = s > prevE ? std::uint32_t(s - prevE - 1) : 0;
        const std::uint64_t head = (e & ((1ull << 56) - 1)) | (oddStart ? 1ull << 49 : 0);
        const std::uint32_t status = (info.status & 0x3FFFFF) | (info.lastStatusBit10 ? 1u << 10 : 0);
        for (int i = 0; i < 7; ++i)
            r.record.push_back(std::uint8_t(head >> (8 * i)));
        for (int i = 0; i < 3; ++i)
            r.record.push_back(std::uint8_t(status >> (8 * i)));
        r.record.insert(r.record.end(), link.PacketBytes(), link.PacketBytes() + info.packedBytes);
        out.push_back(std::move(r));
        first = false;
        prevStart = info.startWord;
        prevNext = info.nextWord;
        prevRaw = raw;
        prevE = e;
        from = info.nextWord;
    }
    return out;
}

// Both decoders over one link: the same packets, field for field and
// record byte for byte, and the same end. *count: the packets.
void ExpectIndexDecoderAgrees(CXmcLinkTrace& link, std::uint32_t width0, std::size_t* count = nullptr)
{
    const std::vector<XmcReferencePacket> want = XmcReferenceDecode(link, width0);
    if (count)
        *count = want.size();
    CXmcIndexDecoder decoder(link, link.GetStartWord(), width0);
    std::vector<std::uint8_t> record(CXmcIndexDecoder::kRecordRoom, 0xA5);
    int reported = 0;
    std::size_t n = 0;
    for (; link.GetWordCount() != 0 && reported < 5; ++n) {
        XmcIndexPacket got;
        std::fill(record.begin(), record.end(), 0xA5);
        if (!decoder.Next(&got, record.data()))
            break;
        if (n >= want.size()) {
            ADD_FAILURE() << "packet " << n << " beyond the link decoder's " << want.size();
            break;
        }
        const XmcIndexPacket& w = want[n].p;
        const bool same = got.s == w.s && got.e == w.e && got.startWord == w.startWord && got.nextWord == w.nextWord &&
                          got.length == w.length && got.packedBytes == w.packedBytes &&
                          got.symbolTimes == w.symbolTimes && got.sequence == w.sequence &&
                          got.transactionId == w.transactionId && got.idle == w.idle &&
                          got.packetClass == w.packetClass && got.kind == w.kind && got.fmtType == w.fmtType &&
                          got.firstOfLink == w.firstOfLink &&
                          std::equal(want[n].record.begin(), want[n].record.end(), record.begin());
        if (!same) {
            ++reported;
            ADD_FAILURE() << "packet " << n << ": start word " << got.startWord << " want " << w.startWord
                          << ", next " << got.nextWord << " want " << w.nextWord << ", length " << got.length
                          << " want " << w.length << ", class/kind " << int(got.packetClass) << "/" << int(got.kind)
                          << " want " << int(w.packetClass) << "/" << int(w.kind) << ", S " << got.s << " want " << w.s
                          << ", E " << got.e << " want " << w.e << ", idle " << got.idle << " want " << w.idle;
        }
    }
    if (reported == 0) {
        EXPECT_EQ(n, want.size());
    }
}

// A trace file image loaded into a pair of link memories.
struct XmcLoadedLinks {
    explicit XmcLoadedLinks(const std::vector<std::uint8_t>& image)
    {
        const std::string path = simtest::MakeTempFolder() + "/trace.trc";
        EXPECT_TRUE(plat::WriteFileAtomic(path, image.data(), image.size()));
        ok = XmcLoadTraceFile(path, link1, link0).ok;
    }
    CXmcLinkTrace link1{1}, link0{0};
    bool ok = false;
};

// Flips bits in about one entry in `every`: symbols, the half valid bits,
// status and time bytes alike (a link with errors, a damaged recording).
void XmcDamage(CXmcLinkTrace& link, std::uint32_t seed, std::uint32_t every)
{
    std::uint32_t x = seed * 2654435761u + 1;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const std::uint32_t entries = link.GetMemorySize() / 16;
    for (std::uint32_t i = 0; i < entries; ++i)
        if (next() % every == 0)
            link.Memory()[std::size_t(i) * 16 + next() % 16] ^= std::uint8_t(1u << (next() % 8));
}

// Generated traffic of every width, as recorded and as raw trace memory
// files (x8 with odd starts, replays after Naks), whole, damaged, cut
// short, read as a ring that wrapped, and with the width taken wider: the
// index decoder finds what the link decoder finds.
TEST(XmcIndexDecoder, FindsWhatTheLinkDecoderFinds)
{
    struct Case {
        const char* what;
        int width;
        bool raw, oddStarts, naks;
        std::uint32_t damageEvery;   // 0: none
        int cut;                     // the file cut to 1/cut (0: whole)
        bool wrapAtMiddle;
        int widthTaken;              // 0: the file's
    };
    const Case cases[] = {
        {"x4 recorded", 4, false, false, false, 0, 0, false, 0},
        {"x1 recorded", 1, false, false, false, 0, 0, false, 0},
        {"x8 recorded", 8, false, false, false, 0, 0, false, 0},
        {"x8 raw with odd starts and replays", 8, true, true, true, 0, 0, false, 0},
        {"x4 raw, damaged", 4, true, false, true, 40, 0, false, 0},
        {"x8 raw with odd starts, damaged", 8, true, true, false, 25, 0, false, 0},
        {"x1 raw, badly damaged", 1, true, false, false, 3, 0, false, 0},
        {"x4 raw cut to a third", 4, true, false, false, 0, 3, false, 0},
        {"x8 raw, a ring that wrapped", 8, true, true, false, 0, 0, true, 0},
        {"x4 raw damaged, a ring that wrapped", 4, true, false, false, 10, 0, true, 0},
        {"x8 raw taken as x16", 8, true, false, false, 0, 0, false, 16},
        {"x8 raw taken as x32, damaged", 8, true, false, false, 30, 0, false, 32},
        {"x4 raw taken as width 0", 4, true, false, false, 0, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        simdata::PcieTrafficOptions o;
        o.width = c.width;
        o.packets = 3000;
        o.oddStarts = c.oddStarts;
        o.naks = c.naks;
        o.seed = 7;
        const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
        std::vector<std::uint8_t> image = c.raw ? simdata::PcieRawTraceImage(trace) : simdata::PcieTraceFileImage(trace);
        if (c.cut)
            image.resize(image.size() / std::size_t(c.cut));
        XmcLoadedLinks links(image);
        ASSERT_TRUE(links.ok);
        std::size_t packets = 0;
        for (CXmcLinkTrace* link : {&links.link0, &links.link1}) {
            SCOPED_TRACE("link " + std::to_string(link->GetLinkId()));
            if (c.widthTaken)
                link->SetWidth(c.widthTaken < 0 ? 0 : c.widthTaken);
            if (c.damageEvery)
                XmcDamage(*link, std::uint32_t(link->GetLinkId()) + 1, c.damageEvery);
            if (c.wrapAtMiddle) {
                link->SetRegistersFromFile(false);
                link->SetPointers(link->GetMemorySize() / 64, true, 0, false, 123456789);
                link->Refresh();
                ASSERT_NE(link->GetStartWord(), 0u);
            }
            std::size_t count = 0;
            ExpectIndexDecoderAgrees(*link, std::uint32_t(links.link0.GetWidth()), &count);
            packets += count;
        }
        // (A third of the file holds link 0's memory alone.)
        EXPECT_GT(packets, c.cut ? 300u : 1500u);
    }
}

// Memories made by hand for the decoder's bounds: a packet longer than the
// longest one kept, a header whose length runs past the recorded end, one
// whose length ends before the last symbols recorded after it, a ring of
// no start symbol at all, a header cut by the end, entries with no valid
// half, PADs after packets on a x8 link.
TEST(XmcIndexDecoder, BoundsOfTheMemoryAsTheLinkDecoderHasThem)
{
    constexpr std::uint32_t kStp = 0x1FB, kSdp = 0x15C, kPad = 0x1F7, kData = 0x0AA;
    // Entries of four-symbol halves; flags: bit 6 / bit 7 the halves valid.
    auto build = [](CXmcLinkTrace& link, const std::vector<std::array<std::uint32_t, 4>>& halves, int width,
                    std::uint8_t flags, std::uint32_t entriesRecorded) {
        const std::uint32_t entries = std::uint32_t((halves.size() + 1) / 2) + 8;
        ASSERT_TRUE(link.SetMemorySize(std::uint64_t(entries) * 16));
        std::uint8_t* m = link.Memory();
        for (std::size_t h = 0; h < halves.size(); ++h) {
            std::uint8_t* e = m + (h / 2) * 16;
            e[0] = std::uint8_t(3 + h % 5);   // entry time
            e[3] = std::uint8_t(h);
            e[4] = std::uint8_t(h % 4 == 1 ? 0x04 : 0x00);
            e[5] = flags;
            std::uint64_t bits = 0;
            for (int k = 0; k < 4; ++k)
                bits |= std::uint64_t(halves[h][std::size_t(k)] & 0x3FF) << (10 * k);
            for (int b = 0; b < 5; ++b)
                e[(h % 2 ? 11 : 6) + b] = std::uint8_t(bits >> (8 * b));
        }
        link.SetWidth(width);
        link.SetRegistersFromFile(false);
        link.SetPointers(entriesRecorded / 2, false, 0, false, 1000000);
        link.Refresh();
    };
    auto data = [](std::size_t n) { return std::vector<std::array<std::uint32_t, 4>>(n, {kData, kData, kData, kData}); };
    // A TLP header: STP, sequence, then a memory write of `dwords` (header bytes 3-6).
    auto tlp = [](std::uint32_t dwords) {
        std::vector<std::array<std::uint32_t, 4>> h = {{kStp, 0x00, 0x05, 0x40}, {0x00, 0x00, dwords, 0x00},
                                                       {0x00, 0x00, 0x00, 0x00}, {0x00, 0x00, 0x00, 0x00}};
        return h;
    };
    auto join = [](std::vector<std::array<std::uint32_t, 4>> a, const std::vector<std::array<std::uint32_t, 4>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const std::vector<std::array<std::uint32_t, 4>> dllp = {{kSdp, 0x00, 0x00, 0x01}, {0x02, 0x00, 0x00, 0x00}};
    const std::vector<std::array<std::uint32_t, 4>> pad = {{kPad, kPad, kPad, kPad}};
    struct Case {
        const char* what;
        std::vector<std::array<std::uint32_t, 4>> halves;
        int width;
        std::uint8_t flags;
        std::uint32_t entriesRecorded;   // 0: all
    };
    const auto longOne = join(join(dllp, tlp(1)), data(4500));
    const Case cases[] = {
        {"longer than the longest packet", longOne, 4, 0xC0, 0},
        {"a length past the recorded end", join(join(dllp, tlp(200)), data(30)), 4, 0xC0, 0},
        {"a length ending before the symbols recorded after it", join(join(dllp, tlp(2)), data(40)), 4, 0xC0, 0},
        {"no start symbol", data(300), 4, 0xC0, 0},
        {"a header cut by the end", join(dllp, {{kStp, 0x00, 0x05, 0x40}}), 4, 0xC0, 0},
        {"first halves only", join(join(dllp, tlp(1)), join(dllp, data(9))), 4, 0x40, 0},
        {"second halves only", join(join(dllp, tlp(1)), join(dllp, data(9))), 4, 0x80, 0},
        {"no valid half", join(dllp, tlp(1)), 4, 0x00, 0},
        {"PADs after packets on x8", join(join(join(dllp, pad), join(tlp(1), data(1))), join(pad, dllp)), 8, 0xC0, 0},
        {"PAD at the recorded end on x8", join(join(dllp, data(1)), pad), 8, 0xC0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXmcLinkTrace link(0);
        build(link, c.halves, c.width, c.flags,
              c.entriesRecorded ? c.entriesRecorded : std::uint32_t((c.halves.size() + 1) / 2) * 2);
        ExpectIndexDecoderAgrees(link, std::uint32_t(c.width));
        // Every record's symbols begin with its packet's first half as the
        // memory holds it (the last packet of a memory whose recorded end
        // came after its length had its first half overwritten by its last).
        CXmcIndexDecoder decoder(link, link.GetStartWord(), std::uint32_t(c.width));
        std::vector<std::uint8_t> record(CXmcIndexDecoder::kRecordRoom, 0);
        XmcIndexPacket got;
        for (int n = 0; n < 100 && decoder.Next(&got, record.data()); ++n) {
            if (got.packedBytes < 5)
                continue;
            const std::uint8_t* half = link.Memory() + std::size_t(got.startWord / 2) * 16 + (got.startWord & 1 ? 11 : 6);
            EXPECT_TRUE(std::equal(half, half + 5, record.begin() + 10)) << "packet " << n << " at " << got.startWord;
        }
    }
}

// When a link's decoding thread cannot be started (the system has no
// thread to give), the build decodes that link on its own thread: link 0's,
// link 1's or both links' pipes without a thread, the same index, every 305
// payload byte for byte the generator's and the same header.
TEST(XmcTraceIndex, ALinkWithoutAThreadIsDecodedByTheBuild)
{
    simdata::PcieTrafficOptions o;
    o.packets = 6000;
    o.naks = true;
    const simdata::PcieTrace trace = simdata::BuildPcieTrace(o);
    const std::vector<std::vector<std::uint8_t>> want = ChunkRepliesOf(trace);
    ASSERT_GT(want.size(), 2u);
    XmcIndexedTrace t(trace);
    ASSERT_TRUE(t.loaded);
    ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
    const std::vector<std::uint8_t> header = t.memory.GetHeader();
    // Bit 0: link 0's pipe (started first), bit 1: link 1's.
    for (const std::uint32_t failures : {1u, 2u, 3u}) {
        SCOPED_TRACE("failed starts " + std::to_string(failures));
        xmcPipeStartFailures.store(failures);
        t.memory.Refresh();
        t.memory.ClearStopRequest();
        t.memory.BuildIndex();
        EXPECT_EQ(xmcPipeStartFailures.load(), 0u) << "both pipes were started";
        xmcPipeStartFailures.store(0);
        ASSERT_EQ(t.memory.IndexState(), CXmcTraceMemory::kDone);
        ASSERT_EQ(t.memory.PacketCount(), trace.packets.size());
        EXPECT_EQ(t.memory.GetHeader(), header);
        ASSERT_EQ(t.memory.ChunkCount(), want.size());
        for (std::uint32_t k = 0; k < want.size(); ++k)
            ASSERT_EQ(t.memory.GetChunk(k), want[k]) << "chunk " << k;
    }
}

// A pipe without a thread hands over the same batches in the same order,
// the last one too, then none; a stop before the end is harmless.
TEST(XmcBatchPipe, WithoutAThreadTheConsumerFillsTheBatches)
{
    for (const bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "on its thread" : "without a thread");
        XmcBatchPipe<std::vector<int>> pipe;
        xmcPipeStartFailures.store(threaded ? 0u : 1u);
        int made = 0;
        pipe.Start([&made](std::vector<int>& b, const std::atomic<bool>&) {
            b.assign(3, made);
            return ++made < 5;
        });
        EXPECT_EQ(xmcPipeStartFailures.load(), 0u);
        std::vector<int> got;
        while (std::vector<int>* b = pipe.Next())
            got.insert(got.end(), b->begin(), b->end());
        EXPECT_EQ(got, (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
        EXPECT_EQ(pipe.Next(), nullptr);
        pipe.Stop();
    }
}

// The simulator's setting, as the user's settings file holds it, fits the
// AMC active adapter (type 3 at offset 60 of the board record) only when it
// is the dword 1.
TEST_F(XmcBoardInProcess, TheAdapterSettingFitsAdapterTypeThree)
{
    const std::string config = simtest::MakeTempFolder();
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    struct Case {
        const char* what;
        std::function<void(plat::SettingsStore&)> write;
        std::int32_t adapter;
    };
    const Case cases[] = {
        {"absent", [](plat::SettingsStore&) {}, -1},
        {"dword 1", [](plat::SettingsStore& s) { s.SetDword(kXmcSimulatorSettingsKey, kAmcActiveAdapterValue, 1); }, 3},
        {"dword 0", [](plat::SettingsStore& s) { s.SetDword(kXmcSimulatorSettingsKey, kAmcActiveAdapterValue, 0); }, -1},
        {"dword 2", [](plat::SettingsStore& s) { s.SetDword(kXmcSimulatorSettingsKey, kAmcActiveAdapterValue, 2); }, -1},
        {"text 1", [](plat::SettingsStore& s) { s.SetString(kXmcSimulatorSettingsKey, kAmcActiveAdapterValue, "1"); }, -1},
    };
    CXmcControl control(&dispatcher_, BoardObjects{});
    for (const Case& c : cases) {
        std::filesystem::remove_all(config + "/quorbit5");
        {
            plat::SettingsStore store(plat::SettingsStore::DefaultPath());
            c.write(store);
        }
        ReadAmcAdapterSetting();
        HwInfo_T record;
        control.BuildXmcBoardInfo(&record);
        EXPECT_EQ(static_cast<std::int32_t>(qb::comm::ReadLe32(reinterpret_cast<const std::uint8_t*>(&record) + 60)), c.adapter)
            << c.what;
    }
    if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    ReadAmcAdapterSetting();
}

// The adapter's controller: the module's pins in status word 5, then per
// poll step the bus words in the ring (wrapping at its end) and the write
// position after them. The first step: the ENABLE# event (low), then the
// carrier's Get Device ID (IPMB: 72h, 18h, checksum 76h, 20h, sequence 1,
// command 01h, checksum DBh) and the module's answer to 20h.
TEST(XmcAmcAdapter, TheControllerWritesTheModulesBusIntoTheRing)
{
    CXmcFpga fpga(0);
    std::uint32_t position = CXmcFpga::kIpmiRingBytes - 16;
    fpga.ipmiControl[1] = position / 2;
    CXmcIpmiController controller(fpga);
    EXPECT_EQ(fpga.ipmiControl[5].load(), 0x80u | 0x21u);   // GA U, G, P; PS0# and PS1# low
    const auto written = [&] {
        std::vector<std::uint16_t> words;
        const std::uint32_t end = 2 * fpga.ipmiControl[1];
        for (; position != end; position = (position + 2) % CXmcFpga::kIpmiRingBytes)
            words.push_back(static_cast<std::uint16_t>(fpga.ipmiRing[position] | fpga.ipmiRing[position + 1] << 8));
        return words;
    };
    controller.Restart();
    controller.Step();
    const std::vector<std::uint16_t> first = {
        0x0A00,                                                                          // ENABLE# event, level 0
        0x0200, 0x0072, 0x0018, 0x0076, 0x0020, 0x0004, 0x0001, 0x00DB, 0x0600,          // request
        0x0200, 0x0020, 0x001C, 0x00C4, 0x0072, 0x0004, 0x0001, 0x0000,                  // answer: completion 0,
        0x0000, 0x0001, 0x0001, 0x0000, 0x0051, 0x0029, 0x0000, 0x0000, 0x0000, 0x0027, // device 0 rev 1, 1.00,
        0x0000, 0x00E6, 0x0600};                                                         // IPMI 1.5, product 27h
    EXPECT_EQ(written(), first);
    for (int step = 1; step < 4; ++step) {
        controller.Step();
        EXPECT_TRUE(written().empty()) << step;
    }
    // A second later, Get Sensor Reading of sensor 1 with sequence 2: 35 (23h).
    controller.Step();
    EXPECT_EQ(written(), (std::vector<std::uint16_t>{0x0200, 0x0072, 0x0010, 0x007E, 0x0020, 0x0008, 0x002D, 0x0001, 0x00AA, 0x0600,
                                                     0x0200, 0x0020, 0x0014, 0x00CC, 0x0072, 0x0008, 0x002D, 0x0000, 0x0023,
                                                     0x00C0, 0x0000, 0x0076, 0x0600}));
    // A new log starts the script again.
    controller.Restart();
    controller.Step();
    EXPECT_EQ(written(), first);
}

} // namespace
