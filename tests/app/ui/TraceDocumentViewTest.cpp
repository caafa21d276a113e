// The analyzer trace document with its real view, in the program: progress
// replies reach the view's bar, the window title, closing during a save,
// closing a modified trace answered Yes, File > Save As with the range and
// the grid's groups, and search results.

#include "app/ui/AppFixture.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "platform/MessageBus.h"
#include "support/BusModels.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceCache.h"
#include "trace/CTraceJob.h"
#include "trace/TraceFileFormat.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"

#include <QAction>
#include <QApplication>
#include <QRadioButton>

#include <atomic>
#include <thread>

namespace {

// A save that runs until the test says how it ends.
class HeldSaveJob : public CTraceJob {
public:
    // Keeps references only, so the cache and the outcome have to outlive the job. The fixture
    // sees to this by ending every save before it closes the documents.
    HeldSaveJob(CTraceCache& cache, std::atomic<int>& outcome) : cache_(cache), outcome_(outcome) {}
    void Run() override
    {
        // Polls every 2 ms while the outcome is 0. An abort also ends the loop, so a job can be
        // stopped without an outcome.
        while (outcome_.load() == 0 && !IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // The outcome is itself the id of the message posted, such as WM_TRACE_SAVE_DONE. An
        // aborted job posts nothing.
        if (!IsAborted())
            cache_.PostTraceMessage(static_cast<std::uint32_t>(outcome_.load()), 0);
    }

private:
    CTraceCache& cache_;
    // Written by the test while the job polls it, hence atomic.
    std::atomic<int>& outcome_;
};

// Opens real trace files in the running program but replaces the save by a job that the test ends
// through saveOutcome. What a save was asked to do is read from saves, so no test needs the
// written file. Dialogs are answered by modalAnswer and the file dialog responder.
class TraceDocumentView : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Records the request before the job exists, so a test can check range and destination
        // while the save is still held.
        CQBTrace::SetSaveJobMaker([this](CQBTrace& t, const CTraceSaveRequest& r) {
            saves.push_back(r);
            return std::make_unique<HeldSaveJob>(t.GetCache(), saveOutcome);
        });
    }
    void TearDown() override
    {
        // Has to come first: a save still held would otherwise keep polling and the wait below
        // would run out.
        saveOutcome = WM_TRACE_SAVE_FAILED;
        if (app) {
            // Every save has ended before a document is closed, since closing during a save only
            // marks the close as pending.
            for (CTraceDoc* doc : TraceDocs())
                WaitFor([doc] { return !doc->GetTrace().IsSaving(); });
            for (CTraceDoc* doc : TraceDocs())
                doc->OnCloseDocument();
        }
        // Carries out the deletes that closing left for later, which processEvents alone would not
        // do.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
        // The maker uses this fixture's members, so it must not stay behind for the next test.
        CQBTrace::SetSaveJobMaker(nullptr);
    }
    std::vector<CTraceDoc*> TraceDocs() const { return DocumentsOf<CTraceDoc>(res::IDR_TRACE); }
    // Starts the program and opens the trace by File > Open, without waiting for it.
    CTraceDoc* OpenTrace(std::uint32_t samples, std::uint32_t mode, std::uint32_t viewType, const std::string& name)
    {
        qbtest::RegisterBusModels();
        // The third argument is the number of the first line. With 100 samples the trace runs from
        // 100 to 100 + 100 - 1 = 199, the range the save tests expect.
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(0, samples, 100);
        t.samplingMode = mode;
        t.viewType = viewType;
        // Made for the mode set above, so that columns and sampling mode agree in the file.
        t.primary = qbtest::GoldenDefaultColumns(0, 1, mode);
        t.secondary = qbtest::GoldenDefaultColumns(0, 2, mode);
        path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        // Starts the program only once, so a test can open several traces one after the other.
        if (!app && !Start({}))
            return nullptr;
        if (!OpenByFileMenu(path))
            return nullptr;
        // A document without a view does not count as opened, so ViewOf may take the first view
        // without asking.
        for (CTraceDoc* d : TraceDocs())
            if (d->GetPathName() == path && !d->Views().empty())
                return d;
        return nullptr;
    }
    static CTraceView* ViewOf(CTraceDoc* doc) { return dynamic_cast<CTraceView*>(doc->Views()[0]); }
    // The view once the trace is in it.
    CTraceView* OpenReady(std::uint32_t samples, std::uint32_t mode, std::uint32_t viewType, const std::string& name)
    {
        CTraceDoc* doc = OpenTrace(samples, mode, viewType, name);
        if (!doc)
            return nullptr;
        CTraceView* view = ViewOf(doc);
        // Null when the view is not set up within the waiting time, so callers assert before using
        // it.
        return view && WaitFor([view] { return view->IsInitialised(); }) ? view : nullptr;
    }
    static CTraceDoc* DocOf(CTraceView* view) { return static_cast<CTraceDoc*>(view->GetDocument()); }
    static CMessage* Reply(std::uint16_t command, const std::vector<std::uint32_t>& words)
    {
        // Packs each word into four bytes, so three words give a body of 12 bytes. The tests pass
        // the new message straight to OnDeviceMessage and do not delete it.
        std::vector<std::uint8_t> bytes(words.size() * 4);
        for (std::size_t i = 0; i < words.size(); ++i)
            tracefile::StoreU32(bytes.data() + 4 * i, words[i]);
        return new CMessage(command, 0, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    }
    // Answers the range dialog with a choice; counts the dialogs.
    void AnswerRangeDialog(int choice)
    {
        // Choice 1 takes the lines in view, another value all lines. Dialogs of another kind are
        // cancelled.
        modalAnswer = [this, choice](QDialog& d) -> std::optional<int> {
            auto* range = dynamic_cast<CSaveTraceLinesDlg*>(&d);
            if (!range)
                return QDialog::Rejected;
            ++rangeDialogs;
            (choice == 1 ? range->CurrentViewButton() : range->AllButton())->setChecked(true);
            // Goes through the dialog's own accept, so the checked button is taken over as it
            // would be for a user, and result then gives the dialog's verdict.
            range->accept();
            return range->result();
        };
    }
    // The lines of the grid whose cells start inside its scroll area, from
    // the first one shown, counted from the cells' places.
    static std::int64_t LinesInView(CTraceGrid* g)
    {
        // In the waveform the lines run across as columns, in the list down as rows, so index,
        // limit and edge are all chosen by the view kind.
        const bool wave = g->IsWaveformView();
        std::int64_t line = wave ? g->GetLeftCol() : g->GetTopRow();
        const std::int64_t lines = wave ? g->GetNumberCols() : g->GetNumberRows();
        std::int64_t count = 0;
        // Ends at the first cell without a place or starting at or past the edge. A line cut off
        // by the edge still counts: with rows 20 high from y = 20 in a viewport 110 high, the
        // starts 20, 40, 60, 80 and 100 give 5 lines, and 120 ends the loop.
        for (; line < lines; ++line) {
            QRect r;
            if (g->GetCellRect(wave ? static_cast<int>(line) : 1, wave ? g->FixedRows() : static_cast<std::int32_t>(line),
                               &r) != 0)
                break;
            if ((wave ? r.x() : r.y()) >= (wave ? g->viewport()->width() : g->viewport()->height()))
                break;
            ++count;
        }
        return count;
    }

    // The file opened last by OpenTrace.
    std::string path;
    // 0 holds a save running; a message id ends it.
    std::atomic<int> saveOutcome{0};
    std::vector<CTraceSaveRequest> saves;
    int rangeDialogs = 0;
};

// Uses OpenTrace and not OpenReady, because the progress bar can only be seen while the trace is
// not ready yet.
TEST_F(TraceDocumentView, TheDocumentsViewShowsTheProgressAndTheTitle)
{
    CTraceDoc* doc = OpenTrace(300, 0, 0, "progress.trc");
    ASSERT_NE(doc, nullptr);
    CTraceView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dynamic_cast<uikit::View*>(doc->GetTraceView()), view);
    // Before the trace is ready a processing reply moves the view's bar.
    ASSERT_FALSE(view->IsReady());
    // 37 of 100 in the reply has to appear as position 37 in the bar and as 37% in the title.
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(105, {4, 37, 100})));
    EXPECT_TRUE(view->IsProgressShown());
    EXPECT_EQ(view->GetProgressPosition(), 37);
    EXPECT_EQ(doc->GetTitle(), "Processing Trace: 37%");

    // Once the view is set up the title is the document's, on the window too.
    ASSERT_TRUE(WaitFor([view] { return view->IsInitialised(); }));
    const std::string title = doc->GetTitleText(path);
    EXPECT_NE(title.find(" - PCI "), std::string::npos) << title;
    EXPECT_NE(title.find(" Mode, Triggered at "), std::string::npos) << title;
    EXPECT_EQ(doc->GetTitle(), title);
    // Compares only the beginning, so the window may add text after the document's title.
    EXPECT_TRUE(view->parentWidget()->windowTitle().startsWith(QString::fromStdString(title)))
        << view->parentWidget()->windowTitle().toStdString();
}

// The save is held, so the close meets it in a known state. Document and window must stay until
// the outcome is known.
TEST_F(TraceDocumentView, ACloseDuringASaveWaitsInTheViewsSavingState)
{
    CTraceView* view = OpenReady(100, 0, 0, "closing.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = DocOf(view);
    QWidget* frame = view->parentWidget();
    const QString before = frame->windowTitle();
    // Returns true once the save is under way, not when it is done; the outcome is still 0 here.
    ASSERT_TRUE(doc->DoTraceFileSave());
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_FALSE(saves[0].saveAs);
    ASSERT_TRUE(WaitFor([doc] { return doc->GetTrace().IsSaving(); }));

    // Returns without closing: the document is still in the list below, marked as waiting, and its
    // view is disabled.
    doc->OnCloseDocument();
    EXPECT_TRUE(doc->IsClosePending());
    EXPECT_TRUE(view->IsSaving());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(frame->windowTitle().endsWith(CTraceView::kSavingSuffix)) << frame->windowTitle().toStdString();
    ASSERT_EQ(TraceDocs().size(), 1u);

    // A failed save keeps the window and ends the saving state.
    saveOutcome = WM_TRACE_SAVE_FAILED;
    ASSERT_TRUE(WaitFor([view] { return !view->IsSaving(); }));
    EXPECT_EQ(TraceDocs().size(), 1u);
    EXPECT_TRUE(view->isEnabled());
    // The suffix is gone again and the title is as before, apart from spaces at its ends.
    EXPECT_EQ(frame->windowTitle(), before.trimmed());
}

// One close by the user is enough: the save starts from the box, and the document closes by itself
// when the save reports success.
TEST_F(TraceDocumentView, ClosingAModifiedTraceAnsweredYesSavesItThenCloses)
{
    CTraceView* view = OpenReady(100, 0, 0, "modified.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = DocOf(view);
    doc->SetModifiedFlag(true);
    // Set before the close, since the box is answered inside the close call.
    answer = uikit::IDYES;
    view->parentWidget()->close();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save changes to modified.trc?");
    ASSERT_EQ(saves.size(), 1u);   // in place, over the whole trace
    EXPECT_EQ(saves[0].first, 100u);
    EXPECT_EQ(saves[0].last, 199u);
    EXPECT_TRUE(view->IsSaving());
    ASSERT_EQ(TraceDocs().size(), 1u);   // open until the save is done
    // Lets the held job post its success; no second close is asked for.
    saveOutcome = WM_TRACE_SAVE_DONE;
    EXPECT_TRUE(WaitFor([this] { return TraceDocs().empty(); }));
}

TEST_F(TraceDocumentView, SaveAsCurrentViewSavesTheLinesInView)
{
    struct Case {
        std::uint32_t viewType;   // 0 list, 1 waveform
        const char* name;
    };
    // Both kinds run in one program and one fixture, so each round has to clear the records left
    // by the one before.
    for (const Case& c : {Case{0, "list.trc"}, Case{1, "wave.trc"}}) {
        SCOPED_TRACE(c.name);
        // 2000 samples are far more than fit in the window, so the lines in view are a real part
        // of the trace.
        CTraceView* view = OpenReady(2000, 1, c.viewType, c.name);
        ASSERT_NE(view, nullptr);
        CTraceDoc* doc = DocOf(view);
        CTraceGrid* g = view->GetGrid();
        ASSERT_EQ(g->IsWaveformView(), c.viewType == 1);
        // A window with room for a screen of lines beside the field names.
        Frame()->resize(1400, 1000);
        view->parentWidget()->resize(1200, 800);
        // The new sizes reach the grid only through events, and the lines in view depend on them.
        QApplication::processEvents();
        ASSERT_GT(g->viewport()->width(), 900);
        g->Filters().collapse = false;   // every line its own row
        // The changed filter takes effect with this call. Then row and line index agree, and the
        // top row can be used as a line offset.
        g->RefreshRows();
        const std::string copy = env.Path(std::string("view-") + c.name);
        uikit::SetFileDialogResponder([copy](const uikit::FileDialogRequest&) {
            return uikit::FileDialogResult{true, copy, CTraceDoc::kTraceFileFilter};
        });
        // The range dialog picks the current view, so the lines expected are those LinesInView
        // counts.
        AnswerRangeDialog(1);
        saves.clear();
        rangeDialogs = 0;
        ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));   // the menu's command
        EXPECT_EQ(rangeDialogs, 1);
        ASSERT_EQ(saves.size(), 1u);
        const std::int64_t first = g->IsWaveformView() ? g->GetLeftCol() : g->GetTopRow();
        const std::int64_t shown = LinesInView(g);
        // With a single line the first and last would be equal and the range check would say
        // little.
        EXPECT_GT(shown, 1);
        EXPECT_EQ(view->GetFirstVisibleLine(), first);
        EXPECT_EQ(saves[0].destination, copy);
        EXPECT_TRUE(saves[0].saveAs);
        // The grid counts from 0 and the trace from 100. With first 0 and 30 lines shown, the save
        // covers 100 to 129, the last line included.
        EXPECT_EQ(std::int64_t(saves[0].first), 100 + first);
        EXPECT_EQ(std::int64_t(saves[0].last), 100 + first + shown - 1);
        EXPECT_FALSE(doc->IsModified());
        saveOutcome = WM_TRACE_SAVE_DONE;
        ASSERT_TRUE(WaitFor([doc] { return !doc->GetTrace().IsSaving(); }));
        // Back to 0, or the save of the next round would end at once instead of being held.
        saveOutcome = 0;
    }
}

// First a refusal that must come before the range is asked and before a save starts, then a text
// export whose request must carry the grid's grouping.
TEST_F(TraceDocumentView, SaveAsRefusesItsOwnNameAndATextExportFollowsTheGroups)
{
    CTraceView* view = OpenReady(100, 0, 0, "groups.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = DocOf(view);
    AnswerRangeDialog(0);
    // The menu's Save As onto the file itself is refused before the range dialog.
    uikit::SetFileDialogResponder([this](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, path, CTraceDoc::kTraceFileFilter};
    });
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Trace Save As Error");
    EXPECT_EQ(rangeDialogs, 0);
    EXPECT_TRUE(saves.empty());

    // Collapsed with the group at line 4 open; the text filter adds ".tra".
    CTraceGrid* g = view->GetGrid();
    g->Filters().collapse = true;
    g->SetGroupState(4, 4, true);
    // Given without an ending, so the one in the destination must have been added.
    const std::string text = env.Path("groups");
    uikit::SetFileDialogResponder([text](const uikit::FileDialogRequest&) {
        return uikit::FileDialogResult{true, text, CTraceDoc::kTextFileFilter};
    });
    ASSERT_TRUE(doc->OnCmdMsg(res::ID_FILE_SAVE_AS));
    EXPECT_EQ(rangeDialogs, 1);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].destination, text + ".tra");
    EXPECT_FALSE(saves[0].binary);
    // Collapsing does not narrow the range: with all lines chosen, the save still runs from 100 to
    // 199.
    EXPECT_EQ(saves[0].first, 100u);
    EXPECT_EQ(saves[0].last, 199u);
    EXPECT_EQ(saves[0].collapseMode, 1);   // the map lists the open groups
    EXPECT_EQ(saves[0].groupMap, (std::map<int, int>{{4, 4}}));
    EXPECT_TRUE(saves[0].hasGroupMap);
}

// Covers how a result is applied for each search kind, then results posted on the message bus,
// then a match hidden in a collapsed group. Each part first puts the grid on another line, so that
// a move can be seen.
TEST_F(TraceDocumentView, SearchResultsReachTheViewByTheirKind)
{
    CTraceView* view = OpenReady(200, 0, 0, "search.trc");
    ASSERT_NE(view, nullptr);
    CTraceDoc* doc = DocOf(view);
    CTraceGrid* g = view->GetGrid();
    g->Filters().collapse = false;
    g->RefreshRows();
    // Makes this view the one that receives search results. It is taken back at the end, before
    // the documents close.
    appbase::FrameServices().SetSearchTraceView(view);
    // What a kind does with its matches: told hands the list to the grid, the next three set how
    // the grid treats those lines, and moves makes the first match the current line.
    struct Case {
        int kind;
        bool told, hide, showOnly, mark, moves;
    };
    const Case cases[] = {
        {0, true, false, false, false, false}, {1, true, false, false, false, true},
        {2, true, true, false, false, false},  {3, true, false, true, false, true},
        {4, true, false, false, true, true},   {5, true, false, false, false, true},
        {6, false, false, false, false, true}, {7, false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Empties the grid's search state, so nothing from the previous kind can satisfy the
        // checks.
        g->SetSearchResults(0, -1, {}, 0, false, false, false);
        g->GotoRow(10);
        // The 12 comes back as the grid's startLine below.
        view->SetSearchParameters(c.kind, 0, 12);
        // An instrument's "search completed" with two matches.
        EXPECT_TRUE(doc->OnDeviceMessage(Reply(307, {1, 1, 2, 40, 60})));
        // The view keeps the list for every kind, also for 6 and 7, where the grid is not told.
        EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{40, 60}));
        const std::vector<std::int32_t> told = c.told ? std::vector<std::int32_t>{40, 60} : std::vector<std::int32_t>{};
        EXPECT_EQ(g->Search().results, told);
        if (c.told) {
            EXPECT_EQ(g->Search().matchValue, 1);
            EXPECT_EQ(g->Search().startLine, 12);
        }
        EXPECT_EQ(g->Search().hide, c.hide);
        EXPECT_EQ(g->Search().showOnly, c.showOnly);
        EXPECT_EQ(g->Search().mark, c.mark);
        EXPECT_EQ(g->CurrentLine(), c.moves ? 40 : 10);
    }

    // The trace's own search posts its list (the match index last) to the view that asked.
    view->SetSearchParameters(1, 0, 0);
    g->SetSearchResults(0, -1, {}, 0, false, false, false);
    // Builds the message as the trace does. The receiver is only an identity that the view
    // compares with itself.
    const auto post = [&](const void* receiver, std::vector<std::uint32_t> values) {
        auto data = std::make_shared<CTraceSearchResults>();
        data->traceId = doc->GetTrace().GetTraceId();
        data->receiver = receiver;
        data->results = std::move(values);
        plat::BusMessage m;
        m.id = WM_TRACE_SEARCH_RESULT;
        m.data = MakeTraceMessageData(std::move(data));
        plat::MessageBus::Main().Post(std::move(m));
    };
    int other = 0;
    post(&other, {90, 0});   // another window's: not this view's
    // The last value is the index of the match to show, not a line: 70 and 80 are the results, and
    // index 0 selects 70.
    post(view, {70, 80, 0});
    ASSERT_TRUE(WaitFor([view] { return view->GetSearchResults().size() == 2 && view->GetSearchResults()[0] == 70; }));
    EXPECT_EQ(g->CurrentLine(), 70);
    // An empty list keeps the last results and applies them again.
    g->GotoRow(5);
    // Holds just the index and no lines. The kept results 70 and 80 are applied again, which takes
    // the current line from 5 back to 70.
    post(view, {0});
    ASSERT_TRUE(WaitFor([g] { return g->CurrentLine() == 70; }));
    EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{70, 80}));

    // A find inside a collapsed group opens the group to show the match.
    g->Filters().collapse = true;
    g->RefreshRows();
    ASSERT_FALSE(g->IsLineShown(42));
    view->SetSearchParameters(1, 0, 0);
    EXPECT_TRUE(doc->OnDeviceMessage(Reply(307, {1, 0, 1, 42})));
    EXPECT_TRUE(g->IsLineShown(42));
    EXPECT_TRUE(g->IsGroupExpanded(40));
    EXPECT_EQ(g->CurrentLine(), 42);
    // The service must not keep pointing to the view, which is destroyed when TearDown closes the
    // document.
    appbase::FrameServices().SetSearchTraceView(nullptr);
}

} // namespace
