// The frame's Tools > Trace Compare, wired: the compare dialog answered,
// both traces opened by the command or taken from the current trace (slot
// 0), the views bound and registered, the settings written back, and the
// refresh timer's compare steps of the reference view (one per firing until
// the marks are cleared), for serial and for analyzer traces; the command's refusals as a table (each a "Trace
// Compare" error box with the window updates unlocked, a refused file only
// the open path's own error). Then the packet display's side of the
// searches: the class filter hides its rows, a found packet (a compare)
// moves its current row.

#include "app/ui/AppFixture.h"
#include "app/ui/MainFrameTestPeer.h"

#include "app/Profile.h"
#include "platform/MessageBus.h"
#include "platform/Text.h"
#include "support/BoardRecord.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "support/GoldenTraceFile.h"
#include "tests/trace/serial/SerialTraceTestSource.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/SerialTraceCompare.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/CTraceJob.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <mutex>

namespace {

// A compare job of an analyzer trace that only says it was asked for.
class NoteJob : public CTraceJob {
public:
    // Does nothing and posts nothing, so a compare step on an analyzer trace ends at once without
    // results and only its entry in requests remains.
    void Run() override {}
};

// What the windows were like when a box came.
struct BoxMoment {
    // The defaults stand when a box comes before there is a frame, so such a box counts as shown
    // with the updates enabled and no windows.
    bool updatesEnabled = true;
    int minimized = 0;
    std::vector<QRect> shown;   // the windows not minimised
    QSize area;
    // Tiled: the windows not minimised (at least two) side by side, filling
    // the area above the row of minimised windows.
    bool Tiled() const
    {
        // Summed in 64 bits. Because any overlap returns false, no part of the area is counted
        // twice and the sum is the surface the windows really cover.
        long long covered = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            covered += static_cast<long long>(shown[i].width()) * shown[i].height();
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (shown[i].intersects(shown[j]))
                    return false;
        }
        // At least 70 percent has to be covered, which leaves room for the row of minimised
        // windows. In an area of 1000x800, two windows of 500x600 cover 600000, and 6000000 >=
        // 5600000 holds. A single window filling the area fails on the count.
        return shown.size() >= 2 && covered * 10 >= static_cast<long long>(area.width()) * area.height() * 7;
    }
};

// Runs the command with its surroundings recorded: each message box goes to boxes with the state
// of the windows in moments, each search asked of an analyzer trace goes to requests, and
// modalAnswer plays the user in the compare dialog. Tests write trace files, set the dialog's
// answer with AnswerCompare, run the command and then read these records. Serial traces keep their
// real search, so their tests wait for found packets instead of counting requests.
class TraceCompareCommand : public qbtest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // Answers each box without showing it. One entry goes to boxes and one to moments per
        // call, so the same index means the same box in both. A test that looks a box up with Told
        // has to clear the two together.
        uikit::SetMessageBoxResponder([this](const uikit::MessageBoxRequest& r) {
            boxes.push_back(r);
            BoxMoment m;
            // The state is taken while the command is still inside its box call. Read after the
            // command has returned, it would no longer tell whether the updates were locked or the
            // windows tiled at that moment.
            if (QMdiArea* area = Frame() ? Frame()->MdiArea() : nullptr) {
                m.updatesEnabled = area->updatesEnabled();
                m.area = area->viewport()->size();
                // Minimised windows are only counted. Their geometry would spoil the overlap and
                // coverage sums in Tiled.
                for (QMdiSubWindow* w : area->subWindowList()) {
                    if (w->isMinimized())
                        ++m.minimized;
                    else
                        m.shown.push_back(w->geometry());
                }
            }
            moments.push_back(m);
            return answer;
        });
        // Takes the place of the real analyzer search, so the number of compare steps can be
        // counted exactly and does not depend on what the traces hold.
        CQBTrace::SetSearchJobMaker([this](CQBTrace& t, const CTraceSearchRequest& r) {
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back({&t, r.kind});
            return std::make_unique<NoteJob>();
        });
        qbtest::RegisterBusModels();
        // The command writes the dialog's values to the profile. Starting from zeros and empty
        // names means that what a test reads back was written by its own command.
        app::CProfile p;
        for (const char* v : {"ReferenceType", "ReferenceSync", "ReferenceLineNo", "CompareType", "CompareSync",
                              "CompareLineNo"})
            p.WriteInt(CTraceCompareDlg::kSection, v, 0);
        for (const char* v : {"ReferenceFile", "CompareFile"})
            p.WriteString(CTraceCompareDlg::kSection, v, "");
    }
    void TearDown() override
    {
        // A test that failed before Start has no program and therefore nothing to close.
        if (app) {
            // All searches are waited for before the first document closes, because a running
            // compare of one trace may involve the other one too.
            for (CSerialTraceDoc* doc : Docs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CSerialTraceDoc* doc : Docs())
                doc->OnCloseDocument();
            // The analyzer documents get the same order: first every search ended, then every
            // document closed.
            for (CTraceDoc* doc : TraceDocs())
                WaitFor([doc] { return !doc->GetTrace().GetCache().HasSearchJob(); });
            for (CTraceDoc* doc : TraceDocs())
                doc->OnCloseDocument();
        }
        // Windows given to deleteLater are destroyed here. In Qt, processEvents alone does not
        // carry out deferred deletes, so the views would otherwise outlive this point.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The maker holds this fixture's pointer, so it is removed after the traces are closed and
        // before the fixture goes away.
        CQBTrace::SetSearchJobMaker(nullptr);
        AppFixture::TearDown();
    }
    std::vector<CTraceDoc*> TraceDocs() const { return DocumentsOf<CTraceDoc>(res::IDR_TRACE); }
    // An analyzer trace file of the bus and sampling mode.
    std::string WriteTrace(const std::string& name, std::uint32_t bus, std::uint32_t mode = 0)
    {
        // 64 samples are enough here, as these tests look at bus, mode and binding and not at the
        // content.
        qbtest::GoldenTrace t = qbtest::MakeGoldenTrace(bus, 64);
        t.samplingMode = mode;
        // The default columns depend on the sampling mode, so both lists are made again after the
        // mode is set. Otherwise the file would carry one mode with the columns of another.
        t.primary = qbtest::GoldenDefaultColumns(bus, 1, mode);
        t.secondary = qbtest::GoldenDefaultColumns(bus, 2, mode);
        const std::string path = env.Path(name);
        // EXPECT and not ASSERT, since a gtest ASSERT can only be used in a function returning
        // void.
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenFileBytes(t)));
        return path;
    }
    // An analyzer trace opened in a window and made the current trace.
    CTraceDoc* OpenCurrentTrace(const std::string& path)
    {
        auto* doc = dynamic_cast<CTraceDoc*>(app->GetDocTemplate(res::IDR_TRACE)->OpenDocumentFile(path, true));
        // Null both when the open gave no analyzer document and when the trace did not complete in
        // the waiting time. Callers assert on the result.
        if (!doc || !WaitFor([doc] { return doc->GetTrace().IsComplete(); }))
            return nullptr;
        // From here a dialog type of 0 means this document, for the reference as well as for the
        // compare side.
        Frame()->SetDataConsumer(0, doc);
        return doc;
    }
    // Finds an open document by its exact path. Null means that it is not open, which the test of
    // refused files relies on.
    CTraceDoc* TraceDocOf(const std::string& path) const
    {
        for (CTraceDoc* doc : TraceDocs())
            if (doc->GetPathName() == path)
                return doc;
        return nullptr;
    }
    static CTraceView* ViewOf(CTraceDoc* doc)
    {
        // Accepts a null document and one without views, so ViewOf(TraceDocOf(path)) can be polled
        // while a window is still coming or already gone.
        return doc && !doc->Views().empty() ? dynamic_cast<CTraceView*>(doc->Views()[0]) : nullptr;
    }
    // One search asked for. The trace pointer is only compared with a known trace and not
    // followed, so an entry may outlast its trace.
    struct Request {
        const CQBTrace* trace;
        int kind;
    };
    std::vector<Request> Requests()
    {
        // Returns a copy taken under the lock, so the caller can examine it while further requests
        // are being added.
        std::lock_guard<std::mutex> guard(lock);
        return requests;
    }
    // The boxes captioned "Trace Compare".
    std::size_t CompareBoxes() const
    {
        std::size_t n = 0;
        for (const uikit::MessageBoxRequest& r : boxes)
            n += r.caption == "Trace Compare";
        return n;
    }
    std::vector<CSerialTraceDoc*> Docs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    std::string Write(const std::string& name, const qbtest::GoldenSerialTrace& golden)
    {
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        return path;
    }
    // Both sides of a serial compare are built by this one recipe. The tests then shift the
    // compare side by one packet through the dialog's sync and line values.
    static qbtest::GoldenSerialTrace Golden()
    {
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        qbtest::GiveBlockLineCounts(golden);
        return golden;
    }
    // The serial counterpart of TraceDocOf, with null for a file that is not open.
    CSerialTraceDoc* DocOf(const std::string& path) const
    {
        for (CSerialTraceDoc* doc : Docs())
            if (doc->GetPathName() == path)
                return doc;
        return nullptr;
    }
    // Answers the compare dialog with these values and OK.
    void AnswerCompare(int refType, std::string refFile, int refSync, int refLine, int cmpType, std::string cmpFile,
                       int cmpSync, int cmpLine)
    {
        // Captures by value, because the dialog comes up later, inside ExecuteCommand, when the
        // arguments of this call are gone. The answer stays in force until replaced, so tests set
        // modalAnswer back to empty after the command.
        modalAnswer = [=](QDialog& d) -> std::optional<int> {
            auto* dlg = dynamic_cast<CTraceCompareDlg*>(&d);
            // Another dialog than the compare dialog is cancelled, so an unexpected one cannot
            // pass for an accepted compare.
            if (!dlg)
                return QDialog::Rejected;
            dlg->referenceType = refType;
            dlg->referenceFile = refFile;
            dlg->referenceSync = refSync;
            dlg->referenceLine = refLine;
            dlg->compareType = cmpType;
            dlg->compareFile = cmpFile;
            dlg->compareSync = cmpSync;
            dlg->compareLine = cmpLine;
            return QDialog::Accepted;
        };
    }
    // The box of the text: captioned "Trace Compare", with the error icon,
    // shown while the window updates were not locked; its moment or none.
    const BoxMoment* Told(const std::string& text) const
    {
        // Every condition has to hold for the same box. The pointer returned goes into moments, so
        // it must not be used after the next box or after moments is cleared.
        for (std::size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].text == text && boxes[i].caption == "Trace Compare" &&
                (boxes[i].type & uikit::MB_ICONERROR) == uikit::MB_ICONERROR && moments[i].updatesEnabled)
                return &moments[i];
        return nullptr;
    }

    // Runs parallel to boxes: moments[i] belongs to boxes[i].
    std::vector<BoxMoment> moments;
    // Guards requests, both where the maker adds to it and where tests read or clear it. It is not
    // recursive, so it must not be held while a command or a timer step runs.
    std::mutex lock;
    std::vector<Request> requests;
};

TEST_F(TraceCompareCommand, OpensBothFilesBindsTheirViewsAndTheTimerSteps)
{
    const std::string ref = Write("cmdref.str", Golden());
    const std::string cmp = Write("cmdcmp.str", Golden());
    ASSERT_TRUE(Start({}));
    // The reference at its trigger, the compare one packet after its trigger.
    AnswerCompare(1, ref, 0, 0, 1, cmp, 2, 1);
    // Returns after the binding but before any compare step, which the search mode check further
    // down depends on.
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    // The text after << is only evaluated when the check fails, and then there is a first box to
    // read.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    CSerialTraceDoc* refDoc = DocOf(ref);
    CSerialTraceDoc* cmpDoc = DocOf(cmp);
    ASSERT_TRUE(refDoc && cmpDoc) << Docs().size() << " documents";
    CSerialTraceView* a = refDoc->GetSerialTraceView();
    CSerialTraceView* b = cmpDoc->GetSerialTraceView();
    ASSERT_TRUE(a && b);
    // Slot 0 holds the reference view and slot 1 the compare view.
    EXPECT_EQ(Frame()->GetComparedSerialView(0), a);
    EXPECT_EQ(Frame()->GetComparedSerialView(1), b);
    EXPECT_EQ(a->GetCompareDocument(), cmpDoc);
    EXPECT_EQ(b->GetCompareDocument(), refDoc);
    EXPECT_EQ(a->GetCompareOffset(), 1);
    EXPECT_EQ(b->GetCompareOffset(), -1);
    // The values are kept for the next time.
    app::CProfile p;
    EXPECT_EQ(p.GetString(CTraceCompareDlg::kSection, "CompareFile"), cmp);
    // The default of 9 differs from every expected value, so an entry that was not written fails
    // the check and is not mistaken for a stored one.
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "CompareSync", 9), 2u);
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "CompareLineNo", 9), 1u);
    EXPECT_EQ(p.GetInt(CTraceCompareDlg::kSection, "ReferenceType", 9), 1u);

    // Not at once: the timer's step runs the reference view's compare.
    EXPECT_NE(a->GetSearchMode(), serialfilter::kCompare);
    // Waiting lets the events run, so here the refresh timer fires by itself, unlike in the
    // analyzer test, where the timer is killed and fired by hand.
    ASSERT_TRUE(WaitFor([&] { return a->GetSearchMode() == serialfilter::kCompare; }));
    // Only the reference view searches. The compare view is bound to it but gets no step of its
    // own.
    EXPECT_NE(b->GetSearchMode(), serialfilter::kCompare);
    ASSERT_TRUE(WaitFor([&] { return !a->GetFoundPackets().empty(); }));
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// Each row runs the command once and expects a single box with its text, no view bound or
// registered, and no timer. The checks after the box look at serial and analyzer documents alike,
// since the rows mix both kinds.
TEST_F(TraceCompareCommand, RefusalsSayWhyAndBindNothing)
{
    qbtest::GoldenSerialTrace otherMode = Golden();
    // The only setting in which this file differs from cmdgood.str, so the refusal can only be
    // about the sampling mode.
    otherMode.samplingMode = 1;
    const std::string good = Write("cmdgood.str", Golden());
    const std::string other = Write("cmdmode.str", otherMode);
    const std::string pci = WriteTrace("cmdpci.trc", 0);
    const std::string vme = WriteTrace("cmdvme.trc", 2);
    const std::string pciMode = WriteTrace("cmdpcimode.trc", 0, 1);
    // A document of another kind: an analyzer setup saved to a file.
    const std::string setupFile = env.Path("cmdsetup.stp");
    // One refused answer of the dialog. The sync and line values are left out because the loop
    // passes 0 for all of them.
    struct Case {
        int refType;
        std::string refFile;
        int cmpType;
        std::string cmpFile;
        std::string text;
        bool tiled;   // the windows were tiled when the box came
    };
    // The untiled rows are refused over a missing file name, a missing current trace or a file of
    // the wrong kind. The tiled ones are refused only when both traces can be compared with each
    // other. No test step makes a trace current here, so type 0 has nothing to take. An analyzer
    // trace against a serial one counts as a difference of busses.
    const Case cases[] = {
        {1, good, 1, "", "Can not compare, no compare file specified!", false},
        {1, "", 1, good, "Can not compare, no reference file specified!", false},
        {1, good, 0, "", "Can not compare, no current trace available!", false},
        {0, "", 1, good, "Can not compare, no current trace available!", false},
        {1, other, 1, good, "Can not compare tracefiles with different sampling modes!", true},
        {1, pci, 1, vme, "Can not compare tracefiles for different busses!", true},
        {1, pciMode, 1, pci, "Can not compare tracefiles with different sampling modes!", true},
        {1, pci, 1, good, "Can not compare tracefiles for different busses!", true},
        {1, pci, 1, setupFile, "Can not compare, the file '" + setupFile + "' is not an analyzer trace file!", false},
        {1, setupFile, 1, pci, "Can not compare, the file '" + setupFile + "' is not an analyzer trace file!", false},
    };
    ASSERT_TRUE(Start({}));
    {
        // An analyzer setup needs the bus of a board.
        CMainFrameTestPeer(*Frame()).SetHwInfo(qbtest::SimulatorBoardRecord(0));
        uikit::DocTemplate* setups = app->GetDocTemplate(res::IDR_SETUP);
        uikit::Document* setup = setups ? setups->OpenDocumentFile("", false) : nullptr;
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(setup->OnSaveDocument(setupFile));
        // Closed again, so the command meets the setup as a file on disk and not as an open
        // document.
        setup->OnCloseDocument();
    }
    // A window that takes no part: minimised by the command and left so.
    const std::string bystander = WriteTrace("cmdbystander.trc", 1);
    // Without this window the first rows would have nothing to minimise, and the check of the
    // minimised count would fail for them.
    ASSERT_NE(app->GetDocTemplate(res::IDR_TRACE)->OpenDocumentFile(bystander, true), nullptr);
    for (const Case& c : cases) {
        // Cleared together, as Told pairs the two lists by index.
        boxes.clear();
        moments.clear();
        AnswerCompare(c.refType, c.refFile, 0, 0, c.cmpType, c.cmpFile, 0, 0);
        // The command reports true for a refused compare as well; the refusal shows only in the
        // box.
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE)) << c.text;
        modalAnswer = {};
        const BoxMoment* told = Told(c.text);
        ASSERT_TRUE(told) << c.text << ": " << (boxes.empty() ? std::string("no box") : boxes.back().text);
        // A second box would mean that the refusal was reported twice or that the open path
        // complained too.
        EXPECT_EQ(boxes.size(), 1u) << c.text;
        // The bystander stays minimised; the two traces are tiled when the box comes, or not yet.
        EXPECT_GT(told->minimized, 0) << c.text;
        // Only for the failure message: the size and place of each window that was not minimised.
        std::string shown;
        for (const QRect& r : told->shown)
            shown += plat::Format(" %dx%d+%d+%d", r.width(), r.height(), r.x(), r.y());
        EXPECT_EQ(told->Tiled(), c.tiled) << c.text << ": shown" << shown << " in " << told->area.width() << "x"
                                          << told->area.height();
        EXPECT_EQ(Frame()->GetComparedSerialView(0), nullptr) << c.text;
        EXPECT_EQ(Frame()->GetComparedView(0), nullptr) << c.text;
        for (CSerialTraceDoc* doc : Docs()) {
            // A serial document may be without its view, and then there is no binding to check.
            if (CSerialTraceView* v = doc->GetSerialTraceView()) {
                EXPECT_EQ(v->GetCompareDocument(), nullptr) << c.text;
            }
        }
        for (CTraceDoc* doc : TraceDocs()) {
            if (CTraceView* v = ViewOf(doc)) {
                EXPECT_EQ(v->GetCompareDocument(), nullptr) << c.text;
            }
        }
        // No step follows a refusal: the refresh timer was not started.
        EXPECT_FALSE(plat::MessageBus::Main().KillTimer(res::kTimerTraceCompare)) << c.text;
        // Fired by hand as well: even if a firing came, it must find no registered view and start
        // no compare.
        Frame()->OnTimer(res::kTimerTraceCompare);
        for (CSerialTraceDoc* doc : Docs()) {
            if (CSerialTraceView* v = doc->GetSerialTraceView()) {
                EXPECT_NE(v->GetSearchMode(), serialfilter::kCompare) << c.text;
            }
        }
        // Holds the analyzer traces' searches. The serial ones are covered by the search mode
        // above.
        EXPECT_TRUE(Requests().empty()) << c.text;
    }
    // Cancel changes nothing.
    boxes.clear();
    // Counted before the command, since documents opened by the rows above may still be there.
    const std::size_t open = Docs().size();
    modalAnswer = [](QDialog&) -> std::optional<int> { return QDialog::Rejected; };
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Docs().size(), open);
}

// Tries each bad file on both sides of the compare with a good trace on the other. The box must
// come from the open path and name the file, and the command must not add one of its own.
TEST_F(TraceCompareCommand, AFileTheOpenRefusesShowsOnlyTheOpensOwnError)
{
    const std::string good = WriteTrace("openok.trc", 0);
    qbtest::GoldenTrace cut = qbtest::MakeGoldenTrace(0, 64);
    std::vector<std::uint8_t> bytes = qbtest::GoldenFileBytes(cut);
    bytes.resize(100);   // inside the header
    const std::string broken = env.Path("openbroken.trc");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(broken, bytes));
    const std::string unknown = env.Path("openunknown.qqq");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(unknown, {1, 2, 3}));
    const std::string placeholder = env.Path("openchecker.pck");
    ASSERT_TRUE(qbtest::WriteGoldenBytes(placeholder, {1, 2, 3}));
    ASSERT_TRUE(Start({}));
    // The files fail in different ways, but the outcome required is the same for all three.
    for (const std::string& file : {broken, unknown, placeholder}) {
        for (const bool asReference : {false, true}) {
            boxes.clear();
            moments.clear();
            if (asReference)
                AnswerCompare(1, file, 0, 0, 1, good, 0, 0);
            else
                AnswerCompare(1, good, 0, 0, 1, file, 0, 0);
            ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE)) << file;
            modalAnswer = {};
            // ASSERT, because the next lines read entry 0 of boxes and moments.
            ASSERT_EQ(boxes.size(), 1u) << file;
            EXPECT_NE(boxes[0].caption, "Trace Compare") << file << ": " << boxes[0].text;
            EXPECT_NE(boxes[0].text.find(file), std::string::npos) << boxes[0].text;
            EXPECT_TRUE(moments[0].updatesEnabled) << file;
            // Checked twice: when the box came, and here after the command, so the lock must not
            // stay behind on this early way out.
            EXPECT_TRUE(Frame()->MdiArea()->updatesEnabled()) << file;
            EXPECT_EQ(Frame()->GetComparedView(0), nullptr) << file;
            // No document may be left open for a file that could not be read.
            EXPECT_EQ(TraceDocOf(file), nullptr) << file;
        }
    }
    EXPECT_FALSE(plat::MessageBus::Main().KillTimer(res::kTimerTraceCompare)) << "a refused compare started the refresh";
    Frame()->OnTimer(res::kTimerTraceCompare);
    EXPECT_TRUE(Requests().empty());
}

// Checks the binding for the three ways to mix the current trace with a file, then drives the
// refresh by hand. The real timer is killed after each command, so every request counted comes
// from an OnTimer call of the test. The end shows two ways to stop the refresh: clearing the marks
// and closing a compared window.
TEST_F(TraceCompareCommand, AnalyzerTracesAreBoundAndTheReferenceViewStepsOnEveryTimerFiringUntilTheMarksAreCleared)
{
    const std::string current = WriteTrace("current.trc", 0);
    const std::string file = WriteTrace("againstfile.trc", 0);
    ASSERT_TRUE(Start({}));
    CTraceDoc* currentDoc = OpenCurrentTrace(current);
    ASSERT_NE(currentDoc, nullptr);
    struct Case {
        const char* what;
        int refType;
        int cmpType;
        int cmpSync;
        int cmpLine;
        std::int64_t refOffset;   // the compare offsets of the reference and the compare view
        std::int64_t cmpOffset;
    };
    const Case cases[] = {
        {"the current trace against itself", 0, 0, 0, 0, 0, 0},
        {"the current trace against a file", 0, 1, 2, 1, 1, -1},
        {"a file against the current trace", 1, 0, 2, 1, 1, -1},
    };
    for (const Case& c : cases) {
        boxes.clear();
        moments.clear();
        {
            // The block releases the lock before the command runs, since a search asked for during
            // it would need the same lock.
            std::lock_guard<std::mutex> guard(lock);
            requests.clear();
        }
        // The file name is passed on both sides, but it only counts on a side whose type is 1.
        AnswerCompare(c.refType, file, 0, 0, c.cmpType, file, c.cmpSync, c.cmpLine);
        ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE)) << c.what;
        modalAnswer = {};
        EXPECT_EQ(CompareBoxes(), 0u) << c.what << ": " << boxes.front().text;
        CTraceDoc* refDoc = c.refType == 0 ? currentDoc : TraceDocOf(file);
        CTraceDoc* cmpDoc = c.cmpType == 0 ? currentDoc : TraceDocOf(file);
        ASSERT_TRUE(refDoc && cmpDoc) << c.what;
        CTraceView* a = ViewOf(refDoc);
        CTraceView* b = ViewOf(cmpDoc);
        ASSERT_TRUE(a && b) << c.what;
        EXPECT_EQ(Frame()->GetComparedView(0), a) << c.what;
        EXPECT_EQ(Frame()->GetComparedView(1), b) << c.what;
        EXPECT_EQ(a->GetCompareDocument(), cmpDoc) << c.what;
        EXPECT_EQ(b->GetCompareDocument(), refDoc) << c.what;
        // A trace compared with itself has one view for both roles, which cannot hold two
        // different offsets.
        if (a != b) {
            EXPECT_EQ(a->GetCompareOffset(), c.refOffset) << c.what;
            EXPECT_EQ(b->GetCompareOffset(), c.cmpOffset) << c.what;
        }
        // Only the compared traces are open in this test, so after a successful compare no window
        // may be left minimised.
        for (QMdiSubWindow* w : Frame()->MdiArea()->subWindowList())
            EXPECT_FALSE(w->isMinimized()) << c.what;
        EXPECT_TRUE(Frame()->MdiArea()->updatesEnabled()) << c.what;

        // Not at once: the steps come with the refresh timer, which the
        // command armed; the test fires it from here on.
        EXPECT_TRUE(Requests().empty()) << c.what;
        // KillTimer does two things here: its true result proves that the command armed the timer,
        // and stopping it keeps automatic firings out of the counts below.
        ASSERT_TRUE(plat::MessageBus::Main().KillTimer(res::kTimerTraceCompare)) << c.what;
        // The steps are counted exactly, so both views have to be set up before the first one.
        ASSERT_TRUE(WaitFor([&] { return a->IsInitialised() && b->IsInitialised(); })) << c.what;
        // One firing gives one request, and requests is not cleared in between, so its size equals
        // the step number. The empty job finds nothing, and still the next firing asks again.
        for (std::size_t step = 1; step <= 3; ++step) {
            Frame()->OnTimer(res::kTimerTraceCompare);
            const std::vector<Request> sent = Requests();
            ASSERT_EQ(sent.size(), step) << c.what;
            EXPECT_EQ(sent.back().trace, &refDoc->GetTrace()) << c.what;
            // The kind of a compare search; the reference trace is the one searched.
            EXPECT_EQ(sent.back().kind, 6) << c.what;
            // The job of this step has to be gone before the next firing, so that no step meets a
            // search still running.
            ASSERT_TRUE(WaitFor([&] { return !refDoc->GetTrace().GetCache().HasSearchJob(); })) << c.what;
        }
    }

    // Marks cleared: the timer stops and no step comes.
    {
        std::lock_guard<std::mutex> guard(lock);
        requests.clear();
    }
    // A new compare arms the timer again after the loop killed it. Only then does the failing
    // KillTimer after ClearSearchMarks show that clearing stopped it.
    AnswerCompare(0, "", 0, 0, 1, file, 0, 0);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    // The view must be registered first, or the null after clearing would prove nothing.
    ASSERT_EQ(Frame()->GetComparedView(0), ViewOf(currentDoc));
    Frame()->ClearSearchMarks();
    EXPECT_EQ(Frame()->GetComparedView(0), nullptr);
    EXPECT_EQ(ViewOf(currentDoc)->GetCompareDocument(), nullptr);
    EXPECT_FALSE(plat::MessageBus::Main().KillTimer(res::kTimerTraceCompare)) << "the refresh timer still runs";
    Frame()->OnTimer(res::kTimerTraceCompare);
    EXPECT_TRUE(Requests().empty());

    // The same when the user closes the compared file's window after a step.
    AnswerCompare(0, "", 0, 0, 1, file, 0, 0);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    // Stops the automatic firing again, so that exactly one step comes before the window is
    // closed.
    ASSERT_TRUE(plat::MessageBus::Main().KillTimer(res::kTimerTraceCompare));
    // The file's document and view are looked up anew on each poll, and either may still be null.
    ASSERT_TRUE(WaitFor([&] {
        CTraceView* compared = ViewOf(TraceDocOf(file));
        return compared && compared->IsInitialised() && ViewOf(currentDoc)->IsInitialised();
    }));
    Frame()->OnTimer(res::kTimerTraceCompare);
    ASSERT_EQ(Requests().size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return !currentDoc->GetTrace().GetCache().HasSearchJob(); }));
    CTraceDoc* fileDoc = TraceDocOf(file);
    ASSERT_NE(fileDoc, nullptr);
    fileDoc->OnCloseDocument();
    // The file's window goes a moment after its trace: the other window,
    // drawn at once, no longer reads the closed trace.
    ViewOf(currentDoc)->GetGrid()->viewport()->repaint();
    EXPECT_EQ(Frame()->GetComparedView(0), nullptr);
    EXPECT_EQ(ViewOf(currentDoc)->GetCompareDocument(), nullptr);
    // With the binding gone this firing must add no request to the one made before the close.
    Frame()->OnTimer(res::kTimerTraceCompare);
    EXPECT_EQ(Requests().size(), 1u) << "a step after the compared window closed";
}

// Uses the compare only to have two bound serial traces, then works on the packet display of the
// compare side: first the class filter, then a compare started directly on the view.
TEST_F(TraceCompareCommand, ThePacketDisplayHidesFilteredRowsAndMovesToADifference)
{
    const std::string ref = Write("pktref.str", Golden());
    const std::string cmp = Write("pktcmp.str", Golden());
    ASSERT_TRUE(Start({}));
    AnswerCompare(1, ref, 0, 0, 1, cmp, 2, 1);
    ASSERT_TRUE(Frame()->ExecuteCommand(res::ID_TOOLS_TRACE_COMPARE));
    modalAnswer = {};
    CSerialTraceDoc* cmpDoc = DocOf(cmp);
    ASSERT_NE(cmpDoc, nullptr);
    CSerialTraceView* b = cmpDoc->GetSerialTraceView();
    ASSERT_TRUE(b && WaitFor([b] { return b->AreDisplaysReady(); }));
    // Reads the search state afresh at each call, so it serves all the waits below.
    const auto idle = [&] { return !cmpDoc->GetTrace().GetCache().HasSearchJob(); };
    ASSERT_TRUE(WaitFor(idle));
    // The display commands go to the active view, so the compare trace's window has to be active
    // before they are sent.
    for (uikit::MdiChildFrame* child : Frame()->ChildFrames())
        if (child->GetDocument() == cmpDoc)
            Frame()->MdiArea()->setActiveSubWindow(child);
    ASSERT_TRUE(WaitFor([&] { return Frame()->ActiveView() == b; }));
    ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kPacketDisplayCommand));
    CTracePacketCtrl* ctrl = b->GetPacketCtrl();
    // The rows are built in the background, so the count is only meaningful once building has
    // ended. This trace gives 9 rows.
    ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetRowCount() == 9; })) << ctrl->GetRowCount();

    // Hiding TLP: the three TLP rows go, showing them again brings them back.
    const auto shown = [ctrl] {
        // Filtered rows stay in the control with height 0, so GetRowCount remains 9 and the
        // visible ones are told by their height.
        std::int32_t n = 0;
        for (std::int32_t r = 0; r < ctrl->GetRowCount(); ++r)
            n += ctrl->GetLineHeight(r) > 0;
        return n;
    };
    struct Step {
        bool hideTlp;
        std::int32_t rows;
    };
    // The same command is sent twice and toggles: first 9 - 3 = 6 rows are left, then all 9 are
    // back.
    for (const Step s : {Step{true, 6}, Step{false, 9}}) {
        ASSERT_TRUE(Frame()->ExecuteCommand(CSerialTraceView::kHideTlpCommand));
        // Both the filter's search and the rebuilding of the rows have to end before the heights
        // are final.
        ASSERT_TRUE(WaitFor([&] { return idle() && !ctrl->IsBuilding() && shown() == s.rows; }))
            << s.hideTlp << ": " << shown() << " mode " << b->GetSearchMode() << " found " << b->GetFoundPackets().size() << " ctrl " << ctrl->IsFoundPacket(2) << " swaps " << ctrl->GetBuildsSwapped();
        EXPECT_EQ(ctrl->GetLineHeight(2) == 0, s.hideTlp) << "the TLP of packet 2";
    }

    // A difference found from marker X on packet 4 becomes the current row.
    ctrl->SetMarker(4, 4);
    // Starts from the first row, so that the later move to the difference is visible.
    ASSERT_TRUE(ctrl->GoToPacket(0));
    // Called directly on the view, without the frame's timer. It searches the compare side against
    // the reference.
    b->CompareWithReference(0, false);
    ASSERT_TRUE(WaitFor([&] { return idle() && !b->GetFoundPackets().empty(); }));
    const std::int64_t want = ctrl->PacketIndexToRow(b->GetFoundPackets().front());
    // A difference on row 0 would equal the starting row, and the last wait could then pass
    // without any move.
    ASSERT_GT(want, 0);
    // The current row may follow the found list a little later, so it is waited for.
    ASSERT_TRUE(WaitFor([&] { return ctrl->Info()->currentRow == want; })) << ctrl->Info()->currentRow << " " << want;
}

} // namespace
