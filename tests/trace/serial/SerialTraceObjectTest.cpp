// The serial trace object: opening golden .str files through it (READY
// with the link width, LOADED after the worker's per-block layer build,
// packets and layer lines as the whole-file build gives them, columns bound
// by packet type, reads during the build), the refusals of opening, the header
// setters, bookmarks, the save checks and their texts (a file opened
// read-only, a save asked during an upload), the capture times and stamps
// of an upload, trace templates,
// and a trace whose worker did not start.
#include "SerialTraceTestSource.h"
#include "SerialUploadSupport.h"
#include "platform/Archive.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/CTraceCacheWorker.h"
#include "trace/CTraceField.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCheckSource.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTracePacketRecords.h"
#include "trace/serial/CLinkTimeLineWorker.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace tracetest;

class SerialPromptRecorder : public ISequencerPrompt {
public:
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Stands in for the save job: counts its runs and reports like one.
class SerialTestJob : public CTraceJob {
public:
    SerialTestJob(CSerialTraceCache& cache, std::atomic<int>& runs) : cache_(cache), runs_(runs) {}
    void Run() override
    {
        ++runs_;
        cache_.PostTraceMessage(IsAborted() ? WM_TRACE_SAVE_ABORTED : WM_TRACE_SAVE_DONE, 1);
    }

private:
    CSerialTraceCache& cache_;
    std::atomic<int>& runs_;
};

struct SerialObject : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    TestDocument doc;
    SerialPromptRecorder prompt;
    std::atomic<int> saveRuns{0};
    std::vector<CSerialTraceSaveRequest> saveRequests;
    std::unique_ptr<CSerialTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        CTraceCacheWorker::ResetLastPostedLoadPercentForTesting();
        ISequencerPrompt::Install(&prompt);
        CSerialTrace::SetSaveJobMaker([this](CSerialTrace& t, const CSerialTraceSaveRequest& r) {
            saveRequests.push_back(r);
            return std::make_unique<SerialTestJob>(t.GetCache(), saveRuns);
        });
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override
    {
        trace.reset();
        CSerialTrace::SetSaveJobMaker(nullptr);
        ISequencerPrompt::Install(nullptr);
    }
    std::string Write(const qbtest::GoldenSerialTrace& t, const std::string& name = "golden.str")
    {
        const std::string path = folder.path + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        return path;
    }
    bool WaitNote(std::uint32_t id, int count = 1)
    {
        return WaitFor(rec, [&] { return rec.Count(id) >= count; });
    }
    // The trace's layer lines (link, split, data) equal the whole-file
    // build's of the same file.
    void ExpectWholeFileLayers(const qbtest::GoldenSerialTrace& golden)
    {
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        // (a copy: the trace holds its file denying others' writes)
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(Write(golden, "copy.str"))) << reader.GetErrorText();
        CSerialTraceLayers whole;
        whole.Reset(reader.GetHeader(), reader.GetBlocks());
        std::string error;
        ASSERT_TRUE(whole.RebuildLayers(reader, nullptr, error)) << error;
        auto expectLayer = [&](const std::vector<_SerialRemap_T>& layer, int kind) {
            for (std::uint32_t line = 0; line < layer.size() + 2; ++line) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << " line " << line);
                CSerialTraceCache::PacketData data;
                const bool read = trace->GetPacketData(line, kind, buffer.data(), data);
                EXPECT_EQ(read, line < layer.size() && layer[line].Packet >= 0);
                if (read) {
                    EXPECT_EQ(data.layer, layer[line].Layer);
                    EXPECT_EQ(data.kind, golden.packets[std::size_t(layer[line].Packet)].kind);
                }
            }
        };
        expectLayer(whole.GetLinkLayer(), CSerialTraceCache::kLinkLine);
        expectLayer(whole.GetSplitLayer(), CSerialTraceCache::kSplitLine);
        ASSERT_FALSE(whole.GetDataView().empty());
        for (std::uint32_t line = 0; line < whole.GetDataView().size() + 2; ++line) {
            SCOPED_TRACE(testing::Message() << "data line " << line);
            CSerialTraceCache::PacketData data;
            const std::uint32_t packet = line < whole.GetDataView().size() ? whole.GetDataView()[line] : 0xFFFFFFFFu;
            EXPECT_EQ(trace->GetPacketData(line, CSerialTraceCache::kDataLine, buffer.data(), data),
                      packet != 0xFFFFFFFFu);
            if (packet != 0xFFFFFFFFu) {
                EXPECT_EQ(data.layer, 0);
                EXPECT_EQ(data.kind, golden.packets[packet].kind);
            }
        }
    }
    std::string OpenGolden(const qbtest::GoldenSerialTrace& t)
    {
        const std::string path = Write(t);
        EXPECT_TRUE(trace->OpenFile(path));
        EXPECT_TRUE(WaitNote(WM_TRACE_LOADED));
        return path;
    }
};

TEST_F(SerialObject, OpeningAGoldenFilePostsReadyThenLoadedAndServesItsPackets)
{
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(20);
    qbtest::GiveBlockLineCounts(golden);
    const std::string path = Write(golden);
    ASSERT_TRUE(trace->OpenFile(path));
    // READY comes from the opening itself, with the link width.
    rec.Pump();
    const Note* ready = rec.Last(WM_TRACE_READY);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->wParam, golden.linkWidth);
    EXPECT_EQ(ready->traceId, trace->GetTraceId());
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    EXPECT_EQ(rec.Sequence(), (std::vector<std::uint32_t>{WM_TRACE_READY, WM_TRACE_LOADED}));
    EXPECT_EQ(rec.Last(WM_TRACE_LOADED)->traceId, trace->GetTraceId());   // the view takes it too
    EXPECT_TRUE(trace->IsComplete());
    EXPECT_FALSE(trace->IsTemporaryFile());
    EXPECT_EQ(trace->GetPath(), path);

    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    for (std::uint32_t i = 0; i < golden.packets.size(); ++i) {
        SCOPED_TRACE(i);
        CSerialTraceCache::PacketData data;
        ASSERT_TRUE(trace->GetPacketData(i, CSerialTraceCache::kPacketIndex, buffer.data(), data));
        const auto record = qbtest::GoldenSerialRecordBytes(golden.packets[i]);
        ASSERT_EQ(data.recordLength, record.size());
        EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin()));
        EXPECT_EQ(data.kind, golden.packets[i].kind);
        EXPECT_EQ(data.link.LinkDistance, golden.packets[i].linkDistance);
        EXPECT_EQ(data.symbolCount, record.size() * 8 / 10 - 8);
        EXPECT_TRUE(trace->IsPacketAvailable(i));
    }
    CSerialTraceCache::PacketData none;
    EXPECT_FALSE(trace->GetPacketData(std::uint32_t(golden.packets.size()), 0, buffer.data(), none));

    // Layer lines as the whole-file build gives them.
    ExpectWholeFileLayers(golden);

    // The tail's bookmarks (relative), mnemonics, names and run words.
    std::vector<std::uint32_t> list;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(trace->GetBookmarks(0, list, texts));
    EXPECT_EQ(list, (std::vector<std::uint32_t>{2, 4}));
    EXPECT_EQ(texts[4], "completion");
    ASSERT_EQ(trace->GetAddrMnemonics().size(), 1u);
    std::string first, second;
    EXPECT_TRUE(trace->GetFileNames(first, second));
    EXPECT_EQ(first, "run.qas");
    EXPECT_EQ(second, "run.qsq");
    std::uint32_t sub = 0, seq = 0, events = 0;
    EXPECT_NE(trace->GetRunInfo(sub, seq, events), nullptr);
    EXPECT_EQ(sub, 1u);
    EXPECT_EQ(seq, 2u);
    EXPECT_EQ(events, 7u);
    // The lane view answers (its lines are the lane view's own tests).
    EXPECT_EQ(trace->GetLaneLine(-5), SerialLaneLine_T{});
}

// The worker builds an opened file's layers block by block, the view's
// block first: whatever the blocks and the view position, the lines equal
// the whole-file build's once LOADED came.
TEST_F(SerialObject, OpenedFilesBuildTheirLayersBlockByBlockAsTheWholeFileBuild)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> lasts;   // block ends (packet indexes)
        std::uint32_t viewPosition;         // packet index
    };
    const std::vector<Case> cases = {
        {"one block", {8}, 0},
        {"the completion's block first", {2, 5, 8}, 4},
        {"every packet a block", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
        {"every packet a block, the view's the last", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 8},
        {"a view position past the trace: the last block first", {3, 8}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(20);
        golden.blocks.clear();
        for (std::uint32_t last : c.lasts)
            golden.blocks.push_back({golden.firstSaved + last});
        golden.viewPosition = golden.firstSaved + c.viewPosition;
        qbtest::GiveBlockLineCounts(golden);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        rec.notes.clear();
        ASSERT_TRUE(trace->OpenFile(Write(golden, std::string(c.name) + ".str")));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
        ExpectWholeFileLayers(golden);
    }
}

// A file of more packets than one stretch of the packet table check (and
// of several blocks) loads, and its last packet reads.
TEST_F(SerialObject, AFileOfManyBlocksLoads)
{
    const std::string path = folder.path + "big.str";
    constexpr std::uint32_t kPackets = 10000;
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, kPackets, 5000));
    ASSERT_TRUE(trace->OpenFile(path));
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) + rec.Count(WM_TRACE_LOAD_FAILED) > 0; }));
    ASSERT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0) << rec.Last(WM_TRACE_LOAD_FAILED)->text;
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    CSerialTraceCache::PacketData data;
    EXPECT_TRUE(trace->GetPacketData(kPackets - 1, CSerialTraceCache::kPacketIndex, buffer.data(), data));
    EXPECT_TRUE(trace->GetPacketData(kPackets - 1, CSerialTraceCache::kLinkLine, buffer.data(), data));
    EXPECT_FALSE(trace->GetPacketData(kPackets, CSerialTraceCache::kLinkLine, buffer.data(), data));
}

// The view reads packets, layer lines and lane lines while the worker
// builds an opened file's layers, and a trace closes during its build.
TEST_F(SerialObject, ReadsDuringTheFileBuildAndAClosingTraceAreSafe)
{
    const std::string path = folder.path + "build.str";
    constexpr std::uint32_t kPackets = 100000;
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, kPackets, 64));
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    std::uint32_t seed = 1;
    auto readSome = [&] {
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            CSerialTraceCache::PacketData data;
            const std::uint32_t p = (seed >> 8) % (2 * kPackets);
            if (trace->GetPacketData(p, int(seed % 4), buffer.data(), data)) {
                EXPECT_LE(data.recordLength, buffer.size());
            }
            trace->GetLaneLine(std::int64_t((seed >> 4) % (2 * kPackets + 8)) - 4);
            trace->IsPacketAvailable(p);
        }
    };
    ASSERT_TRUE(trace->OpenFile(path));
    // (the views read without a pause here, so the check takes its turn once
    // per block: under ThreadSanitizer that is about 30 s)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (rec.Count(WM_TRACE_LOADED) == 0 && std::chrono::steady_clock::now() < deadline) {
        readSome();
        rec.Pump();
    }
    ASSERT_EQ(rec.Count(WM_TRACE_LOADED), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);

    trace = std::make_unique<CSerialTrace>(&rec.bus);
    trace->SetDocument(&doc);
    rec.notes.clear();
    ASSERT_TRUE(trace->OpenFile(path));
    readSome();
    trace.reset();
    rec.Pump();
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    EXPECT_TRUE(std::filesystem::exists(path));   // an opened file stays
}

// An opened file's rows are all there at once (its blocks placed when read);
// its background check, held for the first screen, runs only once released,
// or once the hold's wait ran out when nobody releases it, or while a view
// pauses before its first reading (the hold standing all along; not when
// the check in the pause is turned off): the trace is complete after it.
TEST_F(SerialObject, AHeldCheckWaitsUntilReleasedOrItsWaitRanOutWhileEveryRowIsThere)
{
    struct Case {
        const char* name;
        int waitMs;
        bool release;
        bool viewPausing;
        bool checkInPause;
    };
    const Case cases[] = {{"released", 60000, true, false, true},
                          {"wait ran out", 100, false, false, true},
                          {"a view pausing", 60000, false, true, true},
                          {"a view pausing, no check in its pause", 60000, true, true, false}};
    const std::string path = folder.path + "held.str";
    constexpr std::uint32_t kPackets = 4096, kBlock = 64;
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, kPackets, kBlock, true));
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSerialTraceCache::SetFirstScreenWaitForTesting(c.waitMs);
        CSerialTraceCache::SetCheckInViewPauseForTesting(c.checkInPause);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        rec.notes.clear();
        trace->HoldBuildForFirstScreen();
        ASSERT_TRUE(trace->OpenFile(path));
        ASSERT_TRUE(WaitNote(WM_TRACE_READY));
        if (c.viewPausing)
            trace->SetViewPausing(true);
        EXPECT_EQ(trace->GetDataRowCount(), kPackets);
        const std::uint32_t rows = kPackets;
        auto builtRows = [&] {
            std::uint32_t built = 0;
            for (std::uint32_t r = 0; r < rows; ++r)
                built += trace->GetDataRowPacket(r) >= 0 ? 1 : 0;
            return built;
        };
        if (c.release) {
            // Held: every row there, the last one first, and no check done.
            CSerialTraceCache::PacketData data;
            EXPECT_TRUE(trace->GetPacketData(rows - 1, CSerialTraceCache::kDataLine, buffer.data(), data));
            EXPECT_EQ(builtRows(), rows);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
            while (std::chrono::steady_clock::now() < until)
                rec.Pump();
            EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
            EXPECT_FALSE(trace->IsComplete());
            EXPECT_TRUE(trace->GetCache().IsBuildHeld());
            trace->ReleaseBuild();
        }
        ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
        EXPECT_TRUE(trace->IsComplete());
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
        EXPECT_EQ(builtRows(), rows);
        // (checked in the view's pause: the hold stands until released)
        EXPECT_EQ(trace->GetCache().IsBuildHeld(), c.viewPausing && c.checkInPause);
    }
    CSerialTraceCache::SetFirstScreenWaitForTesting(0);
    CSerialTraceCache::SetCheckInViewPauseForTesting(true);
}

// Opened columns bind by their packet type: a name the type knows to its
// own definition, another to the type's "EXT0", on type 24 to "LinkChange".
TEST_F(SerialObject, OpenedColumnsBindByTheirPacketType)
{
    struct Case {
        std::uint32_t view, type;
        const char* stored;
        const char* bound;   // the type's definition of this name
    };
    const std::vector<Case> cases = {
        {1, 22, "Start", "Start"},       // the ordered-set start, not the TLP one
        {1, 2, "Start", "Start"},
        {1, 24, "Unknown", "LinkChange"},
        {1, 24, "LinkChange", "LinkChange"},
        {1, 5, "Unknown", "EXT0"},
    };
    qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    for (const Case& c : cases)
        golden.columns[c.view * 41 + c.type].push_back({c.stored, 2, 1});
    OpenGolden(golden);
    CModelDefinition* model = trace->GetCache().GetModelDefinition();
    ASSERT_NE(model, nullptr);
    const int mode = static_cast<int>(golden.samplingMode);
    trace->GetCache().Lock();
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> next;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " type " << c.type << " " << c.stored);
        CFieldDefinition* expected = model->FindFieldDefinition(int(c.view), mode, c.bound, int(c.type));
        ASSERT_NE(expected, nullptr);
        CTraceColumnSet* set = trace->GetCache().GetPacketFields(c.view, c.type);
        ASSERT_NE(set, nullptr);
        const std::size_t at = next[{c.view, c.type}]++;
        ASSERT_LT(at, set->GetColumns().size());
        EXPECT_EQ(set->GetColumns()[at]->GetDefinition(), expected);
    }
    // The two "Start" definitions differ (the binding is by type).
    EXPECT_NE(model->FindFieldDefinition(1, mode, "Start", 22), model->FindFieldDefinition(1, mode, "Start", 2));
    trace->GetCache().Unlock();
}

TEST_F(SerialObject, OpeningRefusesWithTheTextAndLParamOne)
{
    struct Case {
        const char* name;
        std::function<std::string()> path;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no name", [] { return std::string(); }, "File name is empty"},
        {"missing", [this] { return folder.path + "none.str"; },
         "File " + folder.path + "none.str does not exist"},
        {"link width 0",
         [this] {
             qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
             t.linkWidth = 0;
             return Write(t, "w0.str");
         },
         serialfile::kLinkWidthText},
        {"version 5",
         [this] {
             qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
             t.major = 5;
             return Write(t, "v5.str");
         },
         "The trace file version is not compatible with this version of Quorbit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        rec.notes.clear();
        const std::string path = c.path();
        // An empty name is not even passed on (the object's own check).
        if (path.empty()) {
            EXPECT_FALSE(trace->GetCache().OpenFile(path));
        } else {
            EXPECT_FALSE(trace->OpenFile(path));
        }
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, c.text);
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 1);
        EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
        EXPECT_TRUE(trace->IsFailed());
    }
}

TEST_F(SerialObject, DecreasingOffsetsFailAfterReady)
{
    qbtest::GoldenSerialTrace t = qbtest::MakeGoldenSerialTrace();
    t.packets[5].offset = 511;   // back to the first record
    ASSERT_TRUE(trace->OpenFile(Write(t)));
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, "The trace file's packet table is not in file order");
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
    // What was read stays readable; the damaged record gives nothing.
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    CSerialTraceCache::PacketData data;
    EXPECT_TRUE(trace->GetPacketData(0, 0, buffer.data(), data));
    EXPECT_FALSE(trace->GetPacketData(4, 0, buffer.data(), data));
}

// A file of many blocks (checked a batch of blocks at a time, by two
// threads) refuses a packet table offset that goes back wherever it is:
// the first block, a block of the first half of a batch, one of its
// second half, the last block; intact, it loads. (Each block's check
// reads 256 entries past it: the damaged packets lie farther than that
// from the block before, so only their own block sees them.)
TEST_F(SerialObject, DecreasingOffsetsOfAFileOfManyBlocksFailWhereverTheyAre)
{
    constexpr std::uint32_t kBlock = 300;
    constexpr std::uint32_t kPackets = 200 * kBlock;
    struct Case {
        const char* name;
        std::int64_t packet;   // the packet whose Offset goes back to 0; -1: none
    };
    const std::vector<Case> cases = {
        {"intact", -1},
        {"block 0", 290},
        {"block 3, the first half of the first batch", 3 * kBlock + 290},
        {"block 20, its second half", 20 * kBlock + 290},
        {"block 50, the second batch's second half", 50 * kBlock + 299},
        {"the last block's last packet", kPackets - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.path + "many" + std::to_string(c.packet + 1) + ".str";
        ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, kPackets, kBlock));
        std::uint64_t table = 0;
        {
            CSerialTraceFileReader reader;
            ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
            ASSERT_EQ(reader.GetBlocks().size(), 200u);
            table = reader.GetPacketTable().GetOffset();
        }
        if (c.packet >= 0) {
            // (the Offset field: bytes 2-5 of the packet's table entry)
            std::FILE* f = std::fopen(path.c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            const std::uint8_t zero[4] = {};
            ASSERT_EQ(std::fseek(f, long(table + std::uint64_t(c.packet) * _SerialTracePacketInfo::kSize + 2), SEEK_SET), 0);
            ASSERT_EQ(std::fwrite(zero, 1, 4, f), 4u);
            std::fclose(f);
        }
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        rec.notes.clear();
        ASSERT_TRUE(trace->OpenFile(path));
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) + rec.Count(WM_TRACE_LOAD_FAILED) > 0; }));
        if (c.packet < 0) {
            EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
            EXPECT_TRUE(trace->IsComplete());
            continue;
        }
        ASSERT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 1);
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, "The trace file's packet table is not in file order");
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 1);
        EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
        EXPECT_FALSE(trace->IsComplete());
    }
}

TEST_F(SerialObject, HeaderSettersWriteTheFieldsTheTraceInfoReports)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace(100));
    trace->SetViewType(3);
    trace->SetLayerType(2);
    SerialTraceInfo_T info = trace->GetTraceInfo();
    EXPECT_EQ(info.viewType, 3u);
    EXPECT_EQ(info.layerType, 2u);
    trace->SetLayerType(7);
    EXPECT_EQ(trace->GetTraceInfo().viewType, 3u);
    EXPECT_EQ(trace->GetTraceInfo().layerType, 7u);
    trace->SetDecodeFlags(0x30, 0x02);   // golden flags 7
    EXPECT_EQ(trace->GetTraceInfo().decodeFlags, (7u | 0x30) & ~0x02u);
    trace->SetViewPosition(5);
    EXPECT_EQ(trace->GetTraceInfo().viewIndex, 5u);
    EXPECT_EQ(trace->GetCache().GetHeader().GetViewPosition(), 105u);
    trace->SetZoomFactor(9);
    EXPECT_EQ(trace->GetTraceInfo().zoomFactor, 9u);
    info = trace->GetTraceInfo();
    EXPECT_EQ(info.firstSavedPacket, 100u);
    EXPECT_EQ(info.triggerIndex, 4u);
    EXPECT_EQ(info.triggerTimeLow, 123456789u);
    EXPECT_EQ(info.linkWidth, 4u);
    EXPECT_EQ(info.counters[47], 3u);
    EXPECT_EQ(info.trailing[15], 16u);

    std::uint8_t stamp[28];
    for (int i = 0; i < 28; ++i)
        stamp[i] = static_cast<std::uint8_t>(0xA0 + i);
    trace->SetTriggerStamp(stamp);
    const CSerialTraceFileHeader h = trace->GetCache().GetHeader();
    EXPECT_EQ(std::memcmp(h.Bytes() + serialfile::kOffTriggerStamp1, stamp, 18), 0);
    EXPECT_EQ(std::memcmp(h.Bytes() + serialfile::kOffTriggerStamp2, stamp + 18, 10), 0);
    trace->SetRunTime(0);   // 1970 in any local calendar near UTC
    const std::uint16_t year = serialfile::LoadU16(trace->GetCache().GetHeader().Bytes() + serialfile::kOffRunTime);
    EXPECT_TRUE(year == 1970 || year == 1969);
}

// GetTraceInfo gives every field of the header (the 328-byte record) for
// golden files at widths 1 and 8, one with NAKs.
TEST_F(SerialObject, TraceInfoGivesEveryHeaderField)
{
    static_assert(sizeof(SerialTraceInfo_T) == 328);
    struct Case {
        const char* name;
        qbtest::GoldenSerialTrace golden;
    };
    Case cases[] = {{"x1 with naks", qbtest::MakeGoldenSerialNakTrace(1, 300)},
                    {"x8", qbtest::MakeGoldenSerialTrace(40, 8)}};
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace& t = c.golden;
        t.minor = 1;
        t.triggerPosition = t.firstSaved + 2;
        t.triggerTimeTicks = 0x0000ABCD12345678ull;
        t.samplingPeriod = 2500;
        t.samplingMode = 1;
        t.triggered = 1;
        t.scramblingType = 1;
        t.decodeFlags = 0x15;
        t.zoom = 6;
        t.viewPosition = t.firstSaved + 3;
        t.viewType = 2;
        t.layerType = 1;
        for (std::uint32_t i = 0; i < 60; ++i)
            t.counters[i] = std::max<std::uint32_t>(t.counters[i], 1000 + i);
        qbtest::GiveBlockLineCounts(t);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        rec.notes.clear();
        ASSERT_TRUE(trace->OpenFile(Write(t, std::string(c.name) + ".str")));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
        const SerialTraceInfo_T info = trace->GetTraceInfo();
        EXPECT_EQ(info.majorVersion, 4u);
        EXPECT_EQ(info.minorVersion, 1u);
        EXPECT_EQ(info.busType, 4u);
        EXPECT_EQ(info.packetCount, t.packets.size());
        EXPECT_EQ(info.firstSavedPacket, t.firstSaved);
        EXPECT_EQ(info.triggerIndex, 2u);
        EXPECT_EQ(info.triggerTimeLow, 0x12345678u);
        EXPECT_EQ(info.triggerTimeHigh, 0xABCDu);
        EXPECT_EQ(info.samplingPeriod, 2500u);
        EXPECT_EQ(info.samplingMode, 1u);
        EXPECT_EQ(info.triggered, 1u);
        EXPECT_EQ(info.scramblingType, 1u);
        EXPECT_EQ(info.decodeFlags, 0x15u);
        EXPECT_EQ(info.zoomFactor, 6u);
        EXPECT_EQ(info.viewIndex, 3u);
        EXPECT_EQ(info.viewType, 2u);
        EXPECT_EQ(info.layerType, 1u);
        EXPECT_EQ(info.linkWidth, t.linkWidth);
        for (std::uint32_t i = 0; i < 60; ++i)
            EXPECT_EQ(info.counters[i], t.counters[i]) << "counter " << i;
        EXPECT_EQ(info.trailing, t.boardTrailer);
    }
}

// Files with NAKs and at link widths 1 and 8 build, block by block, the
// layers of the whole-file build; a TLP and the Nak that refuses it form
// a link group as with an Ack.
TEST_F(SerialObject, NaksAndWidthsOneAndEightBuildAsTheWholeFile)
{
    struct Case {
        const char* name;
        qbtest::GoldenSerialTrace golden;
        std::vector<std::uint32_t> lasts;   // block ends (packet indexes); empty: the golden's
    };
    Case cases[] = {
        {"naks x1", qbtest::MakeGoldenSerialNakTrace(1), {}},
        {"naks x8, a block per packet", qbtest::MakeGoldenSerialNakTrace(8, 12), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"x1", qbtest::MakeGoldenSerialTrace(0, 1), {}},
        {"x8", qbtest::MakeGoldenSerialTrace(5, 8), {2, 5, 8}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        qbtest::GoldenSerialTrace& golden = c.golden;
        if (!c.lasts.empty()) {
            golden.blocks.clear();
            for (std::uint32_t last : c.lasts)
                golden.blocks.push_back({golden.firstSaved + last});
        }
        qbtest::GiveBlockLineCounts(golden);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        rec.notes.clear();
        ASSERT_TRUE(trace->OpenFile(Write(golden, std::string(c.name) + ".str")));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
        EXPECT_EQ(trace->GetTraceInfo().linkWidth, golden.linkWidth);
        ExpectWholeFileLayers(golden);
        if (std::string(c.name).rfind("naks", 0) != 0)
            continue;
        // The link view: each TLP heads its group ({2}, {6} itself, {6} its
        // Ack or Nak); ordered sets stand alone.
        const std::vector<std::pair<std::int32_t, std::uint32_t>> expected = {
            {0, 0}, {2, 1}, {6, 1}, {6, 2}, {2, 3}, {6, 3}, {6, 4}, {0, 5},
            {2, 6}, {6, 6}, {6, 7}, {2, 8}, {6, 8}, {6, 9}, {0, 10}};
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        for (std::uint32_t line = 0; line < expected.size(); ++line) {
            SCOPED_TRACE(testing::Message() << "link line " << line);
            CSerialTraceCache::PacketData data;
            ASSERT_TRUE(trace->GetPacketData(line, CSerialTraceCache::kLinkLine, buffer.data(), data));
            EXPECT_EQ(data.layer, expected[line].first);
            EXPECT_EQ(data.kind, golden.packets[expected[line].second].kind);
            const auto record = qbtest::GoldenSerialRecordBytes(golden.packets[expected[line].second]);
            ASSERT_EQ(data.recordLength, record.size());
            EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin()));
        }
        CSerialTraceCache::PacketData none;
        EXPECT_FALSE(trace->GetPacketData(std::uint32_t(expected.size()), CSerialTraceCache::kLinkLine, buffer.data(),
                                          none));
    }
}

TEST_F(SerialObject, BookmarksToggleAndKeepTheirOrder)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace());
    const std::string text = "mark";
    EXPECT_EQ(trace->ToggleBookmark(1, 6, &text), 1);
    EXPECT_EQ(trace->ToggleBookmark(1, 3, nullptr), 1);
    trace->AddBookmark(1, 3, nullptr);   // not twice
    std::vector<std::uint32_t> list;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(trace->GetBookmarks(1, list, texts));
    EXPECT_EQ(list, (std::vector<std::uint32_t>{3, 6}));
    EXPECT_EQ(texts[6], "mark");
    EXPECT_EQ(trace->ToggleBookmark(1, 6, nullptr), 0);
    ASSERT_TRUE(trace->GetBookmarks(1, list, texts));
    EXPECT_EQ(list, (std::vector<std::uint32_t>{3}));
    EXPECT_TRUE(texts.empty());
    trace->SetBookmarks(2, {9, 1}, {{1, "one"}});
    ASSERT_TRUE(trace->GetBookmarks(2, list, texts));
    EXPECT_EQ(list, (std::vector<std::uint32_t>{9, 1}));   // in the given order
    EXPECT_EQ(texts[1], "one");
    trace->ClearBookmarks(2);
    ASSERT_TRUE(trace->GetBookmarks(2, list, texts));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(trace->GetBookmarks(5, list, texts));
}

TEST_F(SerialObject, SaveOfATemporaryTraceFailsWithoutTextOrBox)
{
    RecordingSender sender;
    ASSERT_TRUE(trace->OpenCacheFile(&sender));
    EXPECT_TRUE(trace->IsTemporaryFile());
    EXPECT_FALSE(trace->Save(0, 10));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_FALSE(rec.Last(WM_TRACE_SAVE_FAILED)->hasText);
    EXPECT_TRUE(prompt.shown.empty());
    EXPECT_EQ(saveRuns.load(), 0);
    // The view hears of it as a command.
    bool command = false;
    for (const Note& n : rec.notes)
        command |= n.id == plat::WM_COMMAND && n.wParam == WM_TRACE_SAVE_FAILED;
    EXPECT_TRUE(command);
}

TEST_F(SerialObject, SaveChecksGiveTheirTexts)
{
    const std::string path = OpenGolden(qbtest::MakeGoldenSerialTrace());
    // A writable file: the save job runs.
    ASSERT_TRUE(trace->Save(0, 8));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_DONE));
    EXPECT_EQ(saveRuns.load(), 1);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].destination, path);
    EXPECT_FALSE(saveRequests[0].saveAs);

    struct Case {
        const char* name;
        std::function<bool()> save;
        std::string box, post;
    };
    const std::string other = folder.path + "other.str";
    const std::string readOnly = folder.path + "ro.str";
    const std::string link = folder.path + "link.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(readOnly, {1, 2, 3}));
    ::chmod(readOnly.c_str(), 0444);
    const std::vector<Case> cases = {
        {"same name", [&] { return trace->SaveAs(path, 0, 8, true, 1, true, false, {}, false, {}); },
         "Trace Save As Error|Cannot save trace file as " + path + "\nDestination and source file names are equal!",
         "Destination and source file names are equal!"},
        {"a link to the source",
         [&] {
             std::filesystem::create_symlink(path, link);
             return trace->SaveAs(link, 0, 8, true, 1, true, false, {}, false, {});
         },
         "Trace Save As Error|Cannot save trace file as " + link + "\nDestination and source file names are equal!",
         "Destination and source file names are equal!"},
        {"read-only destination", [&] { return trace->SaveAs(readOnly, 0, 8, true, 1, true, false, {}, false, {}); },
         "Trace Save As Error|Cannot save trace file as " + readOnly + "\nDestination file is read only!",
         "Destination file is read only!"},
        {"file read only now",
         [&] {
             ::chmod(path.c_str(), 0444);
             const bool ok = trace->Save(0, 8);
             ::chmod(path.c_str(), 0644);
             return ok;
         },
         "Trace Save Error|Cannot save trace file " + path + "\nFile is read only!", "File is read only!"},
        {"file gone",
         [&] {
             std::filesystem::rename(path, path + ".away");
             const bool ok = trace->Save(0, 8);
             std::filesystem::rename(path + ".away", path);
             return ok;
         },
         "Trace Save Error|Cannot save trace file " + path + "\nFile does not exist!", "File does not exist!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        rec.notes.clear();
        EXPECT_FALSE(c.save());
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_EQ(prompt.shown[0], c.box);
        ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, c.post);
    }
    EXPECT_EQ(saveRuns.load(), 1);
    // Another destination goes to the job with the caller's arguments.
    ASSERT_TRUE(trace->SaveAs(other, 1, 5, false, 16, false, true, {{2, 3}}, false, {}));
    ASSERT_TRUE(WaitFor(rec, [&] { return saveRuns.load() == 2; }));
    ASSERT_EQ(saveRequests.size(), 2u);
    EXPECT_TRUE(saveRequests[1].saveAs);
    EXPECT_FALSE(saveRequests[1].asFile);
    EXPECT_EQ(saveRequests[1].maxPayloadDwords, 16u);
    EXPECT_EQ(saveRequests[1].linkMap.at(2), 3);
}

// A file without write permission opens read-only (for root too); its save
// is refused by the open file, also once the permission is back, with the
// text in the box and the message; Save As to another file still runs.
TEST_F(SerialObject, SaveOfAFileOpenedReadOnlyIsRefused)
{
    const std::string path = Write(qbtest::MakeGoldenSerialTrace(), "opened-ro.str");
    ::chmod(path.c_str(), 0444);
    ASSERT_TRUE(trace->OpenFile(path));
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(trace->Save(0, 8));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "Trace Save Error|Cannot save trace file " + path + "\nFile was read only when opened!");
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, "File was read only when opened!");
    EXPECT_EQ(saveRuns.load(), 0);
    ASSERT_TRUE(trace->SaveAs(folder.path + "copy-of-ro.str", 0, 8, true, 1, true, false, {}, false, {}));
    EXPECT_TRUE(WaitFor(rec, [&] { return saveRuns.load() == 1; }));
}

TEST_F(SerialObject, TemplatesOfAnotherSubSetupAreRefusedWithAMessage)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace());   // run word 1 (sub-setup) is 1
    trace->ClearPacketFields(2);
    ASSERT_TRUE(trace->InsertPacketField(0, new CTraceField(), 2, 16));
    EXPECT_FALSE(trace->InsertPacketField(5, new CTraceField(), 2, 16));   // past the end: not taken
    plat::MemoryStream out;
    {
        plat::Archive ar(out, plat::Archive::Mode::Store);
        ASSERT_TRUE(trace->SerializeTemplate(ar));
    }
    const std::vector<std::uint8_t> body = out.Bytes();
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(body[0], 3u);
    EXPECT_EQ(body[4], 1u);
    const std::size_t columns = trace->GetPacketFields(1, 1)->GetCount();
    trace->ClearPacketFields(1);
    {
        plat::MemoryStream in(body);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_TRUE(trace->SerializeTemplate(ar));
    }
    EXPECT_EQ(trace->GetPacketFields(1, 1)->GetCount(), columns);
    EXPECT_EQ(trace->GetPacketFields(2, 16)->GetCount(), 1u);

    struct Case {
        const char* name;
        std::uint8_t version, subSetup;
        bool message;
    } cases[] = {{"version 4", 4, 1, false}, {"version 0", 0, 1, false}, {"another sub-setup", 3, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        std::vector<std::uint8_t> changed = body;
        changed[0] = c.version;
        changed[4] = c.subSetup;
        trace->ClearPacketFields(3);
        plat::MemoryStream in(changed);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_FALSE(trace->SerializeTemplate(ar));
        EXPECT_EQ(trace->GetPacketFields(3, 1)->GetCount(), 0u);   // unchanged
        ASSERT_EQ(prompt.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompt.shown[0], "|The trace template file is not for current sampling mode!");
        }
    }
}

TEST_F(SerialObject, ATraceWhoseWorkerDidNotStartAnswersNothing)
{
    CSerialTrace invalid(&rec.bus, false);
    EXPECT_FALSE(invalid.IsValid());
    RecordingSender sender;
    EXPECT_FALSE(invalid.OpenCacheFile(&sender));
    EXPECT_FALSE(invalid.OpenFile(Write(qbtest::MakeGoldenSerialTrace())));
    EXPECT_EQ(sender.Count(), 0u);
    const SerialTraceInfo_T info = invalid.GetTraceInfo();
    EXPECT_EQ(info.packetCount, 0u);
    EXPECT_EQ(info.linkWidth, 0u);
    EXPECT_EQ(info.majorVersion, 0u);
    EXPECT_EQ(invalid.GetPacketFields(1, 0), nullptr);
    EXPECT_EQ(invalid.GetModelDefinition(), nullptr);
    EXPECT_EQ(invalid.GetLaneLine(0), SerialLaneLine_T{});
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    CSerialTraceCache::PacketData data;
    EXPECT_FALSE(invalid.GetPacketData(0, 0, buffer.data(), data));
    EXPECT_FALSE(invalid.IsPacketAvailable(0));
    EXPECT_EQ(invalid.ToggleBookmark(0, 1, nullptr), 0);
    std::vector<std::uint32_t> list{1};
    std::map<std::uint32_t, std::string> texts{{1, "x"}};
    EXPECT_FALSE(invalid.GetBookmarks(0, list, texts));
    EXPECT_TRUE(list.empty());
    std::uint32_t a = 1, b = 1, c = 1;
    EXPECT_EQ(invalid.GetRunInfo(a, b, c), nullptr);
    EXPECT_EQ(a + b + c, 0u);
    EXPECT_FALSE(invalid.Save(0, 1));
    EXPECT_FALSE(invalid.SaveAs(folder.path + "x.str", 0, 1, true, 1, true, false, {}, false, {}));
    EXPECT_FALSE(invalid.StartSearch({}));
    EXPECT_FALSE(invalid.IsSaving());
    EXPECT_FALSE(invalid.IsTemporaryFile());
    std::unique_ptr<CMessage> reply(serialtest::MakeReply(HOST_CMD_TRACE_301, {1, 2, 3, 4}));
    EXPECT_FALSE(invalid.OnDeviceMessage(reply.get()));
    plat::MemoryStream out;
    plat::Archive ar(out, plat::Archive::Mode::Store);
    EXPECT_FALSE(invalid.SerializeTemplate(ar));
    rec.Pump();
    EXPECT_TRUE(rec.notes.empty());
    EXPECT_TRUE(prompt.shown.empty());
}

TEST_F(SerialObject, ViewMessagesWithoutADocumentAreDropped)
{
    trace->SetDocument(nullptr);
    OpenGolden(qbtest::MakeGoldenSerialTrace());
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 1);   // the main window still hears of it
}



// An upload from the scripted instrument, up to its header and first block.
struct SerialObjectUpload : SerialObject {
    RecordingSender sender;
    serialtest::ScriptedSerialTrace script;
    std::set<std::uint32_t> answered;

    void StartUpload()
    {
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
    }
    void SendHeader()
    {
        EXPECT_TRUE(trace->OnDeviceMessage(serialtest::MakeReply(HOST_CMD_TRACE_301, script.HeaderReply())));
    }
    // Answers the next request; false when none came.
    bool AnswerNext()
    {
        const std::size_t next = answered.size();
        if (!WaitFor(rec, [&] { return serialtest::RequestedBlocks(sender).size() > next; }))
            return false;
        const std::uint32_t block = serialtest::RequestedBlocks(sender)[next];
        answered.insert(block);
        const std::uint32_t cached = trace->GetCache().GetCachedBlocks();
        EXPECT_TRUE(trace->OnDeviceMessage(serialtest::MakeReply(HOST_CMD_TRACE_305, script.BlockReply(block))));
        return WaitFor(rec, [&] { return trace->GetCache().GetCachedBlocks() > cached; });
    }
    std::size_t IndexOf(std::uint32_t id) const
    {
        for (std::size_t i = 0; i < rec.notes.size(); ++i)
            if (rec.notes[i].id == id)
                return i;
        return rec.notes.size();
    }
};

// A save asked during an upload waits for the whole trace: Save As is taken
// and runs once, after LOADED; meanwhile another save is "in progress" and
// Save of the temporary trace fails without a text.
TEST_F(SerialObjectUpload, SaveAsDuringAnUploadRunsOnceTheTraceIsLoaded)
{
    StartUpload();
    SendHeader();
    ASSERT_TRUE(AnswerNext());
    const std::string copy = folder.path + "during.str";
    ASSERT_TRUE(trace->SaveAs(copy, 0, script.packets - 1, true, 1, true, false, {}, false, {}));
    EXPECT_FALSE(trace->SaveAs(folder.path + "second.str", 0, 9, true, 1, true, false, {}, false, {}));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "Trace Save As Error|Cannot save trace file.\nSave operation currently in progress!");
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, "Save operation currently in progress!");
    EXPECT_FALSE(trace->Save(0, 9));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED, 2));
    EXPECT_FALSE(rec.Last(WM_TRACE_SAVE_FAILED)->hasText);
    EXPECT_EQ(prompt.shown.size(), 1u);

    // (a while by the clock: no run while blocks are missing)
    const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < quiet)
        rec.Pump();
    EXPECT_EQ(saveRuns.load(), 0);
    while (answered.size() < script.BlockCount())
        ASSERT_TRUE(AnswerNext()) << "no request after " << answered.size();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_DONE));
    EXPECT_EQ(saveRuns.load(), 1);
    EXPECT_LT(IndexOf(WM_TRACE_LOADED), IndexOf(WM_TRACE_SAVE_DONE));
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].destination, copy);
    EXPECT_TRUE(saveRequests[0].saveAs);
    EXPECT_EQ(saveRequests[0].last, script.packets - 1);
}

// The run's times and meter stamps, given as Show Trace gives them (right
// after the header is asked for) or while the blocks come, are in the
// trace's header and in the cache file's header once the trace is loaded.
TEST_F(SerialObjectUpload, CaptureTimesAndStampsReachTheHeaderOfTheUpload)
{
    auto stampOf = [](std::uint8_t seed) {
        std::array<std::uint8_t, 28> s{};
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<std::uint8_t>(seed + 3 * i);
        return s;
    };
    struct Case {
        const char* name;
        void (CSerialTrace::*setStamp)(const std::uint8_t*);
        void (CSerialTrace::*setTime)(std::time_t);
        std::uint32_t stamp1, stamp2, time;
        std::array<std::uint8_t, 28> stamp;
        std::time_t when;
        bool beforeHeader;
    };
    const std::time_t now = std::time(nullptr);
    const Case cases[] = {
        {"run", &CSerialTrace::SetRunStamp, &CSerialTrace::SetRunTime, serialfile::kOffRunStamp1,
         serialfile::kOffRunStamp2, serialfile::kOffRunTime, stampOf(10), now - 3600, true},
        {"full", &CSerialTrace::SetFullStamp, &CSerialTrace::SetFullTime, serialfile::kOffFullStamp1,
         serialfile::kOffFullStamp2, serialfile::kOffFullTime, stampOf(90), now - 60, true},
        {"trigger", &CSerialTrace::SetTriggerStamp, &CSerialTrace::SetTriggerTime, serialfile::kOffTriggerStamp1,
         serialfile::kOffTriggerStamp2, serialfile::kOffTriggerTime, stampOf(50), now - 1800, false},
    };
    StartUpload();
    for (const Case& c : cases)
        if (c.beforeHeader) {
            (trace.get()->*c.setTime)(c.when);
            (trace.get()->*c.setStamp)(c.stamp.data());
        }
    SendHeader();
    ASSERT_TRUE(WaitFor(rec, [&] { return !serialtest::RequestedBlocks(sender).empty(); }));
    for (const Case& c : cases)
        if (!c.beforeHeader) {
            (trace.get()->*c.setTime)(c.when);
            (trace.get()->*c.setStamp)(c.stamp.data());
        }
    while (answered.size() < script.BlockCount())
        ASSERT_TRUE(AnswerNext()) << "no request after " << answered.size();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));

    const CSerialTraceFileHeader memory = trace->GetCache().GetHeader();
    std::vector<std::uint8_t> disk(serialfile::kHeaderSize);
    {
        std::ifstream in(trace->GetPath(), std::ios::binary);
        ASSERT_TRUE(in.read(reinterpret_cast<char*>(disk.data()), std::streamsize(disk.size())));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceSystemTime t;
        ASSERT_TRUE(traceobject::LocalSystemTime(c.when, t));
        const std::uint16_t fields[8] = {t.year, t.month, t.dayOfWeek, t.day, t.hour, t.minute, t.second, 0};
        for (const std::uint8_t* bytes : {memory.Bytes(), static_cast<const std::uint8_t*>(disk.data())}) {
            EXPECT_EQ(std::memcmp(bytes + c.stamp1, c.stamp.data(), serialfile::kStampPart1Size), 0);
            EXPECT_EQ(std::memcmp(bytes + c.stamp2, c.stamp.data() + serialfile::kStampPart1Size,
                                  serialfile::kStampPart2Size),
                      0);
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(serialfile::LoadU16(bytes + c.time + 2 * i), fields[i]) << "time field " << i;
        }
    }
    // The header reply's own fields stay the instrument's.
    EXPECT_EQ(memory.GetPacketCount(), script.packets);
    EXPECT_EQ(memory.GetLinkWidth(), script.linkWidth);
}

// The packet checker over a golden trace read through the trace's packets and
// its bus model: the made-up CRCs of the header-only TLP and of the DLLPs are
// wrong (the model leaves the two TLPs with payload unchecked), ordered sets
// carry none; all TLPs carry sequence number 5, so the second
// downstream TLP (packet 6, line 2) is out of order and the lone upstream one is not.
TEST_F(SerialObject, CheckSourceFeedsTheCheckerFromTheTrace)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace());
    const SerialTraceInfo_T info = trace->GetTraceInfo();
    CSerialTraceCheckSource source(*trace);
    std::vector<std::string> lines;
    SerialPacketChecker::Range range;
    range.trigger = info.triggerIndex;
    range.count = info.packetCount;
    const SerialPacketChecker::Result result = SerialPacketChecker(SerialPacketChecker::Style::View)
        .Run(source, range, [&](int, const std::string& text) { lines.push_back(text); }, nullptr);
    EXPECT_EQ(lines, (std::vector<std::string>{"CRC error in packet -2", "CRC error in packet -1",
                                               "CRC error in packet 1", "Sequence Number error in packet 2",
                                               "CRC error in packet 4", "--- 4 CRC errors in trace ---",
                                               "--- 1 Sequence Number errors in trace ---"}));
    EXPECT_EQ(result.packetsRead, 9u);
}

// The link time line's handle on the packet table copies entries through
// the cache: the same records, nothing past the count.
TEST_F(SerialObject, LinkTimeLineRecordsCopyThePacketTable)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace(20));
    const std::uint32_t n = trace->GetTraceInfo().packetCount;
    ASSERT_GE(n, 2u);
    const CSerialTracePacketRecords records(*trace, n);
    EXPECT_EQ(records.GetCount(), n);
    std::vector<_SerialTracePacketInfo> expected;
    std::string error;
    ASSERT_TRUE(trace->GetCache().GetPacketInfos(0, n, expected, error)) << error;
    std::vector<_SerialTracePacketInfo> read(n);
    ASSERT_TRUE(records.Read(0, n, read.data()));
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(read[i].Kind, expected[i].Kind) << i;
        EXPECT_EQ(read[i].Offset, expected[i].Offset) << i;
        EXPECT_EQ(read[i].IdleTime, expected[i].IdleTime) << i;
    }
    ASSERT_TRUE(records.Read(n - 1, 1, read.data()));
    EXPECT_EQ(read[0].Offset, expected[n - 1].Offset);
    EXPECT_FALSE(records.Read(n - 1, 2, read.data()));
    EXPECT_FALSE(records.Read(n + 1, 0, read.data()));
    EXPECT_TRUE(records.Read(n, 0, nullptr));
    EXPECT_FALSE(records.Read(0, 1, nullptr));
}

// The link time line's worker keeps its handle on the records when the
// trace closes in the middle of a calculation: the trace goes while the
// worker is held inside it, and the reads after that fail instead of
// reaching the freed cache; the calculation ends and the worker stays usable.
TEST_F(SerialObject, LinkTimeLineWorkerSurvivesTheTraceClosingWhileItCalculates)
{
    OpenGolden(qbtest::MakeGoldenSerialTrace(20));
    const SerialTraceInfo_T info = trace->GetTraceInfo();
    ASSERT_GE(info.packetCount, 2u);
    auto records = std::make_shared<CSerialTracePacketRecords>(*trace, info.packetCount);
    std::vector<_SerialTracePacketInfo> all(info.packetCount);
    ASSERT_TRUE(records->Read(0, info.packetCount, all.data()));

    std::mutex m;
    std::condition_variable cv;
    bool held = false, gone = false;
    CLinkTimeLineWorker worker;
    worker.SetCalculationHook([&] {
        std::unique_lock<std::mutex> l(m);
        held = true;
        cv.notify_all();
        cv.wait(l, [&] { return gone; });
    });
    CLinkTimeLineWorker::Input input;
    input.records = records;
    input.span = std::int64_t(all.back().Offset) + 64;
    input.facts.linkWidth = info.linkWidth ? info.linkWidth : 4;
    input.facts.traceDataSize = all.back().Offset + 64;
    input.facts.clockPeriodPs = 4000;
    worker.Attach(input);
    CLinkTimeLineWorker::Picture picture;
    ASSERT_EQ(worker.Paint({111, 96, 0, 1.0}, &picture), CLinkTimeLineWorker::PaintResult::Requested);
    {
        std::unique_lock<std::mutex> l(m);
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(10), [&] { return held; }));
    }
    trace.reset();   // the document closes its trace
    {
        std::lock_guard<std::mutex> l(m);
        gone = true;
        cv.notify_all();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!worker.IsIdle() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(worker.IsIdle());
    EXPECT_FALSE(records->Read(0, 1, all.data()));
    worker.SetCalculationHook({});
    worker.Detach();
    EXPECT_FALSE(worker.IsAttached());
}

} // namespace
