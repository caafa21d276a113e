// The XMC simulator over the wire: the real libhalvarexsim27x.so, started
// on a private port (QB_SIM_TCP_PORT), driven by the host link client.

#include "PluginLibraryFile.h"
#include "SimTestSupport.h"
#include "XmcTestSupport.h"

#include "plugins/ISimInterface.h"
#include "plugins/framework/PortOverrides.h"
#include "plugins/simulator/board27x/XmcTraceMemory.h"

#include "tools/simdata/PcieTraffic.h"
#include "tools/simdata/SimDataFiles.h"

#include "comm/DeviceCommands.h"
#include "model/pcie/PciePacket.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <chrono>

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

TEST(XmcLibrary, ExportsOnlyGetSimInterfaceAndLinksNoQt)
{
    simtest::ExpectOnlySimInterfaceAndNoQt(kXmcLibraryPath);
    ASSERT_TRUE(XmcLibrary().IsLoaded()) << XmcLibrary().Error();
    EXPECT_NE(XmcLibrary().Function<GetSimInterfaceFunction>(kGetSimInterfaceName), nullptr);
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
        client_.SetLinkKey(plughost::LinkKeyOf(*sim_));
        ASSERT_TRUE(client_.Connect(port_, simtest::kReplyWait, &error)) << error;
        ASSERT_TRUE(client_.WaitReady());
        // Late answers to the readiness probes come before the analyzer's
        // answer to any later request: take them all now.
        ASSERT_EQ(client_.Request(HOST_CMD_ANALYZER_113).command, HOST_CMD_ANALYZER_113);
    }
    std::uint32_t SendSetup(const simtest::XmcImage& image)
    {
        return Le32(client_.RequestBytes(HOST_CMD_ANALYZER_SETUP, simtest::BuildXmcImage(image)).payload, 0);
    }
    ReceivedMessage Debug(std::uint32_t kind, std::uint32_t address, std::uint32_t length,
                          const std::vector<std::uint8_t>& data = {})
    {
        return client_.RequestBytes(HOST_CMD_DEBUG_MEMORY_ACCESS, simtest::DebugRequest(kind, address, length, data));
    }
    // Every message up to the analyzer's answer to a later request of its
    // own: the analyzer answers in order, so all it sent before is there.
    std::vector<ReceivedMessage> AnalyzerSync()
    {
        std::vector<ReceivedMessage> before;
        EXPECT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_113, {}));
        for (;;) {
            ReceivedMessage m;
            if (client_.Receive(&m, simtest::kReplyWait) != plughost::ReceiveResult::Ok) {
                ADD_FAILURE() << "no answer to 113";
                return before;
            }
            if (m.command == HOST_CMD_ANALYZER_113)
                return before;
            before.push_back(std::move(m));
        }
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
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {1}));
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{3}));
}

TEST_F(XmcWire, SetupRecordingModeAndLinkSettings)
{
    StartBoard();
    simtest::XmcImage image;
    image.states.clear();
    EXPECT_EQ(SendSetup(image), 1u);
    image.states = {simtest::SeqState{18, {}}};
    EXPECT_EQ(SendSetup(image), 0u);
    image.depth = 0;   // no trigger position
    EXPECT_EQ(SendSetup(image), 1u);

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
    ASSERT_EQ(SendSetup(image), 0u);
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

// ---- Trace upload of the generated traffic -----------------------------------

constexpr std::uint32_t kXmcTestPackets = 3000;

simdata::PcieTrace GeneratedTrace(int trigger, bool raw = false)
{
    simdata::PcieTrafficOptions o;
    o.trigger = trigger;
    o.width = simdata::PcieTraceFileWidth(trigger);
    o.packets = kXmcTestPackets;
    o.oddStarts = raw;
    return simdata::BuildPcieTrace(o);
}

std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) { return std::uint16_t(b[at] | (b[at + 1] << 8)); }

// One packet of a 305 or 315 reply against the generator's.
void ExpectPacket(const simdata::PciePacket& want, std::uint32_t n, bool link1, const std::uint8_t* record,
                  std::size_t bytes, int width)
{
    const std::vector<std::uint8_t> upload = want.UploadRecord();
    ASSERT_EQ(bytes, upload.size()) << "packet " << n;
    EXPECT_EQ(link1, want.link == 1) << "packet " << n;
    EXPECT_TRUE(std::equal(upload.begin(), upload.end(), record)) << "packet " << n << " " << [&] {
        std::string t;
        for (std::size_t i = 0; i < 12 && i < bytes; ++i)
            t += std::to_string(record[i]) + "/" + std::to_string(upload[i]) + " ";
        return t;
    }();
    const int type = pcie::ClassifyRecord(0, width, record, bytes, want.Length());
    EXPECT_EQ(type, want.modelType) << "packet " << n;
    EXPECT_NE(type, pcie::kTypeUndefined) << "packet " << n;
}

struct XmcUploadCase {
    std::uint32_t depth;   // trace memory bytes of both directions
    std::uint32_t post;
    int trigger;           // the file it loads
};

TEST_F(XmcWire, UploadEqualsTheGeneratedTrafficForEveryTriggerPosition)
{
    simdata::Options options;
    options.pciePackets = kXmcTestPackets;
    std::string error;
    ASSERT_TRUE(simdata::WritePcieFiles(folder_, options, &error)) << error;
    StartBoard();
    // The trace of each setup's depth: the recording played from the packet
    // that puts its trigger at the setup's trigger position, shorter than
    // the file, or the file played over again (a pass numbered on).
    for (const XmcUploadCase c : {XmcUploadCase{600000, 420000, 50}, XmcUploadCase{160000, 120000, 0},
                                  XmcUploadCase{60000, 12000, 100}}) {
        SCOPED_TRACE("trigger file " + std::to_string(c.trigger));
        const simdata::PcieTrace trace = simdata::PlayPcieTrace(GeneratedTrace(c.trigger), c.depth, c.post);
        simtest::XmcImage image;
        image.depth = c.depth;
        image.post = c.post;
        ASSERT_EQ(SendSetup(image), 0u);
        ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
        EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{1, 2, 3}));

        // 301: progress {4, n, 100} up to 100, then the header.
        ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
        std::vector<std::uint32_t> progress;
        ReceivedMessage header;
        for (;;) {
            ReceivedMessage m;
            ASSERT_EQ(client_.Receive(&m, simtest::kReplyWait), plughost::ReceiveResult::Ok);
            if (m.command == HOST_CMD_PROGRESS) {
                ASSERT_EQ(m.payload.size(), 12u);
                EXPECT_EQ(Le32(m.payload, 0), 4u);
                EXPECT_EQ(Le32(m.payload, 8), 100u);
                progress.push_back(Le32(m.payload, 4));
            } else if (m.command == HOST_CMD_TRACE_301) {
                header = m;
                break;
            }
        }
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100u);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        const std::uint32_t n = static_cast<std::uint32_t>(trace.packets.size());
        const std::uint32_t chunks = Le32(header.payload, 40);
        ASSERT_EQ(header.payload.size(), 304u + 28u * chunks);
        EXPECT_EQ(Le32(header.payload, 0), 4u);
        EXPECT_EQ(Le32(header.payload, 8), n);
        EXPECT_EQ(Le32(header.payload, 12), trace.triggerPacket);
        EXPECT_EQ(simtest::Le64(header.payload, 16), trace.packets[trace.triggerPacket].end);
        EXPECT_EQ(Le32(header.payload, 24), 4000u);
        EXPECT_EQ(Le32(header.payload, 32), 1u);
        EXPECT_EQ(Le32(header.payload, 44), static_cast<std::uint32_t>(trace.width));   // the board's link width
        const std::array<std::uint32_t, 60> census = simtest::HandCensus(trace);
        for (std::uint32_t i = 0; i < 60; ++i)
            EXPECT_EQ(Le32(header.payload, 48 + 4 * i), census[i]) << "counter " << i;

        // Every chunk: the generator's packets in order, with links and relations.
        std::uint32_t next = 0;
        std::uint64_t offset = 0;
        for (std::uint32_t k = 0; k < chunks; ++k) {
            const ReceivedMessage m = client_.Request(HOST_CMD_TRACE_305, {k});
            const std::uint32_t count = Le32(m.payload, 0), first = Le32(m.payload, 4);
            ASSERT_EQ(first, next);
            EXPECT_EQ(Le32(m.payload, 8), static_cast<std::uint32_t>(offset));
            ASSERT_GT(count, 0u);
            EXPECT_EQ(Le32(header.payload, 304 + 28 * k), first + count - 1);
            std::size_t at = 12 + 12ull * count;
            std::uint64_t recordBytes = 0;
            for (std::uint32_t i = 0; i < count; ++i) {
                const simdata::PciePacket& want = trace.packets[first + i];
                const std::uint16_t d = Le16(m.payload, 12 + 2 * i);
                const std::size_t bytes = 10 + (d & 0x7FFF);
                ASSERT_LE(at + bytes, m.payload.size());
                ExpectPacket(want, first + i, (d & 0x8000) != 0, m.payload.data() + at, bytes, trace.width);
                const std::size_t rel = 12 + 6ull * count + 6ull * i;
                EXPECT_EQ(Le16(m.payload, rel), want.linkDistance) << "packet " << first + i;
                EXPECT_EQ(Le16(m.payload, rel + 2), want.splitForward) << "packet " << first + i;
                EXPECT_EQ(Le16(m.payload, rel + 4), want.splitBackward) << "packet " << first + i;
                at += bytes;
                recordBytes += bytes;
            }
            EXPECT_EQ(at, m.payload.size());
            EXPECT_LE(recordBytes, 0x11000u);
            offset += recordBytes;
            next = first + count;
        }
        EXPECT_EQ(next, n);
        // Beyond the chunk count: no packets.
        EXPECT_EQ(Le32(client_.Request(HOST_CMD_TRACE_305, {chunks}).payload, 0), 0u);

        // Ranges, clipped to the last packet; a first packet beyond it: none.
        for (auto range : {std::pair<std::uint32_t, std::uint32_t>{0, 9}, {n / 2 - 3, n / 2 + 40},
                           {n - 5, n + 100}, {n, n + 3}}) {
            const ReceivedMessage m = client_.Request(HOST_CMD_TRACE_315, {range.first, range.second});
            const std::uint32_t count = Le32(m.payload, 0);
            const std::uint32_t expected =
                range.first >= n ? 0 : std::min(range.second, n - 1) - range.first + 1;
            ASSERT_EQ(count, expected) << range.first;
            std::size_t at = 12 + 2ull * count;
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint16_t d = Le16(m.payload, 12 + 2 * i);
                const std::size_t bytes = d & 0x7FFF;
                ASSERT_LE(at + bytes, m.payload.size());
                ExpectPacket(trace.packets[range.first + i], range.first + i, (d & 0x8000) != 0, m.payload.data() + at,
                             bytes, trace.width);
                at += bytes;
            }
            EXPECT_EQ(at, m.payload.size());
        }
        // Ready: 301 again answers at once, without progress.
        ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
        ReceivedMessage again;
        ASSERT_EQ(client_.Receive(&again, simtest::kReplyWait), plughost::ReceiveResult::Ok);
        EXPECT_EQ(again.command, HOST_CMD_TRACE_301);
        EXPECT_EQ(again.payload, header.payload);
    }
}

TEST_F(XmcWire, RangeBeforeAnyHeaderBuildsTheIndex)
{
    simdata::Options options;
    options.pciePackets = kXmcTestPackets;
    std::string error;
    ASSERT_TRUE(simdata::WritePcieFiles(folder_, options, &error)) << error;
    StartBoard();
    const simdata::PcieTrace trace = GeneratedTrace(0);
    const ReceivedMessage m = client_.Request(HOST_CMD_TRACE_315, {5, 6});
    ASSERT_EQ(Le32(m.payload, 0), 2u);
    ExpectPacket(trace.packets[5], 5, (Le16(m.payload, 12) & 0x8000) != 0, m.payload.data() + 16,
                 Le16(m.payload, 12) & 0x7FFF, trace.width);
    const ReceivedMessage header = client_.Request(HOST_CMD_TRACE_301);
    EXPECT_EQ(Le32(header.payload, 8), static_cast<std::uint32_t>(trace.packets.size()));
}

// A trace without trigger bits, run, halted and uploaded: the trigger
// packet is the last packet. The run had completed when the halt came (it
// reports 3), so the trace was not halted while recording and the trigger
// time stays 0.
TEST_F(XmcWire, HaltedRunWithoutTriggerReportsTheLastPacket)
{
    const simdata::PcieTrace trace = GeneratedTrace(0);
    simtest::WriteBytes(folder_, simdata::PcieTraceFileName(0), simtest::UntriggeredRawImage(trace));
    StartBoard();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {1}));
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    ReceivedMessage header;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_TRACE_301, &header, simtest::kReplyWait));
    const std::uint32_t n = static_cast<std::uint32_t>(trace.packets.size());
    ASSERT_GE(header.payload.size(), 304u);
    EXPECT_EQ(Le32(header.payload, 8), n);
    EXPECT_EQ(Le32(header.payload, 12), n - 1);
    EXPECT_EQ(simtest::Le64(header.payload, 16), 0u);
    EXPECT_EQ(Le32(header.payload, 32), 0u);
    // The last packet as the range of the trigger packet.
    const ReceivedMessage last = client_.Request(HOST_CMD_TRACE_315, {n - 1, n - 1});
    ASSERT_EQ(Le32(last.payload, 0), 1u);
    ExpectPacket(trace.packets.back(), n - 1, (Le16(last.payload, 12) & 0x8000) != 0, last.payload.data() + 14,
                 Le16(last.payload, 12) & 0x7FFF, trace.width);
}

// A range asked for while the index thread builds gives no packets (the
// chunks are not there yet); once the header came the same range answers.
TEST_F(XmcWire, RangeDuringAnIndexBuildGivesNoPackets)
{
    simdata::PcieTrafficOptions o;
    o.packets = 200000;
    simtest::WriteBytes(folder_, simdata::PcieTraceFileName(0), simdata::PcieTraceFileImage(simdata::BuildPcieTrace(o)));
    // The build waits while this file exists: an optimised build could
    // otherwise end before the range is asked for.
    const std::string hold = simtest::MakeTempFolder() + "/hold";
    ASSERT_TRUE(plat::WriteFileAtomic(hold, "hold"));
    simtest::ScopedEnv holdEnv(sim::kXmcIndexHoldVariable, hold);
    StartBoard();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_315, {0, 9}));
    // The analyzer answers in order: the header, if it came first, would
    // mean the build had ended before the range was asked for.
    ReceivedMessage range;
    bool headerFirst = false;
    for (;;) {
        ReceivedMessage m;
        ASSERT_EQ(client_.Receive(&m, simtest::kReplyWait), plughost::ReceiveResult::Ok);
        headerFirst = headerFirst || m.command == HOST_CMD_TRACE_301;
        if (m.command == HOST_CMD_TRACE_315) {
            range = m;
            break;
        }
    }
    ASSERT_FALSE(headerFirst) << "the build ended before the range was asked for";
    ASSERT_EQ(range.payload.size(), 12u);
    EXPECT_EQ(Le32(range.payload, 0), 0u);
    ASSERT_TRUE(plat::RemoveFile(hold));
    ReceivedMessage header;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_TRACE_301, &header, 120000));
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_TRACE_315, {0, 9}).payload, 0), 10u);
}

// The trace memory windows of both links: a page inside the memory moves
// what is there, a page past its end moves nothing, for reads and writes.
TEST_F(XmcWire, DebugPagePastTheMemoryMovesNothing)
{
    simdata::Options options;
    options.pciePackets = kXmcTestPackets;
    std::string error;
    ASSERT_TRUE(simdata::WritePcieFiles(folder_, options, &error)) << error;
    StartBoard();
    const ReceivedMessage raw = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
    ASSERT_EQ(raw.payload.size(), 2400u);
    struct Window {
        int link;
        std::uint32_t pageRegister, window, sizeAt;
    };
    for (const Window w : {Window{0, 0x11400008, 0x10300000, 128}, Window{1, 0x13400008, 0x12300000, 124}}) {
        SCOPED_TRACE("link " + std::to_string(w.link));
        const std::uint32_t size = Le32(raw.payload, w.sizeAt);
        ASSERT_GT(size, 64u);
        const std::uint32_t pages = (size + 0xFFFFF) / 0x100000;
        auto selectPage = [&](std::uint32_t page) {
            std::vector<std::uint8_t> word(4);
            qb::comm::WriteLe32(word.data(), page);
            Debug(2, w.pageRegister, 4, word);
        };
        // The memory's first and last bytes, through the pages that hold them.
        auto firstAndLast = [&] {
            selectPage(0);
            std::vector<std::uint8_t> both = Debug(1, w.window, 64).payload;
            selectPage(pages - 1);
            const ReceivedMessage end = Debug(1, w.window + (size - 64) % 0x100000, 64);
            EXPECT_EQ(Le32(end.payload, 16), 64u);
            EXPECT_EQ(end.payload.size(), 24u + 64u);
            both.insert(both.end(), end.payload.begin(), end.payload.end());
            return both;
        };
        const std::vector<std::uint8_t> before = firstAndLast();
        const std::uint32_t tail = (size - 64) % 0x100000;
        ReceivedMessage m;
        // A length beyond the memory's end moves what is there.
        m = Debug(1, w.window + tail, 128);
        EXPECT_EQ(Le32(m.payload, 16), 64u);
        // The first page past the memory, and the highest page: nothing moves.
        for (std::uint32_t page : {pages, 0x7FFFu}) {
            selectPage(page);
            m = Debug(1, w.window, 64);
            EXPECT_EQ(Le32(m.payload, 16), 0u) << "page " << page;
            EXPECT_EQ(m.payload.size(), 24u) << "page " << page;
            m = Debug(2, w.window, 8, std::vector<std::uint8_t>(8, 0xA5));
            EXPECT_EQ(Le32(m.payload, 16), 0u) << "page " << page;
            EXPECT_EQ(m.payload.size(), 24u) << "page " << page;
        }
        EXPECT_EQ(firstAndLast(), before);
    }
}

TEST_F(XmcWire, HaltWhileTheIndexIsBuildingAnswersHalted)
{
    simdata::PcieTrafficOptions o;
    o.packets = 200000;
    simtest::WriteBytes(folder_, simdata::PcieTraceFileName(0), simdata::PcieTraceFileImage(simdata::BuildPcieTrace(o)));
    // The build waits while this file exists: an optimised build would
    // otherwise index the trace before the halt comes.
    const std::string hold = simtest::MakeTempFolder() + "/hold";
    ASSERT_TRUE(plat::WriteFileAtomic(hold, "hold"));
    simtest::ScopedEnv holdEnv(sim::kXmcIndexHoldVariable, hold);
    StartBoard();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
    EXPECT_EQ(States(AnalyzerSync()), (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    // While the index builds the raw header carries only its text and version.
    const ReceivedMessage raw = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
    ASSERT_EQ(raw.payload.size(), 2400u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.payload.data()), 16), "Raw Trace Memory");
    EXPECT_EQ(Le32(raw.payload, 32), 3u);
    EXPECT_EQ(std::count(raw.payload.begin() + 36, raw.payload.end(), 0), 2400 - 36);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {1}));
    const std::vector<ReceivedMessage> all = AnalyzerSync();
    EXPECT_EQ(States(all), (std::vector<std::uint32_t>{4}));
    EXPECT_TRUE(AnalyzerClient::Only(all, HOST_CMD_TRACE_301).empty());
    // The next request builds again and answers.
    ASSERT_TRUE(plat::RemoveFile(hold));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    ReceivedMessage header;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_TRACE_301, &header, 120000));
    EXPECT_GT(Le32(header.payload, 8), 150000u);
}

TEST_F(XmcWire, RawReadOutReloadsIntoIdenticalMemories)
{
    simdata::Options options;
    options.pciePackets = kXmcTestPackets;
    options.pcieRaw = true;
    std::string error;
    ASSERT_TRUE(simdata::WritePcieFiles(folder_, options, &error)) << error;
    StartBoard();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {1}));
    client_.Sync();
    auto readOut = [this](std::vector<std::uint8_t>* file) {
        const ReceivedMessage h = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
        EXPECT_EQ(h.payload.size(), 2400u);
        *file = h.payload;
        const std::uint32_t block = Le32(h.payload, 108);
        const std::uint32_t total = Le32(h.payload, 100) + Le32(h.payload, 72);
        EXPECT_GT(block, 0u);
        for (std::uint32_t i = 0; block && i < total / block; ++i) {
            const ReceivedMessage b = client_.Request(HOST_CMD_READ_RAW_TRACE, {i});
            EXPECT_EQ(b.payload.size(), block);
            file->insert(file->end(), b.payload.begin(), b.payload.end());
        }
    };
    std::vector<std::uint8_t> first;
    readOut(&first);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data()), 16), "Raw Trace Memory");
    EXPECT_EQ(Le32(first, 32), 3u);
    EXPECT_GT(first.size(), 2400u);
    // Link 0's blocks come first: its memory from its start offset.
    const simdata::PcieLinkMemory link0 = simdata::PcieRawLinkMemory(GeneratedTrace(0, true), 0);
    const std::uint32_t start0 = Le32(first, 120);
    ASSERT_LE(2400 + 64u, first.size());
    EXPECT_TRUE(std::equal(first.begin() + 2400, first.begin() + 2400 + 64, link0.bytes.begin() + start0));
    const simdata::PcieLinkMemory link1 = simdata::PcieRawLinkMemory(GeneratedTrace(0, true), 1);
    const std::size_t at1 = 2400 + Le32(first, 100);
    EXPECT_TRUE(std::equal(first.begin() + at1, first.begin() + at1 + 64, link1.bytes.begin() + Le32(first, 116)));

    // Saved as a raw trace memory file, it loads back into the same memories.
    sim_->Stop();
    delete sim_;
    sim_ = nullptr;
    client_.Close();
    folder_ = simtest::MakeDataFolder();
    simtest::WriteBytes(folder_, "PCIe/pcie_transfer_0.trc", first);
    StartBoard();
    std::vector<std::uint8_t> second;
    readOut(&second);
    for (std::size_t at : {40, 72, 100, 108, 112, 116, 120, 124, 128})
        EXPECT_EQ(Le32(second, at), Le32(first, at)) << "header word " << at;
    ASSERT_EQ(second.size(), first.size());
    // The read-out rounds each amount up to whole blocks, so with memories that
    // are no block multiple link 1's data sits past link 0's memory size in the
    // file: the reload must step by the header amount to find it.
    ASSERT_NE(Le32(first, 128) % 65536u, 0u);
    ASSERT_GT(Le32(first, 100), Le32(first, 128));
    const std::size_t compared = first.size();
    const auto diff = std::mismatch(first.begin(), first.begin() + compared, second.begin(), second.end());
    EXPECT_TRUE(diff.first == first.begin() + compared) << "first difference at byte " << (diff.first - first.begin()) << " of "
                                           << first.size() << " amounts " << Le32(first, 100) << " "
                                           << Le32(first, 72) << " starts " << Le32(first, 120) << " "
                                           << Le32(first, 116) << " sizes " << Le32(first, 128) << " "
                                           << Le32(first, 124) << " block " << Le32(first, 108) << " bytes "
                                           << int(*diff.first) << "/" << int(*diff.second);
}

// ---- statistics ----

// A chart of 84 counters whose start text begins at offset 100: the data
// start is 127, the sample count at 131 and sample 0 at 135.
simdata::ChartScript XmcWireChart(std::uint32_t samples)
{
    simdata::ChartScript chart;
    chart.counters = 84;
    for (std::uint32_t j = 0; j < samples; ++j) {
        std::vector<std::uint64_t> values(84);
        for (std::uint32_t k = 0; k < 84; ++k)
            values[k] = (std::uint64_t{j + 7} << 32) | ((j + 1) * 100000u + k * 11u);
        chart.samples.push_back(values);
    }
    return chart;
}

std::vector<std::uint8_t> XmcStatisticsSetup(std::uint32_t perReport)
{
    std::vector<std::uint8_t> payload(76, 0);
    qb::comm::WriteLe32(payload.data(), 1000);
    qb::comm::WriteLe32(payload.data() + 4, perReport);
    return payload;
}

class XmcStatisticsWire : public XmcWire {
protected:
    void StartWithChart(std::uint32_t samples)
    {
        chart_ = XmcWireChart(samples);
        const auto image = simdata::ChartImageAt(99, chart_);
        ASSERT_EQ(image[100], 'S');
        StartWithImage(image);
    }
    // The chart the generator makes of a generated trace: the PCI Express
    // model's counters, one window of packets per sample.
    void StartWithGeneratedChart(std::uint32_t samples)
    {
        simdata::PcieTrafficOptions o;
        o.packets = 600;
        chart_ = simdata::BuildPcieChartScript(simdata::BuildPcieTrace(o), samples);
        StartWithImage(simdata::PcieChartFileImage(chart_));
    }
    void StartWithImage(const std::vector<std::uint8_t>& image)
    {
        simtest::WriteBytes(folder_, simdata::PcieChartFileName(), image);
        StartBoard();
        EXPECT_EQ(Le32(client_.Request(HOST_CMD_STATISTICS_STATUS).payload, 0), 2u);
    }
    void Run()
    {
        ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {16}));
        ReceivedMessage m;
        ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
        EXPECT_EQ(Le32(m.payload, 0), 0u);
    }
    // The next count counter samples and utilization reports, in order.
    std::vector<ReceivedMessage> Reports(std::size_t count)
    {
        std::vector<ReceivedMessage> reports;
        const std::uint64_t deadline = plat::GetTickCount64() + simtest::kReplyWait;
        while (reports.size() < count && plat::GetTickCount64() < deadline) {
            ReceivedMessage m;
            if (client_.Receive(&m, 200) != plughost::ReceiveResult::Ok)
                continue;
            if (m.command == HOST_CMD_STATISTICS_COUNTERS || m.command == HOST_CMD_STATISTICS_107) {
                times_.push_back(plat::GetTickCount64());
                reports.push_back(std::move(m));
            }
        }
        EXPECT_EQ(reports.size(), count);
        return reports;
    }
    void ExpectSample(const ReceivedMessage& r, std::size_t at, std::uint32_t sample)
    {
        for (std::uint32_t k = 0; k < 84; ++k)
            ASSERT_EQ(Le32(r.payload, at + 4 * k), static_cast<std::uint32_t>(chart_.samples[sample][k]))
                << "sample " << sample << " counter " << k;
    }
    void ExpectUtilization(const ReceivedMessage& r, std::uint32_t sample)
    {
        ASSERT_EQ(r.command, HOST_CMD_STATISTICS_107);
        ASSERT_EQ(r.payload.size(), 40u);
        const auto& c = chart_.samples[sample];
        for (std::size_t group = 0; group < 2; ++group) {
            const std::size_t g = 20 * group;
            EXPECT_EQ(Le32(r.payload, g + 0), static_cast<std::uint32_t>(c[1]));
            EXPECT_EQ(Le32(r.payload, g + 4), static_cast<std::uint32_t>(c[12]));
            EXPECT_EQ(Le32(r.payload, g + 8), static_cast<std::uint32_t>(c[13]));
            EXPECT_EQ(Le32(r.payload, g + 12), static_cast<std::uint32_t>(c[14]));
            EXPECT_EQ(Le32(r.payload, g + 16), 0u);
        }
    }
    simdata::ChartScript chart_;
    std::vector<std::uint64_t> times_;   // when each report came
};

TEST_F(XmcStatisticsWire, ReportsOfTwoSamplesEverySecondTickFromOneTimer)
{
    StartWithGeneratedChart(3);
    ASSERT_NE(chart_.samples[1][28], 0u);   // TLPs counted
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, XmcStatisticsSetup(2)));
    Run();
    Run();   // a second start: still one timer, the replay from sample 0 again
    const auto reports = Reports(2);
    ASSERT_EQ(reports.size(), 2u);
    for (std::size_t report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        const ReceivedMessage& r = reports[report];
        ASSERT_EQ(r.command, HOST_CMD_STATISTICS_COUNTERS);
        // 4 + 2 x 1344 bytes; the samples packed at the front, 84 words
        // each, as the host reads them, the rest zeros.
        ASSERT_EQ(r.payload.size(), 2692u);
        for (std::size_t b = 4 + 2 * 336; b < r.payload.size(); ++b)
            ASSERT_EQ(r.payload[b], 0u) << b;
        EXPECT_EQ(Le32(r.payload, 0), 2u);
        // Ticks 0 to 3 replay samples 0, 1, 2 and 0; the words as they are.
        for (std::uint32_t i = 0; i < 2; ++i)
            ExpectSample(r, 4 + 336 * i, static_cast<std::uint32_t>((2 * report + i) % 3));
    }
    // Two ticks of about a second lie between the reports.
    EXPECT_GE(times_[1] - times_[0], 1800u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {16}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 2u);
}

TEST_F(XmcStatisticsWire, WithUtilizationReportsTheFirstTickReportsAndSamplesNothing)
{
    StartWithChart(3);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_STATISTICS_106, {1, 0}));
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, XmcStatisticsSetup(1)));
    Run();
    const auto reports = Reports(3);
    ASSERT_EQ(reports.size(), 3u);
    ExpectUtilization(reports[0], 0);
    ASSERT_EQ(reports[1].command, HOST_CMD_STATISTICS_COUNTERS);
    ASSERT_EQ(reports[1].payload.size(), 4u + 1344u);
    ExpectSample(reports[1], 4, 1);
    ExpectUtilization(reports[2], 1);
}

// A run halted with a sample in its batch: the next run's first report
// holds only samples of its own replay.
TEST_F(XmcStatisticsWire, ANewRunCollectsFromAnEmptyBatch)
{
    StartWithChart(3);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_STATISTICS_106, {1, 0}));
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, XmcStatisticsSetup(2)));
    Run();
    // Tick 1 reports (not running yet), tick 2 collects sample 1 silently.
    auto first = Reports(1);
    ASSERT_EQ(first.size(), 1u);
    ExpectUtilization(first[0], 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {16}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    ASSERT_EQ(Le32(m.payload, 0), 2u);
    Run();
    const auto reports = Reports(3);
    ASSERT_EQ(reports.size(), 3u);
    ExpectUtilization(reports[0], 0);
    ASSERT_EQ(reports[1].command, HOST_CMD_STATISTICS_COUNTERS);
    ASSERT_EQ(reports[1].payload.size(), 4u + 2 * 1344u);
    ExpectSample(reports[1], 4, 1);
    ExpectSample(reports[1], 4 + 336, 2);
    ExpectUtilization(reports[2], 2);
}

TEST_F(XmcStatisticsWire, NinePatternRecordsAndAHaltBeforeTheFirstTick)
{
    StartWithChart(1);
    std::vector<std::uint8_t> patterns(268 + 9 * 120, 0x5A);
    qb::comm::WriteLe32(patterns.data() + 264, 9);
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_604, patterns));
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_STATISTICS_STATUS).payload, 0), 2u);
    // With utilization reports on, the run begins at the end of the first
    // tick; a halt before it halts the run all the same.
    ASSERT_TRUE(client_.SendWords(HOST_CMD_STATISTICS_106, {1, 0}));
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, XmcStatisticsSetup(1)));
    Run();
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {16}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 2u);
    const std::uint64_t until = plat::GetTickCount64() + 1500;
    while (plat::GetTickCount64() < until) {
        if (client_.Receive(&m, 100) == plughost::ReceiveResult::Ok) {
            EXPECT_NE(m.command, HOST_CMD_STATISTICS_107) << "a tick after the halt";
        }
    }
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_STATISTICS_STATUS).payload, 0), 2u);
}

} // namespace
