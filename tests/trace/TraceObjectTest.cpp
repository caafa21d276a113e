// The analyzer trace object: opening files, the job slots (with a test
// job in place of saves and searches), templates, bookmarks and the checks
// of Save and Save As.

#include "TraceDownloadSupport.h"

#include "platform/Archive.h"
#include "setup/sequencer/ISequencerPrompt.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceCacheWorker.h"

#include <sys/stat.h>

#include <atomic>

namespace {

using namespace tracetest;

// Keeps each box as "title|text", so a test compares title and text in one go. An empty title
// leaves a leading bar, as in the sampling mode message of the template test.
class RecordingPrompt : public ISequencerPrompt {
public:
    void Warning(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Stands in for the save and search jobs: counts its runs and reports like one.
class TestJob : public CTraceJob {
public:
    // The cache and the counter are held by reference, so both must outlive the job. The fixture
    // sees to it by closing the trace before its counters go.
    TestJob(CTraceCache& cache, std::atomic<int>& runs, bool save) : cache_(cache), runs_(runs), save_(save) {}
    void Run() override
    {
        // Counted before the abort check, so a run that finds itself aborted is counted too. A
        // count of 0 therefore means that the job was not entered at all.
        ++runs_;
        if (save_) {
            // The save job posts its own end message. The search job below posts nothing: it
            // leaves its results and the wrap index behind, and the search result note is made
            // from them after the run.
            cache_.PostTraceMessage(IsAborted() ? WM_TRACE_SAVE_ABORTED : WM_TRACE_SAVE_DONE, 1);
        } else {
            Results() = {7, 11};
            SetWrapIndex(3);
        }
    }

private:
    CTraceCache& cache_;
    std::atomic<int>& runs_;
    bool save_;
};

// The trace is the last member, so it is destroyed before the folder, recorder, sender and
// document it was given. The job makers capture this fixture, which ties them to one test.
struct TraceObject : ::testing::Test {
    TempFolder folder;
    NoteRecorder rec;
    RecordingSender sender;
    TestDocument doc;
    RecordingPrompt prompt;
    // Atomic, so a job can count on another thread while the test reads.
    std::atomic<int> saveRuns{0};
    std::atomic<int> searchRuns{0};
    // Filled when a save job is made. The tests read it after the save's end note has come,
    // because the vector has no lock of its own.
    std::vector<CTraceSaveRequest> saveRequests;
    std::unique_ptr<CQBTrace> trace;

    // The bus models, the prompt and the job makers are set through static calls and must be in
    // place before the trace exists. TearDown undoes the prompt and the makers, so that they don't
    // reach into the next test.
    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // The last posted percentage is static and would otherwise carry over from an earlier test
        // in the same process.
        CTraceCacheWorker::ResetLastPostedLoadPercentForTesting();
        ISequencerPrompt::Install(&prompt);
        CQBTrace::SetSaveJobMaker([this](CQBTrace& t, const CTraceSaveRequest& r) {
            saveRequests.push_back(r);
            return std::make_unique<TestJob>(t.GetCache(), saveRuns, true);
        });
        CQBTrace::SetSearchJobMaker([this](CQBTrace& t, const CTraceSearchRequest&) {
            return std::make_unique<TestJob>(t.GetCache(), searchRuns, false);
        });
        trace = std::make_unique<CQBTrace>(&rec.bus);
        trace->SetDocument(&doc);
    }
    void TearDown() override
    {
        // The trace goes first, while the hooks and counters it may still use are in place.
        // Clearing the makers first would leave a closing trace without them.
        trace.reset();
        CQBTrace::SetSaveJobMaker(nullptr);
        CQBTrace::SetSearchJobMaker(nullptr);
        ISequencerPrompt::Install(nullptr);
    }
    std::string Write(const qbtest::GoldenTrace& t, const std::string& name = "trace.trc")
    {
        const std::string path = folder.path + name;
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failed write the path still comes back, and the test goes on with a recorded
        // failure.
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        return path;
    }
    bool WaitNote(std::uint32_t id, int count = 1)
    {
        // Counts the notes since the recorder was last cleared, so an old note of the same id
        // satisfies the wait at once. To wait for a further one, clear rec.notes first or pass a
        // higher count.
        return WaitFor(rec, [&] { return rec.Count(id) >= count; });
    }
    // A trace whose download failed: its header came, a bad block then.
    void FailedDownload()
    {
        ScriptedTrace script;
        ASSERT_TRUE(trace->OpenCacheFile(&sender));
        trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_301, script.Header()));
        ASSERT_TRUE(WaitFor(rec, [&] { return sender.Count() >= 7; }));
        trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_305, script.Block(0, 1023)));
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    }
};

// OpenFile gives the ready note before it returns, so that note is checked without a wait. The
// loaded note follows when the tables have been checked, and needs one.
TEST_F(TraceObject, OpensAFileReadyAtOnceAndLoadedAfterTheTableCheck)
{
    // 3000 samples whose first line is 100, so the lines run from 100 to 3099 while sample indexes
    // run from 0 to 2999.
    const qbtest::GoldenTrace golden = qbtest::MakeGoldenTrace(0, 3000, 100);
    const std::string path = Write(golden);
    ASSERT_TRUE(trace->OpenFile(path));
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 1);
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    EXPECT_TRUE(trace->IsComplete());
    EXPECT_EQ(trace->GetCacheState(), 0);
    EXPECT_EQ(trace->GetPath(), path);
    const auto seq = rec.Sequence();
    // Progress notes are not part of this sequence: one is found just below, yet two entries are
    // expected here.
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0], WM_TRACE_READY);
    EXPECT_EQ(seq[1], WM_TRACE_LOADED);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_PROGRESS)->wParam, 100u);

    // A record takes 40 bytes, and its first 32 are compared with the golden sample. The buffer
    // must have room for the whole record.
    std::uint8_t record[40];
    ASSERT_TRUE(trace->GetSample(2999, record));
    EXPECT_EQ(0, std::memcmp(record, golden.samples[2999].data(), 32));
    EXPECT_FALSE(trace->GetSample(3000, record));
    CTraceInfo info;
    ASSERT_TRUE(trace->GetTraceInfo(info));
    EXPECT_EQ(info[CTraceInfo::kFirstSavedLine], 100u);
    EXPECT_EQ(info[CTraceInfo::kSampleCount], 3000u);
    EXPECT_EQ(info[CTraceInfo::kTriggerPosition], 1500u);
    ASSERT_EQ(trace->GetAddrMnemonics().size(), 2u);
    EXPECT_EQ(trace->GetAddrMnemonics()[0]->GetName(), "Bridge window");
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    trace->GetBookmarks(marks, texts);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{0, 2998}));   // the one below the first line dropped
    EXPECT_EQ(texts[2998], "retry seen");
    std::string hw1, hw2;
    trace->GetHardwareInfo(hw1, hw2);
    EXPECT_EQ(hw2, "firmware 2.18, 66 MHz");
    std::uint32_t v1 = 0, v2 = 0, v3 = 0;
    EXPECT_NE(trace->GetRunInfo(v1, v2, v3), nullptr);
    EXPECT_EQ(v3, 3u);
    EXPECT_EQ(trace->GetHeaderDataList().GetCount(), 750u);
    EXPECT_EQ(trace->GetHeaderDataList().Find(100 + 2001), 500);
}

// Each case must end without a ready note and with the trace incomplete. The cases with a path
// also say why in a failure note.
TEST_F(TraceObject, RefusedFilesOpenNothing)
{
    qbtest::GoldenTrace bad = qbtest::MakeGoldenTrace(0, 50);
    bad.busType = 7;
    struct Case {
        std::string path;
        bool text;
    } cases[] = {{"", false}, {folder.path + "missing.trc", true}, {Write(bad, "bus7.trc"), true}};   // an unknown bus says so
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        trace = std::make_unique<CQBTrace>(&rec.bus);
        // The assignment above builds the new trace and then destroys the old one. Clearing the
        // notes after both keeps the old trace's messages out of this case.
        rec.notes.clear();
        EXPECT_FALSE(trace->OpenFile(c.path));
        if (c.path.empty())
            continue;   // the trace object refuses an empty path itself
        ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 1);
        EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->hasText, c.text);
        EXPECT_EQ(rec.Count(WM_TRACE_READY), 0);
        EXPECT_FALSE(trace->IsComplete());
    }
    trace.reset();
    // A refused file leaves no load running, so closing the trace has none to abort. The notes
    // were last cleared at the start of the third case, so the count covers that case and the
    // close.
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 0);
}

// The table check runs after the ready note, so a trace can be announced and still fail. Users of
// the ready note must be prepared for a load failure after it.
TEST_F(TraceObject, UnsortedTablesFailAfterReadyAndLaterSavesAndSearchesFail)
{
    qbtest::GoldenTrace golden = qbtest::MakeGoldenTrace(0, 400);
    // Swapping two neighbouring idle entries breaks their ascending order and leaves the rest of
    // the file as it was.
    std::swap(golden.idle[2], golden.idle[3]);
    ASSERT_TRUE(trace->OpenFile(Write(golden)));
    ASSERT_TRUE(WaitNote(WM_TRACE_LOAD_FAILED));
    EXPECT_EQ(rec.Count(WM_TRACE_READY), 1);
    EXPECT_EQ(rec.Count(WM_TRACE_LOADED), 0);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->lParam, 1);
    EXPECT_EQ(rec.Last(WM_TRACE_LOAD_FAILED)->text, tracefile::kUnsortedTableText);
    EXPECT_TRUE(trace->IsFailed());

    // True means that the request was accepted, not that it will succeed. On a failed trace the
    // failure comes as a note, and the counters below show that no job was run for it.
    EXPECT_TRUE(trace->SaveAs(folder.path + "copy.trc", 0, 399, true, 0, {}));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_TRUE(rec.Last(WM_TRACE_SAVE_FAILED)->hasText);
    CTraceSearchRequest search;
    EXPECT_TRUE(trace->StartSearch(search));
    ASSERT_TRUE(WaitNote(WM_TRACE_SEARCH_FAILED));
    EXPECT_EQ(saveRuns.load(), 0);
    EXPECT_EQ(searchRuns.load(), 0);
    EXPECT_FALSE(trace->IsSaving());
}

// A save accepted during a download depends on that download. When the load fails, the save ends
// as failed and its slot is free again.
TEST_F(TraceObject, AFailedDownloadEndsPendingSaves)
{
    EXPECT_TRUE(trace->OpenCacheFile(&sender));
    ASSERT_TRUE(trace->SaveAs(folder.path + "copy.trc", 0, 10, true, 0, {}));   // waits for the trace
    EXPECT_TRUE(trace->IsSaving());
    ScriptedTrace script;
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_301, script.Header()));
    ASSERT_TRUE(WaitFor(rec, [&] { return sender.Count() >= 7; }));
    // The header alone doesn't settle the waiting save. It fails after the block that follows has
    // broken the load.
    EXPECT_EQ(rec.Count(WM_TRACE_SAVE_FAILED), 0);
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_305, script.Block(0, 1023)));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_FALSE(trace->IsSaving());
    EXPECT_EQ(saveRuns.load(), 0);
    trace.reset();
    EXPECT_EQ(rec.Count(WM_TRACE_SAVE_ABORTED), 0);   // nothing left to abort
}

// Save and search have a slot each, so one of both can wait at the same time. A second request for
// a taken slot is refused on the spot.
TEST_F(TraceObject, JobsWaitForTheWholeTraceThenRunOnce)
{
    ScriptedTrace script;
    // Two blocks of 1024 samples make up the trace, which gives the test a point where it is ready
    // but not complete.
    script.length = 2048;
    script.trigger = 0;
    ASSERT_TRUE(trace->OpenCacheFile(&sender));
    const std::map<int, int> groups{{4, 2}};
    ASSERT_TRUE(trace->SaveAs(folder.path + "copy.trc", 0, 2047, false, 1, &groups));
    int receiver = 0;
    CTraceSearchRequest search;
    search.receiver = &receiver;
    search.kind = 2;
    ASSERT_TRUE(trace->StartSearch(search));
    EXPECT_FALSE(trace->StartSearch(search));   // one search at a time
    EXPECT_FALSE(trace->SaveAs(folder.path + "other.trc", 0, 1, true, 0, {}));
    // One box for two refusals: the second save shows it, while the second search is turned down
    // silently.
    EXPECT_EQ(prompt.shown.size(), 1u);          // "Save operation currently in progress!"
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_301, script.Header()));
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_302, ScriptedTrace::Table({{0, 0}})));
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_303, ScriptedTrace::Table({})));
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_304, ScriptedTrace::Table({})));
    ASSERT_TRUE(WaitFor(rec, [&] { return sender.Count() >= 6; }));
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_305, script.Block(0, 1023)));
    ASSERT_TRUE(WaitNote(WM_TRACE_READY));
    // The first block is enough for the ready note, but half the samples are still to come. A job
    // started now would work on a partial trace.
    EXPECT_EQ(saveRuns.load() + searchRuns.load(), 0);   // not complete yet
    trace->OnDeviceMessage(Reply(HOST_CMD_TRACE_305, script.Block(1024, 2047)));
    ASSERT_TRUE(WaitNote(WM_TRACE_SEARCH_RESULT));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_DONE));
    EXPECT_EQ(saveRuns.load(), 1);
    EXPECT_EQ(searchRuns.load(), 1);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_TRUE(saveRequests[0].saveAs);
    EXPECT_FALSE(saveRequests[0].binary);
    // The groups were passed by pointer, and the request carries the entries in a map of its own.
    EXPECT_EQ(saveRequests[0].groupMap.at(4), 2);
    const Note* result = rec.Last(WM_TRACE_SEARCH_RESULT);
    EXPECT_EQ(result->results, (std::vector<std::uint32_t>{7, 11, 3}));   // the wrap index last
    EXPECT_EQ(result->traceId, trace->GetTraceId());
    // The save's result also reaches the view as a command.
    bool command = false;
    // The same result is sent twice, as a note of its own and wrapped in a command whose wParam
    // holds the note's id. The trace id must match in both.
    for (const Note& n : rec.notes)
        command |= n.id == plat::WM_COMMAND && n.wParam == WM_TRACE_SAVE_DONE && n.traceId == trace->GetTraceId();
    EXPECT_TRUE(command);
    EXPECT_FALSE(trace->IsSaving());
}

TEST_F(TraceObject, SaveDoneCarriesThePendingCloseAndCancelAborts)
{
    const std::string path = Write(qbtest::MakeGoldenTrace(0, 100));
    ASSERT_TRUE(trace->OpenFile(path));
    // Set before the save starts, so that the flag is up when the job reports.
    doc.closePending = true;
    ASSERT_TRUE(WaitNote(WM_TRACE_LOADED));
    ASSERT_TRUE(trace->Save(0, 99));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_DONE));
    // The job posts 1. With a close pending, the top bit is added on the way to the recorder: 1 |
    // 0x80000000 = 0x80000001.
    EXPECT_EQ(rec.Last(WM_TRACE_SAVE_DONE)->wParam, 0x80000001u);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].destination, path);
    EXPECT_FALSE(saveRequests[0].saveAs);

    // A save waiting for a download is cancelled: aborted, never run.
    trace = std::make_unique<CQBTrace>(&rec.bus);
    ASSERT_TRUE(trace->OpenCacheFile(&sender));
    ASSERT_TRUE(trace->SaveAs(folder.path + "copy.trc", 0, 1, true, 0, {}));
    trace->CancelSave();
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_ABORTED));
    EXPECT_FALSE(trace->IsSaving());
    ASSERT_TRUE(trace->SaveAs(folder.path + "copy.trc", 0, 1, true, 0, {}));
    // The cancelled save has already left an aborted note, so the close is measured against the
    // count so far.
    const int aborted = rec.Count(WM_TRACE_SAVE_ABORTED);
    trace.reset();   // closing with a waiting save aborts it and the load
    EXPECT_EQ(rec.Count(WM_TRACE_SAVE_ABORTED), aborted + 1);
    // Cancelling the save left the download running. The single load abort comes from closing the
    // trace.
    EXPECT_EQ(rec.Count(WM_TRACE_LOAD_ABORTED), 1);
    // The one run belongs to the first part, where the file was loaded. Neither waiting save
    // reached its job.
    EXPECT_EQ(saveRuns.load(), 1);
}

// These saves are refused before a job is made. Apart from the cache file case, a refusal shows
// one box and posts the same reason in a failure note.
TEST_F(TraceObject, SaveRefusals)
{
    // A trace still in its cache file cannot be saved over itself: no text, no box.
    ASSERT_TRUE(trace->OpenCacheFile(&sender));
    EXPECT_FALSE(trace->Save(0, 1));
    ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
    EXPECT_FALSE(rec.Last(WM_TRACE_SAVE_FAILED)->hasText);
    EXPECT_TRUE(prompt.shown.empty());

    const std::string path = Write(qbtest::MakeGoldenTrace(0, 20));
    const std::string readOnly = Write(qbtest::MakeGoldenTrace(0, 20), "ro.trc");
    ::chmod(readOnly.c_str(), 0444);
    struct Case {
        std::string destination;
        std::string posted;
    } cases[] = {{path, "Destination and source file names are equal!"},
                 {readOnly, "Destination file is read only!"}};
    trace = std::make_unique<CQBTrace>(&rec.bus);
    ASSERT_TRUE(trace->OpenFile(path));
    for (const Case& c : cases) {
        prompt.shown.clear();
        // Both the boxes and the notes are cleared for each destination, or the wait below would
        // be met by the previous refusal.
        rec.notes.clear();
        EXPECT_FALSE(trace->SaveAs(c.destination, 0, 1, true, 0, {}));
        ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, c.posted);
        ASSERT_EQ(prompt.shown.size(), 1u);
        // rfind with position 0 is a starts-with test. The rest of the box names the destination,
        // which differs from run to run.
        EXPECT_EQ(prompt.shown[0].rfind("Trace Save As Error|Cannot save trace file as ", 0), 0u);
    }
    // The opened file went away.
    ::unlink(path.c_str());
    prompt.shown.clear();
    EXPECT_FALSE(trace->Save(0, 1));
    // Waits for the text and not for a count, because the last refusal of the loop above is still
    // recorded. That older note also means that Last has something to return here.
    ASSERT_TRUE(WaitFor(rec, [&] { return rec.Last(WM_TRACE_SAVE_FAILED)->text == "File does not exist!"; }));
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0].rfind("Trace Save Error|", 0), 0u);

    // A file without write permission opens read-only (for root too) and
    // its save is refused by the open file; one that lost its permission
    // after the open, by its path.
    struct Refusal {
        // Tells whether the write permission is taken away before or after OpenFile, which decides
        // the reason that is posted.
        bool beforeOpen;
        const char* posted;
    };
    for (const Refusal r : {Refusal{true, "File was read only when opened!"}, Refusal{false, "File is read only!"}}) {
        const std::string file = Write(qbtest::MakeGoldenTrace(0, 20), r.beforeOpen ? "ro-before.trc" : "ro-after.trc");
        if (r.beforeOpen)
            ::chmod(file.c_str(), 0444);
        trace = std::make_unique<CQBTrace>(&rec.bus);
        ASSERT_TRUE(trace->OpenFile(file));
        if (!r.beforeOpen)
            ::chmod(file.c_str(), 0444);
        // Cleared after the open and just before the save, so the single box and the failure note
        // checked below belong to this save.
        rec.notes.clear();
        prompt.shown.clear();
        EXPECT_FALSE(trace->Save(0, 1));
        ASSERT_TRUE(WaitNote(WM_TRACE_SAVE_FAILED));
        EXPECT_EQ(rec.Last(WM_TRACE_SAVE_FAILED)->text, r.posted);
        ASSERT_EQ(prompt.shown.size(), 1u);
        EXPECT_NE(prompt.shown[0].find(std::string("\n") + r.posted), std::string::npos) << prompt.shown[0];
    }
    EXPECT_EQ(saveRuns.load(), 0);
}

// A stored template loads back to the same bytes. A load with another version or sampling mode
// returns false, and a body that ends too soon throws.
TEST_F(TraceObject, TemplatesRoundTripByVersionAndSamplingMode)
{
    ASSERT_TRUE(trace->OpenFile(Write(qbtest::MakeGoldenTrace(1, 20))));
    plat::MemoryStream out;
    {
        // The inner scope ends the archive before its bytes are taken, so nothing is left in its
        // buffer.
        plat::Archive ar(out, plat::Archive::Mode::Store);
        ASSERT_TRUE(trace->SerializeTemplate(ar));
    }
    std::vector<std::uint8_t> body = out.Bytes();
    // The cases below overwrite byte 0, the version, and byte 4, the sampling mode, so the body
    // must reach at least that far.
    ASSERT_GE(body.size(), 12u);
    EXPECT_EQ(body[0], 3u);   // template version 3
    const std::size_t columns = trace->GetPrimaryFields()->GetCount();
    ASSERT_GT(columns, 1u);

    // Stored and loaded again: the same body.
    trace->ClearFields(0);
    {
        // The primary columns were cleared just before, so the count checked after this block can
        // come only from the archive.
        plat::MemoryStream in(body);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_TRUE(trace->SerializeTemplate(ar));
    }
    EXPECT_EQ(trace->GetPrimaryFields()->GetCount(), columns);
    plat::MemoryStream again;
    {
        plat::Archive ar(again, plat::Archive::Mode::Store);
        trace->SerializeTemplate(ar);
    }
    EXPECT_EQ(again.Bytes(), body);

    struct Case {
        const char* name;
        std::uint8_t version, mode;
        bool message;
    } cases[] = {{"version 4", 4, 0, false}, {"version 0", 0, 0, false}, {"another sampling mode", 3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.shown.clear();
        std::vector<std::uint8_t> changed = body;
        changed[0] = c.version;
        changed[4] = c.mode;
        // Emptied first, so that secondary columns put in by a refused load would show in the
        // count.
        trace->ClearFields(1);
        plat::MemoryStream in(changed);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_FALSE(trace->SerializeTemplate(ar));
        EXPECT_EQ(trace->GetSecondaryFields()->GetCount(), 0u);   // unchanged
        // A wrong version is refused without a box. Another sampling mode tells the user.
        EXPECT_EQ(prompt.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(prompt.shown[0], "|The trace template file is not for current sampling mode!");
        }
    }
    // A cut body leaves the columns as they are.
    std::vector<std::uint8_t> cut(body.begin(), body.begin() + 14);
    plat::MemoryStream in(cut);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    // The column count must hold although the load had begun, so columns may be replaced only once
    // the body has been read.
    EXPECT_THROW(trace->SerializeTemplate(ar), plat::ArchiveError);
    EXPECT_EQ(trace->GetPrimaryFields()->GetCount(), columns);
}

// A toggle returns true when it sets a mark and false when it removes one. Toggled marks come back
// in ascending order whatever the order of the calls.
TEST_F(TraceObject, BookmarksToggleInOrder)
{
    ASSERT_TRUE(trace->OpenFile(Write(qbtest::MakeGoldenTrace(2, 50))));
    trace->ClearBookmarks();
    const std::string text = "here";
    EXPECT_TRUE(trace->ToggleBookmark(30, &text));
    EXPECT_TRUE(trace->ToggleBookmark(10, nullptr));
    EXPECT_TRUE(trace->ToggleBookmark(20, nullptr));
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    trace->GetBookmarks(marks, texts);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{10, 20, 30}));
    EXPECT_EQ(texts.size(), 1u);
    EXPECT_FALSE(trace->ToggleBookmark(30, nullptr));   // the second toggle removes it and its text
    // The same containers are passed again and come back replaced, not appended to.
    trace->GetBookmarks(marks, texts);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{10, 20}));
    EXPECT_TRUE(texts.empty());
    // A set list keeps the order given, 5 before 1, unlike toggled marks. The text for 9 is
    // dropped because no mark stands there.
    trace->SetBookmarks({5, 1}, {{1, "one"}, {9, "none"}});
    trace->GetBookmarks(marks, texts);
    EXPECT_EQ(marks, (std::vector<std::uint32_t>{5, 1}));
    EXPECT_EQ(texts, (std::map<std::uint32_t, std::string>{{1, "one"}}));
}

TEST_F(TraceObject, ViewStateGoesIntoTheHeader)
{
    ASSERT_TRUE(trace->OpenFile(Write(qbtest::MakeGoldenTrace(0, 50, 10))));
    // The first argument is set and the second cleared. The file holds 3, so 3 | 0x20 = 0x23, and
    // without bit 0 it is 0x22.
    trace->SetDecodeFlags(0x20, 0x1);
    trace->SetZoomFactor(9);
    trace->SetViewType(1);
    trace->SetViewType(7);   // not a view type
    trace->SetViewPosition(5);
    CTraceInfo info;
    trace->GetTraceInfo(info);
    EXPECT_EQ(info[CTraceInfo::kDecodeFlags], (3u | 0x20u) & ~1u);
    EXPECT_EQ(info[CTraceInfo::kZoomFactor], 9u);
    EXPECT_EQ(info[CTraceInfo::kViewType], 1u);
    EXPECT_EQ(info[CTraceInfo::kViewPosition], 5u);
}

} // namespace
