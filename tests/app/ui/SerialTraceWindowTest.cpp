// The serial trace window, wired: File > Open of a .str gives the window
// its title, waits for the trace (33268) and shows the data display under
// the header band; a missing file on the command line opens no window; the
// view's progress, saving state, markers and delta fields.

#include "app/ui/AppFixture.h"
#include "panes/logs/ui/CStatusLog.h"

#include "comm/Message.h"
#include "platform/Archive.h"
#include "support/BusModels.h"
#include "trace/ui/CTraceInfoDlg.h"
#include "trace/ui/CTraceInfoViewDlg.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceJob.h"
#include "trace/TraceMessages.h"
#include "trace/TraceTitle.h"
#include "trace/serial/CSerialTraceCloseRules.h"
#include "trace/serial/ui/CFirstPaintWatch.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "appbase/FrameServices.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "uikit/ColorRef.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiChildFrame.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A save that runs until the test says how it ends.
class HeldSerialSave : public CTraceJob {
public:
    // The outcome is the fixture's own counter, held by reference, so the test can decide the end
    // of a save that is already running. Both references must outlive the job, which is why
    // TearDown waits for the saves before it closes the documents.
    HeldSerialSave(CSerialTrace& trace, std::atomic<int>& outcome) : trace_(trace), outcome_(outcome) {}
    void Run() override
    {
        // 0 stands for undecided. An abort also leaves the loop, so a cancelled save does not need
        // an outcome.
        while (outcome_.load() == 0 && !IsAborted())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // ClaimEnd is asked only when the job was not aborted, and the note is posted only when
        // the claim is granted. An aborted save therefore posts nothing from here.
        if (!IsAborted() && ClaimEnd()) {
            CTraceNote note;
            // The outcome is itself the message id: a test stores WM_TRACE_SAVE_DONE or
            // WM_TRACE_SAVE_FAILED and that value is sent on unchanged.
            note.message = static_cast<std::uint32_t>(outcome_.load());
            trace_.PostTraceMessage(std::move(note));
        }
    }

private:
    CSerialTrace& trace_;
    std::atomic<int>& outcome_;
};

// Each test opens its own trace with OpenGolden or starts the program itself. HoldSaves swaps in a
// save job for the whole program, so TearDown has to take it out again.
class SerialTraceWindow : public qbtest::AppFixture {
protected:
    void TearDown() override
    {
        // Lets a save that is still held leave its loop; otherwise the wait below could not be
        // met. Failed is chosen because a failed save leaves its document open, so the pointers in
        // the list stay good during the wait.
        saveOutcome = WM_TRACE_SAVE_FAILED;
        if (app) {
            for (CSerialTraceDoc* doc : SerialDocs())
                WaitFor([doc] { return !doc->GetTrace().IsSaving(); });
            // SerialDocs returns a list of its own, so a document that goes away during the loop
            // does not disturb the iteration.
            for (CSerialTraceDoc* doc : SerialDocs())
                doc->OnCloseDocument();
        }
        // The maker is static and its lambda holds this fixture's pointer, so it must be gone
        // before the fixture is.
        CSerialTrace::SetSaveJobMaker(nullptr);
        // Qt does not run deferred deletes from a plain processEvents, so they are asked for by
        // type. This has to happen before the base fixture is torn down.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        AppFixture::TearDown();
    }
    // 0 while a held save should go on, else the id of the message it ends with. It is atomic
    // because Run polls it while the test stores into it.
    std::atomic<int> saveOutcome{0};
    void HoldSaves()
    {
        // Affects saves started after this call. The request is ignored, so the held job copies no
        // packets; it only waits and reports.
        CSerialTrace::SetSaveJobMaker([this](CSerialTrace& t, const CSerialTraceSaveRequest&) {
            return std::make_unique<HeldSerialSave>(t, saveOutcome);
        });
    }
    std::vector<CSerialTraceDoc*> SerialDocs() const { return DocumentsOf<CSerialTraceDoc>(res::IDR_SERIAL_TRACE); }
    // Gives nullptr unless exactly one serial document is open afterwards. It returns without
    // waiting for the first screen, so a test that needs the displays must wait for
    // AreDisplaysReady itself.
    CSerialTraceDoc* OpenGolden(const std::string& name)
    {
        qbtest::RegisterBusModels();
        const std::string path = env.Path(name);
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(qbtest::MakeGoldenSerialTrace(30))));
        if (!Start({}) || !OpenByFileMenu(path) || SerialDocs().size() != 1)
            return nullptr;
        return SerialDocs()[0];
    }
};

TEST_F(SerialTraceWindow, FileOpenWaitsForTheTraceThenShowsTheDataDisplayWithItsTitle)
{
    CSerialTraceDoc* doc = OpenGolden("window.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    // Both conditions are polled together: the displays are ready, and the view has counted this
    // exactly once.
    ASSERT_TRUE(WaitFor([&] { return view->GetReadyCount() == 1 && view->AreDisplaysReady(); }));
    EXPECT_FALSE(view->IsWaiting());
    EXPECT_TRUE(view->IsTraceReady());
    EXPECT_FALSE(view->IsProgressVisible());
    EXPECT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    ASSERT_NE(view->ActiveDisplay(), nullptr);
    EXPECT_TRUE(view->ActiveDisplay()->isVisibleTo(view));
    ASSERT_EQ(view->ActiveDisplay(), view->GetGrid()) << "the grid hosts the data display";
    EXPECT_EQ(view->GetGrid()->GetMode(), CSerialTraceView::kDataView);
    EXPECT_EQ(view->GetGrid()->GetTraceSource(), view->GetGridSource());
    EXPECT_EQ(view->GetGrid()->GetTrace(), &doc->GetTrace());
    const appbase::TraceOptions options = appbase::FrameServices().GetTraceOptions();
    // The options hold the colours as packed values, so each one goes through ColorFromRef before
    // it is compared with the colour at the same index of the source.
    for (std::size_t i = 0; i < options.colors.size(); ++i)
        EXPECT_EQ(view->GetGridSource()->GetColors()[i], uikit::ColorFromRef(options.colors[i])) << "colour " << i;
    EXPECT_TRUE(view->GridLinesButton()->isEnabled());
    EXPECT_GT(view->GetHeaderHeight(), 0);
    EXPECT_EQ(view->ActiveDisplay()->y(), view->GetHeaderHeight()) << "the display lies below the header band";
    const std::string path = doc->GetPathName();
    EXPECT_EQ(doc->GetTitle(), doc->BuildTitle(path));
    // rfind with position 0 can only match at the start, so this checks that the title begins with
    // the abbreviated path, whatever BuildTitle adds after it.
    EXPECT_EQ(doc->GetTitle().rfind(AbbreviateTracePath(path, 30), 0), 0u) << doc->GetTitle();
    EXPECT_EQ(view->GetStateText(), "9 packets on 4 lanes, trigger at 4");
    EXPECT_TRUE(boxes.empty());
    // Lane (34219) and back to Data (34218) through the commands: marker X
    // stays on its packet, an unset Y stays unset.
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTraceDataSource* source = view->GetGridSource();
    ASSERT_GT(source->GetNumRows(), 1);
    // Marker X goes on the last row and the current row is then moved to 0, so a marker that
    // merely followed the current row would be noticed.
    const std::int32_t xRow = source->GetNumRows() - 1;
    grid->SetMarker(4, xRow);
    grid->SetMarker(3, -1);
    grid->GotoRow(0);
    // The packet is read before the display changes, because the same row number may name another
    // packet in the lane display.
    const std::int64_t xPacket = source->RowToPacketIndex(xRow);
    ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kLaneDisplayCommand));
    EXPECT_EQ(view->GetViewType(), CSerialTraceView::kLaneView);
    EXPECT_EQ(grid->GetMode(), CSerialTraceView::kLaneView);
    EXPECT_EQ(grid->Markers().Get(4).line, source->PacketToRow(xPacket, false, CSerialTraceView::kLaneView));
    EXPECT_EQ(grid->Markers().Get(3).line, -1);
    // The way back starts from the packet that the marker's lane row names, which need not be
    // xPacket. It is read while the lane rows are still in force, and is negative when the row
    // names no packet.
    const std::int64_t laneXPacket = source->RowToPacketIndex(grid->Markers().Get(4).line);
    ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kDataDisplayCommand));
    EXPECT_EQ(view->GetViewType(), CSerialTraceView::kDataView);
    if (laneXPacket >= 0)
        EXPECT_EQ(grid->Markers().Get(4).line, source->PacketToRow(laneXPacket, false, CSerialTraceView::kDataView));
    else
        EXPECT_EQ(grid->Markers().Get(4).line, -1) << "a packet the lane rows do not name leaves the marker unset";
    ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kPacketDisplayCommand));
    EXPECT_FALSE(view->GridLinesButton()->isEnabled()) << "grid lines only in the data and lane displays";
}

// A block cached (33269's kin WM_TRACE_BLOCK_CACHED) refreshes the grid's
// data source (its cached line is dropped: rows of blocks that were not
// built draw again) in the data and lane displays; another trace's does not.
// The window's first screen is painted, and before the queued release of the
// trace's build runs, the document closes (a device event posted ahead of
// it): the release finds the document gone and leaves the freed trace alone.
TEST_F(SerialTraceWindow, TheFirstScreenReleaseAfterTheDocumentWentTouchesNothing)
{
    // Filter and receiver in one object: eventFilter sees the first screen's paint and posts a
    // user event to itself, and event() then closes the document. The flag posted limits this to
    // one close, and closed ends the test's wait.
    struct CloseOnFirstScreen : QObject {
        CSerialTraceDoc* doc = nullptr;
        bool posted = false;
        bool closed = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The watch of the first screen is the display's child, and it
            // has queued its release during this paint.
            if (event->type() == QEvent::Paint && !posted && doc) {
                // A watched object that is not a widget gives null here, and the loop below then
                // does not run.
                auto* w = qobject_cast<QWidget*>(watched);
                // The painted widget can be the viewport while the watch belongs to the grid
                // around it, so the parents are searched too. Looking at direct children only
                // keeps an outer widget from matching a watch that lies deeper.
                for (QWidget* display = w; display; display = display->parentWidget())
                    if (display->findChild<CFirstPaintWatch*>(QString(), Qt::FindDirectChildrenOnly)) {
                        posted = true;
                        // The close is posted rather than made here, since closing would take the
                        // widget away in the middle of its own paint. High priority puts it in
                        // front of events of normal priority that were queued earlier.
                        QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
                        break;
                    }
            }
            // The paint is only observed; returning false lets the display handle it as usual.
            return false;
        }
        bool event(QEvent* e) override
        {
            if (e->type() != QEvent::User)
                return QObject::event(e);
            // Set before the close, and the document is not used after it.
            closed = true;
            doc->OnCloseDocument();
            return true;
        }
    } closer;
    CSerialTraceDoc* doc = OpenGolden("first.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    // The filter must be in place before the first paint. Were the displays ready already, that
    // paint would have been missed and the close would never be posted.
    ASSERT_FALSE(view->AreDisplaysReady()) << "opened before its first screen";
    closer.doc = doc;
    // A scroll area's content is painted through its viewport, so the filter sits on both widgets.
    for (QWidget* display : {static_cast<QWidget*>(view->GetGrid()), view->GetGrid()->viewport()})
        display->installEventFilter(&closer);
    ASSERT_TRUE(WaitFor([&] { return closer.closed; }));
    EXPECT_TRUE(SerialDocs().empty());
    // Runs what the close left in the queue, the deferred deletes and then the other events. A
    // late release that still used the trace would do so here.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_TRUE(SerialDocs().empty());
}

TEST_F(SerialTraceWindow, ABlockCachedRefreshesTheGridOfItsTrace)
{
    CSerialTraceDoc* doc = OpenGolden("cached.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    // (the layers beyond the view's block are built after the first screen)
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady() && doc->GetTrace().IsComplete(); }));
    CSerialTraceDataSource* source = view->GetGridSource();
    // The message carries nothing but a trace id, which is what the view has to tell its own trace
    // from another by.
    auto post = [](std::uint64_t traceId) {
        plat::BusMessage m;
        m.id = WM_TRACE_BLOCK_CACHED;
        auto tag = std::make_shared<CTraceMessageTag>();
        tag->traceId = traceId;
        m.data = MakeTraceMessageData(tag);
        plat::MessageBus::Main().Post(std::move(m));
    };
    struct Case {
        const char* name;
        bool ownTrace;
        bool refreshed;
    };
    for (const Case c : {Case{"another trace", false, false}, Case{"its trace", true, true}}) {
        SCOPED_TRACE(c.name);
        // Row 0 is put in the cache first, so a refresh shows as GetCachedRow no longer being 0.
        ASSERT_TRUE(source->LoadLine(0));
        ASSERT_EQ(source->GetCachedRow(), 0);
        post(c.ownTrace ? doc->GetTrace().GetTraceId() : doc->GetTrace().GetTraceId() + 1000);
        // (another trace's message is given half a second to do nothing)
        const QDeadlineTimer deadline(500);
        // The loop ends as soon as the row is dropped, so only the case that expects no refresh
        // uses the whole 500 ms.
        while (source->GetCachedRow() == 0 && !deadline.hasExpired())
            qbtest::PumpEvents(20);
        EXPECT_EQ(source->GetCachedRow() != 0, c.refreshed);
    }
}

TEST_F(SerialTraceWindow, AMissingFileOnTheCommandLineOpensNoWindow)
{
    qbtest::RegisterBusModels();
    const std::string path = env.Path("missing.str");
    Start({path});
    QApplication::processEvents();
    EXPECT_TRUE(SerialDocs().empty());
    bool told = false;
    // All boxes are searched, so another message shown at the start does not hide or spoil the
    // expected one.
    for (const uikit::MessageBoxRequest& r : boxes)
        told = told || r.text.find("File " + path + " does not exist") != std::string::npos;
    // The failure text asks for the first box only when there is one, because front() on an empty
    // list is undefined.
    EXPECT_TRUE(told) << (boxes.empty() ? std::string("no box") : boxes.front().text);
}

TEST_F(SerialTraceWindow, MarkersDeltasProgressAndSavingState)
{
    CSerialTraceDoc* doc = OpenGolden("markers.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    // While waiting the progress shows in the title and the bar.
    view->ShowProgress(25);
    // The trace may already have left its waiting state by now, so the progress is checked only
    // while it still waits.
    if (view->IsWaiting()) {
        EXPECT_EQ(doc->GetTitle(), "Processing Trace: 25%");
        EXPECT_TRUE(view->IsProgressVisible());
        // A percentage above the range is cut: 140 gives a position of 100.
        view->ShowProgress(140);
        EXPECT_EQ(view->GetProgressPosition(), 100);
    }
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    const std::string title = doc->GetTitle();
    view->ShowProgress(50);
    EXPECT_EQ(doc->GetTitle(), title) << "no progress once the trace is shown";

    // Markers: one pressed button, the first delta label follows it.
    EXPECT_TRUE(view->MarkerButton(0)->isChecked());
    // The grid takes a bit mask, not an index: marker 0 is 1 << 0 = 1, and marker 2 below is 1 <<
    // 2 = 4.
    EXPECT_EQ(view->GetGrid()->GetMarkerMoveFlags(), 1);
    view->MarkerButton(2)->click();
    EXPECT_EQ(view->GetActiveMarker(), 2);
    EXPECT_EQ(view->GetGrid()->GetMarkerMoveFlags(), 4) << "the grid takes the mask of the active marker";
    EXPECT_FALSE(view->MarkerButton(0)->isChecked());
    EXPECT_TRUE(view->MarkerButton(2)->isChecked());
    view->MarkerButton(2)->click();
    EXPECT_TRUE(view->MarkerButton(2)->isChecked()) << "the active one stays pressed";
    view->SetMarkerDeltaText(0, "123456 sym");
    // With marker 2 active the first label starts with Z, while label 1 further down still reads
    // X-Y and does not depend on the active marker.
    EXPECT_EQ(view->GetMarkerDeltaLabel(0), "Z-T:");
    EXPECT_EQ(view->GetMarkerDeltaText(0), "123456 sym");
    view->SetMarkerDeltaText(3, "-");
    EXPECT_EQ(view->GetMarkerDeltaText(3), "-");
    // Indexes past both ends of the deltas: the calls have to come back without harm, and the
    // label read next must be intact.
    view->SetMarkerDeltaText(4, "x");
    view->SetMarkerDeltaText(-1, "x");
    EXPECT_EQ(view->GetMarkerDeltaLabel(1), "X-Y:");
    // The tooltip shows the first number less the second: 10 - 4 = 6 here, and 10 - 0 = 10 in the
    // next call.
    view->SetMarkerButtonTooltip(1, 10, 4);
    EXPECT_EQ(view->MarkerButton(1)->toolTip(), "Set marker Y as the active marker (6)");
    view->SetMarkerButtonTooltip(1, 10, 0);
    EXPECT_EQ(view->MarkerButton(1)->toolTip(), "Set marker Y as the active marker (10)");

    // Saving: the note once in the frame title, cut with its blanks after.
    uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(view);
    ASSERT_NE(frame, nullptr);
    const std::string before = frame->windowTitle().toStdString();
    // Set twice on purpose: the note must be added once, and the single reset below must undo both
    // calls, so the state is a flag and not a count.
    view->SetSaveInProgress(true);
    view->SetSaveInProgress(true);
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(frame->windowTitle().toStdString(), before + CSerialTraceCloseRules::kSaveWaitNote);
    view->SetSaveInProgress(false);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(frame->windowTitle().toStdString(), before);
}

TEST_F(SerialTraceWindow, TraceInfoShowsTheChosenSectionsAndProgressRepliesAreTaken)
{
    CSerialTraceDoc* doc = OpenGolden("info.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    std::string shown;
    // Answers each modal dialog the command opens, told apart by type: first the choice of
    // sections, then the window with the text. Anything else is rejected, so the test cannot hang
    // on an unexpected dialog.
    modalAnswer = [&](QDialog& d) -> std::optional<int> {
        if (auto* choice = dynamic_cast<CTraceInfoDlg*>(&d)) {
            choice->SetupBox()->setChecked(false);
            choice->FileInfoBox()->setChecked(true);
            choice->StampsBox()->setChecked(true);
            choice->accept();
            // accept() has set the result by now, so the program sees the same answer as after a
            // press of OK.
            return choice->result();
        }
        if (auto* text = dynamic_cast<CTraceInfoViewDlg*>(&d)) {
            shown = text->TextWindow()->toPlainText().toStdString();
            return 1;
        }
        return QDialog::Rejected;
    };
    // The command returns only when both dialogs have been answered, so the text is complete from
    // here on.
    ASSERT_TRUE(doc->OnCmdMsg(CSerialTraceDoc::kTraceInfoCommand));
    EXPECT_EQ(shown.rfind("***** Trace File Info *****\n\n", 0), 0u) << shown;
    EXPECT_NE(shown.find("Link Width               : x4\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n***** Stamps when Trace Captured *****\n\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Hardware Info when"), std::string::npos) << "not chosen";
    // The arguments repeat the choice made above; the middle one, false, is the setup section that
    // was left out.
    EXPECT_EQ(doc->BuildTraceInfoText(true, false, true), shown);

    // Progress replies are the document's (taken, whatever their payload).
    const std::uint32_t progress[3] = {4, 50, 200};
    // A length of 12 covers the three words and 11 falls one byte short. Both replies are still
    // taken; only a null message is refused.
    EXPECT_TRUE(doc->OnDeviceMessage(new CMessage(105, 4, 12, progress)));
    EXPECT_TRUE(doc->OnDeviceMessage(new CMessage(105, 4, 11, progress)));
    EXPECT_FALSE(doc->OnDeviceMessage(nullptr));
    EXPECT_EQ(doc->GetTitle(), doc->BuildTitle(doc->GetPathName())) << "a shown trace keeps its title";
}

TEST_F(SerialTraceWindow, TemplateRefusalsLeaveTheColumns)
{
    CSerialTraceDoc* doc = OpenGolden("template.str");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitFor([&] { return doc->GetSerialTraceView()->AreDisplaysReady(); }));
    plat::MemoryStream stored;
    {
        plat::Archive ar(stored, plat::Archive::Mode::Store);
        ASSERT_TRUE(doc->SerializeTemplate(ar));
    }
    const std::vector<std::uint8_t> bytes = stored.Bytes();
    // The copies below change bytes 1, 28 and 32, so the template must reach beyond them.
    ASSERT_GT(bytes.size(), 36u);
    // Adds up the columns over packet types 0 to 40, skipping types without a set. A change in
    // this sum shows that a refused template reached the columns.
    auto columns = [doc] {
        std::size_t n = 0;
        for (std::uint32_t type = 0; type < 41; ++type)
            if (CTraceColumnSet* set = doc->GetTrace().GetPacketFields(1, type))
                n += set->GetCount();
        return n;
    };
    const std::size_t before = columns();
    std::vector<std::uint8_t> v11 = bytes;
    // Bytes 32 and 28 each lie in what the loader checks as the version, so changing either one
    // alone must be enough for a refusal.
    v11[32] = 1;
    std::vector<std::uint8_t> v20 = bytes;
    v20[28] = 2;
    std::vector<std::uint8_t> other = bytes;
    // A wrong letter near the start makes the file a foreign one, and so does the copy of five
    // bytes, which ends before the loader has read what it needs.
    other[1] = 'q';
    const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + 5);
    struct Case {
        const std::vector<std::uint8_t>* bytes;
        const char* message;
    };
    for (const Case& c : {Case{&v11, "Unknown version of the trace template file!"},
                          Case{&v20, "Unknown version of the trace template file!"},
                          Case{&other, "This is not a trace template file!"},
                          Case{&cut, "This is not a trace template file!"}}) {
        // Emptied in each round, so the count of one below belongs to this case alone.
        boxes.clear();
        plat::MemoryStream in(*c.bytes);
        plat::Archive ar(in, plat::Archive::Mode::Load);
        EXPECT_FALSE(doc->SerializeTemplate(ar));
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(columns(), before) << "the columns stay";
    }
    boxes.clear();
    // The unchanged bytes must still load after the refusals, which shows that the alterations
    // caused them and that no refusal left a lasting state.
    plat::MemoryStream in(bytes);
    plat::Archive ar(in, plat::Archive::Mode::Load);
    EXPECT_TRUE(doc->SerializeTemplate(ar));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(columns(), before);
}

TEST_F(SerialTraceWindow, ClosingDuringASaveWaitsForItsEnd)
{
    HoldSaves();
    CSerialTraceDoc* doc = OpenGolden("closing.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    CSerialTrace& trace = doc->GetTrace();
    // Packets are counted from 0, so 9 packets give a last index of 8, and the save covers 0 to 8.
    const std::uint32_t last = trace.GetTraceInfo().packetCount - 1;
    auto startSave = [&] {
        // Reset before each save; an outcome left over from the previous one would end the new job
        // at once.
        saveOutcome = 0;
        return trace.SaveAs(env.Path("copy.str"), 0, last, true, 1, true, false, {}, false, {});
    };
    // A failed save: the first close waits, the second asks, No keeps the save.
    ASSERT_TRUE(startSave());
    ASSERT_TRUE(trace.IsSaving());
    // Cleared here so that the modified flag seen after the failed save can only have been set
    // again since.
    doc->SetModifiedFlag(false);
    doc->GetCloseRules().SaveStarted(true);
    // With a save running this close only marks the document as pending, so doc, view and trace
    // can still be used below.
    doc->OnCloseDocument();
    ASSERT_EQ(SerialDocs().size(), 1u);
    EXPECT_TRUE(view->IsSaveInProgress());
    EXPECT_FALSE(view->isEnabled());
    EXPECT_TRUE(doc->IsClosePending());
    boxes.clear();
    // The answer must be in place before the second close, which asks its question at once.
    answer = uikit::IDNO;
    doc->OnCloseDocument();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, CSerialTraceCloseRules::kCancelSaveQuestion);
    EXPECT_TRUE(trace.IsSaving()) << "No changes nothing";
    saveOutcome = WM_TRACE_SAVE_FAILED;
    // The held job posts its note when it sees the outcome, and the view is freed once that
    // message is handled, so the test has to wait for it.
    ASSERT_TRUE(WaitFor([&] { return !view->IsSaveInProgress(); }));
    ASSERT_EQ(SerialDocs().size(), 1u) << "a failed save keeps the document open";
    EXPECT_TRUE(doc->IsModified()) << "with its changes";
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(doc->IsClosePending());
    // A save that succeeds closes the document it was asked to close.
    ASSERT_TRUE(WaitFor([&] { return !trace.IsSaving(); }));
    // The wait above comes first because a job posts its note from inside Run: the view can be
    // free again while the trace still counts as saving.
    ASSERT_TRUE(startSave());
    doc->OnCloseDocument();
    EXPECT_TRUE(view->IsSaveInProgress());
    saveOutcome = WM_TRACE_SAVE_DONE;
    // Only the list of documents is asked here, since doc, view and trace are gone once the close
    // has gone through.
    EXPECT_TRUE(WaitFor([&] { return SerialDocs().empty(); }));
}

TEST_F(SerialTraceWindow, ProcessingProgressWhileTheUploadWaits)
{
    qbtest::RegisterBusModels();
    ASSERT_TRUE(Start({}));
    uikit::DocTemplate* traces = app->GetDocTemplate(res::IDR_SERIAL_TRACE);
    ASSERT_NE(traces, nullptr);
    // The document opens before there is a trace, so its view stays in the waiting state for the
    // whole test and each progress reply can be seen.
    CSerialTraceDoc* doc = CSerialTraceDoc::OpenForDownload(*traces);
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsWaiting());
    EXPECT_FALSE(view->IsProgressVisible()) << "hidden until the first progress";
    EXPECT_EQ(view->MarkerButton(0)->isVisibleTo(view), false) << "only the progress bar while waiting";
    // The length is passed separately from the four words, so a case can announce a payload that
    // does not fit its content.
    auto progress = [doc](std::uint32_t kind, std::uint32_t done, std::uint32_t total, std::uint32_t length) {
        const std::uint32_t words[4] = {kind, done, total, 0};
        return doc->OnDeviceMessage(new CMessage(105, 4, length, words));
    };
    struct Case {
        std::uint32_t kind, done, total, length;
        const char* title;
        int position;
    };
    // The order matters: the two ignored replies are recognised by the 25% the first one left (50
    // of 200). The last case goes from 100% back to 5% (10 of 200), so the progress may also fall.
    const Case cases[] = {
        {4, 50, 200, 12, "Processing Trace: 25%", 25},
        {4, 50, 200, 11, "Processing Trace: 25%", 25},   // another payload: ignored
        {3, 150, 200, 12, "Processing Trace: 25%", 25},  // another kind: ignored
        {4, 0, 0, 12, "Processing Trace: 100%", 100},    // a total of 0 counts as done
        {4, 10, 200, 12, "Processing Trace: 5%", 5},
    };
    for (const Case& c : cases) {
        // An ignored reply is still reported as taken, so the result alone does not tell whether
        // it was used.
        EXPECT_TRUE(progress(c.kind, c.done, c.total, c.length)) << c.title;
        EXPECT_EQ(doc->GetTitle(), c.title);
        EXPECT_TRUE(view->IsProgressVisible());
        EXPECT_EQ(view->GetProgressPosition(), c.position);
    }
    // While a save runs the title carries the wait note.
    view->SetSaveInProgress(true);
    // 100 of 200 gives 50%, and the title is built anew with the note, so progress during a save
    // does not wipe the note out.
    EXPECT_TRUE(progress(4, 100, 200, 12));
    EXPECT_EQ(doc->GetTitle(), std::string("Processing Trace: 50%") + CSerialTraceCloseRules::kSaveWaitNote);
    view->SetSaveInProgress(false);
}

// Ctrl+Shift+C verifies the whole trace on a worker and logs what it finds:
// the golden trace's wrong CRCs and its out-of-order downstream TLP, with
// the two summaries; the status bar progress is hidden at the end.
TEST_F(SerialTraceWindow, CtrlShiftCLogsTheVerificationOfTheWholeTrace)
{
    CSerialTraceDoc* doc = OpenGolden("verify.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    auto* log = dynamic_cast<CStatusLog*>(Frame()->GetStatusLog());
    ASSERT_NE(log, nullptr);
    // The log already has lines from the start of the program; cutting off this length later
    // leaves only what the verification wrote.
    const std::string before = log->toPlainText().toStdString();
    bool pressed = false;
    // The shortcut is found by its key and its signal is called directly, so the test does not
    // depend on the window having the keyboard focus.
    for (QShortcut* s : view->findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C))
            pressed = QMetaObject::invokeMethod(s, "activated");
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(view->IsVerifying());
    // Checked while the first run is still going: the second request must be refused, not queued.
    EXPECT_FALSE(view->Verify(0, -1, true, true)) << "one verification at a time";
    ASSERT_TRUE(WaitFor([&] { return !view->IsVerifying(); }));
    const std::string text = log->toPlainText().toStdString().substr(before.size());
    const char* expected[] = {"CRC error in packet -2", "CRC error in packet -1", "CRC error in packet 1",
                              "Sequence Number error in packet 2", "CRC error in packet 4",
                              "--- 4 CRC errors in trace ---", "--- 1 Sequence Number errors in trace ---"};
    std::size_t at = 0;
    // Each search starts where the previous line was found, so the lines must come in this order.
    // The totals agree with them: CRC errors in packets -2, -1, 1 and 4 make four, and packet 2
    // has the one sequence error.
    for (const char* line : expected) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("No CRC errors"), std::string::npos);
}

// "Trace &Verification..." opens the check dialog modally on the whole trace as lines (-4 .. 4), both checks chosen.
TEST_F(SerialTraceWindow, TraceVerificationOpensTheCheckDialogOnTheWholeTrace)
{
    CSerialTraceDoc* doc = OpenGolden("check.str");
    ASSERT_NE(doc, nullptr);
    CSerialTraceView* view = doc->GetSerialTraceView();
    ASSERT_TRUE(WaitFor([&] { return view->AreDisplaysReady(); }));
    std::string from, to;
    bool both = false;
    // The command below does not return while the dialog is open, so the look at the dialog is
    // queued beforehand and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        CTraceCheckDlg* dlg = view->GetCheckDialog();
        // Without a dialog the texts stay empty and the expectations after the command fail.
        if (!dlg)
            return;
        from = dlg->FromEdit()->text().toStdString();
        to = dlg->ToEdit()->text().toStdString();
        both = dlg->ModeButton(2)->isChecked();
        // Ends the modal loop; the command cannot return before this.
        dlg->reject();
    });
    ASSERT_TRUE(view->OnCmdMsg(CSerialTraceView::kTraceVerificationCommand));
    // Lines are counted from the trigger: with 9 packets and the trigger at 4, the first is 0 - 4
    // = -4 and the last 8 - 4 = 4.
    EXPECT_EQ(from, "-4");
    EXPECT_EQ(to, "4");
    EXPECT_TRUE(both);
    // The view must not keep a pointer to the dialog once it has closed.
    EXPECT_EQ(view->GetCheckDialog(), nullptr);
}

} // namespace
