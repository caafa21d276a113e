// The simulated analyzer, protocol checker and statistics modules of the
// 25x board over the wire: the real plug-in library, started on a private
// port (QB_SIM_TCP_PORT), driven by the host link client.

#include "AnalyzerTestSupport.h"
#include "SimTestSupport.h"

#include "plugins/ISimInterface.h"
#include "plugins/framework/PortOverrides.h"

#include "comm/DeviceCommands.h"
#include "platform/Clock.h"
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using plughost::ReceivedMessage;
using simtest::AnalyzerClient;
using simtest::Le32;
using simtest::Le64;

const std::string kLibraryPath = QB_TEST_PROGRAM_DIR "/Simulator/bin/libhalvarexsim25x.so";

// Loads the plug-in once for the whole test program and never unloads it. The two XDG folders are
// set before the load, so that code in the library finds temporary folders instead of the user's.
// A failed load is not reported here; SetUp checks IsLoaded in each test.
plat::DynamicLibrary& Library()
{
    static plat::DynamicLibrary* library = [] {
        static const std::string runtime = simtest::MakeTempFolder();
        static const std::string config = simtest::MakeTempFolder();
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        auto* lib = new plat::DynamicLibrary;
        lib->Load(kLibraryPath);
        return lib;
    }();
    return *library;
}

// Gives each test its own port, data folder and board. The order matters: SetUp sets the port
// variable, the test writes its files below folder_, StartBoard hands that folder to the board,
// and SendSetup comes before RunAndCollect. The fixture owns sim_ and deletes it in TearDown.
class WireBoard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Library().IsLoaded()) << Library().Error();
        port_ = simtest::FreeTcpPort();
        // Set before StartBoard, since the port the client connects to must be the one the board
        // was given. The member keeps the override in place until the fixture goes.
        env_ = std::make_unique<simtest::ScopedEnv>(sim::kTcpPortVariable, std::to_string(port_));
        folder_ = simtest::MakeDataFolder();
    }
    void TearDown() override
    {
        client_.Close();
        // Null when the test failed before a board was made, or when it has already deleted its
        // board itself.
        if (sim_) {
            sim_->Stop();
            delete sim_;
        }
    }
    // Bus type 1 PCI, 2 PCI-X, 3 VME.
    void StartBoard(int busType)
    {
        // A failed ASSERT in this method returns from it but not from the test, which then runs on
        // without a connected client.
        auto get = Library().Function<GetSimInterfaceFunction>(kGetSimInterfaceName);
        ASSERT_NE(get, nullptr);
        sim_ = get(nullptr);
        ASSERT_NE(sim_, nullptr);
        std::int32_t serial = 0;
        ASSERT_EQ(sim_->Start(busType, folder_.c_str(), folder_.c_str(), folder_.c_str(), 0, &serial), 1);
        std::string error;
        // The key belongs to the started board, so it is read after Start, and the client needs it
        // before it connects.
        client_.SetLinkKey(plughost::LinkKeyOf(*sim_));
        ASSERT_TRUE(client_.Connect(port_, simtest::kReplyWait, &error)) << error;
        ASSERT_TRUE(client_.WaitReady());
    }
    std::uint32_t SendSetup(const std::vector<std::uint8_t>& image)
    {
        // Returns the first word of the answer: 0 for a setup that was taken, 1 for one that was
        // refused. An answer shorter than four bytes gives Le32's marker value, which matches
        // neither.
        return Le32(client_.RequestBytes(HOST_CMD_ANALYZER_SETUP, image).payload, 0);
    }
    // Run with a mask; every message up to the analyzer's answer of a later status request.
    std::vector<ReceivedMessage> RunAndCollect(std::uint32_t mask)
    {
        EXPECT_TRUE(client_.SendWords(HOST_CMD_RUN, {mask, 0}));
        std::vector<ReceivedMessage> all;
        // The status request's answer comes behind the run's.
        EXPECT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_STATUS, {}));
        std::uint32_t statuses = 0;
        for (;;) {
            ReceivedMessage m;
            if (client_.Receive(&m, simtest::kReplyWait) != plughost::ReceiveResult::Ok) {
                ADD_FAILURE() << "the run does not answer";
                return all;
            }
            if (m.command == HOST_CMD_ANALYZER_STATUS)
                ++statuses;
            all.push_back(m);
            // The value alone is not enough. A complete run reports 1, 2, 3 and the later request
            // answers 3 again, so stopping at the first 3 would leave an answer in the stream for
            // the next wait to take. A run without a trace gives 0 and 0; such tests set last_ to
            // 0 and expected_ to 2 beforehand.
            if (m.command == HOST_CMD_ANALYZER_STATUS && Le32(m.payload, 0) == last_ && statuses >= expected_)
                break;
        }
        return all;
    }
    static std::vector<std::uint32_t> StatusValues(const std::vector<ReceivedMessage>& all, std::uint16_t command)
    {
        std::vector<std::uint32_t> values;
        for (const auto& m : AnalyzerClient::Only(all, command))
            values.push_back(Le32(m.payload, 0));
        return values;
    }

    ISimInterface* sim_ = nullptr;
    AnalyzerClient client_;
    std::uint16_t port_ = 0;
    std::string folder_;
    std::unique_ptr<simtest::ScopedEnv> env_;
    std::uint32_t last_ = 3;       // the state the collecting status request answers
    std::uint32_t expected_ = 4;   // status messages until then
};

// One position of the trigger and the trace it must select. busType is the number StartBoard
// takes, bus the generator's constant for the same bus, and file the trigger class, 0, 50 or 100,
// of the expected trace file.
struct UploadCase {
    int busType;
    int bus;
    int mode;
    std::uint32_t triggerWord;
    std::uint32_t depth;
    int file;
};

class RunAndUpload : public WireBoard, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(RunAndUpload, StatesListsAndSamplesOfTheChosenTrace)
{
    const UploadCase c = GetParam();
    // Every trigger class is there; the run must pick the one the position names.
    simdata::TraceScript recorded;
    // The three files get 2500, 2550 and 2600 samples, so they differ in length as well as in
    // trigger class.
    for (int trigger : {0, 50, 100}) {
        auto script = simtest::WriteTrace(folder_, c.bus, c.mode, trigger, 2500 + trigger);
        if (trigger == c.file)
            recorded = script;
    }
    // The board's trace has the setup's depth and trigger, whatever the file holds.
    const simdata::TraceScript chosen =
        simtest::PlayedTrace(recorded, c.depth, simtest::SetupTrigger(c.depth, c.triggerWord));
    StartBoard(c.busType);
    // One pattern block group and two extra words stand before the state, so the board has to step
    // over both to find it. The block size depends on the bus, hence the VME flag.
    EXPECT_EQ(SendSetup(simtest::SetupImage(c.mode, c.depth, c.triggerWord, {simtest::SeqState{}}, 1, 2,
                                        c.bus == simdata::kVme)),
              0u);
    const auto all = RunAndCollect(1);
    // 1, 2 and 3 come from the run, the second 3 from the status request behind it.
    EXPECT_EQ(StatusValues(all, HOST_CMD_ANALYZER_STATUS), (std::vector<std::uint32_t>{1, 2, 3, 3}));

    const ReceivedMessage header = client_.Request(HOST_CMD_TRACE_301);
    ASSERT_EQ(header.payload.size(), 64u);
    EXPECT_EQ(Le32(header.payload, 4), 2u);
    EXPECT_EQ(Le32(header.payload, 8), static_cast<std::uint32_t>(c.bus));
    EXPECT_EQ(Le32(header.payload, 12), 32u);
    EXPECT_EQ(Le32(header.payload, 16), c.depth);
    EXPECT_EQ(Le32(header.payload, 20), chosen.trigger);
    // The gap positions are signed: they are negative when the trace has no gap on that side of
    // the trigger.
    EXPECT_EQ(static_cast<std::int32_t>(Le32(header.payload, 24)), chosen.gapBeforeTrigger);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(header.payload, 28)), chosen.gapAfterTrigger);
    EXPECT_EQ(Le32(header.payload, 32), chosen.timeBase);
    EXPECT_EQ(Le32(header.payload, 36), static_cast<std::uint32_t>(c.mode));
    EXPECT_EQ(Le32(header.payload, 40), 1u);

    EXPECT_EQ(simtest::Entries(client_.Request(HOST_CMD_TRACE_302).payload), chosen.transactions);
    EXPECT_EQ(simtest::Entries(client_.Request(HOST_CMD_TRACE_303).payload), chosen.idles);
    EXPECT_EQ(simtest::Entries(client_.Request(HOST_CMD_TRACE_304).payload), chosen.waits);
    EXPECT_EQ(simtest::Entries(client_.Request(HOST_CMD_TRACE_309).payload), chosen.splitCompletions);
    EXPECT_EQ(simtest::Entries(client_.Request(HOST_CMD_TRACE_310).payload), chosen.splitResponses);
    if (c.bus == simdata::kVme) {
        EXPECT_TRUE(chosen.waits.empty());
        EXPECT_TRUE(chosen.splitResponses.empty());
    }

    // 305 over the whole trace returns every sample of the played records.
    const std::uint32_t depth = c.depth;
    // Both ends of the range are included, so 0 to depth - 1 is the whole trace. The answer has a
    // head of 16 bytes and then 32 bytes for each sample.
    const ReceivedMessage samples = client_.Request(HOST_CMD_TRACE_305, {0, depth - 1});
    ASSERT_EQ(samples.payload.size(), 16 + 32ull * depth);
    // The time is relative to the trigger, so it is negative for a start before it. The unsigned
    // subtraction wraps to the same 64 bits a signed value would have.
    EXPECT_EQ(Le64(samples.payload, 0), 0 - chosen.times[chosen.trigger]);
    EXPECT_EQ(Le32(samples.payload, 8), 0u);
    EXPECT_EQ(Le32(samples.payload, 12), depth - 1);
    for (std::uint32_t p = 0; p < depth; ++p)
        ASSERT_EQ(0, std::memcmp(samples.payload.data() + 16 + 32 * p, chosen.samples[p].data(), 32)) << p;
}

// Word 249 of depth 1000 puts the trigger at sample 750 and selects file 100; word 749 puts it at
// 250 and selects file 0. Word 1000 reaches the depth: the trigger then sits at sample 0, yet file
// 100 is selected.
INSTANTIATE_TEST_SUITE_P(
    Positions, RunAndUpload,
    ::testing::Values(UploadCase{1, simdata::kPci, 2, 499, 1000, 50}, UploadCase{1, simdata::kPci, 2, 249, 1000, 100},
                      UploadCase{1, simdata::kPci, 2, 749, 1000, 0}, UploadCase{1, simdata::kPci, 2, 1000, 1000, 100},
                      UploadCase{1, simdata::kPci, 0, 499, 1000, 50}, UploadCase{2, simdata::kPcix, 1, 499, 1000, 50},
                      UploadCase{2, simdata::kPcix, 0, 100, 1000, 100}, UploadCase{3, simdata::kVme, 0, 499, 1000, 50},
                      UploadCase{3, simdata::kVme, 1, 900, 1000, 0},
                      // Deeper than the files: the records play on from the file's start.
                      UploadCase{1, simdata::kPci, 1, 2999, 6000, 50}, UploadCase{2, simdata::kPcix, 0, 500, 6000, 100},
                      UploadCase{3, simdata::kVme, 0, 5500, 6000, 0}));

TEST_F(WireBoard, HaltAfterARunOnlyReportsCompleted)
{
    simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 200);
    StartBoard(1);
    ASSERT_EQ(SendSetup(simtest::SetupImage(1, 1000, 499)), 0u);
    RunAndCollect(1);
    EXPECT_TRUE(client_.SendWords(HOST_CMD_HALT, {1, 0}));
    ReceivedMessage status;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_ANALYZER_STATUS, &status, simtest::kReplyWait));
    EXPECT_EQ(Le32(status.payload, 0), 3u);
    // The second halt is followed by a 301 request whose answer marks the end. Everything before
    // it is collected, which shows that a halt sends one status and not several.
    EXPECT_TRUE(client_.SendWords(HOST_CMD_HALT, {1, 0}));
    EXPECT_TRUE(client_.SendWords(HOST_CMD_TRACE_301, {}));
    std::vector<ReceivedMessage> got;
    ReceivedMessage m;
    while (client_.Receive(&m, simtest::kReplyWait) == plughost::ReceiveResult::Ok && m.command != HOST_CMD_TRACE_301)
        got.push_back(m);
    EXPECT_EQ(StatusValues(got, HOST_CMD_ANALYZER_STATUS), std::vector<std::uint32_t>{3});
}

TEST_F(WireBoard, MissingTraceReportsOneEmptyState)
{
    StartBoard(1);
    ASSERT_EQ(SendSetup(simtest::SetupImage(0, 1000, 499)), 0u);
    // No trace file was written, so the run sends a single 0 and the status request another. With
    // the default values RunAndCollect would wait for a 3 that does not come.
    last_ = 0;
    expected_ = 2;
    const auto all = RunAndCollect(1);
    EXPECT_EQ(StatusValues(all, HOST_CMD_ANALYZER_STATUS), (std::vector<std::uint32_t>{0, 0}));
    // Without a trace the lists and samples are empty.
    EXPECT_EQ(client_.Request(HOST_CMD_TRACE_302).payload, std::vector<std::uint8_t>(4, 0));
    EXPECT_EQ(client_.Request(HOST_CMD_TRACE_305, {0, 10}).payload.size(), 16u);
}

TEST_F(WireBoard, SampleRangesAreClippedAndTimed)
{
    const auto script = simtest::WriteTrace(folder_, simdata::kPci, 2, 50, 3000);
    StartBoard(1);
    // The setup's depth and trigger are the file's: the trace plays it as it is.
    ASSERT_EQ(SendSetup(simtest::SetupImage(2, 3000, 1499)), 0u);
    RunAndCollect(1);
    const std::uint32_t d = 3000;
    // Depth 3000 less 1499 + 1 is 1500, the recorded trigger. Sample p therefore plays record p,
    // and the script can be compared without PlayedTrace.
    ASSERT_EQ(script.trigger, 1500u);
    const std::uint64_t trigger = script.times[script.trigger];
    // A range, the first and last sample the answer names, the number of samples it carries and
    // its time. The time is that of the sample before the 1024-sample block that holds first: 2100
    // lies in the block from 2048, so it is times[2047], and in the first block it is 0. A last
    // beyond the trace is cut to d - 1. A first equal to d is still answered with its own number
    // and no samples, one beyond d with zeros, and a reversed range unchanged but empty.
    struct Case {
        std::uint32_t first, last;
        std::uint32_t wantFirst, wantLast, count;
        std::uint64_t time;
    } cases[] = {
        {0, 9, 0, 9, 10, 0 - trigger},
        {1024, 1030, 1024, 1030, 7, script.times[1023] - trigger},
        {2100, 5000, 2100, d - 1, d - 2100, script.times[2047] - trigger},
        {d, d + 5, d, d - 1, 0, script.times[2047] - trigger},
        {d + 1, d + 9, 0, 0, 0, 0 - trigger},
        {20, 10, 20, 10, 0, 0 - trigger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        const ReceivedMessage r = client_.Request(HOST_CMD_TRACE_305, {c.first, c.last});
        // The size is asserted before the samples are compared, since memcmp reads the payload
        // without a bounds check of its own.
        ASSERT_EQ(r.payload.size(), 16 + 32ull * c.count);
        EXPECT_EQ(Le32(r.payload, 8), c.wantFirst);
        EXPECT_EQ(Le32(r.payload, 12), c.wantLast);
        for (std::uint32_t i = 0; i < c.count; ++i)
            ASSERT_EQ(0, std::memcmp(r.payload.data() + 16 + 32 * i, script.samples[c.wantFirst + i].data(), 32)) << i;
        EXPECT_EQ(Le64(r.payload, 0), c.time);
    }
    // Without a per-sample table 315 answers with the head alone.
    const ReceivedMessage timed = client_.Request(HOST_CMD_TRACE_315, {0, 100});
    ASSERT_EQ(timed.payload.size(), 16u);
    EXPECT_EQ(Le32(timed.payload, 8), 0u);
    EXPECT_EQ(Le32(timed.payload, 12), 0u);
}

TEST_F(WireBoard, SearchesHitAtTheirFirstProbe)
{
    simtest::WriteTrace(folder_, simdata::kPci, 2, 50, 100);
    StartBoard(1);
    ASSERT_EQ(SendSetup(simtest::SetupImage(2, 300, 149)), 0u);   // a trace of 300 samples from 100 records
    RunAndCollect(1);
    // A search request has at least 17 words. The words left at 0 announce no pattern blocks, so
    // nothing restricts the search and the very first sample it looks at is a hit.
    auto request = [](std::uint32_t start, std::uint32_t wrap, std::uint32_t backward) {
        std::vector<std::uint32_t> words(17, 0);
        words[0] = start;
        words[1] = wrap;
        words[2] = backward;
        return words;
    };
    ReceivedMessage r = client_.Request(HOST_CMD_TRACE_SEARCH, request(120, 0, 0));
    EXPECT_EQ(Le32(r.payload, 0), 1u);
    EXPECT_EQ(Le32(r.payload, 4), 120u);
    // The backward edge search from 120 answers 121, one above its start, while the forward one
    // below answers the start itself.
    r = client_.Request(HOST_CMD_TRACE_EDGE_SEARCH, request(120, 0, 1));
    EXPECT_EQ(Le32(r.payload, 4), 121u);
    r = client_.Request(HOST_CMD_TRACE_EDGE_SEARCH, request(120, 0, 0));
    EXPECT_EQ(Le32(r.payload, 4), 120u);
    // 307 lists all hits. From 290 the first pass finds samples 290 to 299, which makes 10, and
    // the wrapped pass goes on at 0 until all 300 are listed. The head is three words, so hit i
    // stands at byte 12 + 4 * i, and hit 10 is sample 0.
    r = client_.Request(HOST_CMD_TRACE_307, request(290, 1, 0));
    ASSERT_EQ(r.payload.size(), 12u + 4 * 300);
    EXPECT_EQ(Le32(r.payload, 0), 1u);
    EXPECT_EQ(Le32(r.payload, 4), 10u);   // hits of the first pass
    EXPECT_EQ(Le32(r.payload, 8), 300u);
    EXPECT_EQ(Le32(r.payload, 12), 290u);
    EXPECT_EQ(Le32(r.payload, 12 + 4 * 10), 0u);
    // Backward from 5 without wrapping gives samples 5 down to 0, six hits with sample 0 last. The
    // word that held the first pass's hits is -1 here.
    r = client_.Request(HOST_CMD_TRACE_307, request(5, 0, 1));
    ASSERT_EQ(r.payload.size(), 12u + 4 * 6);
    EXPECT_EQ(static_cast<std::int32_t>(Le32(r.payload, 4)), -1);
    EXPECT_EQ(Le32(r.payload, 12 + 4 * 5), 0u);
}

TEST_F(WireBoard, SetupChecksAndTriggerOutput)
{
    StartBoard(1);
    EXPECT_EQ(SendSetup(simtest::SetupImage(0, 1000, 499, {})), 1u);   // no sequencer state
    EXPECT_EQ(SendSetup(simtest::SetupImage(3, 1000, 499)), 1u);       // PCI has three sampling modes
    // Targets are state numbers counted from 0. With two states 0 and 1 are valid, and the 2 in
    // the next setup is refused.
    EXPECT_EQ(SendSetup(simtest::SetupImage(2, 1000, 499, {{18, {1}}, {0, {0}}})), 0u);
    EXPECT_EQ(SendSetup(simtest::SetupImage(2, 1000, 499, {{0, {2}}, {0, {}}})), 1u);   // target beyond the states
    // 103 sets two words, and 113 reads both back. The answer to 103 carries another command
    // number, so Request cannot be used for it.
    EXPECT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_103, {2, 1}));
    ReceivedMessage m;
    EXPECT_TRUE(client_.WaitFor(HOST_CMD_CONTROL_44, &m, simtest::kReplyWait));
    ReceivedMessage out = client_.Request(HOST_CMD_ANALYZER_113);
    EXPECT_EQ(Le32(out.payload, 0), 2u);
    EXPECT_EQ(Le32(out.payload, 4), 1u);
    // A new setup keeps the output that 103 chose.
    EXPECT_EQ(SendSetup(simtest::SetupImage(2, 1000, 499)), 0u);
    out = client_.Request(HOST_CMD_ANALYZER_113);
    EXPECT_EQ(Le32(out.payload, 0), 2u);
    // Not waited for: the 113 request follows on the same connection, so its answer must already
    // show the new pair.
    EXPECT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_103, {3, 0}));
    out = client_.Request(HOST_CMD_ANALYZER_113);
    EXPECT_EQ(Le32(out.payload, 0), 3u);
    EXPECT_EQ(Le32(out.payload, 4), 0u);
}

TEST_F(WireBoard, VmeTakesAnySamplingMode)
{
    StartBoard(3);
    // Mode 3 is the one a PCI board refuses. The state check stays in force on VME, as the next
    // setup shows.
    EXPECT_EQ(SendSetup(simtest::SetupImage(3, 1000, 499, {simtest::SeqState{}}, 1, 0, true)), 0u);
    EXPECT_EQ(SendSetup(simtest::SetupImage(0, 1000, 499, {})), 1u);
}

TEST_F(WireBoard, DeferredSetupIsAppliedByTheNextRun)
{
    const auto middle = simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 300);
    const auto end = simtest::WriteTrace(folder_, simdata::kPci, 1, 100, 400);
    StartBoard(1);
    ASSERT_EQ(SendSetup(simtest::SetupImage(1, 1000, 499)), 0u);
    RunAndCollect(1);
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_TRACE_301).payload, 20), 500u);
    // The trigger sample plays the file's trigger record.
    auto triggerSample = [this](std::uint32_t p) {
        // A range of one sample, with the 16-byte head removed so that only the record's 32 bytes
        // are compared.
        const ReceivedMessage r = client_.Request(HOST_CMD_TRACE_305, {p, p});
        return std::vector<std::uint8_t>(r.payload.begin() + 16, r.payload.end());
    };
    const auto& middleRecord = middle.samples[middle.trigger];
    EXPECT_EQ(triggerSample(500), std::vector<std::uint8_t>(middleRecord.begin(), middleRecord.end()));
    // From here until the next run, setups are stored and not applied. The status request below
    // also shows that the finished trace no longer counts as complete.
    EXPECT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_110, {}));
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_ANALYZER_STATUS).payload, 0), 0u);   // 3 became 0
    // Stored unchecked: even an image without states is answered 0.
    EXPECT_EQ(SendSetup(simtest::SetupImage(1, 1000, 499, {})), 0u);
    // This image replaces the stored one before the run. Its word 249 puts the trigger at 1000 -
    // 250 = 750 and selects file 100, whereas the empty image would leave the board without a
    // state.
    EXPECT_EQ(SendSetup(simtest::SetupImage(1, 1000, 249)), 0u);
    RunAndCollect(1);
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_TRACE_301).payload, 20), 750u);
    const auto& endRecord = end.samples[end.trigger];
    EXPECT_EQ(triggerSample(750), std::vector<std::uint8_t>(endRecord.begin(), endRecord.end()));
}

TEST_F(WireBoard, SecondRunKeepsTheSetupsDepth)
{
    simtest::WriteTrace(folder_, simdata::kPci, 2, 50, 1000);
    simtest::WriteTrace(folder_, simdata::kPci, 2, 0, 1000);
    StartBoard(1);
    // Trigger word 1499 of depth 2000 is 25 %: the start trace, 1000 records
    // played into 2000 samples. A second run without a new setup keeps the
    // depth (had it become the file's 1000, the word would point beyond it).
    ASSERT_EQ(SendSetup(simtest::SetupImage(2, 2000, 1499)), 0u);
    // Each pass must give the same states, depth and trigger. Sample 500 is 2000 less 1499 + 1.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const auto all = RunAndCollect(1);
        EXPECT_EQ(StatusValues(all, HOST_CMD_ANALYZER_STATUS), (std::vector<std::uint32_t>{1, 2, 3, 3}));
        const auto header = client_.Request(HOST_CMD_TRACE_301).payload;
        EXPECT_EQ(Le32(header, 16), 2000u);
        EXPECT_EQ(Le32(header, 20), 500u);
        EXPECT_EQ(client_.Request(HOST_CMD_TRACE_305, {0, 1999}).payload.size(), 16u + 32 * 2000);
    }
}

// ---- statistics ----

std::vector<std::uint8_t> StatisticsSetup(std::uint32_t period, std::uint32_t perReport, std::uint32_t kind)
{
    // The payload has a fixed size of 76 bytes. The three arguments fill the first 12, and the
    // rest stays 0.
    std::vector<std::uint8_t> payload(76, 0);
    qb::comm::WriteLe32(payload.data(), period);
    qb::comm::WriteLe32(payload.data() + 4, perReport);
    qb::comm::WriteLe32(payload.data() + 8, kind);
    return payload;
}

TEST_F(WireBoard, StatisticsReplayTheChartInReportsOfSSamples)
{
    // A chart of two samples is enough to see the replay wrap: an odd number of samples per report
    // makes the second report begin with the other one.
    const simdata::ChartScript chart = simdata::BuildChartScript(simdata::kPci, 1, 2);
    simtest::WriteBytes(folder_, simdata::ChartFileName(simdata::kPci, 1), simdata::ChartFileImage(simdata::kPci, chart));
    StartBoard(1);
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_STATISTICS_STATUS).payload, 0), 2u);
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, StatisticsSetup(777, 3, 1)));
    // Two starts: one timer, and the replay begins at sample 0 again.
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_STATISTICS_STATUS, {}).payload, 0), 2u);
    // Bit 16 of the mask is the statistics module; 1 is the analyzer and 4 the checker.
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {16, 0}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 0u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {16, 0}));
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    std::uint64_t times[2] = {};
    for (int report = 0; report < 2; ++report) {
        SCOPED_TRACE(report);
        ReceivedMessage r;
        ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_COUNTERS, &r, simtest::kReplyWait));
        // Taken on arrival at the client. Three ticks of about a second make the reports some 3000
        // ms apart; a second timer left running by the repeated start would halve that and fall
        // below the limit of 2500.
        times[report] = plat::GetTickCount64();
        // One count word and three samples of 55 words: 4 + 3 * 55 * 4 = 664 bytes.
        ASSERT_EQ(r.payload.size(), 664u);
        EXPECT_EQ(Le32(r.payload, 0), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // Ticks 0, 1, 2 and then 3, 4, 5 replay chart samples 0, 1, 0 and 1, 0, 1.
            const auto& values = chart.samples[(report * 3 + i) % 2];
            // Word k of sample i in this report. The count word in front explains the 4 added to
            // the offset.
            auto word = [&](std::uint32_t k) { return Le32(r.payload, 4 + 4 * (55 * i + k)); };
            auto c = [&](std::uint32_t k) { return static_cast<std::uint32_t>(values[k]); };
            // Words 0 and 1 do not come from the chart: the first is 0 and the second repeats the
            // period of the setup.
            EXPECT_EQ(word(0), 0u);
            EXPECT_EQ(word(1), 777u);
            for (std::uint32_t k = 2; k < 54; ++k)
                ASSERT_EQ(word(k), c(k)) << "sample " << i << " counter " << k;
            // The last word is computed from other counters and not stored in the chart. The sum
            // is formed in 32 bits and wraps like the board's word does.
            EXPECT_EQ(word(54), c(19) + c(25) + c(26) + c(27) + c(28) + c(29) + c(30) + c(31) - c(34));
        }
    }
    // One timer: three ticks of about a second lie between the reports.
    EXPECT_GE(times[1] - times[0], 2500u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {16, 0}));
    // Reports may still arrive between the halt and its answer, so the test waits for the status
    // command and does not take the next message.
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_STATISTICS_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 2u);
}

// ---- protocol checker ----

class CheckerBoard : public WireBoard {
protected:
    // Enables every rule; the checker answers "cleared".
    void SelectAll(std::uint8_t count)
    {
        // One count byte, then that many rule bytes with all their bits set. The tests use 6 rule
        // bytes on PCI and 8 on VME.
        std::vector<std::uint8_t> payload(1 + count, 0xFF);
        payload[0] = count;
        ASSERT_TRUE(client_.Send(HOST_CMD_PCHK_SELECT, payload));
        ReceivedMessage m;
        ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
        EXPECT_EQ(Le32(m.payload, 0), 3u);
    }
};

TEST_F(CheckerBoard, CheckerReplaysTheSampleRows)
{
    // Each line is one step of the replay and lists the rules that it violates.
    simtest::WriteText(folder_, "PCI/PCI.pcs", "3 12\n47\n");
    StartBoard(1);
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_PCHK_STATUS).payload, 0), 2u);
    SelectAll(6);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {4, 0}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
    // The run is answered with 0, and the first violation then moves the state to 1 before its 406
    // message arrives.
    EXPECT_EQ(Le32(m.payload, 0), 0u);
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 1u);
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_406, &m, simtest::kReplyWait));
    const std::uint64_t first = plat::GetTickCount64();
    // The first byte is the number of rule bytes. Rule n is bit n % 8 of rule byte n / 8: rule 3
    // gives 0x08 in byte 0, and rule 12 gives 0x10 in byte 1.
    EXPECT_EQ(m.payload, (std::vector<std::uint8_t>{6, 0x08, 0x10, 0, 0, 0, 0}));
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_406, &m, simtest::kReplyWait));
    // The rows are played one after the other with a pause between them. The limit of 800 ms
    // leaves room for a late arrival of the first message.
    EXPECT_GE(plat::GetTickCount64() - first, 800u);
    // The violations add up: rules 3 and 12 from the first row stay set, and rule 47 adds bit 7 of
    // rule byte 5.
    EXPECT_EQ(m.payload, (std::vector<std::uint8_t>{6, 0x08, 0x10, 0, 0, 0, 0x80}));
    // The query answers the stored flags and changes nothing.
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_PCHK_SETUP, {0xFFFFFFFFu}).payload, 0), 0u);
    EXPECT_EQ(Le32(client_.Request(HOST_CMD_PCHK_STATUS).payload, 0), 1u);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_HALT, {4, 0}));
    // The halt sends the violations once more before its status 2, so the 406 message is taken
    // first.
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_406, &m, simtest::kReplyWait));
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 2u);
}

TEST_F(CheckerBoard, CheckerWithoutSampleFileTriggersAtTheFirstPoll)
{
    StartBoard(3);
    // No sample file exists for this bus, so the violations do not come from rows. VME has 8 rule
    // bytes, and with the count byte the message is 9 bytes long.
    SelectAll(8);
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {4, 0}));
    ReceivedMessage m;
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 0u);
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_STATUS, &m, simtest::kReplyWait));
    EXPECT_EQ(Le32(m.payload, 0), 1u);
    ASSERT_TRUE(client_.WaitFor(HOST_CMD_PCHK_406, &m, simtest::kReplyWait));
    ASSERT_EQ(m.payload.size(), 9u);
    for (int i = 1; i <= 8; ++i)
        EXPECT_NE(m.payload[i], 0) << i;   // one violation bit in every rule byte
}

// ---- the whole handshake over the wire ----

TEST_F(WireBoard, RunOfAllModulesKeepsTheHandshakeOrder)
{
    simtest::WriteText(folder_, "PCI/PCI.pcs", "3\n");
    simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 200);
    StartBoard(1);
    ASSERT_TRUE(client_.Send(HOST_CMD_STATISTICS_SETUP, StatisticsSetup(100, 1, 1)));
    ASSERT_EQ(SendSetup(simtest::SetupImage(1, 1000, 499)), 0u);
    // 0x15 is 16 + 4 + 1: statistics, checker and analyzer start from one request.
    ASSERT_TRUE(client_.SendWords(HOST_CMD_RUN, {0x15, 0}));
    std::vector<std::uint16_t> order;
    ReceivedMessage m;
    while (client_.Receive(&m, simtest::kReplyWait) == plughost::ReceiveResult::Ok) {
        // Each status becomes one number, command times ten plus state, so that a single
        // comparison checks both the order and the values: 2023 is state 3 of command 202. This
        // needs states below 10.
        if (m.command == HOST_CMD_PCHK_STATUS || m.command == HOST_CMD_ANALYZER_STATUS ||
            m.command == HOST_CMD_STATISTICS_STATUS)
            order.push_back(static_cast<std::uint16_t>(m.command * 10 + Le32(m.payload, 0)));
        // The statistics answer is the last one expected. Reading on would only collect later
        // messages of the running modules.
        if (m.command == HOST_CMD_STATISTICS_STATUS)
            break;
    }
    // The checker's run answer comes before the analyzer's states, and the
    // statistics module starts after them.
    EXPECT_EQ(order, (std::vector<std::uint16_t>{4010, 2021, 2022, 2023, 6010}));
}

// ---- bad input ----

TEST_F(WireBoard, BadTraceFilesMakeTheRunReportEmpty)
{
    const auto script = simdata::BuildTraceScript(simdata::kPci, 1, 50, 300);
    const auto good = simdata::TraceFileImage(script);
    // A broken image and the depth of the setup sent with it. Most rows spoil the file; the last
    // one keeps it intact and sets the depth to 0.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> image;
        std::uint32_t depth;
    };
    std::vector<Case> cases;
    // The header is 242 bytes long, so 200 bytes end inside it.
    cases.push_back({"truncated header", std::vector<std::uint8_t>(good.begin(), good.begin() + 200), 1000});
    auto wide = good;
    // Changes only the sample width and leaves the records as they are; a valid trace has 32 here.
    qb::comm::WriteLe32(wide.data() + 98 + 12, 64);
    cases.push_back({"sample width 64", wide, 1000});
    // The 300 records take 40 bytes each. The image is cut 20 bytes into the last one, so its
    // header promises more than the file holds.
    cases.push_back({"short records", std::vector<std::uint8_t>(good.begin(), good.begin() + 242 + 40 * 299 + 20), 1000});
    auto empty = good;
    // First 5 and last 3 give a count of 3 - 5 + 1 = -1, which is a huge number when taken as
    // unsigned.
    qb::comm::WriteLe32(empty.data() + 50, 5);
    qb::comm::WriteLe32(empty.data() + 54, 3);   // last below first: a count the file cannot hold
    cases.push_back({"last below first", empty, 1000});
    cases.push_back({"depth 0", good, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, set before StartBoard because the board receives the path
        // when it starts.
        folder_ = simtest::MakeDataFolder();
        simtest::WriteBytes(folder_, "PCI/pci_standard_50.trc", c.image);
        StartBoard(1);
        ASSERT_EQ(SendSetup(simtest::SetupImage(1, c.depth, c.depth ? 499 : 0)), 0u);
        last_ = 0;
        expected_ = 2;
        const auto all = RunAndCollect(1);
        EXPECT_EQ(StatusValues(all, HOST_CMD_ANALYZER_STATUS), (std::vector<std::uint32_t>{0, 0}));
        EXPECT_EQ(client_.Request(HOST_CMD_TRACE_305, {0, 10}).payload.size(), 16u);
        // The next case starts another board on the same port, so this one must be gone first.
        // Clearing sim_ keeps TearDown from deleting it again.
        client_.Close();
        sim_->Stop();
        delete sim_;
        sim_ = nullptr;
    }
}

TEST_F(WireBoard, SetupImageCutAtEveryOffsetIsRefused)
{
    StartBoard(1);
    // The image holds every kind of part: 40 bytes of header, 400 of patterns, 12 of extra words,
    // then states of 124 and 84 bytes. That makes 660 bytes, so the loop tries the lengths 0 to
    // 659 and cuts inside each part.
    const auto image = simtest::SetupImage(1, 1000, 499, {{18, {1, 0}}, {3, {0}}}, 1, 3);
    for (std::size_t length = 0; length < image.size(); ++length) {
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(SendSetup(cut), 1u) << length;
    }
    // The whole image is still taken after all the refusals, which shows that the cuts and not its
    // contents were the reason.
    EXPECT_EQ(SendSetup(image), 0u);
}

TEST_F(WireBoard, ShortRequestsChangeNothing)
{
    simtest::WriteTrace(folder_, simdata::kPci, 1, 50, 200);
    StartBoard(1);
    ASSERT_EQ(SendSetup(simtest::SetupImage(1, 1000, 499)), 0u);
    RunAndCollect(1);
    // One word where 305 needs two. None of the short requests here may be answered.
    ASSERT_TRUE(client_.Send(HOST_CMD_TRACE_305, {1, 0, 0, 0}));
    ASSERT_TRUE(client_.Send(HOST_CMD_TRACE_315, {}));
    ASSERT_TRUE(client_.Send(HOST_CMD_TRACE_SEARCH, std::vector<std::uint8_t>(20, 0)));
    // 35 bytes end one short of the word at byte 32, which announces the pattern blocks.
    ASSERT_TRUE(client_.Send(HOST_CMD_TRACE_307, std::vector<std::uint8_t>(35, 0)));
    std::vector<std::uint8_t> announced(68, 0);
    announced[32] = 2;   // two pattern blocks that are not there
    ASSERT_TRUE(client_.Send(HOST_CMD_TRACE_EDGE_SEARCH, announced));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_ANALYZER_STATUS, {}));
    ReceivedMessage m;
    // Receive and not WaitFor: the very next message must be the status answer, so a reply to one
    // of the short requests would fail the check here instead of being passed over.
    ASSERT_EQ(client_.Receive(&m, simtest::kReplyWait), plughost::ReceiveResult::Ok);
    EXPECT_EQ(m.command, HOST_CMD_ANALYZER_STATUS);
    EXPECT_EQ(Le32(m.payload, 0), 3u);
    // A rule selection without its bytes neither answers nor enables.
    ASSERT_TRUE(client_.Send(HOST_CMD_PCHK_SELECT, {6, 0xFF, 0xFF}));
    ASSERT_TRUE(client_.SendWords(HOST_CMD_PCHK_STATUS, {}));
    ASSERT_EQ(client_.Receive(&m, simtest::kReplyWait), plughost::ReceiveResult::Ok);
    EXPECT_EQ(m.command, HOST_CMD_PCHK_STATUS);
    EXPECT_EQ(Le32(m.payload, 0), 2u);
}

} // namespace

namespace {

// A debug memory access request: the monitor's six words, then data.
std::vector<std::uint8_t> DebugRequest(std::uint32_t operation, std::uint32_t address, std::uint32_t count,
                                       std::vector<std::uint8_t> data = {})
{
    // The words are written low byte first. The replies have the same 24-byte head, with the
    // status in word 0, the address in word 3, the byte count in word 4 and the data behind it.
    std::vector<std::uint8_t> r;
    for (std::uint32_t w : {0u, 4u, operation, address, count, 1u})
        for (int i = 0; i < 4; ++i)
            r.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    r.insert(r.end(), data.begin(), data.end());
    return r;
}

} // namespace

// The debug monitor's messages on the 25x, answered from the board's
// memories: its RAM written, filled and read back, the sequencer memory
// holding the downloaded program, the trace memory holding the run's
// samples, the raw trace read-out of the same samples block by block, the
// prompt request echoed, and every address outside the memories failing.
TEST_F(WireBoard, DebugMonitorMessagesAreAnsweredFromTheBoardsMemories)
{
    const simdata::TraceScript recorded = simtest::WriteTrace(folder_, simdata::kPci, 2, 50, 2500);
    const std::uint32_t depth = 3000;   // 96000 bytes: two blocks of the raw trace
    // Word 1499 of depth 3000 puts the trigger at sample 1500. The 2500 records are too few for
    // the depth, so some of them are played twice.
    const simdata::TraceScript played = simtest::PlayedTrace(recorded, depth, simtest::SetupTrigger(depth, 1499));
    StartBoard(1);
    // Before a run there is no trace: the raw trace header announces none.
    {
        // 0xFFFFFFFF asks for the header; other values are block numbers.
        const ReceivedMessage header = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
        ASSERT_EQ(header.payload.size(), 256u);
        EXPECT_EQ(std::string(header.payload.begin(), header.payload.begin() + 16), "Raw Trace Memory");
        EXPECT_EQ(Le32(header.payload, 72) + Le32(header.payload, 100), 0u);
    }
    // The first state has two transitions, to 1 and back to 0, and the second has one to itself.
    // The sequencer memory is checked against these targets further down.
    simtest::SeqState first;
    first.targets = {1, 0};
    simtest::SeqState second;
    second.targets = {1};
    ASSERT_EQ(SendSetup(simtest::SetupImage(2, depth, 1499, {first, second})), 0u);
    RunAndCollect(1);

    const auto access = [this](std::vector<std::uint8_t> request) {
        return client_.RequestBytes(HOST_CMD_DEBUG_MEMORY_ACCESS, request).payload;
    };
    // The prompt request comes back as it went.
    EXPECT_EQ(access(DebugRequest(5, 0, 0)), DebugRequest(5, 0, 0));
    // RAM: a write of four bytes, a fill of 16, read back.
    std::vector<std::uint8_t> reply = access(DebugRequest(2, 0x200, 4, {0x11, 0x22, 0x33, 0x44}));
    ASSERT_EQ(reply.size(), 24u);
    EXPECT_NE(Le32(reply, 0), 0u);
    EXPECT_EQ(Le32(reply, 16), 4u);
    // The count is in bytes and the four data bytes are repeated, so 16 bytes hold the pattern
    // four times.
    reply = access(DebugRequest(3, 0x300, 16, {0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_NE(Le32(reply, 0), 0u);
    // The read starts 4 bytes before the written word and ends 4 bytes behind the fill: 0x1FC +
    // 0x118 = 0x314. Address 0x200 is therefore at data offset 4, and 0x300 at 0x104.
    reply = access(DebugRequest(1, 0x1FC, 0x118));
    // The size must be asserted here, because the fill pattern read as a word equals the value
    // Le32 returns for a short reply.
    ASSERT_EQ(reply.size(), 24u + 0x118);
    EXPECT_NE(Le32(reply, 0), 0u);
    EXPECT_EQ(Le32(reply, 1 * 4), 4u);
    EXPECT_EQ(Le32(reply, 3 * 4), 0x1FCu);
    EXPECT_EQ(Le32(reply, 4 * 4), 0x118u);
    EXPECT_EQ(Le32(reply, 24 + 4), 0x44332211u);
    for (std::size_t at = 24 + 0x104; at < 24 + 0x114; at += 4)
        EXPECT_EQ(Le32(reply, at), 0xDEADBEEFu) << at;
    // The word at 0x310, just behind the fill, is still 0, so the fill did not run on.
    EXPECT_EQ(Le32(reply, 24 + 0x114), 0u);
    // The sequencer memory: each state's transitions from 0x800, target in bits 6-9, bit 5 set.
    reply = access(DebugRequest(1, 0x10C00800, 12));
    ASSERT_EQ(reply.size(), 36u);
    // Target 1 shifted to bit 6 is 0x40, and with bit 5 the word is 0x60. A target of 0 leaves
    // 0x20, which tells it apart from an unused transition.
    EXPECT_EQ(Le32(reply, 24), (1u << 6) | 0x20u);
    EXPECT_EQ(Le32(reply, 28), 0x20u);   // back to state 0
    EXPECT_EQ(Le32(reply, 32), 0u);      // no third transition
    // The second state's transitions lie 0x1000 behind the first one's.
    reply = access(DebugRequest(1, 0x10C01800, 4));
    EXPECT_EQ(Le32(reply, 24), (1u << 6) | 0x20u);
    // The trace memory: sample p at 0x10000000 + 32 p, from inside a sample too.
    for (std::uint32_t p : {0u, 7u, depth - 1}) {
        reply = access(DebugRequest(1, 0x10000000 + 32 * p, 32));
        ASSERT_EQ(reply.size(), 56u) << p;
        EXPECT_EQ(0, std::memcmp(reply.data() + 24, played.samples[p].data(), 32)) << p;
    }
    // Starts at byte 20 of sample 9, so the 24 bytes are the last 12 of that sample and the first
    // 12 of sample 10.
    reply = access(DebugRequest(1, 0x10000000 + 32 * 9 + 20, 24));
    ASSERT_EQ(reply.size(), 48u);
    EXPECT_EQ(0, std::memcmp(reply.data() + 24, played.samples[9].data() + 20, 12));
    EXPECT_EQ(0, std::memcmp(reply.data() + 36, played.samples[10].data(), 12));
    // Failures: status 0 and nothing moved.
    const struct {
        // Two rows begin at a valid address and run over an end: 0xFFFF0 + 0x20 passes 0x100000,
        // and 0x10C0FFF0 + 0x20 passes 0x10C10000. An access that fits only in part must fail as a
        // whole.
        std::uint32_t operation, address, count;
        const char* what;
    } failing[] = {
        {1, 0x20000000, 16, "no memory there"},
        {1, 0x000FFFF0, 0x20, "past the RAM's end"},
        {1, 0x10000000 + 32 * depth, 32, "past the trace"},
        {2, 0x10000000, 4, "a write into the trace"},
        {3, 0x10C0FFF0, 0x20, "a fill past the sequencer memory"},
        {2, 0x400, 8, "a write without its data"},
    };
    for (const auto& f : failing) {
        // Only the write into the trace gets its four bytes, so it fails because of its address.
        // The write of 8 bytes is sent without data and fails for that reason.
        reply = access(DebugRequest(f.operation, f.address, f.count, f.operation == 2 && f.count == 4
                                                                        ? std::vector<std::uint8_t>{1, 2, 3, 4}
                                                                        : std::vector<std::uint8_t>{}));
        ASSERT_EQ(reply.size(), 24u) << f.what;
        EXPECT_EQ(Le32(reply, 0), 0u) << f.what;
        EXPECT_EQ(Le32(reply, 16), 0u) << f.what;
        // The reply still names the address asked for, although the count is 0.
        EXPECT_EQ(Le32(reply, 12), f.address) << f.what;
    }

    // The raw trace: the header with the trace's bytes, then the samples block by block.
    const ReceivedMessage header = client_.Request(HOST_CMD_READ_RAW_TRACE, {0xFFFFFFFF});
    ASSERT_EQ(header.payload.size(), 256u);
    // 32 * 3000 = 96000 bytes. The block size at byte 108 is 65536, so block 0 is full and block 1
    // holds the remaining 30464 bytes.
    EXPECT_EQ(Le32(header.payload, 72), 32 * depth);
    EXPECT_EQ(Le32(header.payload, 100), 0u);
    EXPECT_EQ(Le32(header.payload, 104), 0u);
    EXPECT_EQ(Le32(header.payload, 108), 0x10000u);
    std::vector<std::uint8_t> raw;
    for (std::uint32_t block = 0; block < 2; ++block) {
        const ReceivedMessage m = client_.Request(HOST_CMD_READ_RAW_TRACE, {block});
        EXPECT_EQ(m.payload.size(), block == 0 ? 0x10000u : 32 * depth - 0x10000u) << block;
        raw.insert(raw.end(), m.payload.begin(), m.payload.end());
    }
    ASSERT_EQ(raw.size(), 32ull * depth);
    for (std::uint32_t p = 0; p < depth; ++p)
        ASSERT_EQ(0, std::memcmp(raw.data() + 32 * p, played.samples[p].data(), 32)) << p;
    // Block 2 lies behind the end of the trace. It is answered, but with no bytes.
    EXPECT_TRUE(client_.Request(HOST_CMD_READ_RAW_TRACE, {2}).payload.empty());
}
