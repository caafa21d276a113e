// Downloads of analyzer traces from a scripted instrument: the requests in
// their order, the tables and blocks in the cache file, the notifications,
// the refusals of bad replies, and the end of a trace during a download.

#include "TraceDownloadSupport.h"

#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "setup/analyzer/CSetup.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceCacheWorker.h"

#include <algorithm>
#include <array>
#include <set>

namespace {

using namespace tracetest;

struct TraceDownload : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    RecordingSender sender;
    TestDocument doc;
    ScriptedTrace script;
    std::unique_ptr<CQBTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        CTraceCacheWorker::ResetLastPostedLoadPercentForTesting();
        trace = std::make_unique<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override { trace.reset(); }

    void Start()
    {
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        EXPECT_TRUE(trace->IsDownloadPending());
        ASSERT_EQ(sender.Count(), 1u);
        EXPECT_EQ(sender.Requests()[0].command, HOST_CMD_TRACE_301);
        EXPECT_EQ(sender.Requests()[0].busType, 0);
        EXPECT_TRUE(sender.Requests()[0].payload.empty());
    }
    void Send(std::uint16_t command, const std::vector<std::uint8_t>& payload, std::uint8_t bus = 0)
    {
        EXPECT_TRUE(trace->OnDeviceMessage(Reply(command, payload, bus)));
    }
    bool WaitRequests(std::size_t n) { return WaitFor(rec, [&] { return sender.Count() >= n; }); }
    bool WaitBlocks(std::uint32_t n)
    {
        return WaitFor(rec, [&] { return trace->GetCache().GetCachedBlocks() >= n; });
    }
    bool WaitNote(std::uint32_t id, int count = 1)
    {
        return WaitFor(rec, [&] { return rec.Count(id) >= count; });
    }
    std::set<std::uint32_t> answered;
    std::uint8_t replyBus = 0;
    void Answer(const Request& r, std::uint8_t bus = 0)
    {
        ASSERT_EQ(r.command, HOST_CMD_TRACE_305);
        const std::uint32_t first = r.Word(0);
        const std::uint32_t last = std::min(r.Word(1), script.length - 1);
        answered.insert(first);
        Send(HOST_CMD_TRACE_305, script.Block(first, last), bus);
    }
    void SendTables()
    {
        std::vector<std::uint8_t> list = ScriptedTrace::Table({{0, 1}, {10, 2}, {2000, 3}});
        Send(HOST_CMD_TRACE_302, list);
        if (!script.idleSkipped)
            Send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{5, 2}, {100, 7}}));
        if (!script.waitSkipped)
            Send(HOST_CMD_TRACE_304, ScriptedTrace::Table({{20, 1}}));
    }
    // Answers every block request not answered yet until the trace is complete.
    void AnswerAll()
    {
        for (int round = 0; round < 10000 && !trace->IsComplete() && !trace->IsFailed(); ++round) {
            bool any = false;
            for (const Request& r : sender.Requests())
                if (r.command == HOST_CMD_TRACE_305 && answered.insert(r.Word(0)).second) {
                    Answer(r, replyBus);
                    any = true;
                }
            if (!any) {
                const std::size_t seen = sender.Count();
                WaitFor(rec, [&] { return sender.Count() > seen || trace->IsComplete() || trace->IsFailed(); }, 2000);
            }
        }
        rec.Pump();
    }
    std::vector<Request> Blocks()
    {
        std::vector<Request> blocks;
        for (const Request& r : sender.Requests())
            if (r.command == HOST_CMD_TRACE_305)
                blocks.push_back(r);
        return blocks;
    }
};

TEST_F(TraceDownload, PciTraceOfFiveThousandSamplesTriggeredAt3000)
{
    script.overflowBefore = 100;
    script.overflowAfter = 4500;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(7));
    EXPECT_FALSE(trace->IsDownloadPending());
    const auto requests = sender.Requests();
    const std::uint16_t expected[] = {HOST_CMD_TRACE_301, HOST_CMD_TRACE_302, HOST_CMD_TRACE_303, HOST_CMD_TRACE_304,
                                      HOST_CMD_TRACE_305, HOST_CMD_TRACE_305, HOST_CMD_TRACE_305};
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_EQ(requests[i].command, expected[i]) << i;
    // The trigger's block first, at its full range, then the next two.
    EXPECT_EQ(requests[4].Word(0), 2048u);
    EXPECT_EQ(requests[4].Word(1), 3071u);
    EXPECT_EQ(requests[5].Word(0), 3072u);
    EXPECT_EQ(requests[5].Word(1), 4095u);
    EXPECT_EQ(requests[6].Word(0), 4096u);
    EXPECT_EQ(requests[6].Word(1), 4999u);
    EXPECT_EQ(sender.Count(), 7u);

    // A block before the tables: no READY yet; its reply asks for one more block.
    Answer(requests[4]);
    ASSERT_TRUE(WaitBlocks(1));
    ASSERT_TRUE(WaitRequests(8));
    EXPECT_EQ(sender.Requests()[7].Word(0), 1024u);   // none left above: downward
    EXPECT_EQ(sender.Requests()[7].Word(1), 2047u);
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
    SendTables();
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));
    EXPECT_FALSE(trace->IsComplete());

    AnswerAll();
    ASSERT_TRUE(trace->IsComplete());
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 5u);   // one request per block, each block once
    std::vector<std::uint32_t> firsts;
    for (const Request& r : blocks)
        firsts.push_back(r.Word(0));
    EXPECT_EQ(firsts, (std::vector<std::uint32_t>{2048, 3072, 4096, 1024, 0}));
    const auto seq = rec.Sequence();
    EXPECT_LT(std::find(seq.begin(), seq.end(), WM_TRACE_READY), std::find(seq.begin(), seq.end(), WM_TRACE_LOADED));
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_PROGRESS)->wParam, 100u);

    // Records: the samples, the overflow bit exactly at the overflow indexes,
    // time stamps summed from the block's stamp.
    const int ob = 247;   // PCI
    for (std::uint32_t u = 0; u < script.length; ++u) {
        std::uint8_t record[40];
        ASSERT_TRUE(trace->GetSample(u, record)) << u;
        std::vector<std::uint8_t> expected = script.Sample(u);
        const bool overflow = u <= 100 || u >= 4500;
        if (overflow)
            expected[ob / 8] |= 1u << (ob % 8);
        ASSERT_EQ(0, std::memcmp(record, expected.data(), 32)) << u;
        std::uint64_t stamp = 0;
        std::memcpy(&stamp, record + 32, 8);
        ASSERT_EQ(stamp, script.ExpectedStamp(u)) << u;
    }
    std::uint8_t record[40];
    EXPECT_FALSE(trace->GetSample(script.length, record));

    CTraceInfo info;
    ASSERT_TRUE(trace->GetTraceInfo(info));
    EXPECT_EQ(info[CTraceInfo::kSubVersion], 5u);
    EXPECT_EQ(info[CTraceInfo::kSampleCount], 5000u);
    EXPECT_EQ(info[CTraceInfo::kTriggerPosition], 3000u);
    EXPECT_EQ(info[CTraceInfo::kViewPosition], 3000u);
    EXPECT_EQ(info[CTraceInfo::kDecodeFlags], 3u);
    const CHeaderDataTable list = trace->GetHeaderDataList();
    ASSERT_EQ(list.GetCount(), 3u);
    std::vector<HeaderDataReply_T> entries;
    ASSERT_TRUE(list.GetRange(0, 3, entries));
    EXPECT_EQ(entries[0], (HeaderDataReply_T{0, 10, 1}));
    EXPECT_EQ(entries[1], (HeaderDataReply_T{10, 1990, 2}));
    EXPECT_EQ(entries[2], (HeaderDataReply_T{2000, 3000, 3}));
    FilterReply_T idle;
    ASSERT_EQ(trace->GetIdleFilter().GetCount(), 2u);
    ASSERT_TRUE(trace->GetIdleFilter().GetAt(1, idle));
    EXPECT_EQ(idle, (FilterReply_T{100, 7}));
    EXPECT_EQ(trace->GetWaitFilter().GetCount(), 1u);
    EXPECT_EQ(trace->GetSplitRespFilter().GetCount(), 0u);
    EXPECT_NE(trace->GetPrimaryFields()->GetCount(), 0u);   // the model's default columns
    EXPECT_EQ(trace->GetCacheState(), 1);
}

// A VME sample keeps its relative time tag in its last two bytes (bits
// 240-255) and the overflow flag in bit 7 of byte 27 (bit 223).
TEST_F(TraceDownload, VmeTimeStampsAndOverflowBit)
{
    script.busType = 2;
    script.tagBit = 240;
    script.length = 6;
    script.trigger = 3;
    script.clockPeriod = 25;
    script.overflowBefore = 1;
    script.overflowAfter = 4;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(5));
    Send(HOST_CMD_TRACE_302, ScriptedTrace::Table({{0, 1}, {3, 2}}));
    Send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{2, 1}}));
    Send(HOST_CMD_TRACE_304, ScriptedTrace::Table({}));
    AnswerAll();
    ASSERT_TRUE(trace->IsComplete());
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    ASSERT_NE(trace->GetModelDefinition(), nullptr);
    EXPECT_EQ(trace->GetModelDefinition()->GetBusType(), 3);

    // The tags (u % 5 + (u % 3) * 1000h) and their values at 25 units a
    // count: range 0 is (1 + m), range 1 (4097 + 2m + 1), range 2 (12289 +
    // 4m + 2); sample 0 takes the block's stamp 1,000,000 alone.
    struct Expected {
        std::uint16_t tag;
        std::uint64_t stamp;
        std::uint8_t byte27;   // 7u + 95, bit 7 set at u <= 1 and u >= 4
    };
    const Expected expected[6] = {
        {0x0000, 1000000, 0xDF},             // 5Fh | 80h
        {0x1001, 1000000 + 102500, 0xE6},    // 4100 x 25; 66h | 80h
        {0x2002, 1102500 + 307475, 0x6D},    // 12299 x 25
        {0x0003, 1409975 + 100, 0x74},       // 4 x 25
        {0x1004, 1410075 + 102650, 0xFB},    // 4106 x 25; 7Bh | 80h
        {0x2000, 1512725 + 307275, 0x82},    // 12291 x 25; 82h has bit 7 already
    };
    for (std::uint32_t u = 0; u < 6; ++u) {
        SCOPED_TRACE(u);
        std::uint8_t record[40];
        ASSERT_TRUE(trace->GetSample(u, record));
        EXPECT_EQ(record[30] | record[31] << 8, expected[u].tag);
        EXPECT_EQ(record[27], expected[u].byte27);
        const auto sample = script.Sample(u);
        for (std::uint32_t i = 0; i < 32; ++i)
            if (i != 27) {
                EXPECT_EQ(record[i], sample[i]) << i;
            }
        std::uint64_t stamp = 0;
        std::memcpy(&stamp, record + 32, 8);
        EXPECT_EQ(stamp, expected[u].stamp);
    }
}

TEST_F(TraceDownload, PcixWaitsForSplitResponsesAndCompletions)
{
    script.busType = 1;
    replyBus = 1;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header(), 1);
    ASSERT_TRUE(WaitRequests(9));
    const auto requests = sender.Requests();
    EXPECT_EQ(requests[4].command, HOST_CMD_TRACE_310);
    EXPECT_EQ(requests[5].command, HOST_CMD_TRACE_309);
    for (std::size_t i = 1; i < 6; ++i)
        EXPECT_EQ(requests[i].busType, 1) << i;
    SendTables();
    Answer(requests[6], 1);
    ASSERT_TRUE(WaitBlocks(1));
    Send(HOST_CMD_TRACE_310, ScriptedTrace::Table({{7, 3}}), 1);
    ASSERT_TRUE(WaitFor(rec, [&] { return trace->GetSplitRespFilter().GetCount() == 0 && sender.Count() >= 10; }));
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);   // 309 still missing
    Send(HOST_CMD_TRACE_309, ScriptedTrace::Table({{8, 1}, {30, 2}}), 1);
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));
    EXPECT_EQ(trace->GetSplitRespFilter().GetCount(), 1u);
    EXPECT_EQ(trace->GetSplitComplFilter().GetCount(), 2u);
    AnswerAll();
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 1);
    for (const Request& r : Blocks())
        EXPECT_EQ(r.busType, 1);   // further blocks carry the reply's bus type
}

TEST_F(TraceDownload, PciNeverAsksForSplitTables)
{
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(7));
    for (const Request& r : sender.Requests()) {
        EXPECT_NE(r.command, HOST_CMD_TRACE_309);
        EXPECT_NE(r.command, HOST_CMD_TRACE_310);
    }
}

TEST_F(TraceDownload, EmptyTraceIsCompleteWithoutTables)
{
    script.length = 0;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitNote(WM_TRACE_EMPTY));
    EXPECT_TRUE(trace->IsComplete());
    EXPECT_EQ(sender.Count(), 1u);   // no 302 to 310
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
    CTraceInfo info;
    trace->GetTraceInfo(info);
    EXPECT_EQ(info[CTraceInfo::kSampleCount], 0u);   // last saved line 0xFFFFFFFF
    std::uint8_t record[40];
    EXPECT_FALSE(trace->GetSample(0, record));
}

TEST_F(TraceDownload, UntriggeredTraceStartsWithTheBlockOfItsLastSample)
{
    script.triggered = 0;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(7));
    const auto blocks = Blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].Word(0), 4096u);
    EXPECT_EQ(blocks[0].Word(1), 5119u);   // the first request is not cut to the trace
    EXPECT_EQ(blocks[1].Word(0), 3072u);   // nothing above: downward
    EXPECT_EQ(blocks[2].Word(0), 2048u);
}

TEST_F(TraceDownload, AViewsReadOfAMissingBlockBringsItNext)
{
    script.length = 10 * 1024;
    script.trigger = 0;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    SendTables();
    ASSERT_TRUE(WaitRequests(7));
    std::uint8_t record[40];
    EXPECT_FALSE(trace->GetSample(9000, record));   // block 8, not requested
    Answer(sender.Requests()[4]);                   // block 0
    ASSERT_TRUE(WaitRequests(8));
    EXPECT_EQ(sender.Requests()[7].Word(0), 8u * 1024);
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));
    EXPECT_EQ(rec.Count(WM_TRACE_BLOCK_CACHED), 0);
    Answer(sender.Requests()[5]);                   // block 1: not the wanted one
    ASSERT_TRUE(WaitBlocks(2));
    EXPECT_EQ(rec.Count(WM_TRACE_BLOCK_CACHED), 0);
    Answer(sender.Requests()[7]);
    ASSERT_TRUE(WaitNote(WM_TRACE_BLOCK_CACHED));
    const Note* cached = rec.Last(WM_TRACE_BLOCK_CACHED);
    EXPECT_EQ(cached->traceId, trace->GetTraceId());
    ASSERT_TRUE(trace->GetSample(9000, record));
    EXPECT_EQ(0, std::memcmp(record, script.Sample(9000).data(), 28));
    EXPECT_FALSE(trace->GetSample(5000, record));   // block 4 still on its way
}

TEST_F(TraceDownload, IdleSkippedAsksNoIdleFilterAndRefusesOne)
{
    script.idleSkipped = 1;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(6));
    for (const Request& r : sender.Requests())
        EXPECT_NE(r.command, HOST_CMD_TRACE_303);
    SendTables();
    Answer(sender.Requests()[3]);
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));   // ready without an idle filter
    Send(HOST_CMD_TRACE_303, ScriptedTrace::Table({{1, 1}}));
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_TRUE(trace->IsFailed());
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 0);
    EXPECT_TRUE(rec.Last(WM_TRACE_LOAD_FAILED)->hasText);
}

// Replies that are refused, each failing the load with a text.
TEST_F(TraceDownload, BadRepliesFailTheLoad)
{
    struct Case {
        const char* name;
        std::uint16_t command;
        std::function<std::vector<std::uint8_t>(const ScriptedTrace&)> payload;
    };
    const Case cases[] = {
        {"302 length is not 4 + 8n", HOST_CMD_TRACE_302,
         [](const ScriptedTrace&) { auto t = ScriptedTrace::Table({{0, 1}, {5, 1}}); t.pop_back(); return t; }},
        {"302 claims more entries", HOST_CMD_TRACE_302,
         [](const ScriptedTrace&) { auto t = ScriptedTrace::Table({{0, 1}}); t[0] = 0xFF; t[3] = 0x1F; return t; }},
        {"302 unsorted", HOST_CMD_TRACE_302, [](const ScriptedTrace&) { return ScriptedTrace::Table({{10, 1}, {5, 1}}); }},
        {"302 beyond the trace", HOST_CMD_TRACE_302,
         [](const ScriptedTrace&) { return ScriptedTrace::Table({{0, 1}, {5000, 1}}); }},
        {"303 unsorted", HOST_CMD_TRACE_303, [](const ScriptedTrace&) { return ScriptedTrace::Table({{10, 1}, {10, 1}}); }},
        {"304 short", HOST_CMD_TRACE_304, [](const ScriptedTrace&) { return std::vector<std::uint8_t>{1, 0}; }},
        {"309 on PCI", HOST_CMD_TRACE_309, [](const ScriptedTrace&) { return ScriptedTrace::Table({}); }},
        {"305 of a wrong length", HOST_CMD_TRACE_305,
         [](const ScriptedTrace& s) { auto b = s.Block(2048, 3071); b.pop_back(); return b; }},
        {"305 outside its block", HOST_CMD_TRACE_305, [](const ScriptedTrace& s) { return s.Block(2000, 2100); }},
        {"305 of a block not asked for", HOST_CMD_TRACE_305, [](const ScriptedTrace& s) { return s.Block(0, 1023); }},
        {"305 starting inside its block", HOST_CMD_TRACE_305, [](const ScriptedTrace& s) { return s.Block(2049, 3071); }},
        {"305 part of a block", HOST_CMD_TRACE_305, [](const ScriptedTrace& s) { return s.Block(2048, 2100); }},
        {"305 beyond the trace", HOST_CMD_TRACE_305, [](const ScriptedTrace& s) { return s.Block(4096, 5119); }},
        {"305 whose length overflows 32 bits", HOST_CMD_TRACE_305,
         [](const ScriptedTrace& s) {
             auto b = s.Block(2048, 2048);
             const std::uint32_t last = 0xFFFFFFFF;
             std::memcpy(b.data() + 12, &last, 4);
             return b;
         }},
        {"305 head cut", HOST_CMD_TRACE_305, [](const ScriptedTrace&) { return std::vector<std::uint8_t>(15); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace = std::make_unique<CQBTrace>(&rec.bus);
        trace->SetDocument(&doc);
        rec.notes.clear();
        sender.Reset();
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        Send(HOST_CMD_TRACE_301, script.Header());
        ASSERT_TRUE(WaitRequests(7));
        Send(c.command, c.payload(script));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
        EXPECT_TRUE(trace->IsFailed());
        const Note* failed = rec.Last(WM_TRACE_LOAD_FAILED);
        EXPECT_TRUE(failed->hasText);
        EXPECT_EQ(failed->lParam, 0);
    }
}

// The link goes while blocks are on their way: each reply's next request
// cannot be sent, and the load is told failed once, not once a reply.
TEST_F(TraceDownload, ALinkThatGoesWithBlocksInFlightFailsTheLoadOnce)
{
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(7));
    SendTables();
    sender.Refuse(true);
    for (const Request& r : Blocks())
        Answer(r);
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    // The three replies are all taken before the count is read.
    WaitFor(rec, [] { return false; }, 300);
    EXPECT_TRUE(trace->IsFailed());
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 1);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 0);
    EXPECT_TRUE(rec.Last(WM_TRACE_LOAD_FAILED)->hasText);
}

TEST_F(TraceDownload, RefusedTraceHeaders)
{
    struct Case {
        const char* name;
        std::function<std::vector<std::uint8_t>(ScriptedTrace)> header;
        bool text;
    };
    const Case cases[] = {
        {"bus type 7", [](ScriptedTrace s) { s.busType = 7; return s.Header(); }, false},
        {"sample width 40", [](ScriptedTrace s) { s.width = 40; return s.Header(); }, true},
        {"trigger past the trace", [](ScriptedTrace s) { s.trigger = s.length; return s.Header(); }, true},
        // No bytes at all: a PCI header of sample width 0.
        {"empty reply", [](ScriptedTrace) { return std::vector<std::uint8_t>(); }, true},
        {"reply of eight bytes", [](ScriptedTrace s) { auto h = s.Header(); h.resize(8); return h; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace = std::make_unique<CQBTrace>(&rec.bus);
        rec.notes.clear();
        sender.Reset();
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        Send(HOST_CMD_TRACE_301, c.header(script));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->hasText, c.text);
        EXPECT_EQ(sender.Count(), 1u);
    }
}

TEST_F(TraceDownload, ASmallTraceEndsItsProgressAt100)
{
    // Its header counts in the total from the start: done never runs past it.
    script.length = 100;
    script.trigger = 50;
    script.idleSkipped = 1;
    script.waitSkipped = 1;
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    Send(HOST_CMD_TRACE_302, ScriptedTrace::Table({{0, 1}, {10, 2}}));
    AnswerAll();
    ASSERT_TRUE(trace->IsComplete());
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    ASSERT_GT(rec.Count(WM_TRACE_LOAD_PROGRESS), 0);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_PROGRESS)->wParam, 100u);
}

TEST_F(TraceDownload, RepliesOfOtherCommandsAreNotTaken)
{
    Start();
    for (std::uint16_t command : {HOST_CMD_TRACE_SEARCH, HOST_CMD_TRACE_307, HOST_CMD_TRACE_EDGE_SEARCH,
                                  std::uint16_t(300), std::uint16_t(311)}) {
        std::unique_ptr<CMessage> m(Reply(command, {1, 2, 3, 4}));
        EXPECT_FALSE(trace->OnDeviceMessage(m.get())) << command;   // still ours to delete
    }
    EXPECT_FALSE(trace->OnDeviceMessage(nullptr));
}

// ---- The end of a trace -----------------------------------------------------------

TEST_F(TraceDownload, ClosingDuringADownloadAbortsAndRemovesTheCacheFile)
{
    Start();
    ASSERT_EQ(folder.Files().size(), 1u);
    EXPECT_EQ(folder.Files()[0].rfind("@TRELAXtrace", 0), 0u);
    Send(HOST_CMD_TRACE_301, script.Header());
    SendTables();
    ASSERT_TRUE(WaitRequests(7));
    Answer(sender.Requests()[4]);
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));
    trace.reset();
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 1);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(TraceDownload, ClosingAFailedDownloadPostsNoAbort)
{
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    ASSERT_TRUE(WaitRequests(7));
    Send(HOST_CMD_TRACE_305, script.Block(0, 1023));   // not asked for
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    trace.reset();
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
    EXPECT_TRUE(folder.Files().empty());   // the cache file goes all the same
}

TEST_F(TraceDownload, ACacheFileThatCannotBeMadeFailsAfterSixAttempts)
{
    int attempts = 0;
    tracefiles::SetMakeTempForTesting([&attempts](char*) {
        ++attempts;
        errno = EACCES;
        return -1;
    });
    EXPECT_FALSE(trace->OpenCacheFile(&sender));
    tracefiles::SetMakeTempForTesting(nullptr);
    EXPECT_EQ(attempts, 6);
    EXPECT_EQ(sender.Count(), 0u);
    EXPECT_FALSE(trace->IsDownloadPending());
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    const Note* failed = rec.Last(WM_TRACE_LOAD_FAILED);
    EXPECT_EQ(failed->text, "Unable to create temporary cache file for trace download");
    EXPECT_EQ(failed->lParam, 0);
    trace.reset();
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
}

TEST_F(TraceDownload, ViewMessagesNeedADocument)
{
    trace->SetDocument(nullptr);
    Start();
    Send(HOST_CMD_TRACE_301, script.Header());
    SendTables();
    ASSERT_TRUE(WaitRequests(7));
    Answer(sender.Requests()[4]);
    ASSERT_TRUE(WaitBlocks(1));
    ASSERT_TRUE(WaitFor(rec, [&] { return trace->GetCache().IsHeaderWritten(); }));
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
}

} // namespace

namespace {

using namespace tracetest;

// An instrument on its own thread answers every request while the GUI
// thread reads samples; then the trace is closed in the middle of a second
// download. Run under ThreadSanitizer with the other trace tests.
TEST(TraceDownloadThreads, ViewsReadWhileBlocksArriveAndACloseCancels)
{
    qbtest::RegisterBusModels();
    TempFolder folder;
    for (int round = 0; round < 2; ++round) {
        NoteRecorder rec;
        RecordingSender sender;
        ScriptedTrace script;
        script.length = 40 * 1024;
        script.trigger = 20000;
        auto trace = std::make_unique<CQBTrace>(&rec.bus);
        TestDocument doc;
        trace->SetDocument(&doc);
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        std::atomic<bool> stop{false};
        CQBTrace* target = trace.get();
        const std::size_t stopAfter = round == 0 ? SIZE_MAX : 12;
        std::atomic<std::size_t> handledCount{0};
        std::thread instrument([&] {
            std::size_t handled = 0;
            while (!stop.load()) {
                const auto requests = sender.Requests();
                for (; handled < requests.size() && handled < stopAfter; ++handled) {
                    const Request& r = requests[handled];
                    std::vector<std::uint8_t> payload;
                    switch (r.command) {
                    case HOST_CMD_TRACE_301: payload = script.Header(); break;
                    case HOST_CMD_TRACE_302: payload = ScriptedTrace::Table({{0, 1}}); break;
                    case HOST_CMD_TRACE_303:
                    case HOST_CMD_TRACE_304: payload = ScriptedTrace::Table({{3, 1}}); break;
                    case HOST_CMD_TRACE_305:
                        payload = script.Block(r.Word(0), std::min(r.Word(1), script.length - 1));
                        break;
                    default: continue;
                    }
                    target->OnDeviceMessage(Reply(r.command, payload));
                    handledCount.store(handled + 1);
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        std::uint8_t record[40];
        std::uint32_t seed = 12345;
        int read = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t u = (seed >> 8) % script.length;
            if (trace->GetSample(u, record)) {
                ++read;
                ASSERT_EQ(0, std::memcmp(record, script.Sample(u).data(), 28)) << u;
            }
            CTraceInfo info;
            trace->GetTraceInfo(info);
            rec.Pump();
            if (round == 0 && trace->IsComplete())
                break;
            if (round == 1 && handledCount.load() >= stopAfter && read > 0)
                break;
        }
        // The instrument stops before the trace goes; replies still wait in its queue.
        stop.store(true);
        instrument.join();
        if (round == 0) {
            EXPECT_TRUE(trace->IsComplete());
            EXPECT_GT(read, 0);
        }
        trace.reset();   // round 1: closes during the download
        rec.Pump();
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), round == 0 ? 0 : 1);
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
        EXPECT_TRUE(folder.Files().empty());
    }
}

TEST_F(TraceDownload, ASaveAskedDuringTheDownloadRunsAfterItIsLoaded)
{
    script.length = 3000;
    script.trigger = 1000;
    Start();
    // The run's setup, as the frame hands it over before the download.
    CSetup setup;
    {
        plat::MemoryStream stream(qbtest::GoldenSetupBytes(0));
        plat::Archive ar(stream, plat::Archive::Mode::Load);
        setup.Serialize(ar);
    }
    Send(HOST_CMD_TRACE_301, script.Header());
    trace->SetRunInfo(&setup, 0, 1, 1);
    ASSERT_TRUE(WaitRequests(7));
    const std::string dest = folder.path + "taken.trc";
    ASSERT_TRUE(trace->SaveAs(dest, 0, script.length - 1, true, 0, {}));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED), 0);
    SendTables();
    AnswerAll();
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_DONE)) << (rec.Last(WM_TRACE_SAVE_FAILED) ? rec.Last(WM_TRACE_SAVE_FAILED)->text : "");
    const auto ids = rec.Sequence();
    const auto loaded = std::find(ids.begin(), ids.end(), WM_TRACE_LOADED);
    const auto saved = std::find(ids.begin(), ids.end(), WM_TRACE_SAVE_DONE);
    ASSERT_NE(loaded, ids.end());
    EXPECT_LT(loaded - ids.begin(), saved - ids.begin());
    // The saved file is the trace: every sample with its time stamp, the tables.
    CQBTrace reopened(&rec.bus);
    ASSERT_TRUE(reopened.OpenFile(dest)) << reopened.GetErrorText();
    ASSERT_TRUE(WaitFor(rec, [&] { return reopened.IsComplete(); }));
    ASSERT_EQ(reopened.GetCache().GetTraceInfo()[CTraceInfo::kSampleCount], script.length);
    std::vector<std::uint8_t> record(40);
    for (std::uint32_t u = 0; u < script.length; u += 7) {
        ASSERT_TRUE(reopened.GetSample(u, record.data()));
        const auto sample = script.Sample(u);
        ASSERT_TRUE(std::equal(sample.begin(), sample.begin() + 28, record.begin())) << u;
        std::uint64_t stamp = 0;
        std::memcpy(&stamp, record.data() + 32, 8);
        EXPECT_EQ(stamp, script.ExpectedStamp(u)) << u;
    }
    EXPECT_EQ(reopened.GetHeaderDataList().GetCount(), 3u);
    EXPECT_EQ(reopened.GetIdleFilter().GetCount(), 2u);
}

} // namespace
