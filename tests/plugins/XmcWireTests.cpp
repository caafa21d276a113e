// The XMC simulator over the wire: the real libhalvarexsim27x.so, started
// on a private port (QB_SIM_TCP_PORT), driven by the host link client.

#include "SimTestSupport.h"
#include "XmcTestSupport.h"

#include "plugins/ISimInterface.h"
#include "plugins/framework/PortOverrides.h"

#include "comm/DeviceCommands.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using plughost::ReceivedMessage;
using simtest::AnalyzerClient;
using simtest::Le32;

const std::string kXmcLibraryPath = QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim27x.so";

plat::DynamicLibrary& XmcLibrary()
{
    static plat::DynamicLibrary* library = [] {
        static const std::string runtime = simtest::MakeTempFolder();
        static const std::string config = simtest::MakeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        auto* lib = new plat::DynamicLibrary;
        lib->Load(kXmcLibraryPath);
        return lib;
    }();
    return *library;
}

class XmcWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(XmcLibrary().IsLoaded()) << XmcLibrary().Error();
        port_ = simtest::FreeTcpPort();
        env_ = std::make_unique<simtest::ScopedEnv>(sim::kTcpPortVariable, std::to_string(port_));
        folder_ = simtest::MakeDataFolder();
    }
    void TearDown() override
    {
        client_.Close();
        if (sim_) {
            sim_->Stop();
            delete sim_;
        }
    }
    void StartBoard(int busType = 4)
    {
        auto get = XmcLibrary().Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
        ASSERT_NE(get, nullptr);
        sim_ = get(nullptr);
        ASSERT_NE(sim_, nullptr);
        std::int32_t serial = 0;
        ASSERT_EQ(sim_->Start(busType, folder_.c_str(), folder_.c_str(), folder_.c_str(), 0, &serial), 1);
        EXPECT_EQ(serial, 1);
        std::string error;
        ASSERT_TRUE(client_.Connect(port_, simtest::kReplyWait, &error)) << error;
        ASSERT_TRUE(client_.WaitReady());
        // Late answers to the readiness probes come before the analyzer's
        // answer to any later request: take them all now.
        ASSERT_EQ(client_.Request(HOST_CMD_ANALYZER_113).command, HOST_CMD_ANALYZER_113);
    }
    std::uint32_t Setup(const simtest::XmcImage& image)
    {
        return Le32(client_.RequestBytes(HOST_CMD_ANALYZER_SETUP, simtest::BuildXmcImage(image)).payload, 0);
    }
    ReceivedMessage Debug(std::uint32_t kind, std::uint32_t address, std::uint32_t length,
                          const std::vector<std::uint8_t>& data = {})
    {
        return client_.RequestBytes(HOST_CMD_DEBUG_MEMORY_ACCESS, simtest::DebugRequest(kind, address, length, data));
    }
    std::vector<std::uint32_t> States(const std::vector<ReceivedMessage>& all)
    {
        std::vector<std::uint32_t> values;
        for (const auto& m : AnalyzerClient::Only(all, HOST_CMD_ANALYZER_STATUS))
            values.push_back(Le32(m.payload, 0));
        return values;
    }

    ISimInterface* sim_ = nullptr;
    AnalyzerClient client_;
    std::uint16_t port_ = 0;
    std::string folder_;
    std::unique_ptr<simtest::ScopedEnv> env_;
};

TEST_F(XmcWire, BoardRecordOfTheXmcBoard)
{
    StartBoard(1);   // the board runs with bus type 4 whatever is passed
    std::uint16_t version[2] = {0, 0};
    std::int32_t kind = 0;
    ASSERT_EQ(sim_->GetInfo(version, &kind), 1);
    EXPECT_EQ(kind, 112);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_GET_BOARD_INFO, {}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_BOARD_INFO, &m, simtest::kReplyWait));
    ASSERT_EQ(m.payload.size(), 1182u);
    EXPECT_EQ(Le32(m.payload, 0), 112u);
    EXPECT_EQ(Le32(m.payload, 4), 6u);
    EXPECT_NE(Le32(m.payload, 8) & 0x80000000u, 0u);
    EXPECT_EQ(Le32(m.payload, 48), 4u);
    EXPECT_EQ(Le32(m.payload, 52), 4000u);
    EXPECT_EQ(Le32(m.payload, 60), 0xFFFFFFFFu);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.payload.data()) + 104), "13:28:13");
    EXPECT_EQ(m.payload[120] | (m.payload[121] << 8), version[0]);
    EXPECT_EQ(m.payload[122] | (m.payload[123] << 8), version[1]);
    EXPECT_EQ(Le32(m.payload, 132), 1u);
    EXPECT_EQ(Le32(m.payload, 140), 0u);
    EXPECT_EQ(Le32(m.payload, 144), 1u);
}

TEST_F(XmcWire, RunReportsExactlyThreeStatesAndAHaltAfterItTheCompletion)
{
    StartBoard();
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_ANALYZER_STATUS).payload, 0), 0u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
    EXPECT_EQ(States(client_.Sync()), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {1}));
    EXPECT_EQ(States(client_.Sync()), (std::vector<std::uint32_t>{3}));
}

TEST_F(XmcWire, SetupRecordingModeAndLinkSettings)
{
    StartBoard();
    simtest::XmcImage image;
    image.states.clear();
    EXPECT_EQ(Setup(image), 1u);
    image.states = {simtest::SeqState{18, {}}};
    EXPECT_EQ(Setup(image), 0u);
    image.depth = 0;   // no trigger position
    EXPECT_EQ(Setup(image), 1u);

    ASSERT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_103, {1, 0}));
    ReceivedMessage done;
    EXPECT_TRUE(client_.WaitFor(HOST_CMD_CONTROL_44, &done, simtest::kReplyWait));
    const ReceivedMessage mode = client_.Request(HOST_CMD_ANALYZER_113);
    EXPECT_EQ(Le32(mode.payload, 0), 1u);
    EXPECT_EQ(Le32(mode.payload, 4), 0u);

    EXPECT_EQ(client_.Request(HOST_CMD_CONTROL_43, {0, 12, 0, 0}).command, HOST_CMD_CONTROL_43);
    ReceivedMessage link = client_.Request(HOST_CMD_CONTROL_42);
    ASSERT_EQ(link.payload.size(), 16u);
    EXPECT_EQ(Le32(link.payload, 4), 12u);
    EXPECT_EQ(Le32(link.payload, 0) & (1u << 3), 0u);
    client_.Request(HOST_CMD_CONTROL_43, {1u << 3, 12, 0, 0});
    link = client_.Request(HOST_CMD_CONTROL_42);
    EXPECT_EQ(Le32(link.payload, 4), 1u);
    EXPECT_NE(Le32(link.payload, 0) & (1u << 3), 0u);
}

TEST_F(XmcWire, DebugWindowReadsTheSequencerTable)
{
    StartBoard();
    simtest::XmcImage image;
    image.states = {simtest::SeqState{19, {1}}, simtest::SeqState{18, {}}, simtest::SeqState{18, {}}};
    ASSERT_EQ(Setup(image), 0u);
    ReceivedMessage m = Debug(1, 0x10E00000 + 2 * 4096, 8);
    ASSERT_EQ(m.payload.size(), 24u + 8u);
    EXPECT_EQ(Le32(m.payload, 0), 6u);
    EXPECT_EQ(Le32(m.payload, 16), 8u);
    EXPECT_EQ(m.payload[24] | (m.payload[25] << 8), 2 * 16);   // state 2 stays in state 2
    m = Debug(1, 0x10E00000, 2);
    EXPECT_EQ(m.payload[24] | (m.payload[25] << 8), 16);   // state 0 goes on to state 1
    // The window is read only; a length beyond its end moves what is there.
    m = Debug(2, 0x10E00000, 2, {0xFF, 0xFF});
    m = Debug(1, 0x10E1FFF0, 0xFFFFFFFF);
    EXPECT_EQ(Le32(m.payload, 16), 16u);
    EXPECT_EQ(m.payload.size(), 24u + 16u);
    m = Debug(1, 0x10E00000, 2);
    EXPECT_EQ(m.payload[24] | (m.payload[25] << 8), 16);
    // No access: zeros of the length asked; outside every window: nothing moves.
    m = Debug(5, 0x10E00000, 4);
    EXPECT_EQ(m.payload.size(), 28u);
    m = Debug(1, 0x20000000, 64);
    EXPECT_EQ(Le32(m.payload, 16), 0u);
    EXPECT_EQ(m.payload.size(), 24u);
    // A request shorter than its six words is not answered; the board goes on.
    ASSERT_TRUE(client_.Send(HOST_CMD_DEBUG_MEMORY_ACCESS, std::vector<std::uint8_t>(8, 0)));
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_ANALYZER_STATUS).payload, 0), 0u);
}

TEST_F(XmcWire, CheckerSelectionAndReportsCarryLinkZeroFirst)
{
    simtest::WriteText(folder_, "PCIe/PCIe.pcs", "UP\n2\nDOWN\n1\n");
    StartBoard();
    std::vector<std::uint8_t> select(97, 0xFF);
    select[0] = 96;
    ASSERT_TRUE(client_.Send(HOST_CMD_PCHK_SELECT, select));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {4}));
    ReceivedMessage report;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_406, &report, simtest::kReplyWait));
    ASSERT_EQ(report.payload.size(), 97u);
    EXPECT_EQ(report.payload[0], 96u);
    EXPECT_EQ(report.payload[1], 0x02u);        // rule 1 of link 0
    EXPECT_EQ(report.payload[1 + 48], 0x04u);   // rule 2 of link 1
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {4}));
}

TEST_F(XmcWire, EmptyTraceUploadAndRawHeader)
{
    StartBoard();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    ReceivedMessage header;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_TRACE_301, &header, simtest::kReplyWait));
    ASSERT_EQ(header.payload.size(), 304u);
    EXPECT_EQ(Le32(header.payload, 0), 4u);
    EXPECT_EQ(Le32(header.payload, 8), 0u);
    EXPECT_EQ(Le32(header.payload, 24), 4000u);
    EXPECT_EQ(Le32(header.payload, 40), 0u);
    // Ready: the second request answers at once with the same header.
    const ReceivedMessage again = client_.Request(HOST_CMD_TRACE_301);
    EXPECT_EQ(again.payload, header.payload);
    const ReceivedMessage raw = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
    ASSERT_EQ(raw.payload.size(), 2400u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.payload.data()), 16), "Raw Trace Memory");
    EXPECT_EQ(raw.payload[16], 0u);
    EXPECT_EQ(Le32(raw.payload, 32), 3u);
    EXPECT_EQ(Le32(raw.payload, 104), 2144u);
}

} // namespace
