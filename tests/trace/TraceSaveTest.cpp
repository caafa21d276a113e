// Saving analyzer traces: a range into a new trace file (records, cut
// tables, bookmarks, view position), the whole trace as a copy, saving in
// place (also on a full disk and with a write failing part-way, which
// leave the file as it was), the same-file refusals, the disk-space check
// and cancelling.

#include "SmallDisk.h"
#include "TraceDownloadSupport.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceFile.h"
#include "trace/CTraceFileReader.h"
#include "trace/CTraceSave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using namespace tracetest;

// The worker's message boxes (none are expected: the frame shows them).
class TraceSavePrompt : public ISequencerPrompt {
public:
    // Title and text are joined by a bar, so the same-file test can compare the complete box with
    // one string.
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

namespace {

// Reads without newline translation. A file that can't be opened gives an empty string, just like
// an empty file, so compare the result with known contents.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    const std::string text = FileText(path);
    return {text.begin(), text.end()};
}

// Table entries overlapping [first, last], cut to it (the expectation, from the golden tables).
template <std::size_t N>
std::vector<std::array<std::uint32_t, N>> Cut(const std::vector<std::array<std::uint32_t, N>>& entries,
                                              std::uint32_t first, std::uint32_t last)
{
    std::vector<std::array<std::uint32_t, N>> out;
    // Each entry is taken by value, so cutting it leaves the golden table as it was.
    for (auto e : entries) {
        // The end is inclusive: start 58 with count 4 ends at 61. A count of 0 would put the end
        // before the start, so entries are expected to hold at least one sample.
        const std::uint32_t end = e[0] + e[1] - 1;
        if (end < first || e[0] > last)
            continue;
        const std::uint32_t from = std::max(e[0], first);
        const std::uint32_t to = std::min(end, last);
        // Entries of three words carry a value for their whole group. When either end is cut off,
        // that value no longer fits and becomes 0xFFFFFFFF; an entry wholly inside the range keeps
        // it.
        if constexpr (N == 3) {
            if (from != e[0] || to != end)
                e[2] = 0xFFFFFFFFu;
        }
        // Written back after the comparison above, which still needs the original start.
        e[0] = from;
        e[1] = to - from + 1;
        out.push_back(e);
    }
    return out;
}

std::vector<std::array<std::uint32_t, 2>> ReadFilter(const CFilterTable& table)
{
    std::vector<FilterReply_T> entries;
    // Reads the table in one call over its full count. A failed read is recorded by EXPECT, and
    // the caller then compares what was delivered.
    EXPECT_TRUE(table.GetRange(0, table.GetCount(), entries));
    std::vector<std::array<std::uint32_t, 2>> out;
    for (const auto& e : entries)
        out.push_back({e.first, e.count});
    return out;
}

// The file at path reads with t's bookmarks, bookmark texts and hardware texts.
void ExpectTheTailOf(const std::string& path, const qbtest::GoldenTrace& t)
{
    CTraceFileReader reader;
    // A failed ASSERT leaves this helper but not the test that called it, so the caller goes on
    // with its next step.
    ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
    const CTraceTail& tail = reader.GetTail();
    EXPECT_EQ(tail.bookmarks, t.bookmarks);
    // The golden trace lists its texts one after another, while the reader keys them by sample.
    // The list is turned into a map before comparing.
    std::map<std::uint32_t, std::string> texts;
    for (const auto& b : t.bookmarkTexts)
        texts[b.sample] = b.text;
    EXPECT_EQ(tail.bookmarkTexts, texts);
    EXPECT_EQ(tail.hardwareInfo1, t.hardware1);
    EXPECT_EQ(tail.hardwareInfo2, t.hardware2);
}

// Runs the real save jobs against files in a temporary folder. The trace is the last member and so
// goes before the recorder and the document it uses.
struct TraceSave : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    TestDocument doc;
    TraceSavePrompt prompt;
    std::unique_ptr<CQBTrace> trace;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        ISequencerPrompt::Install(&prompt);
        trace = std::make_unique<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->IsValid());
        trace->SetDocument(&doc);
    }
    void TearDown() override
    {
        // Closed before the probes and the fault plan are taken away, since its save job may still
        // consult them.
        trace.reset();
        // The fault plan and both probes are static. One left behind would act on the saves of the
        // next test.
        CTraceFile::SetFaultPlan({});
        CTraceSave::SetFreeSpaceProbe(nullptr);
        CTraceSave::SetStepProbe(nullptr);
        ISequencerPrompt::Install(nullptr);
    }
    std::string Write(const qbtest::GoldenTrace& t, const std::string& name = "source.trc")
    {
        const std::string path = folder.path + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        return path;
    }
    void Open(const std::string& path)
    {
        ASSERT_TRUE(trace->OpenFile(path));
        // Waits for the load to finish, so that the save that follows starts on a complete trace.
        // One loaded note since the start is enough, so use this for the first open of a test;
        // OpenAnother handles further ones.
        ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) >= 1; }));
    }
    // A trace of its own on path (made now, so that its worker sees what this thread sees).
    std::unique_ptr<CQBTrace> OpenAnother(const std::string& path)
    {
        auto other = std::make_unique<CQBTrace>(&rec.bus);
        other->SetDocument(&doc);
        // All traces of a test share one recorder. The count is taken before OpenFile, so an
        // earlier loaded note can't be mistaken for this one.
        const int loaded = rec.Count(WM_TRACE_LOADED);
        if (!other->OpenFile(path) || !WaitFor(rec, [&] { return rec.Count(WM_TRACE_LOADED) > loaded; }))
            return nullptr;
        return other;
    }
    // Saves tr in place with a tail grown far beyond a page (a long
    // bookmark text, longer hardware texts) and gives the end message.
    const Note* SaveGrown(CQBTrace& tr, std::uint32_t samples)
    {
        // This text and the 5000 characters below add 35000 bytes to the tail, so the save needs
        // clearly more room than the old tail took.
        const std::string text(30000, 'g');
        EXPECT_TRUE(tr.ToggleBookmark(7, &text));
        tr.SetHardwareInfo(std::string(5000, 'h'), "firmware 9.99");
        // Taken before Save, because a quick job could end before the wait begins and its end
        // would then be missed.
        const int before = Ends();
        // The last sample is inclusive, hence samples - 1. A save refused on the spot gives null,
        // which the callers check before they read the note.
        if (!tr.Save(0, samples - 1))
            return nullptr;
        return WaitEnd(before);
    }
    // The save ended failing for want of space; closed, the file is as it
    // was and reads with t's tail.
    void ExpectRefused(const Note* end, std::unique_ptr<CQBTrace>& tr, const std::string& path,
                       const std::vector<std::uint8_t>& old, const qbtest::GoldenTrace& t)
    {
        ASSERT_NE(end, nullptr);
        // The note is read before the trace is closed. It points into the recorder's list, which
        // closing may extend.
        EXPECT_EQ(end->id, WM_TRACE_SAVE_FAILED);
        EXPECT_EQ(end->text, std::strerror(ENOSPC));
        // Closing comes before the file is read, so the comparison also covers what the close
        // itself does to the file.
        tr.reset();
        EXPECT_EQ(FileBytes(path), old);
        ExpectTheTailOf(path, t);
    }
    // Done, failed and aborted are added up, so a waiting test doesn't hang on an outcome it
    // didn't expect. It then checks which one came.
    int Ends()
    {
        return rec.Count(WM_TRACE_SAVE_DONE) + rec.Count(WM_TRACE_SAVE_FAILED) + rec.Count(WM_TRACE_SAVE_ABORTED);
    }
    // Waits for the end of the next save and gives its message.
    const Note* WaitEnd(int before)
    {
        // A longer limit than in the other waits, because a save may move a lot of data.
        if (!WaitFor(rec, [&] { return Ends() > before; }, 30000))
            return nullptr;
        // Searched from the back, so notes of earlier saves are passed over. The pointer refers to
        // an entry of the recorder's list, so read it before starting more work that posts notes.
        for (auto it = rec.notes.rbegin(); it != rec.notes.rend(); ++it)
            if (it->id == WM_TRACE_SAVE_DONE || it->id == WM_TRACE_SAVE_FAILED || it->id == WM_TRACE_SAVE_ABORTED)
                return &*it;
        return nullptr;
    }
};


// Reads the saved file with a reader of its own and compares it with expectations worked out from
// the golden trace, not with what the open trace reports.
TEST_F(TraceSave, ARangeOfAPcixTraceReopensWithItsRecordsCutTablesAndBookmarks)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(1, 100, 10);   // samples 10..109
    Open(Write(t));
    const std::string mine = "mine";
    // Marks are toggled by index within the open trace: 30 is sample 40, as the first one is 10.
    // In the new file, which starts at 22, it must come out as 18.
    ASSERT_TRUE(trace->ToggleBookmark(30, &mine));
    trace->SetViewPosition(0);   // sample 10: before the range, so clamped to its start
    const std::uint32_t first = 22;
    const std::uint32_t last = 60;
    const std::string dest = folder.path + "part.trc";
    const int before = Ends();
    // The range is given in absolute sample numbers, both ends included, so 22 to 60 makes 39
    // records.
    ASSERT_TRUE(trace->SaveAs(dest, first, last, true, 0, {}));
    const Note* end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    EXPECT_EQ(end->wParam, 1u);
    EXPECT_EQ(end->text, dest);

    CTraceFileReader saved;
    ASSERT_TRUE(saved.Open(dest)) << saved.GetErrorText();
    std::string error;
    EXPECT_TRUE(saved.CheckTables(error, [](std::uint64_t, std::uint64_t) { return true; })) << error;
    const CTraceFileHeader& h = saved.GetHeader();
    EXPECT_EQ(h.GetFirstSavedLine(), first);
    EXPECT_EQ(h.GetLastSavedLine(), last);
    // The view position is absolute in the header. Sample 10 is outside the new file, so it is
    // moved to 22.
    EXPECT_EQ(h.GetViewPosition(), first);
    EXPECT_EQ(h.GetTriggerPosition(), t.triggerPosition);
    ASSERT_EQ(h.GetSampleCount(), last - first + 1);
    std::vector<std::uint8_t> record(40);
    for (std::uint32_t i = 0; i < h.GetSampleCount(); ++i) {
        ASSERT_TRUE(saved.ReadRecord(i, record.data()));
        // Record 0 of the new file is sample 22, which is record 22 - 10 = 12 of the golden trace.
        const auto expected = qbtest::GoldenRecordBytes(t, i + first - t.firstSaved);
        ASSERT_EQ(record, expected) << "record " << i;
    }
    // Tables: the hand-picked cases first, then every entry.
    std::vector<HeaderDataReply_T> groups;
    ASSERT_TRUE(saved.GetHeaderDataList().GetRange(0, saved.GetHeaderDataList().GetCount(), groups));
    std::vector<std::array<std::uint32_t, 3>> got;
    for (const auto& g : groups)
        got.push_back({g.first, g.count, g.value});
    ASSERT_FALSE(got.empty());
    // Groups of 4 start at sample 10, so the fourth one covers 22 to 25 and begins exactly at the
    // range. It is not cut and keeps its value 3.
    EXPECT_EQ(got.front(), (std::array<std::uint32_t, 3>{22, 4, 3}));             // starts at the range
    // This group covers 58 to 61, and the range ends at 60. Three samples remain, and the value
    // gives way to 0xFFFFFFFF.
    EXPECT_EQ(got.back(), (std::array<std::uint32_t, 3>{58, 3, 0xFFFFFFFFu}));    // clipped at its end
    EXPECT_EQ(got, Cut(t.headerData, first, last));
    const auto idle = ReadFilter(saved.GetIdleFilter());
    ASSERT_FALSE(idle.empty());
    EXPECT_EQ(idle.front(), (std::array<std::uint32_t, 2>{22, 1}));   // 21..22 starts before the range
    EXPECT_EQ(idle, Cut(t.idle, first, last));
    EXPECT_EQ(ReadFilter(saved.GetWaitFilter()), Cut(t.wait, first, last));
    EXPECT_EQ(ReadFilter(saved.GetSplitRespFilter()), Cut(t.splitResp, first, last));
    EXPECT_EQ(ReadFilter(saved.GetSplitComplFilter()), Cut(t.splitCompl, first, last));
    // Fixed counts for the two split tables, so that the comparisons above can't pass on two empty
    // lists.
    EXPECT_EQ(saved.GetSplitRespFilter().GetCount(), 2u);
    EXPECT_EQ(saved.GetSplitComplFilter().GetCount(), 2u);
    // Bookmarks are stored absolute: sample 40 is the new file's 18th; sample 10 lies before it.
    const CTraceTail& tail = saved.GetTail();
    EXPECT_NE(std::find(tail.bookmarks.begin(), tail.bookmarks.end(), 40u - first), tail.bookmarks.end());
    EXPECT_EQ(tail.bookmarkTexts.count(40u - first), 1u);
    EXPECT_EQ(tail.bookmarkTexts.at(40u - first), "mine");
    // A mark before the range is dropped. It is not moved to the start as the view position is.
    EXPECT_EQ(tail.bookmarkTexts.count(0), 0u);
    EXPECT_EQ(tail.hardwareInfo1, t.hardware1);
    EXPECT_EQ(tail.primary.GetCount(), t.primary.size());
    EXPECT_EQ(tail.mnemonics.size(), t.mnemonics.size());
}

// A range that takes in the complete trace must give the same bytes as the source, not just an
// equivalent file.
TEST_F(TraceSave, ARangeCoveringTheWholeTraceIsACopyOfTheFile)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 300, 0);
    const std::string source = Write(t);
    Open(source);
    const struct {
        // The second range ends far past the last sample, 299. Such an end counts as the end of
        // the trace and must not spoil the copy.
        std::uint32_t first, last;
    } ranges[] = {{0, 299}, {0, 0xFFFFFFFFu}};
    int n = 0;
    for (const auto& r : ranges) {
        const std::string dest = folder.path + "whole" + std::to_string(n++) + ".trc";
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(dest, r.first, r.last, true, 0, {}));
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
        EXPECT_EQ(FileBytes(dest), FileBytes(source)) << r.last;
    }
}

// Header and tail change in the opened file, while the sample records stay. Comparing the complete
// file also catches a change outside those two parts.
TEST_F(TraceSave, SaveInPlaceWritesHeaderAndTailAndKeepsTheSamples)
{
    qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 200, 0);
    const std::string path = Write(t);
    Open(path);
    std::string text = "five";
    ASSERT_TRUE(trace->ToggleBookmark(5, &text));
    // Clears bit 0 and sets nothing: the flags go from 3 to 2, the value expected in the header
    // below.
    trace->SetDecodeFlags(0, 1);
    const int before = Ends();
    ASSERT_TRUE(trace->Save(0, 199));
    const Note* end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    EXPECT_EQ(end->wParam, 1u);
    // A save in place reports no text, whereas Save As gives the destination in its note.
    EXPECT_FALSE(end->hasText);
    // The file a writer of the changed trace would give, byte for byte.
    t.decodeFlags = 2;
    // The new mark 5 takes its place between the marks 0 and 198 that the file already had.
    t.bookmarks = {0, 5, 198};
    t.bookmarkTexts = {{0, "start of burst"}, {5, "five"}, {198, "retry seen"}};
    EXPECT_EQ(FileBytes(path), qbtest::GoldenFileBytes(t));
    // The trace reads on from the same file.
    std::vector<std::uint8_t> record(40);
    ASSERT_TRUE(trace->GetSample(150, record.data()));
    EXPECT_EQ(record, qbtest::GoldenRecordBytes(t, 150));
}

TEST_F(TraceSave, SaveInPlaceCutsWhatFollowedTheOldTail)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(2, 50, 0);
    auto bytes = qbtest::GoldenFileBytes(t);
    const std::size_t size = bytes.size();
    // The extra bytes don't stop the file from opening. Since nothing in the trace is changed, the
    // save must write the same tail again and end the file at the old size.
    bytes.resize(size + 5000, 0xEE);   // left over behind the tail
    const std::string path = folder.path + "long.trc";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, bytes));
    Open(path);
    const int before = Ends();
    ASSERT_TRUE(trace->Save(0, 49));
    const Note* end = WaitEnd(before);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    EXPECT_EQ(FileBytes(path), qbtest::GoldenFileBytes(t));
}

// Lack of space must be noticed before the old header or tail is harmed, as the file is changed
// where it stands and there is no second copy to fall back on.
TEST_F(TraceSave, ASaveInPlaceOnAFullDiskFailsAndLeavesTheFileAsItWas)
{
    // The trace from SetUp is not used. Traces for the small disk are made after the disk is
    // there.
    trace.reset();
    SmallDisk disk(1u << 20);
    ASSERT_TRUE(disk.Ready()) << "no small disk for the full-disk case: " << disk.error;
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 200);
    ASSERT_FALSE(t.bookmarks.empty());
    ASSERT_FALSE(t.hardware1.empty());
    const std::vector<std::uint8_t> old = qbtest::GoldenFileBytes(t);
    // The same story runs twice, with fallocate working and with it refused. In the second round
    // the save has to find out by other means that the space isn't there.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the file system refuses fallocate" : "fallocate");
        const std::string path = disk.path + (refused ? "written.trc" : "allocated.trc");
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
        std::unique_ptr<CQBTrace> tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        // Filled after the open and before the save, so the load itself has the room it needs.
        ASSERT_TRUE(disk.Fill());
        CTraceFile::FaultPlan plan;
        plan.refuseAllocate = refused;
        CTraceFile::SetFaultPlan(plan);
        const Note* end = SaveGrown(*tr, 200);
        // Taken back at once, so the later save with room on the disk runs without the fault.
        CTraceFile::SetFaultPlan({});
        ExpectRefused(end, tr, path, old, t);
        // With room on the disk the same save goes through.
        disk.Empty();
        // Opened anew, because the check of the refused save closed the trace. The grown texts of
        // the failed attempt went with it and are set again by SaveGrown.
        tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        end = SaveGrown(*tr, 200);
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
        tr.reset();
        CTraceFileReader reader;
        ASSERT_TRUE(reader.Open(path)) << reader.GetErrorText();
        EXPECT_EQ(reader.GetTail().bookmarkTexts.at(7), std::string(30000, 'g'));
        EXPECT_EQ(reader.GetTail().hardwareInfo1, std::string(5000, 'h'));
    }
}

// One write failure is placed at several points of the save. Wherever it falls, the old bytes must
// be back once the trace is closed.
TEST_F(TraceSave, ASaveInPlaceWhoseWriteFailsPartWayLeavesTheFileAsItWas)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 200);
    const std::vector<std::uint8_t> old = qbtest::GoldenFileBytes(t);
    // The tail the save writes, then the header (242 bytes), written out here.
    qbtest::GoldenTrace grown = t;
    grown.bookmarks.push_back(7);
    // Marks and texts are stored in ascending order, so the added entry for sample 7 has to be
    // sorted in to match the saved bytes.
    std::sort(grown.bookmarks.begin(), grown.bookmarks.end());
    grown.bookmarkTexts.push_back({7, std::string(30000, 'g')});
    std::sort(grown.bookmarkTexts.begin(), grown.bookmarkTexts.end(),
              [](const auto& a, const auto& b) { return a.sample < b.sample; });
    grown.hardware1 = std::string(5000, 'h');
    grown.hardware2 = "firmware 9.99";
    const std::uint64_t tail = qbtest::GoldenTailBytes(grown).size();
    // The two long texts alone make up 35000 bytes. The check makes sure that the limits 1 and
    // 4096 really fall inside the tail.
    ASSERT_GT(tail, 35000u);
    // Where the one failing write stops: before anything, in the tail, at
    // its last byte, at the header's first byte and inside the header.
    const std::uint64_t limits[] = {0, 1, 4096, tail / 2, tail - 1, tail, tail + 100};
    int n = 0;
    for (const std::uint64_t limit : limits) {
        SCOPED_TRACE("writes stop after " + std::to_string(limit) + " bytes");
        const std::string path = folder.path + "part" + std::to_string(n++) + ".trc";
        ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
        std::unique_ptr<CQBTrace> tr = OpenAnother(path);
        ASSERT_NE(tr, nullptr);
        CTraceFile::FaultPlan plan;
        plan.writeLimit = limit;
        // Set after the trace is open and cleared after the save has ended, so the limit applies
        // to that save and not to writing the test file.
        CTraceFile::SetFaultPlan(plan);
        const Note* end = SaveGrown(*tr, 200);
        CTraceFile::SetFaultPlan({});
        ExpectRefused(end, tr, path, old, t);
    }
    // Without a fault the same save writes exactly the grown file.
    const std::string path = folder.path + "whole.trc";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, old));
    std::unique_ptr<CQBTrace> tr = OpenAnother(path);
    ASSERT_NE(tr, nullptr);
    const Note* end = SaveGrown(*tr, 200);
    ASSERT_NE(end, nullptr);
    ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << end->text;
    tr.reset();
    EXPECT_EQ(FileBytes(path), qbtest::GoldenFileBytes(grown));
}

// Comparing path strings would catch just the first name. The link names and the detour through a
// folder lead to the same file, and writing to one of them would overwrite the source being read.
TEST_F(TraceSave, TheSameFileUnderAnyNameIsRefused)
{
    const std::string source = Write(qbtest::MakeGoldenTrace(0, 40));
    const auto original = FileBytes(source);
    ASSERT_EQ(::link(source.c_str(), (folder.path + "hard.trc").c_str()), 0);
    ASSERT_EQ(::symlink(source.c_str(), (folder.path + "soft.trc").c_str()), 0);
    // The folder has to exist, or the path through sub/.. would not resolve to the source.
    ASSERT_TRUE(plat::MakeFolders(folder.path + "sub"));
    Open(source);
    const std::string names[] = {source, folder.path + "hard.trc", folder.path + "soft.trc",
                                 folder.path + "sub/../source.trc"};
    for (const std::string& name : names) {
        // An export as text would destroy the source just as a trace file would, so both kinds are
        // refused.
        for (const bool binary : {true, false}) {
            prompt.shown.clear();
            // Notes add up over the eight rounds, so each one waits for a count higher than
            // before.
            const int before = rec.Count(WM_TRACE_SAVE_FAILED);
            EXPECT_FALSE(trace->SaveAs(name, 0, 10, binary, 0, {})) << name;
            ASSERT_TRUE(WaitFor(rec, [&] { return rec.Count(WM_TRACE_SAVE_FAILED) > before; }));
            EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, "Destination and source file names are equal!") << name;
            ASSERT_EQ(prompt.shown.size(), 1u);
            EXPECT_EQ(prompt.shown[0], "Trace Save As Error|Cannot save trace file as " + name +
                                           "\nDestination and source file names are equal!");
        }
    }
    EXPECT_EQ(FileBytes(source), original);
    EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE), 0);
}

// The check comes before the destination is touched: a refused save leaves the old contents and no
// temporary file.
TEST_F(TraceSave, NotEnoughFreeSpaceFailsWithTheTextAndWritesNothing)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 300);
    Open(Write(t));
    const std::string dest = folder.path + "old.trc";
    ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old contents")));
    // The estimate of a range [10, 249]: its records, the header, the whole
    // trace's tables, the columns and the tail's fixed part.
    const std::uint64_t estimate = 240ull * 40 + 242 + 12ull * t.headerData.size() +
                                   8ull * (t.idle.size() + t.wait.size()) +
                                   16ull * (t.primary.size() + t.secondary.size()) + 92;
    // The probe reads this variable by reference, so changing it in the loop changes what the next
    // save is told. The disk's real free space plays no part.
    std::uint64_t free = 0;
    CTraceSave::SetFreeSpaceProbe([&](const std::string&) { return std::optional<std::uint64_t>(free); });
    // For a trace file the free space must be greater than the estimate, so an equal amount still
    // fails. For the export, the floor of 5120 bytes is itself enough, and 5119 is one short.
    const struct {
        std::uint64_t free;
        bool binary;
        std::uint32_t last;
        bool saved;
    } cases[] = {
        {estimate - 100, true, 249, false},
        {estimate, true, 249, false},
        {estimate + 1, true, 249, true},
        {5119, false, 11, false},   // an export of two lines needs less, but never less than 5120 bytes
        {5120, false, 11, true},
    };
    for (const auto& c : cases) {
        free = c.free;
        // Written again for each case, since a save that goes through replaces it.
        ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old contents")));
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(dest, 10, c.last, c.binary, 0, {}));
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        if (c.saved) {
            EXPECT_EQ(end->id, WM_TRACE_SAVE_DONE) << c.free << " " << end->text;
            EXPECT_NE(FileText(dest), "old contents");
            continue;
        }
        ASSERT_EQ(end->id, WM_TRACE_SAVE_FAILED) << c.free;
        if (c.binary) {
            // Both figures are whole KB, rounded down by the division, so they can look equal
            // although the space falls short by a few bytes. The export's own estimate isn't
            // worked out here, so that case checks just the beginning of the text.
            EXPECT_EQ(end->text, plat::Format("Not enough disk space on %s to save trace in file %s.\n"
                                              "%lld KB needed but only %lld KB available.\n",
                                              folder.path.c_str(), dest.c_str(),
                                              static_cast<long long>(estimate / 1024),
                                              static_cast<long long>(c.free / 1024)));
        } else {
            EXPECT_EQ(end->text.rfind("Not enough disk space on ", 0), 0u) << end->text;
        }
        EXPECT_EQ(FileText(dest), "old contents");
        EXPECT_TRUE(prompt.shown.empty());   // the frame shows the box, not the worker
    }
    // Nothing but the source and the destination is left in the folder.
    auto names = folder.Files();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old.trc", "source.trc"}));
}

// Covers a cancel that arrives before any copying: the job is held in its space check and finds
// the request when it goes on.
TEST_F(TraceSave, ACancelledSaveReportsOnlyAbortedAndLeavesTheDestination)
{
    ASSERT_TRUE(qbtest::WriteBigTraceFile(folder.path + "source.trc", 20000));
    Open(folder.path + "source.trc");
    const std::string dest = folder.path + "dest.trc";
    // Atomic, because the probe sets it on the job's thread while the test waits for it.
    std::atomic<bool> inJob{false};
    // The job stops at its space check until the cancel has been given.
    CTraceSave::SetFreeSpaceProbe([&](const std::string&) {
        inJob = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // IsSaving turns false when the cancel is given, which lets the job go on to its stop.
        // CancelSave waits for that stop, so the flag has to drop before the wait, or both would
        // sit here until the deadline.
        while (trace->IsSaving() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Far more than needed, so the space check passes and the cancel is the one reason for the
        // save to end.
        return std::optional<std::uint64_t>(1ull << 40);
    });
    const struct {
        std::uint32_t first, last;
        // A whole copy, a range and an export write their files in different ways, and each has to
        // notice the cancel.
        bool binary;
    } cases[] = {{0, 19999, true}, {100, 15000, true}, {0, 19999, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old contents")));
        inJob = false;
        const int done = rec.Count(WM_TRACE_SAVE_DONE);
        const int failed = rec.Count(WM_TRACE_SAVE_FAILED);
        const int aborted = rec.Count(WM_TRACE_SAVE_ABORTED);
        ASSERT_TRUE(trace->SaveAs(dest, c.first, c.last, c.binary, 0, {}));
        ASSERT_TRUE(WaitFor(rec, [&] { return inJob.load(); }));
        trace->CancelSave();   // returns once the job has stopped
        EXPECT_FALSE(trace->IsSaving());
        // Gives a late done or failed note time to arrive. Without the pause, the unchanged counts
        // below would prove little.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_ABORTED), aborted + 1) << c.last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE), done) << c.last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_FAILED), failed) << c.last;
        EXPECT_EQ(FileText(dest), "old contents") << c.last;
        auto names = folder.Files();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"dest.trc", "source.trc"})) << c.last;
    }
}

// Here the cancel arrives with part of the output written, so the job also has to remove its
// unfinished file.
TEST_F(TraceSave, ACancelInsideTheCopyReportsOnlyAbortedAndLeavesTheDestination)
{
    // 60000 samples of 40 bytes: the whole copy moves more than one chunk of
    // 1 MB, a range more than one chunk of records, an export many.
    ASSERT_TRUE(qbtest::WriteBigTraceFile(folder.path + "source.trc", 60000));
    Open(folder.path + "source.trc");
    const std::string dest = folder.path + "dest.trc";
    std::atomic<bool> held{false};
    std::atomic<std::uint64_t> heldAt{0};
    std::atomic<std::uint64_t> heldTotal{0};
    // The job stops at its first step that is past the start and short of
    // the end, with its new file half written, until the cancel was given.
    CTraceSave::SetStepProbe([&](std::uint64_t done, std::uint64_t total) {
        // Once held, later steps pass straight through, so the job stops here one time per case.
        // The first and the last step are left out because nothing, or everything, would be
        // written there.
        if (held || done == 0 || done >= total)
            return;
        // Both figures are stored before held is set. The test waits for held and then reads them,
        // so it can't see the values of the previous case.
        heldAt = done;
        heldTotal = total;
        held = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (trace->IsSaving() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    const struct {
        std::uint32_t first, last;
        bool binary;
    } cases[] = {{0, 59999, true}, {100, 50000, true}, {0, 59999, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(plat::WriteFileAtomic(dest, std::string_view("old contents")));
        // Lets the probe hold the next job. It is reset before SaveAs, since the job may reach its
        // first step at once.
        held = false;
        const int done = rec.Count(WM_TRACE_SAVE_DONE);
        const int failed = rec.Count(WM_TRACE_SAVE_FAILED);
        const int aborted = rec.Count(WM_TRACE_SAVE_ABORTED);
        ASSERT_TRUE(trace->SaveAs(dest, c.first, c.last, c.binary, 0, {}));
        ASSERT_TRUE(WaitFor(rec, [&] { return held.load(); }, 30000)) << c.last;
        // Held in the copy: its temporary file is there beside the destination.
        EXPECT_GT(folder.Files().size(), 2u) << c.last;
        trace->CancelSave();   // returns once the job has stopped
        EXPECT_FALSE(trace->IsSaving());
        EXPECT_GT(heldAt.load(), 0u);
        EXPECT_LT(heldAt.load(), heldTotal.load());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_ABORTED), aborted + 1) << c.last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_DONE), done) << c.last;
        EXPECT_EQ(rec.Count(WM_TRACE_SAVE_FAILED), failed) << c.last;
        EXPECT_EQ(FileText(dest), "old contents") << c.last;
        auto names = folder.Files();
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"dest.trc", "source.trc"})) << c.last;
    }
}

// The counterpart of the same-file refusal: on a file system that tells letter case apart, these
// names are free destinations and must not be refused as equal.
TEST_F(TraceSave, ANameThatDiffersOnlyInLetterCaseIsAnotherFile)
{
    const qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, 120);
    const std::string source = Write(t, "trace.trc");
    const auto original = FileBytes(source);
    Open(source);
    const struct {
        const char* name;
        // One destination takes the whole trace and the other takes samples 0 to 50, so both the
        // copy and the range save meet such a name.
        std::uint32_t last;
    } cases[] = {{"TRACE.trc", 0xFFFFFFFFu}, {"Trace.TRC", 50}};
    for (const auto& c : cases) {
        const std::string dest = folder.path + c.name;
        const int before = Ends();
        ASSERT_TRUE(trace->SaveAs(dest, 0, c.last, true, 0, {})) << c.name;
        const Note* end = WaitEnd(before);
        ASSERT_NE(end, nullptr);
        ASSERT_EQ(end->id, WM_TRACE_SAVE_DONE) << c.name << " " << end->text;
        EXPECT_EQ(end->text, dest);
        CTraceFileReader saved;
        ASSERT_TRUE(saved.Open(dest)) << saved.GetErrorText();
        // The open end is cut to the last sample, 119, while 50 stays. The type is named because
        // the two arguments have different types.
        EXPECT_EQ(saved.GetHeader().GetLastSavedLine(), std::min<std::uint32_t>(c.last, 119)) << c.name;
    }
    EXPECT_EQ(FileBytes(folder.path + "TRACE.trc"), original);   // the whole trace: a copy
    EXPECT_EQ(FileBytes(source), original);
    EXPECT_TRUE(prompt.shown.empty());
    auto names = folder.Files();
    std::sort(names.begin(), names.end());
    // Capitals sort before small letters, which gives this order. Three names also show that
    // neither save landed in the source.
    EXPECT_EQ(names, (std::vector<std::string>{"TRACE.trc", "Trace.TRC", "trace.trc"}));
}

} // namespace
