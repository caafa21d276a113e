// The analyzer trace document on a trace file, offscreen: the replies it
// takes itself, Save As refusals, the range dialog, closing while a save
// runs, templates, the title and the information text.

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/MessageBus.h"
#include "resources/ResourceIds.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceCache.h"
#include "trace/CTraceJob.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceFileFormat.h"
#include "trace/TraceMessages.h"
#include "trace/TraceTemplateHeader.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/ITraceDocView.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "uikit/ModalDialog.h"
#include "uikit/View.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <unistd.h>

namespace {

// Runs the trace document on generated files in a temporary folder, with its dialogs, message
// boxes and save jobs answered by the test. Open writes a file, opens it through the document
// template and waits until the trace is complete; the test then sends device replies or starts a
// save and looks at what reached the view, the frame services and the recorded requests. Results
// of background work arrive as messages, so this helper pumps events while it polls, and gives up
// with false after 30 seconds. A save lasts until the test sets saveOutcome or the document aborts
// it.
bool WaitForDoc(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        qbtest::PumpEvents(20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Stands in for the real trace view and only records what the document tells it, so a test can
// check both the calls and their order.
class DocTestView : public uikit::View, public ITraceDocView {
public:
    explicit DocTestView(uikit::Document* doc) : uikit::View(doc) {}
    void ShowProgress(unsigned percent) override { progress.push_back(static_cast<int>(percent)); }
    void SetSaving(bool on) override { saving.push_back(on); }
    std::int64_t GetFirstVisibleLine() const override { return firstVisible; }
    std::int64_t GetLastVisibleLine() const override { return lastVisible; }
    void StoreLayout() override { ++layoutsStored; }
    void ApplySearchResults(const std::vector<std::uint32_t>& lines, std::int32_t match) override
    {
        results = lines;
        matchIndex = match;
    }
    std::vector<int> progress;
    std::vector<bool> saving;
    std::int64_t firstVisible = 0;
    std::int64_t lastVisible = 0;
    int layoutsStored = 0;
    std::vector<std::uint32_t> results;
    // A start value that the replies in these tests do not deliver, so an untouched index can be
    // told from a result of 0.
    std::int32_t matchIndex = -5;
};

// The frame as the document sees it. The log and the progress percentages accumulate, while
// progressText and shown hold just the latest state.
class DocServices : public appbase::IFrameServices {
public:
    bool HasMainFrame() override { return true; }
    void AddStatusLog(int, const std::string& text) override { log.push_back(text); }
    void ShowStatusProgress(int percent, const std::string& text) override
    {
        progress.push_back(percent);
        progressText = text;
        shown = true;
    }
    void HideStatusProgress() override { shown = false; }
    uikit::View* GetSearchTraceView() override { return searchView; }
    bool AreDebugCommandsEnabled() override { return debug; }
    std::vector<std::string> log;
    std::vector<int> progress;
    std::string progressText;
    bool shown = false;
    // Null until a test names a view here; the search test points it at its own view to receive
    // the results.
    uikit::View* searchView = nullptr;
    bool debug = false;
};

// A save that runs until the test says how it ends.
class HeldSaveJob : public CTraceJob {
public:
    // Keeps references only, so the cache and the outcome must outlive the job.
    HeldSaveJob(CTraceCache& cache, std::atomic<int>& outcome) : cache_(cache), outcome_(outcome) {}
    // Polls on a thread of its own while the test goes on, which is why the outcome is atomic.
    // Zero means undecided; another value is itself the number of the message to post, such as
    // WM_TRACE_SAVE_DONE.
    void Run() override
    {
        while (outcome_.load() == 0 && !IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Tested again because an abort also ends the loop. Going on would report a second end,
        // possibly with the outcome still 0 as its message number.
        if (IsAborted())
            return;   // the cancel reported the abort
        cache_.PostTraceMessage(static_cast<std::uint32_t>(outcome_.load()), 0);
    }

private:
    CTraceCache& cache_;
    std::atomic<int>& outcome_;
};

struct TraceDocument : ::testing::Test {
    std::string folder;
    DocServices services;
    std::unique_ptr<uikit::MessagePump> pump;
    std::unique_ptr<uikit::DocTemplate> tmpl;
    std::vector<uikit::MessageBoxRequest> boxes;
    // Returned for each message box; tests switch it to IDNO or IDYES before the question they
    // want answered.
    int answer = uikit::IDOK;
    std::vector<uikit::FileDialogRequest> fileDialogs;
    // Left empty, the file dialog counts as cancelled.
    std::string chosenName;
    // Filters count from 1: 1 is the binary format, 2 gives a request that is not binary.
    int chosenFilter = 1;
    std::vector<std::string> modalTitles;
    // Works a modal dialog for the test. While it is empty, dialogs are cancelled after their
    // title has been noted.
    std::function<std::optional<int>(QDialog&)> modal;
    std::atomic<int> saveOutcome{0};
    std::vector<CTraceSaveRequest> saves;
    // Becomes null by itself when the view is destroyed, for instance together with its document,
    // so TearDown can delete it without a double delete.
    QPointer<DocTestView> view;

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        // A writable array, because mkdtemp replaces the X characters in place to form the unique
        // name.
        char pattern[] = "/tmp/qb-tracedoc-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
        tracefiles::SetTempFolder(folder);
        appbase::SetFrameServices(&services);
        pump = std::make_unique<uikit::MessagePump>(plat::MessageBus::Main());
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return answer;
        });
        uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest& r) {
            fileDialogs.push_back(r);
            uikit::FileDialogResult result;
            result.accepted = !chosenName.empty();
            result.path = chosenName;
            result.filterIndex = chosenFilter;
            return result;
        });
        uikit::SetModalResponder([this](QDialog& d) -> std::optional<int> {
            modalTitles.push_back(d.windowTitle().toStdString());
            return modal ? modal(d) : std::optional<int>(uikit::IDCANCEL);
        });
        // The request is recorded and a held job returned in place of a real one, so tests check
        // what would be saved without a file being written.
        CQBTrace::SetSaveJobMaker([this](CQBTrace& t, const CTraceSaveRequest& r) {
            saves.push_back(r);
            return std::make_unique<HeldSaveJob>(t.GetCache(), saveOutcome);
        });
        tmpl = std::make_unique<uikit::DocTemplate>(
            res::IDR_TRACE, [] { return std::make_unique<CTraceDoc>(); },
            [](uikit::Document* d) -> uikit::View* { return new DocTestView(d); });
    }
    void TearDown() override
    {
        // Ends a held save that is still running; without it the job would wait forever while its
        // document is torn down.
        saveOutcome = WM_TRACE_SAVE_FAILED;
        delete view.data();
        // The documents go while the pump, the services and the temporary folder still exist;
        // those are taken away only afterwards.
        tmpl.reset();
        CQBTrace::SetSaveJobMaker(nullptr);
        uikit::SetModalResponder({});
        uikit::SetFileDialogResponder({});
        uikit::SetMessageBoxResponder({});
        pump.reset();
        appbase::SetFrameServices(nullptr);
        tracefiles::SetTempFolder({});
        std::error_code ec;
        // The overload with an error code does not throw, so a failed removal cannot break the
        // teardown.
        std::filesystem::remove_all(folder, ec);
    }

    // Opens a generated trace of the given number of samples. firstSaved is the absolute number of
    // its first sample: with 500 and one sample, a save of everything asks for 500 to 500. Returns
    // null if the document did not open.
    CTraceDoc* Open(std::uint32_t samples, const std::string& name = "trace.trc", std::uint32_t firstSaved = 0)
    {
        const std::string path = folder + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(qbtest::MakeGoldenTrace(0, samples, firstSaved))));
        auto* doc = static_cast<CTraceDoc*>(tmpl->OpenDocumentFile(path, false));
        EXPECT_NE(doc, nullptr);
        if (!doc)
            return nullptr;
        view = new DocTestView(doc);
        // Loading finishes through messages, so a test that used the document earlier would meet a
        // partly loaded trace.
        EXPECT_TRUE(WaitForDoc([doc] { return doc->GetTrace().IsComplete(); }));
        return doc;
    }
    bool DocumentOpen() const { return !tmpl->Documents().empty(); }
    // Builds a device reply from 32-bit words. extra appends zero bytes, which makes lengths that
    // are not a multiple of four, such as two words and 3 bytes for 11.
    static CMessage* Reply(std::uint16_t command, const std::vector<std::uint32_t>& words, std::size_t extra = 0)
    {
        std::vector<std::uint8_t> bytes(words.size() * 4 + extra);
        for (std::size_t i = 0; i < words.size(); ++i)
            tracefile::StoreU32(bytes.data() + 4 * i, words[i]);
        return new CMessage(command, 0, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }
};

TEST_F(TraceDocument, ProgressRepliesShowAndHide)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {4, 999, 1000})));
    // 999 of 1000 is 99.9 percent and shows as 99: the value is cut off, so 100 appears only at
    // the real end.
    EXPECT_EQ(view->progress, std::vector<int>{99});
    EXPECT_EQ(services.progressText, "Processing Trace: 99%");
    EXPECT_TRUE(services.shown);
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {4, 1000, 1000})));
    EXPECT_FALSE(services.shown);
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {4, 7, 0})));   // total 0: done
    EXPECT_EQ(view->progress.back(), 100);
    EXPECT_FALSE(services.shown);
    // 11 bytes and another kind are taken and dropped.
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {4, 5}, 3)));
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {3, 5, 10})));
    // The three entries are 99, 100 and 100; the two dropped replies added none.
    EXPECT_EQ(view->progress.size(), 3u);
    EXPECT_FALSE(doc->OnDeviceMessage(nullptr));
}

TEST_F(TraceDocument, SearchCompletedTexts)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    // Names this view as the frame's search view, so the results arrive where the test can read
    // them.
    services.searchView = view;
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(307, {1, 0, 1, 42})));
    ASSERT_EQ(services.log.size(), 1u);
    EXPECT_EQ(services.log[0], "Search completed with 1 match");
    // The last word of the reply, 42, is the matching line and reaches the view unchanged.
    EXPECT_EQ(view->results, std::vector<std::uint32_t>{42});
    EXPECT_EQ(view->matchIndex, 0);
    EXPECT_TRUE(boxes.empty());

    // No matches: the log gets its line as before, and a message box appears in addition.
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(307, {0, 0xFFFFFFFF, 0})));
    EXPECT_EQ(services.log.back(), "Search completed with 0 matches");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No match found!");

    EXPECT_TRUE(doc->OnDeviceMessage(Reply(308, {0, 0})));
    EXPECT_EQ(boxes.back().text, "No edge found!");
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(306, {1, 9})));
    EXPECT_EQ(view->results, std::vector<std::uint32_t>{9});
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(307, {1, 0}, 3)));   // too short: dropped
    // Still the two entries from the first two replies: neither the 308 and 306 replies nor the
    // short one wrote to the log.
    EXPECT_EQ(services.log.size(), 2u);
}

TEST_F(TraceDocument, SaveAsOntoItselfOrALinkIsRefused)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    const std::string own = doc->GetPathName();
    const std::string link = folder + "link.trc";
    // Another name for the same file, so comparing path texts alone would let the save overwrite
    // its own source.
    std::filesystem::create_symlink(own, link);
    for (const std::string& name : {own, link}) {
        boxes.clear();
        modalTitles.clear();
        chosenName = name;
        // The empty name with true makes the document ask for a name, which the file dialog
        // responder answers with chosenName.
        EXPECT_FALSE(doc->DoSave({}, true));
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_EQ(boxes[0].caption, "Trace Save As Error");
        EXPECT_EQ(boxes[0].text, "Cannot save trace file as " + name +
                                     "\nDestination and source file names are equal!");
        EXPECT_TRUE(modalTitles.empty());   // no range dialog
    }
    EXPECT_TRUE(saves.empty());
}

TEST_F(TraceDocument, TheRangeDialogOfAOneLineTrace)
{
    CTraceDoc* doc = Open(1, "one.trc", 500);
    ASSERT_TRUE(doc);
    chosenName = folder + "copy";
    int lowest = 1, highest = 1;
    modal = [&](QDialog& d) -> std::optional<int> {
        auto& s = static_cast<CSaveTraceLinesDlg&>(d);
        lowest = s.lowest;
        highest = s.highest;
        s.AllButton()->setChecked(true);
        s.accept();
        return s.result();
    };
    EXPECT_TRUE(doc->DoSave({}, true));
    ASSERT_EQ(modalTitles.size(), 1u);
    EXPECT_EQ(modalTitles[0], "Save Trace Lines");
    EXPECT_EQ(lowest, highest);
    EXPECT_EQ(lowest, -static_cast<int>(doc->GetTrace().GetCache().GetTraceInfo()[CTraceInfo::kTriggerPosition]));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].destination, folder + "copy.trc");   // ".trc" appended for the binary filter
    // The request counts in absolute samples, not in the dialog's lines: the trace's only sample
    // is number 500.
    EXPECT_EQ(saves[0].first, 500u);
    EXPECT_EQ(saves[0].last, 500u);
    EXPECT_EQ(view->layoutsStored, 1);
    ASSERT_EQ(fileDialogs.size(), 1u);
    EXPECT_EQ(fileDialogs[0].filters.size(), 3u);
    EXPECT_EQ(fileDialogs[0].filters[0].name, "Trace Binary Files (.trc)");
}

TEST_F(TraceDocument, FromToRangeIsKeptForTheNextSave)
{
    CTraceDoc* doc = Open(1000, "big.trc", 100);
    ASSERT_TRUE(doc);
    // The trigger's position counted from the first sample of the file, which is sample 100 here.
    const std::int32_t trigger =
        static_cast<std::int32_t>(doc->GetTrace().GetCache().GetTraceInfo()[CTraceInfo::kTriggerPosition]);
    chosenName = folder + "part.tra";
    chosenFilter = 2;
    modal = [&](QDialog& d) -> std::optional<int> {
        auto& s = static_cast<CSaveTraceLinesDlg&>(d);
        s.FromEdit()->setText("-5");
        s.ToEdit()->setText("5");
        s.accept();
        return s.result();
    };
    ASSERT_TRUE(doc->DoSave({}, true));
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].binary);
    EXPECT_EQ(saves[0].destination, folder + "part.tra");
    // Three numberings meet here. Were the trigger at position 50, the typed -5 would be position
    // 45 and the request would start at sample 145.
    EXPECT_EQ(saves[0].first, 100u + static_cast<std::uint32_t>(trigger - 5));
    EXPECT_EQ(saves[0].last, 100u + static_cast<std::uint32_t>(trigger + 5));
    EXPECT_EQ(doc->GetSaveRange().choice, 2);
    // The remembered range is kept as a position in the trace, neither relative to the trigger as
    // typed nor with the 100 added as in the request.
    EXPECT_EQ(doc->GetSaveRange().first, trigger - 5);
}

TEST_F(TraceDocument, CloseDuringASaveMarksAsksAndAFailureKeepsItOpen)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->DoTraceFileSave());
    // Starting the save already clears the modified flag; the failure further down has to put it
    // back.
    EXPECT_FALSE(doc->IsModified());
    // The save may not have begun when the call returns, and closing before that would take the
    // path without a save.
    ASSERT_TRUE(WaitForDoc([doc] { return doc->GetTrace().IsSaving(); }));

    // The first close only marks the close pending.
    EXPECT_FALSE(doc->SaveModified());
    EXPECT_TRUE(doc->IsClosePending());
    EXPECT_EQ(view->saving, std::vector<bool>{true});
    EXPECT_TRUE(boxes.empty());
    // The second asks; No keeps saving.
    answer = uikit::IDNO;
    // False stops the close; with No, the job is left running and the close stays pending.
    EXPECT_FALSE(doc->SaveModified());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Trace is currently being saved.\nDo you really want to cancel saving?");
    EXPECT_TRUE(DocumentOpen());

    // A failed save keeps the document, leaves the saving state and restores modified.
    saveOutcome = WM_TRACE_SAVE_FAILED;
    // The pending close is dropped when the failure message is handled, which makes it the sign to
    // wait for.
    ASSERT_TRUE(WaitForDoc([&] { return !doc->IsClosePending(); }));
    EXPECT_TRUE(DocumentOpen());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->saving.back(), false);
}

TEST_F(TraceDocument, CloseDuringASaveClosesWhenTheSaveIsDone)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->DoTraceFileSave());
    ASSERT_TRUE(WaitForDoc([doc] { return doc->GetTrace().IsSaving(); }));
    // Only marks the close while the save runs, so doc is still valid in the next checks.
    doc->OnCloseDocument();
    EXPECT_TRUE(DocumentOpen());
    EXPECT_TRUE(doc->IsClosePending());
    saveOutcome = WM_TRACE_SAVE_DONE;
    // The done message carries out the pending close and destroys the document, so the wait asks
    // the template and no longer touches doc.
    EXPECT_TRUE(WaitForDoc([&] { return !DocumentOpen(); }));
}

TEST_F(TraceDocument, CancellingTheSaveClosesTheDocument)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->DoTraceFileSave());
    ASSERT_TRUE(WaitForDoc([doc] { return doc->GetTrace().IsSaving(); }));
    EXPECT_FALSE(doc->SaveModified());
    answer = uikit::IDYES;
    // Yes also returns false: the save is told to stop now, and the document closes later, when
    // the abort has been reported.
    EXPECT_FALSE(doc->SaveModified());
    // saveOutcome is still 0 here, so the held job ends through the abort alone.
    EXPECT_TRUE(WaitForDoc([&] { return !DocumentOpen(); }));
}

TEST_F(TraceDocument, NotSavingClosesAtOnce)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    // With no save running and nothing modified, the close is allowed without a question.
    EXPECT_TRUE(doc->SaveModified());
    doc->OnCloseDocument();
    EXPECT_FALSE(DocumentOpen());
}

TEST_F(TraceDocument, TemplatesFramedByTheirHeader)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    plat::MemoryStream stored;
    {
        plat::Archive ar(stored, plat::Archive::Mode::Store);
        ASSERT_TRUE(doc->SerializeTemplate(ar));
    }
    const std::vector<std::uint8_t> bytes = stored.Bytes();
    // The two version words at offsets 28 and 32 end at byte 36; more than that means that
    // template data follows the header.
    ASSERT_GT(bytes.size(), 36u);
    EXPECT_EQ(bytes[0], 27);
    // Taken before the fields are cleared below. The final check that it is above 0 shows that the
    // zero counts in the loop are not simply what the document always has.
    const std::size_t columns = doc->GetTrace().GetPrimaryFields()->GetCount();
    {
        plat::MemoryStream in(bytes);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_TRUE(doc->SerializeTemplate(ar));
    }
    EXPECT_TRUE(boxes.empty());
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // Four damaged copies: a changed second version word, a changed first version word, a changed
    // character in the leading text, and a header cut off after 5 bytes. A difference in either
    // version word is enough for a refusal.
    std::vector<std::uint8_t> v11 = bytes;
    tracefile::StoreU32(v11.data() + 32, 1);
    std::vector<std::uint8_t> v20 = bytes;
    tracefile::StoreU32(v20.data() + 28, 2);
    std::vector<std::uint8_t> other = bytes;
    other[1] = 'q';
    std::vector<std::uint8_t> five(bytes.begin(), bytes.begin() + 5);
    // Starts the refusals from an empty field list, so a template applied even in part would show
    // up as a count above 0.
    doc->GetTrace().ClearFields(0);
    for (const Case& c : {Case{v11, "Unknown version of the trace template file!"},
                          Case{v20, "Unknown version of the trace template file!"},
                          Case{other, "This is not a trace template file!"},
                          Case{five, "This is not a trace template file!"}}) {
        boxes.clear();
        plat::MemoryStream in(c.bytes);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_FALSE(doc->SerializeTemplate(ar));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(doc->GetTrace().GetPrimaryFields()->GetCount(), 0u);   // nothing changed
    }
    EXPECT_GT(columns, 0u);
}

TEST_F(TraceDocument, TitleAndInformationText)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    const std::string title = doc->GetTitleText("/tmp/x.trc");
    // rfind with position 0 can match only at the start, so this tests the beginning of the title.
    EXPECT_EQ(title.rfind("/tmp/x.trc - PCI ", 0), 0u) << title;
    EXPECT_NE(title.find(" Mode, Triggered at "), std::string::npos) << title;

    // The golden header: clock 30 ps (33.3 GHz), full time set.
    std::string text = doc->BuildTraceInfoText(true, false, true);
    EXPECT_EQ(text.rfind("***** Trace File Info *****\n\nQuorbit version          : 5.40.000\n", 0), 0u) << text;
    EXPECT_NE(text.find("Sampling Speed           : 33.3GHz\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n\n***** Stamps when Trace Captured *****"), std::string::npos);
    EXPECT_NE(text.find("Full Time                : 15/12/2026 09:31:07\n"), std::string::npos) << text;
    // The file identifier is left out while debug commands are off.
    EXPECT_EQ(text.find("File Id"), std::string::npos);
    // Takes effect on the next text built, without opening the document again.
    services.debug = true;
    text = doc->BuildTraceInfoText(true, false, false);
    EXPECT_NE(text.find("File Id                  : Quorbit 5.X V\n"), std::string::npos) << text;
}

TEST_F(TraceDocument, TheTitleNamesTheSamplingModeOfTheRunsSubSetup)
{
    CTraceDoc* doc = Open(100);
    ASSERT_TRUE(doc);
    // Sub-setups whose modes are not their indexes.
    struct Case {
        int sub;
        int mode;
        const char* name;
    };
    // Index and mode differ in each case, so a title that took the index for the mode would show
    // the wrong name: index 0 with mode 2 has to read CLOCK, not TRANSFER.
    for (const Case& c : {Case{0, 2, "CLOCK"}, Case{1, 0, "TRANSFER"}, Case{2, 1, "STANDARD"}}) {
        CSetup setup;
        setup.InitForBus(0, 0);
        CSubSetup* sub = setup.GetSubSetup(c.sub);
        ASSERT_NE(sub, nullptr);
        // Initialises the sub-setup again with its own option flags, so the mode is the value this
        // case sets.
        sub->Init(0, c.mode, sub->GetOptionFlags());
        doc->AttachSetup(&setup, static_cast<std::uint32_t>(c.sub), 0, 1);
        const std::string title = doc->GetTitleText("/tmp/x.trc");
        EXPECT_EQ(title.rfind(std::string("/tmp/x.trc - PCI ") + c.name + " Mode, Triggered at ", 0), 0u) << title;
    }
    // A sub-setup the setup does not have: the name alone.
    CSetup setup;
    setup.InitForBus(0, 0);
    doc->AttachSetup(&setup, 7, 0, 1);
    // Without a sub-setup there is no mode to name, and the whole part after the path is dropped
    // rather than filled with a default.
    EXPECT_EQ(doc->GetTitleText("/tmp/x.trc"), "/tmp/x.trc");
}

} // namespace
