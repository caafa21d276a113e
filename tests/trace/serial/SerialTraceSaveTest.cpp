// Saving a serial trace: ranges saved as new files and reopened (the same
// packets, counters equal to a recount of the range, cut link relations,
// the idle times of each direction's first packet, boundary blocks, the
// layers of the reopened file equal to its whole-file build, bookmarks of
// the range), the whole trace as a copy, Save in place cutting a longer
// old tail, and the failures: the source itself by another name, a full
// disk (for Save As and for Save in place, which like a write failing
// part-way leaves the file as it was) and a cancel inside the copy.
#include "SerialTraceTestSource.h"
#include "SerialUploadSupport.h"
#include "platform/Files.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "tests/trace/SmallDisk.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceCacheWorker.h"
#include "trace/TraceSaveFiles.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceFileReader.h"
#include "trace/serial/CSerialTraceLayers.h"
#include "trace/serial/CSerialTraceTail.h"
#include "trace/serial/SerialPacketKind.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace {

using namespace tracetest;

// k copies of the golden trace's packets, one block per copy.
qbtest::GoldenSerialTrace RepeatedTrace(int copies, std::uint32_t firstSaved = 0)
{
    // The single copy serves twice: its packets are the pattern to repeat, and t starts from it to
    // inherit the other fields, such as the link width. Packets and blocks are cleared first
    // because the loop builds them anew.
    qbtest::GoldenSerialTrace one = qbtest::MakeGoldenSerialTrace(firstSaved);
    qbtest::GoldenSerialTrace t = one;
    t.packets.clear();
    t.blocks.clear();
    std::uint64_t shift = 0;
    for (int c = 0; c < copies; ++c) {
        for (qbtest::GoldenSerialPacket p : one.packets) {
            p.time += shift;
            t.packets.push_back(p);
        }
        // Each copy lies 200 time units after the one before, so packet times keep the pattern's
        // spacing inside a copy.
        shift += 200;
        // A block entry holds the number of the block's last packet, not its size. With nine
        // packets a copy and firstSaved 1000 the entries are 1008, 1017, 1026.
        t.blocks.push_back({firstSaved + static_cast<std::uint32_t>(t.packets.size()) - 1});
    }
    t.origTracePackets = static_cast<std::uint32_t>(t.packets.size());
    // These marks are packet numbers, so they include firstSaved. With two copies (packets 0 to
    // 17) mark 30 lies beyond the trace: the file still holds it, but a trace that opens the file
    // drops it when it saves.
    t.bookmarkSets[0] = {firstSaved + 2, firstSaved + 13, firstSaved + 30};
    t.bookmarkSets[3] = {firstSaved + 8};
    t.comments = {{firstSaved + 13, "second read"}};
    // Runs last because it needs the final packets and blocks.
    qbtest::GiveBlockLineCounts(t);
    return t;
}

// The counters of packets [a, b] of t, counted here by the rules of the
// file format with link relations reaching out of the range cut.
std::array<std::uint32_t, 60> Recount(const qbtest::GoldenSerialTrace& t, std::uint32_t a, std::uint32_t b)
{
    // a and b index t.packets directly, so they equal packet numbers only for a trace whose first
    // saved packet is 0. c[49], the lane lines, is not counted here and stays 0; callers must
    // leave it out of a comparison.
    std::array<std::uint32_t, 60> c{};
    const std::uint32_t n = b - a + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qbtest::GoldenSerialPacket& p = t.packets[a + i];
        const int cls = p.kind & 0xF00, code = p.kind & 0xFF;
        // Copies of the relations, so that cutting them for this range leaves t untouched for the
        // next one.
        std::uint16_t link = p.linkDistance, fwd = p.splitForward, back = p.splitBackward;
        // Class 0x200 points forward to its partner and class 0x300 back. The low 15 bits are the
        // distance. In range [1, 2] packet 2 has i = 1 and distance 1, and 1 + 1 >= 2 cuts it. A
        // link with only bit 15 set has distance 0, is not cut for class 0x200 and still counts
        // below.
        if ((cls == 0x200 && i + (link & 0x7FFF) >= n) || (cls == 0x300 && (link & 0x7FFF) > i))
            link = 0;
        if (i + fwd >= n)
            fwd = 0;
        if (back > i)
            back = 0;
        if (cls == 0x200) {
            ++c[0];
            // Codes 1 to 18 have slots 2 to 19; any other code falls into slot 1, so the slots
            // from 1 to 19 add up to c[0]. The two other classes are laid out the same way from 20
            // and from 38.
            ++c[code >= 1 && code <= 18 ? 1 + code : 1];
            if (link != 0)
                ++c[47];
            if (code == 5 || code == 6 || code == 8 || code == 10 || code == 12 || (code >= 13 && code <= 18))
                ++c[48];
        } else if (cls == 0x300) {
            ++c[20];
            ++c[code >= 1 && code <= 16 ? 21 + code : 21];
        } else if (cls == 0x400) {
            ++c[38];
            ++c[code >= 1 && code <= 6 ? 39 + code : 39];
        }
        // A split chain is counted once, at its first packet inside the range. If the earlier part
        // was cut away, back is 0 by now and the next member counts as the start, provided its own
        // successor is still inside.
        if (back == 0 && fwd != 0)
            ++c[46];
    }
    return c;
}

// The file at path reads with golden's bookmarks, comments and file names.
void ExpectTheTailOf(const std::string& path, const qbtest::GoldenSerialTrace& golden)
{
    // The file is read directly, without a CSerialTrace, so marks beyond the last packet are
    // compared as they stand in the file. A failed ASSERT leaves only this helper; the calling
    // test goes on.
    CSerialTraceFileReader reader;
    ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
    const CSerialTraceTail& tail = reader.GetTail();
    for (std::size_t set = 0; set < 5; ++set)
        EXPECT_EQ(tail.bookmarks[set], golden.bookmarkSets[set]) << "set " << set;
    // The tail keeps comments in a map by packet number, so golden's list is turned into one
    // before the comparison.
    std::map<std::uint32_t, std::string> comments;
    for (const auto& c : golden.comments)
        comments[c.sample] = c.text;
    EXPECT_EQ(tail.bookmarkComments, comments);
    EXPECT_EQ(tail.fileName1, golden.fileName1);
    EXPECT_EQ(tail.fileName2, golden.fileName2);
}

// Stands in for the message box: each warning is kept as "title|text" so that a test can check
// both that a box was asked for and that none was.
class SaveBoxRecorder : public ISequencerPrompt {
public:
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// One recorder gets the messages of every trace made on its bus, and loads and saves end by
// message. The helpers therefore take a count before they start something and wait for the count
// to rise, which keeps the end of an earlier save or load from being taken for the new one.
struct SerialSave : ::testing::Test {
    TempFolder folder;
    SaveBoxRecorder prompt;
    NoteRecorder rec;
    TestDocument doc;
    std::unique_ptr<CSerialTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // The prompt is global, so it is installed before the trace exists and taken out only
        // after the trace is gone.
        ISequencerPrompt::Install(&prompt);
        trace = std::make_unique<CSerialTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override
    {
        // The trace goes before the global hooks are cleared, since its save may call them as long
        // as it lives.
        trace.reset();
        CTraceFile::SetFaultPlan({});
        tracesave::SetFreeSpaceProbe(nullptr);
        tracesave::SetStepProbe(nullptr);
        ISequencerPrompt::Install(nullptr);
    }
    std::string Write(const qbtest::GoldenSerialTrace& t, const std::string& name)
    {
        const std::string path = folder.path + name;
        // EXPECT and not ASSERT, because ASSERT can only be used in a function returning void. A
        // failed write shows up again when the path is opened.
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(t)));
        return path;
    }
    void Open(CSerialTrace& tr, const std::string& path)
    {
        // Counted before OpenFile: the load may finish before that call returns, and its message
        // would then be missed.
        const int loaded = rec.Count(WM_TRACE_LOADED);
        ASSERT_TRUE(tr.OpenFile(path)) << tr.GetErrorText();
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) > loaded; }));
    }
    int Ends()
    {
        return rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED) + rec.Count(WM_TRACE_SAVE_ABORTED);
    }
    // The end message of the save started after `before` ends.
    const Note* WaitEnd(int before)
    {
        // The caller must have taken `before` from Ends() ahead of the save, for the same reason
        // as in Open. Null means that no end message came in time.
        if (!WaitFor(rec, [&] { return Ends() > before; }))
            return nullptr;
        // Searched from the newest note back, as notes of earlier saves are still in the list. The
        // result points into that list and is not a copy, so tests read it before they start the
        // next save.
        for (auto it = rec.notes.rbegin(); it != rec.notes.rend(); ++it)
            if (it->id == WM_TRACE_SAVE_DONE || it->id == WM_TRACE_SAVE_FAILED || it->id == WM_TRACE_SAVE_ABORTED)
                return &*it;
        return nullptr;
    }
    // A trace of its own on path (made now, so that its worker sees what this thread sees).
    std::unique_ptr<CSerialTrace> OpenAnother(const std::string& path)
    {
        auto other = std::make_unique<CSerialTrace>(&rec.bus);
        other->SetDocument(&doc);
        const int loaded = rec.Count(WM_TRACE_LOADED);
        // Gives null instead of asserting, since the function returns a value; each caller checks
        // the pointer itself.
        if (!other->OpenFile(path) || !WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) > loaded; }))
            return nullptr;
        return other;
    }
    // Saves tr in place with a tail grown far beyond a page (a long
    // bookmark comment, a long first file name) and gives the end message.
    const Note* SaveGrown(CSerialTrace& tr)
    {
        // The 30000 bytes of comment and 5000 of file name push the new tail past 35000 bytes, so
        // the file has to grow and a save in place needs new disk space.
        const std::string text(30000, 'g');
        tr.AddBookmark(1, 5, &text);
        tr.SetFileNames(std::string(5000, 'h'), "run.qsq");
        // Taken after the edits and just before Save, so that only the end of this save can
        // satisfy the wait.
        const int before = Ends();
        if (!tr.Save(0, 0xFFFFFFFFu))
            return nullptr;
        return WaitEnd(before);
    }
    // The save ended failing for want of space; closed, the file is as it
    // was and reads with golden's tail.
    void ExpectRefused(const Note* end, std::unique_ptr<CSerialTrace>& tr, const std::string& path,
                       const std::vector<std::uint8_t>& old, const qbtest::GoldenSerialTrace& golden)
    {
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->id, WM_TRACE_SAVE_FAILED);
        EXPECT_EQ(end->text, std::strerror(ENOSPC));
        // The trace must let go of the file before its bytes are compared. tr is a reference, so
        // the caller's pointer is empty afterwards and can take a new trace.
        tr->GetCache().Shutdown();
        tr.reset();
        // A file that cannot be read gives an empty vector, which differs from old and fails the
        // check.
        EXPECT_EQ(plat::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{}), old);
        ExpectTheTailOf(path, golden);
    }
    std::vector<std::uint8_t> Packet(CSerialTrace& tr, std::uint32_t index, int kind,
                                     CSerialTraceCache::PacketData& data)
    {
        // The buffer has the greatest record size, as the real length is known only after the
        // call, and is then cut to that length. An empty result means that there is no packet at
        // this index or line, which the layer checks below use as their answer.
        std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
        if (!tr.GetPacketData(index, kind, buffer.data(), data))
            return {};
        buffer.resize(data.recordLength);
        return buffer;
    }
};

TEST_F(SerialSave, RangesReopenWithTheirPacketsCountersBlocksLayersAndBookmarks)
{
    // Four copies of nine packets: numbers 0 to 35 in blocks 0-8, 9-17, 18-26 and 27-35. The block
    // counts below follow from this; 3 to 12, for example, touches the first two.
    const qbtest::GoldenSerialTrace golden = RepeatedTrace(4);
    Open(*trace, Write(golden, "source.str"));
    const struct {
        std::uint32_t first, last;
        std::uint32_t blocks;   // BlockTableSize of the new file
    } cases[] = {
        {2, 30, 4},    // over four blocks, both ends cut
        {11, 14, 1},   // inside one block
        {9, 17, 1},    // exactly the second block
        {5, 40, 4},    // the end beyond the trace is cut to it
        {3, 12, 2},    // two blocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << "-" << c.last);
        const std::string dest = folder.path + "range.str";
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(dest, c.first, c.last, true, 1, true, false, {}, false, {}));
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
        // Bit 31 is masked out, so the check holds whether or not it is set.
        EXPECT_EQ(end->wParam & 0x7FFFFFFF, 3u);
        EXPECT_EQ(end->text, dest);
        // The source ends at packet 35, so the case 5 to 40 is expected to give 35 - 5 + 1 = 31
        // packets.
        const std::uint32_t last = std::min<std::uint32_t>(c.last, 35);
        const std::uint32_t n = last - c.first + 1;

        CSerialTrace copy(&rec.bus);
        Open(copy, dest);
        const SerialTraceInfo_T info = copy.GetTraceInfo();
        EXPECT_EQ(info.packetCount, n);
        EXPECT_EQ(info.firstSavedPacket, c.first);
        const auto counters = Recount(golden, c.first, last);
        // Counter 49 is left out because Recount does not work out lane lines; the lane line test
        // checks it.
        for (std::uint32_t k = 0; k < 60; ++k)
            if (k != 49) {
                EXPECT_EQ(info.counters[k], counters[k]) << "counter " << k;
            }
        const CSerialTraceFileHeader header = copy.GetCache().GetHeader();
        EXPECT_EQ(header.GetBlockTableSize(), c.blocks);
        // Packet i of the new file must be packet c.first + i of the source, byte for byte. The
        // source starts at number 0, so index and number are the same there.
        for (std::uint32_t i = 0; i < n; ++i) {
            CSerialTraceCache::PacketData a, b;
            const auto saved = Packet(copy, i, 0, a);
            const auto source = Packet(*trace, c.first + i, 0, b);
            ASSERT_FALSE(saved.empty()) << i;
            EXPECT_EQ(saved, source) << i;
            EXPECT_EQ(a.kind, b.kind) << i;
        }
        // The per-block build of the reopened file equals its whole-file build.
        CSerialTraceFileReader reader;
        // The reader gets a file of its own, apart from the one that copy has open. Overwriting is
        // needed because every case uses the same name, and copy_file throws if the target exists.
        std::filesystem::copy_file(dest, folder.path + "check.str", std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(reader.Open(folder.path + "check.str")) << reader.GetErrorText();
        CSerialTraceLayers whole;
        whole.Reset(reader.GetHeader(), reader.GetBlocks());
        std::string error;
        // Builds the layers in one pass over the whole file. This is the reference for the lines
        // that copy delivers through its cache.
        ASSERT_TRUE(whole.RebuildLayers(reader, nullptr, error)) << error;
        for (int kind : {int(CSerialTraceCache::kLinkLine), int(CSerialTraceCache::kSplitLine)}) {
            const auto& layer = kind == CSerialTraceCache::kLinkLine ? whole.GetLinkLayer() : whole.GetSplitLayer();
            for (std::uint32_t line = 0; line < layer.size(); ++line) {
                CSerialTraceCache::PacketData d;
                const bool read = !Packet(copy, line, kind, d).empty();
                // A negative Packet marks a line without a packet, and the cache must have nothing
                // to give for just those lines.
                EXPECT_EQ(read, layer[line].Packet >= 0) << "kind " << kind << " line " << line;
                if (read) {
                    EXPECT_EQ(d.layer, layer[line].Layer) << "kind " << kind << " line " << line;
                }
            }
        }
        // The data view marks an empty line with 0xFFFFFFFF instead of a negative number;
        // otherwise the rule is the same as for the two layers.
        for (std::uint32_t line = 0; line < whole.GetDataView().size(); ++line) {
            CSerialTraceCache::PacketData d;
            EXPECT_EQ(!Packet(copy, line, CSerialTraceCache::kDataLine, d).empty(),
                      whole.GetDataView()[line] != 0xFFFFFFFFu)
                << "data line " << line;
        }
        // Bookmarks of the range, moved to its numbering.
        std::vector<std::uint32_t> marks;
        std::map<std::uint32_t, std::string> texts;
        ASSERT_TRUE(copy.GetBookmarks(0, marks, texts));
        // GetBookmarks gives positions in the file, not packet numbers. For 2 to 30 the marks 2,
        // 13 and 30 become 0, 11 and 28; for 3 to 12 none is left.
        std::vector<std::uint32_t> expected;
        for (std::uint32_t m : golden.bookmarkSets[0])
            if (m >= c.first && m <= last)
                expected.push_back(m - c.first);
        EXPECT_EQ(marks, expected);
        if (13 >= c.first && 13 <= last) {
            EXPECT_EQ(texts[13 - c.first], "second read");
        }
        // The next case saves over the same destination, so this trace stops using it first.
        copy.GetCache().Shutdown();
    }
}

TEST_F(SerialSave, ACutTransactionLosesItsLinkAndEachDirectionsFirstPacketGetsItsIdleTime)
{
    qbtest::GoldenSerialTrace golden = RepeatedTrace(2);
    // A value that differs from both expected results (0 and the difference of the start times),
    // so an idle time carried over from the source would be noticed.
    for (auto& p : golden.packets)
        p.idle = 77;
    Open(*trace, Write(golden, "source.str"));
    // [1, 2]: the read (2) without its Ack (3). [3, 6]: the Ack (3) without
    // its read, the completion (4) with its Ack (5).
    const std::string dest = folder.path + "cut.str";
    int before = Ends();
    ASSERT_TRUE(trace->SaveAs(dest, 1, 2, true, 1, true, false, {}, false, {}));
    ASSERT_EQ(WaitEnd(before)->id, WM_TRACE_SAVE_DONE);
    {
        // Scoped so that this trace is gone before the second save writes to the same destination.
        CSerialTrace copy(&rec.bus);
        Open(copy, dest);
        CSerialTraceCache::PacketData d;
        ASSERT_FALSE(Packet(copy, 1, 0, d).empty());
        EXPECT_EQ(d.link.LinkDistance, 0);
        EXPECT_EQ(d.link.SplitForward, 0);
        EXPECT_EQ(copy.GetTraceInfo().counters[47], 0u);   // no Link
        // Packet 1 (upstream) starts before packet 2 (downstream): it gets 0,
        // packet 2 the difference of their start times.
        const auto start = [&](const qbtest::GoldenSerialPacket& p) {
            // The record length is turned into 10-bit symbols, less eight, and divided by the link
            // width, rounding up; p.time minus that is the start. For example, 40 bytes give 32 -
            // 8 = 24 symbols, which take 6 units at width 4, while 25 symbols would take 7.
            const std::uint64_t symbols = qbtest::GoldenSerialRecordBytes(p).size() * 8 / 10 - 8;
            return p.time - (symbols + golden.linkWidth - 1) / golden.linkWidth;
        };
        // Signed, so that a wrong order gives a negative number that the next check catches, not a
        // huge unsigned one.
        const std::int64_t difference = std::int64_t(start(golden.packets[2])) - std::int64_t(start(golden.packets[1]));
        ASSERT_GT(difference, 0);
        CSerialTraceFileReader reader;
        std::filesystem::copy_file(dest, folder.path + "check.str");
        ASSERT_TRUE(reader.Open(folder.path + "check.str"));
        _SerialTracePacketInfo i0, i1;
        ASSERT_TRUE(reader.GetPacketInfo(0, i0));
        ASSERT_TRUE(reader.GetPacketInfo(1, i1));
        EXPECT_EQ(i0.IdleTime, 0u);
        EXPECT_EQ(i1.IdleTime, std::uint32_t(difference));
        copy.GetCache().Shutdown();
    }
    before = Ends();
    ASSERT_TRUE(trace->SaveAs(dest, 3, 6, true, 1, true, false, {}, false, {}));
    ASSERT_EQ(WaitEnd(before)->id, WM_TRACE_SAVE_DONE);
    CSerialTrace copy(&rec.bus);
    Open(copy, dest);
    CSerialTraceCache::PacketData d;
    // Index 0 is packet 3 of the source and index 1 is packet 4. A partner at distance 1 before
    // index 0 is outside the range, while the one after index 1 is inside.
    ASSERT_FALSE(Packet(copy, 0, 0, d).empty());
    EXPECT_EQ(d.link.LinkDistance, 0);    // the Ack of a read outside
    ASSERT_FALSE(Packet(copy, 1, 0, d).empty());
    EXPECT_EQ(d.link.LinkDistance, 1);    // the completion keeps its Ack
    EXPECT_EQ(d.link.SplitBackward, 0);   // its read is outside
    EXPECT_EQ(copy.GetTraceInfo().counters[47], 2u);   // the completion and the implicitly acknowledged write
    copy.GetCache().Shutdown();
}

TEST_F(SerialSave, TheWholeTraceIsACopyWithItsTablesAndARangeOfARangeKeepsItsPackets)
{
    // Starts at 1000, so that packet numbers (1000 to 1026) and positions in the file (0 to 26)
    // cannot be mixed up unnoticed.
    const qbtest::GoldenSerialTrace golden = RepeatedTrace(3, 1000);
    const std::string source = Write(golden, "source.str");
    Open(*trace, source);
    const std::string whole = folder.path + "whole.str";
    int before = Ends();
    // The upper limit lies far beyond the last packet and is cut to it, so this asks for
    // everything without knowing the size.
    ASSERT_TRUE(trace->SaveAs(whole, 0, 0xFFFFFFFFu, true, 1, true, false, {}, false, {}));
    const Note* end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    // The same bytes (header, records, tables and tail as the file had them).
    // The same header, records and tables (the tail is written anew).
    {
        const auto a = plat::ReadFileBytes(whole).value_or(std::vector<std::uint8_t>{});
        const auto b = plat::ReadFileBytes(source).value_or(std::vector<std::uint8_t>{});
        // The offset at which the tail starts: header plus body. The comparison stops there.
        const std::size_t tail = std::size_t(qbtest::GoldenSerialHeaderBytes(golden).size() +
                                             qbtest::GoldenSerialBodyBytes(golden).size());
        ASSERT_GT(a.size(), tail);
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + std::ptrdiff_t(tail), b.begin()));
    }
    // A range of it (FirstSavedPacket 1000), then a range of that range.
    CSerialTrace range(&rec.bus);
    Open(range, whole);
    const std::string first = folder.path + "first.str";
    before = Ends();
    // SaveAs takes packet numbers, not positions: 1004 is the fifth packet of this file. The
    // second save does the same on a file that itself starts at 1004.
    ASSERT_TRUE(range.SaveAs(first, 1004, 1022, true, 1, true, false, {}, false, {}));
    end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    CSerialTrace inner(&rec.bus);
    Open(inner, first);
    const std::string second = folder.path + "second.str";
    before = Ends();
    ASSERT_TRUE(inner.SaveAs(second, 1010, 1015, true, 1, true, false, {}, false, {}));
    end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    CSerialTrace last(&rec.bus);
    Open(last, second);
    EXPECT_EQ(last.GetTraceInfo().firstSavedPacket, 1010u);
    EXPECT_EQ(last.GetTraceInfo().packetCount, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        CSerialTraceCache::PacketData a, b;
        // Packet 1010 is position 0 of the last file and position 10 of the source, hence 10 + i.
        EXPECT_EQ(Packet(last, i, 0, a), Packet(*trace, 10 + i, 0, b)) << i;
    }
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(last.GetBookmarks(0, marks, texts));
    // 1013 - 1010 = 3. The source's other marks in this set, 1002 and 1030, are outside the range.
    EXPECT_EQ(marks, std::vector<std::uint32_t>{3});   // packet 1013
    EXPECT_EQ(texts[3], "second read");
    last.GetCache().Shutdown();
    inner.GetCache().Shutdown();
    range.GetCache().Shutdown();
}

TEST_F(SerialSave, ARangeKeepsTheLaneLinesOfItsPackets)
{
    // Eight DLLPs one after another, directions alternating, on a x4 link:
    // two lane lines each, sixteen in all.
    qbtest::GoldenSerialTrace t;
    t.setupBytes = qbtest::GoldenSerialSetupBytes();
    for (int i = 0; i < 8; ++i)
        t.packets.push_back(
            qbtest::GoldenPacket(qbtest::GoldenDllp(0), qbtest::GoldenKind(0x300, 1, i % 2), 10 + 10 * i));
    t.blocks.push_back({7});
    t.blocks[0].laneLines = 16;
    t.lanes = {{0, 16, 0, 8}};
    t.triggerPosition = 3;
    t.laneTriggerPosition = 6;
    t.counters[20] = 8;
    // Class 0x300 with code 1 counts in slot 21 + 1 = 22 as well as in the class total, slot 20.
    t.counters[22] = 8;
    t.counters[49] = 16;
    Open(*trace, Write(t, "lanes.str"));
    for (std::int64_t line = 0; line < 16; ++line)
        ASSERT_EQ(trace->GetLaneLine(line).Packet0 >= 0 ? trace->GetLaneLine(line).Packet0
                                                         : trace->GetLaneLine(line).Packet1,
                  line / 2);
    const std::string dest = folder.path + "range.str";
    const int before = Ends();
    ASSERT_TRUE(trace->SaveAs(dest, 2, 5, true, 1, true, false, {}, false, {}));
    ASSERT_EQ(WaitEnd(before)->id, WM_TRACE_SAVE_DONE);
    CSerialTrace copy(&rec.bus);
    Open(copy, dest);
    const SerialTraceInfo_T info = copy.GetTraceInfo();
    EXPECT_EQ(info.counters[49], 8u);   // the lines of packets 2 to 5
    for (std::int64_t line = 0; line < 8; ++line)
        EXPECT_EQ(copy.GetLaneLine(line), trace->GetLaneLine(line + 4)) << line;
    // One past the last line gives a default line, so the copy has no lines left over from packets
    // 6 and 7.
    EXPECT_EQ(copy.GetLaneLine(8), SerialLaneLine_T{});
    EXPECT_EQ(copy.GetCache().GetHeader().GetLaneTriggerPosition(), 2);   // packet 3's first line
    copy.GetCache().Shutdown();
}

TEST_F(SerialSave, SaveInPlaceCutsALongerOldTailAfterTheNewOne)
{
    qbtest::GoldenSerialTrace golden = RepeatedTrace(2);
    std::vector<std::uint8_t> bytes = qbtest::GoldenSerialFileBytes(golden);
    // The file size with the ordinary names, taken before the tail is made longer. It serves as a
    // rough lower limit for the saved file below.
    const std::size_t tailEnd = bytes.size();
    // A longer old tail: a long hardware text, then bytes after the tail.
    golden.fileName1 = std::string(3000, 'x');
    bytes = qbtest::GoldenSerialFileBytes(golden);
    // Bytes that belong to no part of the trace. If the save did not cut the file after its new
    // tail, they would survive at the end.
    bytes.insert(bytes.end(), 500, 0xEE);
    const std::string path = folder.path + "inplace.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, bytes));
    Open(*trace, path);
    // Much shorter than the 3000 characters in the file, so the new tail ends well before the old
    // one did.
    trace->SetFileNames("run.qas", "run.qsq");
    trace->AddBookmark(1, 5, nullptr);
    const int before = Ends();
    ASSERT_TRUE(trace->Save(0, 0xFFFFFFFFu));
    const Note* end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    EXPECT_EQ(end->wParam & 0x7FFFFFFF, 3u);
    // The file ends after the new tail: byte for byte what a copy of the
    // trace holds (whose tail is written into a new file).
    const std::string copy = folder.path + "copy.str";
    const int copied = Ends();
    // The trace can still be saved from after the save in place, and its copy holds the same new
    // names and bookmark.
    ASSERT_TRUE(trace->SaveAs(copy, 0, 0xFFFFFFFFu, true, 1, true, false, {}, false, {}));
    ASSERT_EQ(WaitEnd(copied)->id, WM_TRACE_SAVE_DONE);
    trace.reset();
    const auto saved = plat::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    // Below the end of the old tail even without the 500 extra bytes, so the long name is gone
    // too. The 400 bytes of slack in the next check allow for the other names and bookmarks.
    EXPECT_LT(saved.size(), bytes.size() - 500);
    EXPECT_GT(saved.size(), tailEnd - 400);
    EXPECT_EQ(saved, plat::ReadFileBytes(copy).value_or(std::vector<std::uint8_t>{}));
    CSerialTrace reopened(&rec.bus);
    Open(reopened, path);
    std::string a, b;
    ASSERT_TRUE(reopened.GetFileNames(a, b));
    EXPECT_EQ(a, "run.qas");
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    ASSERT_TRUE(reopened.GetBookmarks(1, marks, texts));
    EXPECT_EQ(marks, std::vector<std::uint32_t>{5});
    reopened.GetCache().Shutdown();
}

qbtest::GoldenSerialTrace NamedTrace()
{
    qbtest::GoldenSerialTrace golden = RepeatedTrace(2);
    // Names unlike the ones SaveGrown sets, so that a tail which was only partly put back would
    // show.
    golden.fileName1 = "capture.qas";
    golden.fileName2 = "capture.qsq";
    return golden;
}

TEST_F(SerialSave, ASaveInPlaceOnAFullDiskFailsAndLeavesTheFileAsItWas)
{
    // The fixture's trace is not used here; OpenAnother makes each trace once the small disk is
    // ready.
    trace.reset();
    SmallDisk disk(1u << 20);
    ASSERT_TRUE(disk.Ready()) << "no small disk for the full-disk case: " << disk.error;
    const qbtest::GoldenSerialTrace golden = NamedTrace();
    const std::vector<std::uint8_t> old = qbtest::GoldenSerialFileBytes(golden);
    // Two ways to run out of space: reserving the room fails at once, or reserving is refused and
    // the shortage appears only while writing. Both must end with the same error and an unchanged
    // file.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the file system refuses fallocate" : "fallocate");
        const std::string path = disk.path + (refused ? "written.str" : "allocated.str");
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
        std::unique_ptr<CSerialTrace> tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        // Filled only after the file is written and opened, so that the growth of the tail is the
        // one thing without room.
        ASSERT_TRUE(disk.Fill());
        CTraceFile::FaultPlan plan;
        plan.refuseAllocate = refused;
        CTraceFile::SetFaultPlan(plan);
        const Note* end = SaveGrown(*tr);
        // Cleared at once, because the plan is global and would also act on the second save of
        // this round.
        CTraceFile::SetFaultPlan({});
        ExpectRefused(end, tr, path, old, golden);
        // With room on the disk the same save goes through.
        disk.Empty();
        tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        end = SaveGrown(*tr);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
        tr->GetCache().Shutdown();
        tr.reset();
        CSerialTraceFileReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
        // The new bookmark is on packet 5, and its comment must have arrived in full.
        EXPECT_EQ(reader.GetTail().bookmarkComments.at(5), std::string(30000, 'g'));
        EXPECT_EQ(reader.GetTail().fileName1, std::string(5000, 'h'));
    }
}

TEST_F(SerialSave, ASaveInPlaceWhoseWriteFailsPartWayLeavesTheFileAsItWas)
{
    const qbtest::GoldenSerialTrace golden = NamedTrace();
    const std::vector<std::uint8_t> old = qbtest::GoldenSerialFileBytes(golden);
    // The tail the save writes, then the header (511 bytes).
    qbtest::GoldenSerialTrace grown = golden;
    // The trace keeps only the bookmarks of its packets.
    const std::uint32_t packets = qbtest::GoldenSerialPacketCount(golden);
    // golden has 18 packets, so mark 30 goes. Packet numbers can be compared with the count
    // because this trace starts at 0.
    for (auto& set : grown.bookmarkSets)
        set.erase(std::remove_if(set.begin(), set.end(), [&](std::uint32_t p) { return p >= packets; }), set.end());
    grown.bookmarkSets[1].push_back(5);
    // Marks and comments are put in order of packet number, since appending packet 5 may leave it
    // behind later ones: the comment on packet 13 is already there.
    std::sort(grown.bookmarkSets[1].begin(), grown.bookmarkSets[1].end());
    grown.comments.push_back({5, std::string(30000, 'g')});
    std::sort(grown.comments.begin(), grown.comments.end(),
              [](const auto& a, const auto& b) { return a.sample < b.sample; });
    grown.fileName1 = std::string(5000, 'h');
    grown.fileName2 = "run.qsq";
    const std::uint64_t tail = qbtest::GoldenSerialTailBytes(grown).size();
    ASSERT_GT(tail, 35000u);
    // Where the one failing write stops: before anything, in the tail, at
    // its last byte, at the header's first byte and inside the header.
    const std::uint64_t limits[] = {0, 1, 4096, tail / 2, tail - 1, tail, tail + 300};
    int n = 0;
    for (const std::uint64_t limit : limits) {
        SCOPED_TRACE("writes stop after " + std::to_string(limit) + " bytes");
        // A new file for each limit, so no round starts from what an earlier one left.
        const std::string path = folder.path + "part" + std::to_string(n++) + ".str";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
        std::unique_ptr<CSerialTrace> tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        CTraceFile::FaultPlan plan;
        // The save sees the limit as a lack of space, which is why ExpectRefused can demand the
        // ENOSPC text here too.
        plan.writeLimit = limit;
        CTraceFile::SetFaultPlan(plan);
        const Note* end = SaveGrown(*tr);
        CTraceFile::SetFaultPlan({});
        ExpectRefused(end, tr, path, old, golden);
    }
    const std::string path = folder.path + "whole.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
    std::unique_ptr<CSerialTrace> tr = OpenAnother(path);
    ASSERT_NE(tr, nullptr);
    const Note* end = SaveGrown(*tr);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    tr->GetCache().Shutdown();
    tr.reset();
    // Without a fault the same save goes through: the packets and tables
    // as they were, the tail with the new bookmark and names.
    const auto saved = plat::ReadFileBytes(path).value_or(std::vector<std::uint8_t>{});
    // Length of header, records and tables in the old file; the tail starts here.
    const std::size_t body = old.size() - qbtest::GoldenSerialTailBytes(golden).size();
    ASSERT_GT(saved.size(), body);
    // The first 511 bytes are skipped because the save writes the header anew.
    EXPECT_TRUE(std::equal(old.begin() + 511, old.begin() + body, saved.begin() + 511));
    ExpectTheTailOf(path, grown);
}

TEST_F(SerialSave, FailuresReportSaveFailedAndLeaveTheDestination)
{
    const qbtest::GoldenSerialTrace golden = RepeatedTrace(2);
    const std::string source = Write(golden, "source.str");
    Open(*trace, source);
    const auto sourceBytes = plat::ReadFileBytes(source);
    // A hard link and a symbolic link reach the same file by paths that differ as text, so
    // comparing names alone would let the save write over its own source.
    ASSERT_EQ(::link(source.c_str(), (folder.path + "hard.str").c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), (folder.path + "soft.str").c_str()), 0);
    for (const std::string name : {"source.str", "hard.str", "soft.str"}) {
        for (std::uint32_t last : {5u, 17u}) {   // a range and the whole trace
            const int before = Ends();
            // The return value is not checked; what counts is that a failure message arrives and a
            // box is shown.
            trace->SaveAs(folder.path + name, 0, last, true, 1, true, false, {}, false, {});
            const Note* end = WaitEnd(before);
            ASSERT_NE(end, nullptr) << name;
            EXPECT_EQ(end->id, WM_TRACE_SAVE_FAILED) << name;
            EXPECT_EQ(plat::ReadFileBytes(source), sourceBytes) << name;
            ASSERT_FALSE(prompt.shown.empty());
            EXPECT_NE(prompt.shown.back().find("Destination and source file names are equal!"), std::string::npos);
            // Emptied so that the next round cannot pass on the box of this one.
            prompt.shown.clear();
        }
    }
    // A full disk: the disk-space text, no file made.
    tracesave::SetFreeSpaceProbe([](const std::string&) { return std::optional<std::uint64_t>(4096); });
    // The range and the whole trace as trace files, then the range with the fourth argument of
    // SaveAs false. All three must be refused before a file appears.
    const struct {
        std::uint32_t last;
        bool asFile;
    } cases[] = {{5, true}, {17, true}, {5, false}};
    for (const auto& c : cases) {
        const std::string dest = folder.path + "full.str";
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(dest, 0, c.last, c.asFile, 1, true, false, {}, false, {}));
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->id, WM_TRACE_SAVE_FAILED) << c.last;
        // rfind with position 0 can only match at the start, so this tests how the text begins.
        EXPECT_EQ(end->text.rfind("Not enough disk space on ", 0), 0u) << end->text;
        EXPECT_NE(end->text.find("5 KB needed but only 4 KB available"), std::string::npos) << end->text;
        EXPECT_FALSE(plat::FileExists(dest));
        EXPECT_TRUE(prompt.shown.empty());   // the frame shows the box, not the worker
    }
    tracesave::SetFreeSpaceProbe(nullptr);
    auto names = folder.Files();
    std::sort(names.begin(), names.end());
    // The exact list also proves that no temporary file was left behind by the refused saves.
    EXPECT_EQ(names, (std::vector<std::string>{"hard.str", "soft.str", "source.str"}));
}

TEST_F(SerialSave, ProgressRisesOnlyWhenItsPercentChangesAndNeverPassesAHundred)
{
    // 40 copies of nine packets, numbers 0 to 359, so the first and third cases cover the whole
    // trace.
    Open(*trace, Write(RepeatedTrace(40), "source.str"));
    const struct {
        std::uint32_t first, last;
        bool asFile;
    } cases[] = {{0, 359, true}, {10, 300, true}, {0, 359, false}};
    for (const auto& c : cases) {
        // Progress notes of earlier cases stay in the list, so only those from this position on
        // belong to this save.
        const std::size_t from = rec.notes.size();
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(folder.path + "progress.out", c.first, c.last, c.asFile, 1, true, false, {}, false,
                                  {}));
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
        std::vector<std::uintptr_t> percents;
        for (std::size_t i = from; i < rec.notes.size(); ++i)
            if (rec.notes[i].id == WM_TRACE_SAVE_PROGRESS)
                percents.push_back(rec.notes[i].wParam);
        ASSERT_FALSE(percents.empty()) << c.last;
        for (std::size_t i = 0; i < percents.size(); ++i) {
            EXPECT_LE(percents[i], 100u) << c.last;
            if (i > 0) {
                // Neighbouring messages must differ, so a step that leaves the percent as it was
                // sends nothing.
                EXPECT_NE(percents[i], percents[i - 1]) << c.last;
            }
        }
    }
}

TEST_F(SerialSave, ACancelInsideTheCopyReportsOnlyAbortedAndLeavesTheDestination)
{
    const qbtest::GoldenSerialTrace golden = RepeatedTrace(40);
    Open(*trace, Write(golden, "source.str"));
    const std::string dest = folder.path + "dest.str";
    // Set by the save and read by the test thread, hence atomic. It also lets the probe hold a
    // save once only, so later steps run through.
    std::atomic<bool> held{false};
    tracesave::SetStepProbe([&](std::uint64_t done, std::uint64_t total) {
        // Holds only at a step with part of the work done. The first and last steps are passed
        // over, because a cancel there would not fall inside the copy.
        if (held || done == 0 || done >= total)
            return;
        held = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Keeps the save where it is until CancelSave has taken effect. The deadline of 30 seconds
        // makes a cancel that does not work a failed test instead of a hang.
        while (trace->IsSaving() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    for (std::uint32_t last : {359u, 200u}) {   // the whole trace (copy), a range
        // An existing file with known contents, written again for each round, shows whether a
        // cancelled save touched its destination.
        ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old contents")));
        held = false;
        const int done = rec.Count(WM_TRACE_SAVE_DONE), failed = rec.Count(WM_TRACE_SAVE_FAILED),
                  aborted = rec.Count(WM_TRACE_SAVE_ABORTED);
        ASSERT_TRUE(trace->SaveAs(dest, 0, last, true, 1, true, false, {}, false, {}));
        // Only when the probe holds the save is it certain that the cancel comes in the middle.
        ASSERT_TRUE(WaitFor(rec, [&] { return held.load(); }));
        trace->CancelSave();
        EXPECT_FALSE(trace->IsSaving());
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SAVE_ABORTED) > aborted; }));
        // Gives a wrong second end message time to arrive; without the pause the counts below
        // could be read too early to see it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_ABORTED), aborted + 1) << last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE), done) << last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_FAILED), failed) << last;
        EXPECT_EQ(plat::ReadFileText(dest).value_or(""), "old contents") << last;
        auto names = folder.Files();
        std::sort(names.begin(), names.end());
        // Only the two known files may remain, so whatever the save had begun to write is gone as
        // well.
        EXPECT_EQ(names, (std::vector<std::string>{"dest.str", "source.str"})) << last;
    }
}

} // namespace
