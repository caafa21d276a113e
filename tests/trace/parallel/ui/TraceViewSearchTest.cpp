// The parallel-bus trace view's own searches, compare, count and printing,
// offscreen on golden traces: the edge search with a hand-made search
// model, split completions, compare offsets and steps, the search kinds,
// the instrument's hand-made replies, the count and compare dialogs, and
// printing to PDF.
#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/MessageBus.h"
#include "platform/SettingsStore.h"
#include "resources/ResourceIds.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "support/GoldenTraceFile.h"
#include "trace/CTraceJob.h"
#include "trace/CTraceSearch.h"
#include "trace/TraceCacheFiles.h"
#include "trace/TraceFileFormat.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/TraceCountReport.h"
#include "trace/parallel/TraceSearchLines.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "trace/parallel/ui/CTraceCountDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/GridCell.h"
#include "uikit/MessageBox.h"
#include "uikit/MessagePump.h"
#include "uikit/ModalDialog.h"
#include "support/PdfText.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Pumps events until the condition holds or the time is up; a condition that is already true
// returns without pumping. Conditions are evaluated on the test's own thread, so state a worker
// changes has to be atomic or locked.
bool WaitFor(const std::function<bool()>& condition, int seconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        qbtest::PumpEvents(20);
    }
    return true;
}

// A search job that only records its request.
struct Requests {
    // Guards the list, since the job maker may add a request on another thread than the one on
    // which the test collects them.
    std::mutex lock;
    std::vector<CTraceSearchRequest> list;
};
class RecordedSearch : public CTraceJob {
public:
    // Does nothing, so the job ends without posting a result. The view therefore stays on its
    // line, and a test can read the request without a reply changing things behind it.
    void Run() override {}
};

// A search model standing in for the search setup: it records what the
// view asks and builds one pattern whose mask plane is all ones.
struct EdgeSetupLog {
    // The start values are ones the tests do not expect from a call: a bus type still at -1 shows
    // that Init was not reached, an index still at 99 that no field was selected, and instrument
    // starts true because the tests expect false.
    int busType = -1, mode = -1, viewType = -1;
    std::size_t fields = 0, index = 99;
    std::string name;
    bool instrument = true;
};
class HandMadeEdgeSetup : public ITraceEdgeSearchSetup {
public:
    HandMadeEdgeSetup(EdgeSetupLog& log, std::size_t planeBytes) : log_(log), planeBytes_(planeBytes) {}
    void Init(int busType, int samplingMode, const std::vector<CFieldDefinition*>& fields, int viewType,
              std::int32_t) override
    {
        log_.busType = busType;
        log_.mode = samplingMode;
        log_.fields = fields.size();
        log_.viewType = viewType;
    }
    void SelectField(std::size_t index, const std::string& name) override
    {
        log_.index = index;
        log_.name = name;
    }
    std::vector<std::uint8_t> BuildSearchPatterns(bool instrument) override
    {
        log_.instrument = instrument;
        // Room for the head and four planes; with 16 bytes a plane that is 64 bytes after the
        // head. The head stays zero here, so the start line, direction and pattern count the tests
        // find in a request were written by the view after this call.
        std::vector<std::uint8_t> block(CTraceSearch::kHeadSize + 4 * planeBytes_, 0);
        std::fill(block.begin() + CTraceSearch::kHeadSize, block.begin() + CTraceSearch::kHeadSize + planeBytes_, 0xFF);
        return block;
    }

private:
    // A reference to the test's own log, which must be alive whenever the view calls the setup.
    // TearDown removes the maker so that no later test can reach a log that is gone.
    EdgeSetupLog& log_;
    std::size_t planeBytes_;
};

// The offset counts bytes and is not checked, so the block needs at least four bytes from there
// on.
std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) { return tracefile::LoadU32(b.data() + at); }

// Shares the set-up of a real document and view, but allows several views in one test and records
// message boxes instead of failing on them. Tests that expect no box have to check that the list
// is empty. Search jobs are replaced by recorded requests unless a test installs its own maker.
struct TraceViewSearch : ::testing::Test {
    std::string folder;
    std::unique_ptr<uikit::MessagePump> pump;
    std::unique_ptr<uikit::DocTemplate> tmpl;
    std::vector<CTraceView*> views;
    std::vector<uikit::MessageBoxRequest> boxes;
    // Shared with the job maker, so the list stays alive for as long as either the fixture or the
    // maker still holds it.
    std::shared_ptr<Requests> requests = std::make_shared<Requests>();

    void SetUp() override
    {
        qbtest::RegisterBusModels();
        char pattern[] = "/tmp/qb-tracesearch-XXXXXX";
        folder = ::mkdtemp(pattern) ? std::string(pattern) + "/" : std::string();
        ASSERT_FALSE(folder.empty());
        tracefiles::SetTempFolder(folder);
        plat::SettingsStore::SetUserPathForTesting(folder + "settings.reg");
        pump = std::make_unique<uikit::MessagePump>(plat::MessageBus::Main());
        // Boxes pile up in the order shown and are never cleared by the fixture, so a test that
        // expects a second box checks for a size of two or clears the list in between.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            return uikit::IDOK;
        });
        // The maker captures this copy and not the fixture, so a call from a worker does not
        // depend on the fixture object.
        std::shared_ptr<Requests> log = requests;
        CQBTrace::SetSearchJobMaker([log](CQBTrace&, const CTraceSearchRequest& r) {
            std::lock_guard<std::mutex> guard(log->lock);
            log->list.push_back(r);
            return std::make_unique<RecordedSearch>();
        });
        tmpl = std::make_unique<uikit::DocTemplate>(
            res::IDR_TRACE, [] { return std::make_unique<CTraceDoc>(); },
            [](uikit::Document* d) -> uikit::View* { return new CTraceView(d); });
    }
    void TearDown() override
    {
        // Views go before the template through which their documents were opened. A test that
        // deletes a view itself must also take it out of this list, or it would be deleted twice.
        for (CTraceView* v : views)
            delete v;
        tmpl.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        pump.reset();
        // The makers and responders are shared by the whole process and often capture locals of
        // the test that set them. They are emptied here so that the next test does not call into
        // variables that no longer exist.
        CQBTrace::SetSearchJobMaker({});
        CTraceView::SetEdgeSearchSetupMaker({});
        CTraceView::SetPrintDialogResponder({});
        uikit::SetMessageBoxResponder({});
        uikit::SetModalResponder({});
        uikit::SetFileDialogResponder({});
        // The frame services keep a pointer to the view that searched last; it is dropped because
        // the views were deleted above.
        appbase::FrameServices().SetSearchTraceView(nullptr);
        tracefiles::SetTempFolder({});
        std::error_code ec;
        // Setting this environment variable to any value keeps the folder, so the traces, reports
        // and PDF files of a failed run can be looked at.
        if (!std::getenv("QB_KEEP_TEST_FILES"))
            std::filesystem::remove_all(folder, ec);
    }
    // Opens a golden trace of the bus into a document with a shown view.
    CTraceView* Open(std::uint32_t bus, std::uint32_t samples, const std::string& name, std::uint32_t mode = 0,
                     std::uint32_t viewType = 0, std::function<void(qbtest::GoldenTrace&)> change = {})
    {
        // Sampling mode and view type are set after the trace is built, so the column lists are
        // made again for that mode. The caller's change runs last and has the final word over all
        // of it, just before the file is written.
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus, samples);
        t.samplingMode = mode;
        t.viewType = viewType;
        t.primary = qbtest::GoldenDefaultColumns(bus, 1, mode);
        t.secondary = qbtest::GoldenDefaultColumns(bus, 2, mode);
        if (change)
            change(t);
        const std::string path = folder + name;
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        auto* doc = dynamic_cast<CTraceDoc*>(tmpl->OpenDocumentFile(path, false));
        if (!doc)
            return nullptr;
        auto* view = new CTraceView(doc);
        // Listed before the wait, so TearDown deletes the view even if it never becomes
        // initialised and null is returned.
        views.push_back(view);
        view->resize(900, 600);
        view->OnInitialUpdate();
        view->show();
        if (!WaitFor([view] { return view->IsInitialised(); }))
            return nullptr;
        return view;
    }
    // Gives null if the view's document is of another type; the tests use the result unchecked
    // because Open has already found the type to be right.
    static CTraceDoc* Doc(CTraceView* v) { return dynamic_cast<CTraceDoc*>(v->GetDocument()); }
    // The requests recorded, once the worker has taken the jobs.
    std::vector<CTraceSearchRequest> TakeRequests()
    {
        // A job still held by a trace's cache may not have been made into a request yet, so each
        // view is waited for before the list is read.
        for (CTraceView* v : views)
            EXPECT_TRUE(WaitFor([v] { return !Doc(v)->GetTrace().GetCache().HasSearchJob(); }, 10));
        std::lock_guard<std::mutex> guard(requests->lock);
        // The move leaves the recorded list empty, so the next call returns only what was
        // requested since this one. The guard is released after the result has been built.
        return std::move(requests->list);
    }
    // Moves the active marker (X) to a line by making it the current line.
    static void SetMarkerX(CTraceView* v, std::int32_t line)
    {
        v->GoToLine(line);
        // Delivers what the move has posted, so that the caller sees the marker in its new place.
        QApplication::processEvents();
    }
};

TEST_F(TraceViewSearch, EdgeSearchNeedsASelectedField)
{
    CTraceView* view = Open(0, 64, "edge.trc");
    ASSERT_NE(view, nullptr);
    EdgeSetupLog log;
    CTraceView::SetEdgeSearchSetupMaker([&] { return std::make_unique<HandMadeEdgeSetup>(log, 16); });
    // Column 0 holds line numbers and belongs to no field, which is the one thing that stops the
    // search here. The setup maker is installed beforehand, so the untouched log shows the refusal
    // came before the setup was used.
    view->GetGrid()->GotoCell(0, 10);   // the line column
    view->SearchEdge(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No field selected!");
    EXPECT_EQ(boxes[0].caption, "Edge Search Error");
    EXPECT_EQ(boxes[0].type, unsigned(uikit::MB_OK | uikit::MB_ICONWARNING));
    EXPECT_EQ(log.busType, -1);
    EXPECT_TRUE(TakeRequests().empty());
}

TEST_F(TraceViewSearch, EdgeSearchStartsAtTheMarkerAndPreviousAtLineZeroStaysThere)
{
    CTraceView* view = Open(0, 64, "edge2.trc");
    ASSERT_NE(view, nullptr);
    EdgeSetupLog log;
    CTraceView::SetEdgeSearchSetupMaker([&] { return std::make_unique<HandMadeEdgeSetup>(log, 16); });
    CTraceGrid* grid = view->GetGrid();
    const CModelDefinition* model = Doc(view)->GetTrace().GetModelDefinition();
    ASSERT_NE(model, nullptr);
    const struct { std::int32_t line; int direction; std::uint32_t start; } cases[] = {
        {10, 0, 10}, {10, 1, 9}, {0, 1, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        // The column chooses the field and the marker chooses the start. GotoCell comes first,
        // because moving the marker makes its line current as well.
        grid->GotoCell(2, c.line);
        SetMarkerX(view, c.line);
        // The start line is derived from this marker, so a marker that has not arrived would make
        // the checks below meaningless.
        ASSERT_EQ(grid->Markers().Get(4).line, c.line);
        view->SearchEdge(c.direction);
        // Taken once per case, which empties the list again; a search that sent two requests, or
        // none, is caught at its own line.
        const std::vector<CTraceSearchRequest> sent = TakeRequests();
        ASSERT_EQ(sent.size(), 1u) << c.line;
        EXPECT_EQ(sent[0].kind, 5);
        EXPECT_EQ(sent[0].receiver, static_cast<const void*>(view));
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffStart), c.start);
        // An edge search ends at the end of the trace, while the compare further down asks for
        // wrapping with a 1 here.
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffWrap), 0u);
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffDirection), std::uint32_t(c.direction));
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffPatternCount), 1u);
        EXPECT_EQ(view->GetSearchKind(), 5);
        EXPECT_EQ(view->GetSearchStart(), std::int64_t(c.start));
    }
    // Fields count from 0 and the line column comes before them, so the cell in column 2 belongs
    // to field 1. The log holds the values of the last case, and the column is the same in all
    // four.
    EXPECT_EQ(log.index, 1u);   // the field of column 2
    EXPECT_EQ(log.name, grid->FieldSet(0).GetAt(1)->GetName());
    EXPECT_EQ(log.fields, grid->FieldSet(0).GetCount());
    EXPECT_EQ(log.viewType, 0);
    EXPECT_FALSE(log.instrument);   // a trace file: the trace object searches
    EXPECT_EQ(appbase::FrameServices().GetSearchTraceView(), view);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TraceViewSearch, InstrumentRepliesReachTheSearchTarget)
{
    CTraceView* view = Open(0, 64, "replies.trc");
    ASSERT_NE(view, nullptr);
    // Replies are handed to the view registered as the search target. SearchEdge registers its own
    // view, but no search is started in this test, so it is done by hand.
    appbase::FrameServices().SetSearchTraceView(view);
    // 308 edge reply: one sample, the view goes there (kind 5).
    view->SetSearchParameters(5, 0, 0);
    const std::uint32_t edge[2] = {1, 40};
    Doc(view)->OnDeviceMessage(new CMessage(308, 0, sizeof edge, edge));
    EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{40}));
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 40);
    // 307 all matches (mark all, kind 4): three lines, match index 1.
    view->SetSearchParameters(4, 0, 0);
    // The last three words are the lines, and the 3 before them is their number. They are kept in
    // the order sent, not sorted, so the view goes to 7, the first in the list, and not to 3, the
    // lowest.
    const std::uint32_t all[6] = {1, 1, 3, 7, 20, 3};
    Doc(view)->OnDeviceMessage(new CMessage(307, 0, sizeof all, all));
    EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{7, 20, 3}));
    EXPECT_TRUE(view->GetGrid()->Search().mark);
    EXPECT_EQ(view->GetGrid()->Search().matchValue, 1);
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 7);
    // 306 without a match: the document's message, nothing moves.
    const std::uint32_t none[2] = {0, 0};
    Doc(view)->OnDeviceMessage(new CMessage(306, 0, sizeof none, none));
    // Checked with an assert because back() on an empty list is undefined.
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "No match found!");
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 7);
}

TEST_F(TraceViewSearch, SearchKindsApplyTheirResults)
{
    CTraceView* view = Open(0, 64, "kinds.trc");
    ASSERT_NE(view, nullptr);
    CTraceGrid* grid = view->GetGrid();
    // "told" means the grid's search state receives the list, "moves" that the first result
    // becomes the current line. Kinds 6 and 7 move without touching the grid's search state, and
    // kind 8 does neither; the view itself stores the results for all nine kinds.
    const struct { int kind; bool told, hide, show, mark, moves; } cases[] = {
        {0, true, false, false, false, false}, {1, true, false, false, false, true},
        {2, true, true, false, false, false},  {3, true, false, true, false, true},
        {4, true, false, false, true, true},   {5, true, false, false, false, true},
        {6, false, false, false, false, true}, {7, false, false, false, false, true},
        {8, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // A known state first: no flags, results elsewhere, the current line at 2.
        view->SetSearchParameters(0, 0, 0);
        // Puts 50 into the grid's state through kind 0, which sets no flags. For the kinds that do
        // not tell the grid, this 50 must still be there afterwards.
        view->ApplySearchResults({50}, -1);
        grid->GotoCell(1, 2);
        view->SetSearchParameters(c.kind, 1, 9);
        view->ApplySearchResults({30, 12}, 1);
        EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{30, 12})) << c.kind;
        const CTraceSearchState& s = grid->Search();
        if (c.told) {
            EXPECT_EQ(s.results, (std::vector<std::int32_t>{30, 12})) << c.kind;
            EXPECT_EQ(s.direction, 1) << c.kind;
            EXPECT_EQ(s.startLine, 9) << c.kind;
            EXPECT_EQ(s.matchValue, 1) << c.kind;
        } else {
            EXPECT_EQ(s.results, (std::vector<std::int32_t>{50})) << c.kind;
        }
        EXPECT_EQ(s.hide, c.hide) << c.kind;
        EXPECT_EQ(s.showOnly, c.show) << c.kind;
        EXPECT_EQ(s.mark, c.mark) << c.kind;
        // A move goes to the first entry, 30, although 12 is the smaller line; without one the
        // current line is still the 2 set above.
        EXPECT_EQ(grid->CurrentLine(), c.moves ? 30 : 2) << c.kind;
    }
    // Reset: the grid gets the current list, flags clear, no move.
    view->SetSearchParameters(4, 0, 0);
    view->ApplySearchResults({5}, 0);
    grid->GotoCell(1, 2);
    view->SetSearchParameters(0, 0, 0);
    view->ApplySearchResults({}, 0);
    EXPECT_EQ(grid->Search().results, (std::vector<std::int32_t>{5}));
    EXPECT_FALSE(grid->Search().mark);
    EXPECT_EQ(grid->CurrentLine(), 2);
}

TEST_F(TraceViewSearch, WorkerResultMessagesNullIgnoredEmptyAppliesNothing)
{
    CTraceView* view = Open(0, 64, "worker.trc");
    ASSERT_NE(view, nullptr);
    view->SetSearchParameters(1, 0, 0);
    view->ApplySearchResults({8}, 0);
    // Sends a result the way a worker does, over the main bus, and has it delivered before
    // returning. The second pass over the events takes care of what the first one posted. Null is
    // kept as null instead of being wrapped, since a message without any data is one of the cases.
    const auto post = [&](std::shared_ptr<CTraceSearchResults> data) {
        plat::BusMessage m;
        m.id = WM_TRACE_SEARCH_RESULT;
        m.data = data ? MakeTraceMessageData(data) : nullptr;
        plat::MessageBus::Main().Post(std::move(m));
        QApplication::processEvents();
        QApplication::processEvents();
    };
    const std::uint64_t id = Doc(view)->GetTrace().GetTraceId();
    post(nullptr);   // no data: ignored
    auto empty = std::make_shared<CTraceSearchResults>();
    // Trace number and receiver are right, so the empty list is the one reason left for the view
    // to change nothing.
    empty->traceId = id;
    empty->receiver = view;
    post(empty);
    EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{8}));
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 8);
    auto two = std::make_shared<CTraceSearchResults>();
    two->traceId = id;
    two->receiver = view;
    two->results = {21, 4, 1};   // the match index last
    post(two);
    EXPECT_TRUE(WaitFor([&] { return view->GetSearchResults() == std::vector<std::uint32_t>{21, 4}; }, 5));
    EXPECT_EQ(view->GetGrid()->CurrentLine(), 21);
    EXPECT_EQ(view->GetGrid()->Search().matchValue, 1);
}

// A result message whose data is no result list is not read as one: a
// tag of this view's trace without results, and data of another kind that
// starts with the same words as a tag (trace number, receiver).
TEST_F(TraceViewSearch, ResultMessagesWithOtherDataAreIgnored)
{
    CTraceView* view = Open(0, 64, "other.trc");
    ASSERT_NE(view, nullptr);
    view->SetSearchParameters(1, 0, 0);
    view->ApplySearchResults({8}, 0);
    const std::uint64_t id = Doc(view)->GetTrace().GetTraceId();
    // Addressed correctly to this trace and view, so a check of the address alone would let it
    // through; it differs from a real result just in carrying no list.
    auto tag = std::make_shared<CTraceMessageTag>();
    tag->traceId = id;
    tag->receiver = view;
    // Two plain words with the values a tag would hold, in the same order. Reading this block as a
    // tag would find a matching trace and receiver, so the view has to tell the data's type and
    // not just look at its content.
    auto words = std::make_shared<std::array<std::uint64_t, 2>>(
        std::array<std::uint64_t, 2>{id, static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(view))});
    // The tag goes through the usual wrapper and the words are passed as a bare pointer. After
    // each message both the results and the current line must be unchanged.
    for (const std::shared_ptr<void>& data : {MakeTraceMessageData(tag), std::static_pointer_cast<void>(words)}) {
        plat::BusMessage m;
        m.id = WM_TRACE_SEARCH_RESULT;
        m.data = data;
        plat::MessageBus::Main().Post(std::move(m));
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(view->GetSearchResults(), (std::vector<std::uint32_t>{8}));
        EXPECT_EQ(view->GetGrid()->CurrentLine(), 8);
    }
}

TEST_F(TraceViewSearch, SplitCompletionOnlyInPcix)
{
    CTraceView* pci = Open(0, 64, "pci.trc");
    ASSERT_NE(pci, nullptr);
    // The bus type is checked before the tables are searched, so a PCI trace gets this message
    // instead of the one for no further match.
    pci->SearchSplitCompletion(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Split completion or split respons only exists in a PCI-X bus!");
    boxes.clear();

    qbtest::GoldenTrace shape;
    CTraceView* view = Open(1, 64, "pcix.trc", 0, 0, [&](qbtest::GoldenTrace& t) {
        // Completions at 10 and 40, responses at 12 and 20.
        t.splitCompl = {{10, 1}, {40, 1}};
        t.splitResp = {{12, 1}, {20, 1}};
    });
    ASSERT_NE(view, nullptr);
    CTraceGrid* grid = view->GetGrid();
    // Both tables are searched as one ordered list, 10, 12, 20, 40, and the line one stands on
    // does not count: forward from 10 leads to 12, backward from 12 to 10. Forward from 13 gives
    // 20, and from 21 the search passes back to the first table for 40.
    const struct { std::int32_t from; int direction; std::int64_t to; } cases[] = {
        {0, 0, 10}, {10, 0, 12}, {13, 0, 20}, {21, 0, 40}, {41, 1, 40}, {39, 1, 20}, {12, 1, 10}};
    for (const auto& c : cases) {
        grid->GotoCell(1, c.from);
        view->SearchSplitCompletion(c.direction);
        EXPECT_EQ(grid->CurrentLine(), c.to) << c.from << " " << c.direction;
    }
    grid->GotoCell(1, 41);
    view->SearchSplitCompletion(0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No next split completion or split respons!");
    grid->GotoCell(1, 5);
    view->SearchSplitCompletion(1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "No previous split completion or split respons!");
    EXPECT_EQ(grid->CurrentLine(), 5);
}

TEST_F(TraceViewSearch, CompareBindsWithTheOffsetAndStepsIncludeTheMarkerLine)
{
    // The golden trigger sits at half the samples. Two different lengths are used so that the
    // triggers differ and the offset is not zero.
    CTraceView* own = Open(0, 64, "own.trc");                 // trigger 32
    CTraceView* other = Open(0, 80, "other.trc");             // trigger 40
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    // Nothing is bound yet, so the compare has no partner: it must say so and send no request.
    own->CompareTrace(0, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No trace compare file defined!");
    EXPECT_TRUE(TakeRequests().empty());

    own->SynchronizeTo(0, 0, Doc(other), 0, 0);
    // The offset is the partner's sync line minus this trace's own. Sync point 0 is the trigger on
    // both sides: 40 - 32 = 8.
    EXPECT_EQ(own->GetCompareOffset(), 8);
    EXPECT_EQ(own->GetCompareDocument(), Doc(other));
    EXPECT_EQ(own->GetDataSource().GetCompareTrace(), &Doc(other)->GetTrace());
    EXPECT_EQ(own->GetGrid()->GetComparePartnerOffset(), 8);
    own->SynchronizeTo(2, 5, Doc(other), 1, 0);
    EXPECT_EQ(own->GetCompareOffset(), -5 - 32);
    own->SynchronizeTo(7, 5, Doc(other), 1, 0);   // an unknown sync point keeps the offset
    EXPECT_EQ(own->GetCompareOffset(), -37);
    own->SynchronizeTo(0, 0, Doc(other), 0, 0);

    // To include the marker line the start lies one line behind it, against the direction, so that
    // the first step lands on it: marker 20 gives 19 forward and 21 backward. Without including,
    // the start is the marker itself. At the ends it goes round the 64 lines, from 0 to 63 and
    // from 63 to 0.
    const struct { std::int32_t marker; int direction; bool include; std::uint32_t start; } cases[] = {
        {20, 0, true, 19}, {20, 1, true, 21}, {20, 0, false, 20}, {0, 0, true, 63}, {63, 1, true, 0}};
    for (const auto& c : cases) {
        SetMarkerX(own, c.marker);
        own->CompareTrace(c.direction, c.include);
        const std::vector<CTraceSearchRequest> sent = TakeRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, 6);
        // A compare looks for a difference between two traces and not for a pattern, so the block
        // carries no planes and its pattern count is 0. What to compare with travels beside it, as
        // the other trace and the offset.
        EXPECT_EQ(sent[0].patterns.size(), 69u);
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffStart), c.start) << c.marker;
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffWrap), 1u);
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffDirection), std::uint32_t(c.direction));
        EXPECT_EQ(Word(sent[0].patterns, CTraceSearch::kOffPatternCount), 0u);
        EXPECT_EQ(sent[0].other.get(), &Doc(other)->GetTrace());
        EXPECT_EQ(sent[0].offset, 8);
        EXPECT_EQ(own->GetSearchKind(), 6);
    }
    // Unbinding.
    own->SynchronizeTo(0, 0, nullptr, 0, 0);
    // Binding to a null document must clear the view's partner and the data source's compare trace
    // together; leaving one of them would keep a trace in use that may be closed next.
    EXPECT_EQ(own->GetCompareDocument(), nullptr);
    EXPECT_EQ(own->GetDataSource().GetCompareTrace(), nullptr);
}

// A search that runs until it is aborted (or a deadline passes), then takes a while to end.
class HeldSearch : public CTraceJob {
public:
    explicit HeldSearch(std::atomic<int>& ended) : ended_(ended) {}
    void Run() override
    {
        // The limit keeps the test from hanging if the abort never comes.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!IsAborted() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Slow to end, as a job between two reads of the other trace.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        // Counted as the very last act, after the slow ending. A caller that sees 1 therefore
        // knows the job has run to its end and was not merely told to stop.
        ++ended_;
    }

private:
    // Belongs to the test and is raised on the thread that runs the job, hence atomic.
    std::atomic<int>& ended_;
};

TEST_F(TraceViewSearch, ClosingACompareViewEndsTheCompareAndUnbindsThePartner)
{
    CTraceView* own = Open(0, 64, "ref.trc");
    CTraceView* other = Open(0, 64, "cmp.trc");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    std::atomic<int> ended{0};
    // Replaces the fixture's recording maker, since this test needs a job that is still running
    // when the other window closes.
    CQBTrace::SetSearchJobMaker([&](CQBTrace&, const CTraceSearchRequest&) { return std::make_unique<HeldSearch>(ended); });
    // Bound in both directions, as two compared windows are. The compare started by the first view
    // reads the second view's trace, so closing the second one is the case that matters.
    own->SynchronizeTo(0, 0, Doc(other), 0, 0);
    other->SynchronizeTo(0, 0, Doc(own), 0, 0);
    own->CompareTrace(0, true);
    // The window may be closed only after the job is in place, or there would be no running
    // compare to end.
    ASSERT_TRUE(WaitFor([&] { return Doc(own)->GetTrace().GetCache().HasSearchJob(); }, 5));
    EXPECT_EQ(ended, 0);
    // The compare window goes: the running compare (which reads its trace) ends first.
    CTraceDoc* closing = Doc(other);
    // The document is remembered while the view can still name it, and the view is taken out of
    // the fixture's list because it is deleted here by hand.
    views.erase(std::find(views.begin(), views.end(), other));
    delete other;
    // Read directly after the delete, with no waiting in between, so it holds only if the view's
    // destruction waits for the job to finish. The job cannot have ended by itself this early, as
    // it would run for 20 seconds.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Doc(own)->GetTrace().GetCache().HasSearchJob());
    EXPECT_EQ(own->GetCompareDocument(), nullptr);
    EXPECT_EQ(own->GetDataSource().GetCompareTrace(), nullptr);
    // With the partner document gone, the redraw goes through the remaining view's rows once more;
    // it must no longer look anything up in the removed trace.
    tmpl->RemoveDocument(closing);
    own->GetGrid()->RedrawAll();
    QApplication::processEvents();
}

// ---- the count dialog ----

struct CountRun {
    // Filled in while the dialog is up, because the dialog no longer exists when OnTraceCount
    // returns. Progress starts at -1 and shown at true, the opposite of what is expected.
    std::vector<TraceCountLine> lines;
    int progress = -1;
    bool progressShown = true;
    std::string header;
};

TEST_F(TraceViewSearch, CountDialogFromEqualToCountsOneSampleAtHundredPercent)
{
    CTraceView* view = Open(0, 64, "count.trc");
    ASSERT_NE(view, nullptr);
    CountRun run;
    // The responder is handed the dialog in place of a user. A returned number ends the dialog
    // with that result; no value leaves the outcome to what was done to the dialog itself, here
    // the click on Cancel. Dialogs it does not know are passed over the same way.
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CTraceCountDlg*>(&d);
        if (!dlg)
            return std::nullopt;
        // Lines are numbered from the trigger: 64 samples with the trigger at 32 run from -32 to
        // 31, and the dialog opens with the whole trace.
        EXPECT_EQ(dlg->FromEdit()->text(), "-32");
        EXPECT_EQ(dlg->ToEdit()->text(), "31");
        // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
        // depend on the dialog already being on screen.
        EXPECT_FALSE(dlg->DirectionButton(0)->isVisibleTo(dlg));
        EXPECT_TRUE(dlg->WideBox()->isVisibleTo(dlg));
        EXPECT_EQ(dlg->FromLabel()->text(), "&From Trace Line Number");
        dlg->FromEdit()->setText("5");
        // setText does not emit the signals that typing does, so the edit handlers are called by
        // hand after each change of a text.
        dlg->OnFromEdited();
        dlg->ToEdit()->setText("5");
        dlg->OnToEdited();
        dlg->CountButton()->click();
        // The count runs beside the event loop, so the wait has to pump events until the dialog
        // reports one finished count.
        EXPECT_TRUE(WaitFor([&] { return dlg->CountsDone() == 1; }));
        run.progress = dlg->Progress()->value();
        run.progressShown = dlg->Progress()->isVisible();
        run.lines = dlg->Lines();
        run.header = dlg->GetReportHeader();
        dlg->CancelButton()->click();
        return std::nullopt;
    });
    view->OnTraceCount();
    EXPECT_EQ(view->GetCountDialog(), nullptr);
    // From equal to To is a range of one sample and not an empty one. It must still reach 100
    // percent, where a plain "to minus from" would have nothing to divide by.
    EXPECT_EQ(run.progress, 100);
    EXPECT_FALSE(run.progressShown);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.header, TraceCountHeader(5, 5, "00000000-FFFFFFFF"));
    for (const TraceCountLine& l : run.lines)
        EXPECT_NE(l.type, "Arbiter Latency");
}

TEST_F(TraceViewSearch, CountDialogRangeTextsAndLimits)
{
    CTraceView* view = Open(0, 64, "range.trc");
    ASSERT_NE(view, nullptr);
    CTraceCountDlg dlg(&Doc(view)->GetTrace(), nullptr);
    dlg.from = -32;
    dlg.to = 31;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        EXPECT_EQ(dlg.RangeEdit()->text(), "00000000-FFFFFFFF");
        // The upper end is below the lower one, so it is raised to it: 10 becomes FFFF. Both ends
        // are filled up to eight digits.
        dlg.RangeEdit()->setText("FFFF-10");
        dlg.OnRangeEdited();
        EXPECT_EQ(dlg.RangeEdit()->text(), "0000FFFF-0000FFFF");
        dlg.RangeEdit()->setText("00000000-FFFFFFFF");
        // The wide form shows sixteen digits but keeps the values: the upper end stays FFFFFFFF
        // and is not stretched to the largest 64-bit address. A second click goes back without
        // loss.
        dlg.WideBox()->click();
        EXPECT_EQ(dlg.RangeEdit()->text(), "0000000000000000-00000000FFFFFFFF");
        dlg.WideBox()->click();
        EXPECT_EQ(dlg.RangeEdit()->text(), "00000000-FFFFFFFF");
        // From and To are limited to -32 .. 31 and kept in order.
        dlg.FromEdit()->setText("-100");
        dlg.OnFromEdited();
        EXPECT_EQ(dlg.FromEdit()->text(), "-32");
        dlg.FromEdit()->setText("40");
        dlg.OnFromEdited();
        EXPECT_EQ(dlg.FromEdit()->text(), "31");
        EXPECT_EQ(dlg.ToEdit()->text(), "31");
        dlg.ToEdit()->setText("-3");
        dlg.OnToEdited();
        EXPECT_EQ(dlg.FromEdit()->text(), "-3");
        return 2;
    });
    dlg.DoModal();
}

// Slow reads of the trace's samples: each read takes 100 ms.
struct SlowReads {
    // Written by the thread that counts and read by the test, hence atomic.
    std::atomic<bool> inRead{false};
    std::atomic<int> reads{0};
};
class SlowSource : public ITraceCountSource {
public:
    SlowSource(CQBTrace& trace, SlowReads& state) : trace_(trace), state_(state) {}
    bool Read(std::uint32_t index, std::uint8_t* buffer, SampleWords& words, std::uint32_t& kind) override
    {
        // The flag covers the whole read including the pause, and the read is counted before the
        // flag falls. The test can thus tell a count caught inside a read from one between two
        // reads.
        state_.inRead = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const bool ok = trace_.GetSample(index, buffer);
        // Ten words of 32 bits are taken from the caller's buffer, which therefore has to hold at
        // least 40 bytes.
        words = SampleWords(reinterpret_cast<const std::uint32_t*>(buffer), 10);
        kind = 0;
        ++state_.reads;
        state_.inRead = false;
        return ok;
    }
    bool MayRetry() override { return false; }

private:
    CQBTrace& trace_;
    SlowReads& state_;
};

TEST_F(TraceViewSearch, CountDialogCancelMidCountClosesAfterItStops)
{
    CTraceView* view = Open(0, 64, "slow.trc");
    ASSERT_NE(view, nullptr);
    SlowReads state;
    // Has to be in place before the count starts, so that the dialog reads through the slow
    // source. TearDown does not reset this maker, so the test does it itself below.
    CTraceCountDlg::SetSourceMaker([&](CQBTrace* trace, CSerialTrace*) -> std::unique_ptr<ITraceCountSource> {
        return std::make_unique<SlowSource>(*trace, state);
    });
    CTraceCountDlg dlg(&Doc(view)->GetTrace(), nullptr);
    dlg.from = -32;
    dlg.to = 31;
    // Each flag starts at the opposite of what is expected, so a responder that never ran would
    // show up as a failure.
    bool readingAtCancel = false, readingAfter = true, countingAfter = true;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        dlg.CountButton()->click();
        // A second count must not be started while one is running.
        EXPECT_FALSE(dlg.CountButton()->isEnabled());
        // Taken from the wait itself: a second look could already fall
        // between two reads on a loaded machine.
        readingAtCancel = WaitFor([&] { return state.reads >= 2 && state.inRead; });
        dlg.CancelButton()->click();
        // Closed only once the count has stopped.
        readingAfter = state.inRead;
        countingAfter = dlg.IsCounting();
        EXPECT_FALSE(dlg.isVisible());
        return std::nullopt;
    });
    EXPECT_EQ(dlg.DoModal(), uikit::IDCANCEL);
    CTraceCountDlg::SetSourceMaker({});
    EXPECT_TRUE(readingAtCancel);
    EXPECT_FALSE(readingAfter);
    EXPECT_FALSE(countingAfter);
    // A full count reads all 64 samples and takes over six seconds at 100 ms each; fewer reads
    // show that Cancel cut it short.
    EXPECT_LT(state.reads, 64);
    EXPECT_EQ(dlg.List()->topLevelItemCount(), 0);   // a stopped count lists nothing
}

TEST_F(TraceViewSearch, CountDialogSavesTheGoldenReportAndRefusesReadOnly)
{
    CTraceView* view = Open(0, 64, "report.trc");
    ASSERT_NE(view, nullptr);
    const std::string target = folder + "report.txt";
    const std::string locked = folder + "locked.txt";
    { std::ofstream(locked) << "keep"; }
    ::chmod(locked.c_str(), 0444);
    std::vector<uikit::FileDialogRequest> asked;
    // The file dialog's answer, changed between the two saves so that one responder can serve both
    // the locked and the writable file.
    std::string chosen;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest& r) {
        asked.push_back(r);
        return uikit::FileDialogResult{true, chosen, 1};
    });
    std::vector<TraceCountLine> lines;
    std::string header;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CTraceCountDlg*>(&d);
        if (!dlg)
            return std::nullopt;
        dlg->CountButton()->click();
        EXPECT_TRUE(WaitFor([&] { return dlg->CountsDone() == 1; }));
        // Copied before the result is cleared further down, as the checks after the dialog compare
        // the saved file and the clipboard with these lines.
        lines = dlg->Lines();
        header = dlg->GetReportHeader();
        // Saving to the read-only file must fail with a message and leave the content alone. The
        // same dialog must then still be able to save elsewhere, which the second call checks.
        chosen = locked;
        EXPECT_FALSE(dlg->OnSave());
        chosen = target;
        EXPECT_TRUE(dlg->OnSave());
        // Copy: the selected lines only.
        dlg->List()->topLevelItem(1)->setSelected(true);
        dlg->OnCopy();
        dlg->OnClearResult();
        EXPECT_EQ(dlg->List()->topLevelItemCount(), 0);
        return 2;
    });
    view->OnTraceCount();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Unable to save read only file " + locked);
    std::ifstream keep(locked);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keep), {}), "keep");
    // The file name is asked for anew at each save, once for the locked file and once for the
    // target.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Save Trace Count");
    // The proposal is built from the trace's own name, extension included, and lies in the trace's
    // folder: report.trc gives "Trace Count report.trc.txt".
    EXPECT_EQ(asked[0].fileName, folder + "Trace Count report.trc.txt");
    ASSERT_GE(asked[0].filters.size(), 2u);
    EXPECT_EQ(asked[0].filters[0].name, "Text File (*.txt)");
    // Opened in binary mode so that line ends are compared byte for byte. The expected text comes
    // from the same report function the product offers, so this checks what the dialog passes to
    // it and what reaches the disk, not the layout.
    std::ifstream in(target, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, TraceCountReportText(folder + "report.trc", "PCI", header, lines));
    EXPECT_EQ(header, TraceCountHeader(-32, 31, "00000000-FFFFFFFF"));
    ASSERT_GE(lines.size(), 2u);
    // Only item 1 was selected, so the clipboard holds that line and nothing of the others.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), TraceCountCopyText({lines[1]}));
}

TEST_F(TraceViewSearch, CountDialogCancelWhileSavingClosesAfterTheSave)
{
    CTraceView* view = Open(0, 64, "saving.trc");
    ASSERT_NE(view, nullptr);
    CTraceCountDlg dlg(&Doc(view)->GetTrace(), nullptr);
    dlg.from = -32;
    dlg.to = 31;
    const std::string target = folder + "saved.txt";
    // Starts false, and openAfterSave starts true, so both must really be set on the way. Cancel
    // is clicked from inside the file dialog, which means the save is still on the stack and uses
    // the dialog after the click returns.
    bool openDuringSave = false;
    uikit::SetFileDialogResponder([&](const uikit::FileDialogRequest&) {
        // Cancel while the save asks for its file: the dialog stays for the save.
        dlg.CancelButton()->click();
        openDuringSave = dlg.isVisible();
        return uikit::FileDialogResult{true, target, 1};
    });
    bool written = false, openAfterSave = true;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        dlg.CountButton()->click();
        EXPECT_TRUE(WaitFor([&] { return dlg.CountsDone() == 1; }));
        // The save still succeeds although Cancel came in the middle of it; the delayed closing
        // takes effect by the time OnSave returns.
        written = dlg.OnSave();
        openAfterSave = dlg.isVisible();
        // No value is returned, so the IDCANCEL checked below stems from the click itself and not
        // from the responder.
        return std::nullopt;
    });
    EXPECT_EQ(dlg.DoModal(), uikit::IDCANCEL);
    EXPECT_TRUE(openDuringSave);
    EXPECT_TRUE(written);
    EXPECT_FALSE(openAfterSave);
    EXPECT_TRUE(std::filesystem::exists(target));
}

TEST_F(TraceViewSearch, CountDialogOnASerialTraceCountsPacketsOfADirection)
{
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace();
    const std::string path = folder + "serial.str";
    ASSERT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
    // Declared before the dialog, which is given its address, so the trace is destroyed after it.
    CSerialTrace serial;
    ASSERT_TRUE(serial.OpenFile(path)) << serial.GetErrorText();
    // The file is read in the background, and the packet count and trigger are taken only when
    // that is complete.
    ASSERT_TRUE(WaitFor([&] { return serial.IsComplete(); }));
    const SerialTraceInfo_T info = serial.GetTraceInfo();
    ASSERT_GT(info.packetCount, 2u);
    CTraceCountDlg dlg(nullptr, &serial);
    // Packets are numbered from the trigger: with 100 packets and the trigger at index 40 the
    // range is -40 to 59. The index is converted to a signed number before the minus, as negating
    // an unsigned one would wrap to a huge value.
    dlg.from = -static_cast<std::int32_t>(info.triggerIndex);
    dlg.to = static_cast<std::int32_t>(info.packetCount - info.triggerIndex - 1);
    std::vector<TraceCountLine> lines;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        EXPECT_EQ(dlg.FromLabel()->text(), "&From Trace Packet Number");
        EXPECT_EQ(dlg.ToLabel()->text(), "&To Trace Packet Number");
        EXPECT_EQ(dlg.RangeLabel()->text(), "&Count only for Direction");
        EXPECT_FALSE(dlg.RangeEdit()->isVisibleTo(&dlg));
        EXPECT_FALSE(dlg.WideBox()->isVisibleTo(&dlg));
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(dlg.DirectionButton(i)->isVisibleTo(&dlg)) << i;
        EXPECT_TRUE(dlg.DirectionButton(2)->isChecked());   // both directions at first
        // The number of the button is the direction's value, which the check after the dialog
        // finds in its direction member.
        dlg.DirectionButton(1)->click();
        dlg.CountButton()->click();
        EXPECT_TRUE(WaitFor([&] { return dlg.CountsDone() == 1; }));
        lines = dlg.Lines();
        return 2;
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.direction, 1);
    EXPECT_FALSE(lines.empty());
    // The address range has no meaning for packets and its field is hidden, yet the header is
    // still built with the full default range.
    EXPECT_EQ(dlg.GetReportHeader(), TraceCountHeader(dlg.from, dlg.to, "00000000-FFFFFFFF"));
}

// ---- the compare dialog ----

TEST_F(TraceViewSearch, CompareDialogRadioRulesAndWidthOnly)
{
    CTraceCompareDlg dlg;
    // Both asked for as the current trace: the compare side keeps it.
    dlg.referenceType = 0;
    // Type 0 is the current trace and type 1 a file. The current trace can stand on one side only,
    // so the reference is moved to a file and its button for the current trace is disabled.
    dlg.compareType = 0;
    dlg.referenceSync = 0;
    dlg.compareSync = 2;
    dlg.compareLine = 17;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        EXPECT_TRUE(dlg.CompareCurrentButton()->isChecked());
        EXPECT_TRUE(dlg.ReferenceFileButton()->isChecked());
        EXPECT_FALSE(dlg.ReferenceCurrentButton()->isEnabled());
        EXPECT_FALSE(dlg.ReferenceLineEdit()->isEnabled());
        EXPECT_FALSE(dlg.ReferenceLineLabel()->isEnabled());
        EXPECT_TRUE(dlg.CompareLineEdit()->isEnabled());
        EXPECT_EQ(dlg.CompareLineEdit()->text(), "17");
        dlg.ReferenceSyncBox()->setCurrentIndex(2);
        EXPECT_TRUE(dlg.ReferenceLineEdit()->isEnabled());
        dlg.ReferenceSyncBox()->setCurrentIndex(1);
        EXPECT_FALSE(dlg.ReferenceLineEdit()->isEnabled());
        // Once the compare side gives up the current trace, the reference side may take it, and
        // doing so locks the other side in turn. The steps go through both directions and end
        // where each side can choose again.
        dlg.CompareFileButton()->click();
        EXPECT_TRUE(dlg.ReferenceCurrentButton()->isEnabled());
        dlg.ReferenceCurrentButton()->click();
        EXPECT_TRUE(dlg.CompareFileButton()->isChecked());
        EXPECT_FALSE(dlg.CompareCurrentButton()->isEnabled());
        dlg.ReferenceFileButton()->click();
        EXPECT_TRUE(dlg.CompareCurrentButton()->isEnabled());
        // Wider only.
        EXPECT_EQ(dlg.maximumHeight(), dlg.height());
        EXPECT_EQ(dlg.minimumHeight(), dlg.height());
        EXPECT_GT(dlg.maximumWidth(), dlg.width());
        // Ends with the reference on the current trace, the reverse of how the dialog was opened,
        // so the members read afterwards must come from the controls and not from the start
        // values.
        dlg.ReferenceCurrentButton()->click();
        return 1;
    });
    ASSERT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.referenceType, 0);
    EXPECT_EQ(dlg.compareType, 1);
    // The sync box was last set to 1, which replaces the 0 given at the start; the compare side's
    // 2 was never touched and comes back as it was.
    EXPECT_EQ(dlg.referenceSync, 1);
    EXPECT_EQ(dlg.compareSync, 2);
}

TEST_F(TraceViewSearch, CompareDialogWithoutACurrentTraceUsesFiles)
{
    CTraceCompareDlg dlg;
    dlg.referenceType = 0;
    dlg.compareType = 0;
    // With no current trace there is nothing to choose: both sides are set to a file, whatever
    // types were asked for, and all four buttons are disabled.
    dlg.currentAllowed = false;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        if (&d != &dlg)
            return std::nullopt;
        for (QRadioButton* b : {dlg.ReferenceCurrentButton(), dlg.ReferenceFileButton(), dlg.CompareCurrentButton(),
                                dlg.CompareFileButton()})
            EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(dlg.ReferenceFileButton()->isChecked());
        EXPECT_TRUE(dlg.CompareFileButton()->isChecked());
        return 1;
    });
    ASSERT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.referenceType, 1);
    EXPECT_EQ(dlg.compareType, 1);
    const auto filters = CTraceCompareDlg::BrowseFilters();
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].first, "Analyzer Bus Trace Files (*.trc)");
    EXPECT_EQ(filters[1].first, "Analyzer Serial Trace Files (*.str)");
    EXPECT_EQ(filters[2].second, "*.*");
}

// ---- printing ----

using qbtest::PdfPages;
using qbtest::PdfText;

bool HasWord(const std::string& text, const std::string& word)
{
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        if (w == word)
            return true;
    return false;
}

TEST_F(TraceViewSearch, PrintCurrentViewPrintsExactlyTheVisibleLines)
{
    CTraceView* view = Open(0, 400, "print.trc");
    ASSERT_NE(view, nullptr);
    view->GoToLine(200);
    QApplication::processEvents();
    const std::int64_t first = view->GetFirstVisibleLine();
    const std::int64_t last = view->GetLastVisibleLine();
    ASSERT_GT(last, first + 3);
    const std::string pdf = folder + "view.pdf";
    int printed = 0;
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!dlg)
            return std::nullopt;
        EXPECT_EQ(dlg->windowTitle(), "Print Trace Lines");
        dlg->CurrentViewButton()->click();
        dlg->accept();
        return std::nullopt;
    });
    // Stands in for the system's print dialog: it directs the printer to a PDF file, and true
    // means the user agreed to print.
    CTraceView::SetPrintDialogResponder([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        ++printed;
        return true;
    });
    view->OnFilePrint();
    ASSERT_EQ(printed, 1);
    ASSERT_TRUE(WaitFor([view] { return !view->IsPrinting(); }));   // the pages print beside the event loop
    EXPECT_EQ(view->GetPrintFirstLine(), first);
    EXPECT_EQ(view->GetPrintLastLine(), last);
    const std::string text = PdfText(pdf);
    // The helper returns this text when the conversion fails. Stopping here names the real cause
    // instead of reporting each missing line.
    ASSERT_NE(text, "<pdftotext failed>");
    EXPECT_EQ(PdfPages(text), 1);
    // The path on top, the page number below.
    EXPECT_LT(text.find(folder + "print.trc"), text.find("- 1 -"));
    // Needed beside the order check above: a missing page number gives npos, the largest position,
    // and the path would still count as being before it.
    EXPECT_NE(text.find("- 1 -"), std::string::npos);
    // The sample column: the shown lines in view and no other (numbered from the trigger line 200).
    CTraceGrid* grid = view->GetGrid();
    const auto lineText = [](std::int64_t line) { return line == 200 ? std::string("TRIG") : std::to_string(line - 200); };
    int shown = 0;
    // Lines hidden in collapsed groups lie within the range but take no row, so they are left out
    // of both the count and the check.
    for (std::int64_t line = first; line <= last; ++line)
        if (grid->IsLineShown(line)) {
            ++shown;
            EXPECT_TRUE(HasWord(text, lineText(line))) << line;
        }
    EXPECT_GT(shown, 3);
    // Looks for the nearest shown line on either side of the view, since a hidden one would be
    // missing from the page anyway and prove nothing. The search stops at the first and last line,
    // 0 and 399.
    std::int64_t before = first - 1, after = last + 1;
    while (before > 0 && !grid->IsLineShown(before))
        --before;
    while (after < 399 && !grid->IsLineShown(after))
        ++after;
    EXPECT_FALSE(HasWord(text, lineText(before))) << before;
    EXPECT_FALSE(HasWord(text, lineText(after))) << after;
}

TEST_F(TraceViewSearch, PrintWithTheRangeDialogCancelledPrintsNothing)
{
    CTraceView* view = Open(0, 64, "cancel.trc");
    ASSERT_NE(view, nullptr);
    int printed = 0;
    uikit::SetModalResponder([](QDialog& d) -> std::optional<int> {
        // Answers the range dialog with 2, as a cancel, and leaves other dialogs alone.
        return dynamic_cast<CSaveTraceLinesDlg*>(&d) ? std::optional<int>(2) : std::nullopt;
    });
    CTraceView::SetPrintDialogResponder([&](QPrinter&) {
        ++printed;
        return true;
    });
    // Print and preview both ask for the range first, so a cancel there must end either of them
    // before the print dialog is reached.
    view->OnFilePrint();
    view->OnFilePrintPreview();
    EXPECT_EQ(printed, 0);
    EXPECT_FALSE(view->IsPrinting());
}

TEST_F(TraceViewSearch, PrintFromToRangeAcrossPages)
{
    CTraceView* view = Open(0, 400, "range.trc");
    ASSERT_NE(view, nullptr);
    const std::string pdf = folder + "range.pdf";
    // All groups are opened so that the 101 lines of the range each take a row, enough to need
    // more than one page.
    view->GetGrid()->ExpandAll();
    uikit::SetModalResponder([&](QDialog& d) -> std::optional<int> {
        auto* dlg = dynamic_cast<CSaveTraceLinesDlg*>(&d);
        if (!dlg)
            return std::nullopt;
        // The range counts from the trigger line (200): -200 .. 199, the whole trace first.
        EXPECT_EQ(dlg->lowest, -200);
        EXPECT_EQ(dlg->highest, 199);
        // The range button is chosen before the numbers are entered, since the dialog opens with
        // the whole trace selected.
        dlg->FromButton()->click();
        dlg->FromEdit()->setText("-150");
        dlg->ToEdit()->setText("-50");
        dlg->accept();
        return std::nullopt;
    });
    CTraceView::SetPrintDialogResponder([&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromStdString(pdf));
        return true;
    });
    view->OnFilePrint();
    ASSERT_TRUE(WaitFor([view] { return !view->IsPrinting(); }));
    // The numbers entered count from the trigger and the view's lines from 0, so -150 becomes 200
    // - 150 = 50 and -50 becomes 150.
    EXPECT_EQ(view->GetPrintFirstLine(), 50);
    EXPECT_EQ(view->GetPrintLastLine(), 150);
    const std::string text = PdfText(pdf);
    const int pages = PdfPages(text);
    EXPECT_GE(pages, 2);
    // Each page is converted on its own, so a page number that is missing or printed on the wrong
    // page is noticed.
    for (int page = 1; page <= pages; ++page)
        EXPECT_NE(PdfText(pdf, page).find("- " + std::to_string(page) + " -"), std::string::npos) << page;
}

} // namespace
