// Uploads of serial traces from a scripted instrument: the order of the
// block requests, READY with the link width, the packets read back, the
// view's block first, the empty trace, the end of a trace during its
// upload, and the refusal of bad replies.
#include "SerialUploadSupport.h"
#include "support/BusModels.h"
#include "trace/CTraceCacheWorker.h"
#include "trace/CTraceFile.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialPacketKind.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <mutex>
#include <set>

namespace {

using namespace tracetest;
using namespace serialtest;

// Drives CSerialTrace through whole uploads without hardware: a script supplies the header and
// block replies, a recording sender keeps what the trace asks for, and a note recorder collects
// what it posts. A test may first change the script, then calls Start, which sends the header
// request, then SendHeader, after which block requests appear, and then Answer or AnswerAll.
// Replies are handed over on the test's thread while a worker stores the blocks, so tests wait on
// requests, cached blocks or notes before checking results. A test that starts a second upload
// clears the recorded state it reads again.
struct SerialUpload : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    RecordingSender sender;
    TestDocument doc;
    ScriptedSerialTrace script;
    // Declared after the folder, recorder, sender and document, so it is destroyed before them;
    // the trace is given pointers to the last three.
    std::unique_ptr<CSerialTrace> trace;
    // Blocks replied to so far. AnswerAll ends by its size and uses it to catch a block requested
    // twice, so a test that answers blocks of a second trace clears it first.
    std::set<std::uint32_t> answered;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // The percentage is static and outlives a test; without the reset, a 100 left by an
        // earlier upload could satisfy a later check.
        CTraceCacheWorker::ResetLastPostedLoadPercentForTesting();
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override { trace.reset(); }

    // Opening the cache file sends exactly one command, the header request, before it returns, so
    // the count is checked without a wait. That request carries bus type 0 and no payload, unlike
    // the block requests.
    void Start()
    {
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        EXPECT_TRUE(trace->IsHeaderPending());
        ASSERT_EQ(sender.Count(), 1u);
        EXPECT_EQ(sender.Requests()[0].command, HOST_CMD_TRACE_301);
        EXPECT_EQ(sender.Requests()[0].busType, 0);
        EXPECT_TRUE(sender.Requests()[0].payload.empty());
    }
    // The true result means the message was taken, not that the header was good: tests with a
    // refused or a second header pass through here too. The failure arrives later as a note.
    void SendHeader()
    {
        EXPECT_TRUE(trace->OnDeviceMessage(MakeReply(HOST_CMD_TRACE_301, script.HeaderReply())));
        EXPECT_FALSE(trace->IsHeaderPending());
    }
    // Waits for at least n block requests, counted from the start of the upload and not from the
    // call.
    bool WaitRequests(std::size_t n) { return WaitFor(rec, [&] { return RequestedBlocks(sender).size() >= n; }); }
    bool WaitBlocks(std::uint32_t n)
    {
        return WaitFor(rec, [&] { return trace->GetCache().GetCachedBlocks() >= n; });
    }
    // A note posted before the call counts too, so the wait ends at once if the recorder already
    // holds enough of them.
    bool WaitNote(std::uint32_t id, int count = 1)
    {
        return WaitFor(rec, [&] { return rec.Count(id) >= count; });
    }
    // Returns once the message is taken, which can be before the worker has stored the block.
    // Callers that need the block follow with WaitBlocks or WaitNote.
    void Answer(std::uint32_t block)
    {
        answered.insert(block);
        EXPECT_TRUE(trace->OnDeviceMessage(MakeReply(HOST_CMD_TRACE_305, script.BlockReply(block))));
    }
    // Answers the requests in their order until every block is there.
    void AnswerAll()
    {
        // Index into the list of requests, not a block number. It starts at 0, so this helper must
        // be called before any block has been answered.
        std::size_t next = 0;
        while (answered.size() < script.BlockCount()) {
            ASSERT_TRUE(WaitRequests(next + 1)) << "no request after " << next;
            const std::uint32_t block = RequestedBlocks(sender)[next++];
            ASSERT_EQ(answered.count(block), 0u) << "block " << block << " asked for twice";
            // Read before the reply goes out. Read afterwards, it might already include the new
            // block, and the wait for one more would then hang on a block that has not been
            // requested.
            const std::uint32_t cached = trace->GetCache().GetCachedBlocks();
            Answer(block);
            // Waiting for each block before the next reply keeps one reply in work at a time,
            // which makes the request order repeatable enough to compare exactly.
            ASSERT_TRUE(WaitBlocks(cached + 1));
        }
    }
    // Reads one packet back by its index and checks bytes, kind and link values against what the
    // script generates for p. It needs the packet's block to be cached already.
    void ExpectPacket(std::uint32_t p)
    {
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        CSerialTraceCache::PacketData data;
        ASSERT_TRUE(trace->GetPacketData(p, CSerialTraceCache::kPacketIndex, buffer.data(), data)) << p;
        const auto record = ScriptedSerialTrace::Record(p);
        ASSERT_EQ(data.recordLength, record.size()) << p;
        EXPECT_TRUE(std::equal(record.begin(), record.end(), buffer.begin())) << p;
        // Whole-number arithmetic: a record of 30 bytes gives 30 * 8 / 10 - 8 = 16 symbols.
        EXPECT_EQ(data.symbolCount, record.size() * 8 / 10 - 8) << p;
        EXPECT_EQ((data.kind & 0x1000) != 0, ScriptedSerialTrace::Direction(p)) << p;
        // Bit 0x1000 of the kind carries the direction; the whole kind must equal a fresh
        // classification of the same symbol bytes at the script's link width.
        EXPECT_EQ(data.kind, serialkind::ClassifyPacketKind(ScriptedSerialTrace::Direction(p) ? 1 : 0,
                                                            ScriptedSerialTrace::SymbolBytes(p),
                                                            record.data() + serialfile::kPacketRecordHead,
                                                            script.linkWidth))
            << p;
        EXPECT_EQ(data.link.LinkDistance, p % 5) << p;
        EXPECT_EQ(data.link.SplitForward, p % 3) << p;
    }
};

TEST_F(SerialUpload, TheTriggersBlockComesFirstThenForwardThenBackward)
{
    Start();
    SendHeader();
    // Two blocks in flight at the start: the trigger's (packet 25: block 2) and the next.
    ASSERT_TRUE(WaitRequests(2));
    // With 10 packets a block, packet 25 falls in block 25 / 10 = 2. Comparing the whole list also
    // shows that no third request has gone out before a reply.
    EXPECT_EQ(RequestedBlocks(sender), (std::vector<std::uint32_t>{2, 3}));
    for (const auto& r : sender.Requests())
        if (r.command == HOST_CMD_TRACE_305) {
            EXPECT_EQ(r.busType, serialfile::kBusTypePcie);
            EXPECT_EQ(r.payload.size(), 4u);
        }
    // A good header alone does not make the trace ready; the note waits for block data.
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
    AnswerAll();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    // Then one per reply: forward to the end, then backward.
    EXPECT_EQ(RequestedBlocks(sender), (std::vector<std::uint32_t>{2, 3, 4, 1, 0}));
    const Note* ready = rec.Last(WM_TRACE_READY);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->wParam, script.linkWidth);
    EXPECT_EQ(ready->traceId, trace->GetTraceId());
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    // READY before LOADED, nothing else in between but progress.
    const auto seq = rec.Sequence();
    EXPECT_LT(std::find(seq.begin(), seq.end(), WM_TRACE_READY), std::find(seq.begin(), seq.end(), WM_TRACE_LOADED));
    EXPECT_TRUE(trace->IsComplete());
    for (std::uint32_t p = 0; p < script.packets; ++p)
        ExpectPacket(p);
    const SerialTraceInfo_T info = trace->GetTraceInfo();
    EXPECT_EQ(info.packetCount, script.packets);
    EXPECT_EQ(info.linkWidth, script.linkWidth);
    EXPECT_EQ(info.triggerIndex, script.trigger);
    EXPECT_EQ(info.majorVersion, 4u);
    EXPECT_EQ(info.minorVersion, 1u);
    EXPECT_EQ(info.busType, serialfile::kBusTypePcie);
    EXPECT_EQ(CTraceCacheWorker::LastPostedLoadPercent(), 100);
}

// Each block's records go into the cache file's data in one write (not one
// per packet), and read back as the instrument sent them.
TEST_F(SerialUpload, ABlocksRecordsGoIntoTheFileInOneWrite)
{
    struct Write {
        std::uint64_t position;
        std::size_t length;
    };
    // The hook runs on whichever thread writes, so the list needs a lock of its own.
    std::mutex lock;
    std::vector<Write> writes;
    CTraceFile::FaultPlan plan;
    plan.beforeWrite = [&](const std::string&, std::uint64_t position, std::size_t length) {
        std::lock_guard<std::mutex> guard(lock);
        writes.push_back({position, length});
    };
    // Installed before the cache file is opened, so that no write of the upload is missed.
    CTraceFile::SetFaultPlan(std::move(plan));
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    AnswerAll();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    // The hook refers to the local lock and list, so it is taken out before they go out of scope.
    CTraceFile::SetFaultPlan({});
    const std::uint64_t dataStart = serialfile::kHeaderSize;
    const std::uint64_t dataEnd = dataStart + script.DataSize();
    for (std::uint32_t b = 0; b < script.BlockCount(); ++b) {
        const std::uint64_t from = dataStart + script.DataOffset(script.BlockFirst(b));
        const std::uint64_t to = dataStart + script.DataOffset(script.BlockEnd(b));
        int inBlock = 0;
        std::lock_guard<std::mutex> guard(lock);
        // Picks the writes that overlap the block's byte range, not just those that start in it. A
        // write that began earlier and ran into the block would be caught and fail the position
        // check.
        for (const Write& w : writes)
            if (w.position < to && w.position + w.length > from && w.position < dataEnd) {
                ++inBlock;
                EXPECT_EQ(w.position, from) << "block " << b;
                EXPECT_EQ(w.length, to - from) << "block " << b;
            }
        // Zero would mean the block was never written; one write per packet would give 10 here.
        EXPECT_EQ(inBlock, 1) << "block " << b;
    }
    for (std::uint32_t p = 0; p < script.packets; ++p)
        ExpectPacket(p);
}

TEST_F(SerialUpload, AnUntriggeredTraceStartsAtItsLastBlockAndGoesBackward)
{
    script.triggered = 0;
    // Packet 7 lies in block 0, so a trace that did use this value would show it in the request
    // order.
    script.trigger = 7;   // ignored: an untriggered trace counts its last packet as the trigger
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    // The last packet, 49, stands in for the trigger: its block 4 has nothing after it, so the
    // second request already goes backward.
    EXPECT_EQ(RequestedBlocks(sender), (std::vector<std::uint32_t>{4, 3}));
    AnswerAll();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    EXPECT_EQ(RequestedBlocks(sender), (std::vector<std::uint32_t>{4, 3, 2, 1, 0}));
    EXPECT_EQ(trace->GetTraceInfo().triggerIndex, script.packets - 1);
}

TEST_F(SerialUpload, ASingleBlockTraceIsReadyAndLoadedWithItsOnlyBlock)
{
    // Seven packets fit in one block of ten, so there is no second block to request at the start
    // and the wait below is for one request.
    script.packets = 7;
    script.trigger = 3;
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(1));
    Answer(0);
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    EXPECT_EQ(RequestedBlocks(sender), (std::vector<std::uint32_t>{0}));
    EXPECT_EQ(rec.Sequence(), (std::vector<std::uint32_t>{WM_TRACE_READY, WM_TRACE_LOADED}));
    for (std::uint32_t p = 0; p < script.packets; ++p)
        ExpectPacket(p);
}

TEST_F(SerialUpload, AViewsPacketOfAMissingBlockGoesNextAndIsAnnounced)
{
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    Answer(2);
    ASSERT_TRUE(WaitBlocks(1));
    ASSERT_TRUE(WaitRequests(3));   // block 4 asked for after block 2
    ExpectPacket(25);
    // Packet 3 is in block 0: not there yet; block 0 goes before block 1.
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    CSerialTraceCache::PacketData data;
    // The failed read does more than return false: it marks block 0 as wanted, which changes the
    // request that follows the next reply.
    EXPECT_FALSE(trace->GetPacketData(3, CSerialTraceCache::kPacketIndex, buffer.data(), data));
    EXPECT_FALSE(trace->IsPacketAvailable(3));
    EXPECT_TRUE(trace->IsPacketAvailable(25));
    Answer(3);
    ASSERT_TRUE(WaitRequests(4));
    // Without the failed read this request would have been for block 1, as in the plain
    // forward-then-backward order.
    EXPECT_EQ(RequestedBlocks(sender).back(), 0u);
    Answer(4);
    Answer(0);
    ASSERT_TRUE(WaitNote(WM_TRACE_BLOCK_CACHED));
    ASSERT_TRUE(WaitRequests(5));
    EXPECT_EQ(RequestedBlocks(sender).back(), 1u);
    ExpectPacket(3);
    Answer(1);
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    // Blocks 1 to 4 also arrived, yet only the block a read had missed is announced.
    EXPECT_EQ(rec.Count(WM_TRACE_BLOCK_CACHED), 1);
}

// A block's lane lines follow its line element, which the next block's
// arrival gives: a view that read the block before then reads it anew.
TEST_F(SerialUpload, LaneLinesReadBeforeTheNextBlockArrivesAreBuiltAgain)
{
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    constexpr std::uint32_t kLines = 4;   // lane lines per block (the script's)
    auto blockLines = [&](std::uint32_t block) {
        std::vector<SerialLaneLine_T> lines;
        for (std::uint32_t l = 0; l < kLines; ++l)
            lines.push_back(trace->GetLaneLine(std::int64_t(block * kLines + l)));
        return lines;
    };
    Answer(2);
    ASSERT_TRUE(WaitBlocks(1));
    const auto before = blockLines(2);   // (block 2 now buffered)
    Answer(3);
    ASSERT_TRUE(WaitBlocks(2));
    const auto after = blockLines(2);
    // Starts at 2 because the first two requests, for blocks 2 and 3, were answered above.
    for (std::size_t next = 2; answered.size() < script.BlockCount(); ++next) {
        ASSERT_TRUE(WaitRequests(next + 1));
        const std::uint32_t cached = trace->GetCache().GetCachedBlocks();
        Answer(RequestedBlocks(sender)[next]);
        ASSERT_TRUE(WaitBlocks(cached + 1));
    }
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    // Both buffers taken by other blocks: block 2 built from its final element.
    blockLines(0);
    blockLines(4);
    const auto final = blockLines(2);
    // Guards the test itself: if the lines did not depend on block 3, the comparison below would
    // pass even with stale buffered lines.
    ASSERT_NE(before, final) << "block 3 must change block 2's lines for this test";
    // Had the read after block 3 reused the buffered lines, it would have returned the earlier
    // ones.
    EXPECT_EQ(after, final);
}

TEST_F(SerialUpload, AnEmptyTracePostsEmptyAndAsksForNoBlock)
{
    script.packets = 0;
    script.trigger = 0;
    Start();
    SendHeader();
    ASSERT_TRUE(WaitNote(WM_TRACE_EMPTY));
    // With no packets the upload is complete as soon as the header is handled, which is why
    // closing the trace below posts no abort.
    EXPECT_TRUE(trace->IsComplete());
    EXPECT_TRUE(RequestedBlocks(sender).empty());
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    trace.reset();
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
}

TEST_F(SerialUpload, ClosingDuringTheUploadPostsAbortedAndRemovesTheCacheFile)
{
    Start();
    ASSERT_EQ(folder.Files().size(), 1u);
    // A result of 0 from rfind with position 0 means the name starts with the prefix; the next
    // check leaves exactly six characters for the unique ending.
    EXPECT_EQ(folder.Files()[0].rfind("@TRELAXSerialTrace", 0), 0u);
    EXPECT_EQ(folder.Files()[0].size(), std::string("@TRELAXSerialTrace").size() + 6);
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    Answer(2);
    ASSERT_TRUE(WaitBlocks(1));
    trace.reset();
    // Checked without a wait: the abort note is recorded by the time the destructor returns.
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 1);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(SerialUpload, ClosingAFailedUploadPostsNoAbortAndStillRemovesTheFile)
{
    Start();
    // Set before SendHeader, because the script builds its reply from its fields at that moment.
    script.linkWidth = 0;   // refused without a text
    SendHeader();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_FALSE(rec.Last(WM_TRACE_LOAD_FAILED)->hasText);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 0);
    EXPECT_TRUE(trace->IsFailed());
    trace.reset();
    // The failure was already reported, so closing adds no second ending for the same upload.
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(SerialUpload, TheSixthFailedCacheFileGivesTheText)
{
    int calls = 0;
    // Replaces the creation of the temporary file with one that fails as if the name were taken,
    // so each attempt is counted and none succeeds.
    tracefiles::SetMakeTempForTesting([&calls](char*) {
        ++calls;
        errno = EEXIST;
        return -1;
    });
    EXPECT_FALSE(trace->OpenCacheFile(&sender));
    // The replacement is shared state and refers to the local counter, so it is removed before the
    // test goes on.
    tracefiles::SetMakeTempForTesting(nullptr);
    EXPECT_EQ(calls, 6);
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, "Unable to create temporary cache file for trace download");
    // The header is requested only once a cache file exists, so nothing was sent.
    EXPECT_EQ(sender.Count(), 0u);
    EXPECT_FALSE(trace->IsHeaderPending());
}

// ---- Bad replies -------------------------------------------------------------------------

struct BadReply {
    const char* name;
    // Changes the header reply (before it is sent) or the first block reply.
    std::function<void(ScriptedSerialTrace&, std::vector<std::uint8_t>& header)> header;
    // When empty, the test sends only the header and expects it to be refused; when set, the
    // header goes out good and the first block reply is changed.
    std::function<void(std::vector<std::uint8_t>& block)> block;
    // An empty text asks only that some text is given, without fixing its wording; any other value
    // must match exactly.
    const char* text;   // nullptr: refused without a text
};

// Overwrites the last packet number of one block in a header reply. The block table follows the
// fixed part, 28 bytes an entry, with this number first. The script's entries hold 9, 19, 29, 39
// and 49, so 15 for block 2 breaks the ascending order.
void SetBlockLast(std::vector<std::uint8_t>& header, std::uint32_t block, std::uint32_t last)
{
    serialfile::StoreU32(header.data() + serialfile::kTraceHeaderReplySize + 28 * block, last);
}

TEST_F(SerialUpload, BadRepliesFailTheUploadWithTheirText)
{
    using H = std::vector<std::uint8_t>;
    // The offsets used on block replies are the packet count at 0, the first packet number at 4
    // and the data offset at 8, followed by 12 bytes per packet that begin with the record length.
    // For ten packets the tables end at 12 + 12 * 10 = 132 bytes.
    const std::vector<BadReply> cases = {
        {"link width 0", [](ScriptedSerialTrace&, H& h) { serialfile::StoreU32(h.data() + 44, 0); }, nullptr, nullptr},
        {"not PCI Express", [](ScriptedSerialTrace&, H& h) { serialfile::StoreU32(h.data(), 0); }, nullptr, nullptr},
        {"301 shorter than its reply record", [](ScriptedSerialTrace&, H& h) { h.resize(303); }, nullptr,
         "The instrument's trace header is shorter than its block table"},
        {"301 shorter than its block table", [](ScriptedSerialTrace&, H& h) { h.pop_back(); }, nullptr,
         "The instrument's trace header is shorter than its block table"},
        {"LastPacket not ascending", [](ScriptedSerialTrace&, H& h) { SetBlockLast(h, 2, 15); }, nullptr, ""},
        {"LastPacket not ending at N - 1", [](ScriptedSerialTrace&, H& h) { SetBlockLast(h, 4, 48); }, nullptr, ""},
        {"lane lines over 69,632",
         [](ScriptedSerialTrace&, H& h) {
             // The lane line count is the last of the entry's seven 32-bit values, at byte 24;
             // this is block 1's, one over the limit.
             serialfile::StoreU32(h.data() + serialfile::kTraceHeaderReplySize + 28 * 1 + 24, 69633);
         },
         nullptr, ""},
        // Packets but an empty block table: refused as a file of that
        // layout is, before a block is looked up.
        {"packets without a block table",
         [](ScriptedSerialTrace&, H& h) {
             // Both constants are positions in the trace file, so their difference is the field's
             // place inside the reply. The table is then cut off as well, to keep the reply's
             // length in agreement with the size of 0.
             serialfile::StoreU32(h.data() + (serialfile::kOffBlockTableSize - serialfile::kOffTraceHeaderReply), 0);
             h.resize(serialfile::kTraceHeaderReplySize);
         },
         nullptr, "The trace file is damaged: its block table does not cover its packets in order"},
        {"more packets than data",
         [](ScriptedSerialTrace&, H& h) { serialfile::StoreU32(h.data() + 4, 50 * 10 - 1); }, nullptr,
         "The trace holds more packets than its data can hold"},
        {"305 n differs from the block", nullptr,
         [](H& b) { serialfile::StoreU32(b.data(), 9); }, "The instrument sent a block with another number of packets"},
        {"305 packet longer than 10,340", nullptr,
         [](H& b) { serialfile::StoreU16(b.data() + 12, 10341); }, "The instrument sent a packet longer than 10,340 bytes"},
        {"305 one byte short", nullptr, [](H& b) { b.pop_back(); }, "The instrument sent a block of a wrong length"},
        {"305 one byte long", nullptr, [](H& b) { b.push_back(0); }, "The instrument sent a block of a wrong length"},
        {"305 shorter than its tables", nullptr, [](H& b) { b.resize(12 + 12 * 10 - 1); },
         "The instrument sent a block of a wrong length"},
        {"305 shorter than its counts", nullptr, [](H& b) { b.resize(8); }, "The instrument sent a block of a wrong length"},
        {"305 records outside the data", nullptr,
         [](H& b) { serialfile::StoreU32(b.data() + 8, 0xFFFFFF00u); }, "The instrument sent packets outside the trace's data"},
        {"305 of a block not asked for", nullptr,
         [](H& b) { serialfile::StoreU32(b.data() + 4, 0); }, "The instrument sent packets that were not asked for"},
        {"305 not at a block's start", nullptr,
         [](H& b) { serialfile::StoreU32(b.data() + 4, 21); }, "The instrument sent packets that were not asked for"},
        // The answer of an instrument whose index is still building: no
        // packets, numbered from 0. It ends the upload with a text; it never hangs.
        {"305 of twelve zero bytes", nullptr, [](H& b) { b.assign(12, 0); },
         "The instrument sent packets that were not asked for"},
        {"305 beyond the trace", nullptr,
         [](H& b) { serialfile::StoreU32(b.data() + 4, 50); }, "The instrument sent packets that were not asked for"},
    };
    for (const BadReply& c : cases) {
        SCOPED_TRACE(c.name);
        // The old trace goes before the notes are cleared, so nothing it posts while closing can
        // be counted for the next case.
        trace.reset();
        rec.notes.clear();
        sender.Reset();
        answered.clear();
        script = ScriptedSerialTrace{};
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        trace->SetDocument(&doc);
        Start();
        std::vector<std::uint8_t> header = script.HeaderReply();
        if (c.header)
            c.header(script, header);
        EXPECT_TRUE(trace->OnDeviceMessage(MakeReply(HOST_CMD_TRACE_301, header)));
        if (c.block) {
            // Requests for blocks 2 and 3 are out at this point. A reply renumbered to start at
            // packet 0 or 21 therefore matches neither, since those blocks start at 20 and 30.
            ASSERT_TRUE(WaitRequests(2));
            std::vector<std::uint8_t> block = script.BlockReply(2);
            c.block(block);
            EXPECT_TRUE(trace->OnDeviceMessage(MakeReply(HOST_CMD_TRACE_305, block)));
        }
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
        const Note* failed = rec.Last(WM_TRACE_LOAD_FAILED);
        if (!c.text) {
            EXPECT_FALSE(failed->hasText);
        } else if (*c.text) {
            EXPECT_EQ(failed->text, c.text);
        } else {
            EXPECT_TRUE(failed->hasText);   // the file side's text
        }
        EXPECT_TRUE(trace->IsFailed());
        EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
        // Holds for the block cases too, although their header was accepted: a refused first block
        // does not make the trace ready.
        EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
        if (!c.block) {
            EXPECT_TRUE(RequestedBlocks(sender).empty());
        }
        // What was refused changed nothing: no packet is there.
        EXPECT_FALSE(trace->IsPacketAvailable(20));
        trace.reset();
        EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
    }
}

TEST_F(SerialUpload, ASecondHeaderAndBlocksBeforeTheHeaderAreRefused)
{
    Start();
    // The message is taken even though it comes too early; the refusal shows only in the note.
    EXPECT_TRUE(trace->OnDeviceMessage(MakeReply(HOST_CMD_TRACE_305, script.BlockReply(2))));
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, "The instrument sent trace data before the trace header");

    trace = std::make_unique<CSerialTrace>(&rec.bus);
    // Cleared after the assignment has destroyed the failed trace, so its failure note cannot
    // satisfy the wait further down.
    rec.notes.clear();
    sender.Reset();
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    SendHeader();
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, "The instrument sent a second trace header");
}

// Views read packets and lane lines on the GUI thread while the worker
// writes blocks; then a trace closes while its worker still has replies.
TEST_F(SerialUpload, ReadsDuringTheUploadAndAClosingTraceAreSafe)
{
    // Twenty blocks of twenty packets, with the trigger in block 10, leave the reads many chances
    // to meet blocks that are not there yet.
    script.packets = 400;
    script.blockPackets = 20;
    script.trigger = 210;
    Start();
    SendHeader();
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    std::size_t next = 0;
    std::uint32_t seed = 1;
    // Mixes reads of packets, lane lines and availability from a fixed seed. Whether a packet is
    // found depends on timing, so only the record length of a successful read is checked.
    auto readSome = [&] {
        for (int i = 0; i < 40; ++i) {
            seed = seed * 1103515245u + 12345u;
            CSerialTraceCache::PacketData data;
            const std::uint32_t p = (seed >> 8) % script.packets;
            if (trace->GetPacketData(p, int(seed % 4), buffer.data(), data)) {
                EXPECT_LE(data.recordLength, buffer.size());
            }
            // With 20 blocks the remainder is 0 to 87, so the line runs from -4 to 83 and goes
            // four past each end of the valid 0 to 79. The subtraction comes after the signed
            // cast, so the low values turn negative and do not wrap.
            trace->GetLaneLine(std::int64_t((seed >> 4) % (4 * script.BlockCount() + 8)) - 4);
            trace->IsPacketAvailable(p);
        }
    };
    while (rec.Count(WM_TRACE_LOADED) == 0) {
        readSome();
        const auto blocks = RequestedBlocks(sender);
        if (next < blocks.size()) {
            Answer(blocks[next++]);
        } else {
            // Also wakes on the loaded note, because no further request follows the last block.
            ASSERT_TRUE(WaitFor(rec, [&] { return RequestedBlocks(sender).size() > next || rec.Count(WM_TRACE_LOADED); }));
        }
    }
    // Samples packets 0, 37 and so on up to 370, enough to touch blocks across the whole trace.
    for (std::uint32_t p = 0; p < script.packets; p += 37)
        ExpectPacket(p);

    // A second upload: replies queued, reads going on, and the trace closes.
    trace = std::make_unique<CSerialTrace>(&rec.bus);
    trace->SetDocument(&doc);
    rec.notes.clear();
    sender.Reset();
    answered.clear();
    Start();
    SendHeader();
    ASSERT_TRUE(WaitRequests(2));
    for (std::uint32_t b : RequestedBlocks(sender))
        Answer(b);   // the worker takes them while the view reads and the trace closes
    readSome();
    trace.reset();
    // Only the first requests of twenty blocks were answered, so the upload cannot have finished
    // and closing must report an abort.
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_FAILED), 0);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(SerialUpload, OnlyRepliesOfTheUploadAreTaken)
{
    Start();
    // A message that is not taken stays with the caller, so it is held in a unique_ptr here; the
    // other tests pass the reply on and do not free it.
    std::unique_ptr<CMessage> other(MakeReply(HOST_CMD_TRACE_302, {1, 2, 3, 4}));
    EXPECT_FALSE(trace->OnDeviceMessage(other.get()));
    EXPECT_FALSE(trace->OnDeviceMessage(nullptr));
}

} // namespace
