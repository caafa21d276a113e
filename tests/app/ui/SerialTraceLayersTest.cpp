// The serial trace view's layer commands, Synchronize Views, its keys and
// the split completion walk on a worker, wired: File > Open of the golden
// trace, then the commands through the main frame (and the keys pressed on
// the display): Packet, Split and Link Transactions switch to the packet
// display and its layer with their checks, bookmark sets and the class
// filter reset; Synchronize Views toggles every window of the document
// (Window > New Window) and passes the top row on as a packet; the keys
// reach the view's and the frame's commands; a long split completion walk
// shows progress and Escape stops it.

#include "app/ui/SerialTraceWindowFixture.h"

#include "search/ui/CSearchPropSheet.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "grid/ui/CPCGrid.h"
#include "uikit/MdiChildFrame.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QMdiArea>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace {

class SerialViewLayers : public qbtest::SerialTraceWindowFixture {
protected:
    // The golden trace stored in a display and layer.
    CSerialTraceView* Open(std::uint8_t viewType, std::uint8_t layer)
    {
        qbtest::RegisterBusModels();
        qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
        golden.viewType = viewType;
        golden.layerType = layer;
        const std::string path = env.Path("layers.str");
        EXPECT_TRUE(qbtest::WriteGoldenBytes(path, qbtest::GoldenSerialFileBytes(golden)));
        if (!Start({}) || !OpenByFileMenu(path) || Docs().size() != 1)
            return nullptr;
        CSerialTraceView* view = Docs()[0]->GetSerialTraceView();
        return view && WaitFor([&] { return view->AreDisplaysReady(); }) && Built(view) ? view : nullptr;
    }
    static bool Built(CSerialTraceView* v)
    {
        return WaitFor([v] { return !v->GetPacketCtrl()->IsBuilding(); });
    }
    // The window of the view active (the offscreen platform loses it now and then).
    void Activate(CSerialTraceView* view)
    {
        Frame()->activateWindow();
        Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(view));
    }
    bool Run(CSerialTraceView* view, res::Id id)
    {
        Activate(view);
        return Frame()->ExecuteCommand(id);
    }
    uikit::CmdUI Query(CSerialTraceView* view, res::Id id)
    {
        Activate(view);
        return Frame()->QueryCommand(id);
    }
    // Window > New Window on the view's document.
    CSerialTraceView* NewWindow(CSerialTraceView* of)
    {
        const std::size_t before = of->GetDocument()->Views().size();
        if (!Query(of, res::ID_WINDOW_NEW).enabled || !Run(of, res::ID_WINDOW_NEW) ||
            of->GetDocument()->Views().size() != before + 1)
            return nullptr;
        auto* view = dynamic_cast<CSerialTraceView*>(of->GetDocument()->Views().back());
        return view && WaitFor([&] { return view->AreDisplaysReady(); }) && Built(view) ? view : nullptr;
    }
    static std::vector<std::uint32_t> Set(CSerialTraceView* view, int set)
    {
        std::vector<std::uint32_t> list;
        std::map<std::uint32_t, std::string> texts;
        dynamic_cast<CSerialTraceDoc*>(view->GetDocument())->GetTrace().GetBookmarks(std::uint32_t(set), list, texts);
        return list;
    }
    static std::vector<std::uint32_t> Shown(CSerialTraceView* view)
    {
        std::vector<std::uint32_t> rows;
        for (const auto& [row, text] : view->GetPacketCtrl()->GetBookmarks())
            rows.push_back(std::uint32_t(row));
        return rows;
    }
    static std::int64_t TopPacket(CSerialTraceView* v)
    {
        return v->GetViewType() == CSerialTraceView::kPacketView
                   ? v->GetPacketCtrl()->RowToPacketIndex(v->GetPacketCtrl()->Info()->firstRow)
                   : v->GetGridSource()->RowToPacketIndex(v->GetGrid()->GetTopRow());
    }
};

// The checks of the layer and display commands as one text: the three
// layers (Packet, Split, Link), then the displays (Packet, Data, Lane).
std::string Checks(const std::function<uikit::CmdUI(res::Id)>& query)
{
    std::string s;
    for (unsigned id : {CSerialTraceView::kPacketLayerCommand, CSerialTraceView::kSplitLayerCommand,
                        CSerialTraceView::kLinkLayerCommand, CSerialTraceView::kPacketDisplayCommand,
                        CSerialTraceView::kDataDisplayCommand, CSerialTraceView::kLaneDisplayCommand}) {
        const uikit::CmdUI ui = query(res::Id(id));
        s += ui.enabled ? (ui.checked ? "C" : "e") : "-";
    }
    return s;
}

TEST_F(SerialViewLayers, LayerCommandsSwitchToThePacketDisplayAndItsLayerWithChecksBookmarksAndTheFilterReset)
{
    CSerialTraceView* view = Open(CSerialTraceView::kDataView, 0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    const auto query = [&](res::Id id) { return Query(view, id); };
    ASSERT_EQ(Checks(query), "eeeeCe") << "the data display: no layer checked";
    struct Step {
        int fromDisplay;     // the display the command is given in
        unsigned command;
        int layer;           // the packet display's layer after it
        int set;             // the bookmark set it then shows
        const char* checks;
    };
    const Step steps[] = {
        {CSerialTraceView::kDataView, CSerialTraceView::kLinkLayerCommand, 2, 0, "eeCCee"},
        {CSerialTraceView::kPacketView, CSerialTraceView::kSplitLayerCommand, 1, 2, "eCeCee"},
        {CSerialTraceView::kPacketView, CSerialTraceView::kPacketLayerCommand, 0, 1, "CeeCee"},
        {CSerialTraceView::kLaneView, CSerialTraceView::kSplitLayerCommand, 1, 2, "eCeCee"},
        {CSerialTraceView::kDataView, CSerialTraceView::kPacketLayerCommand, 0, 1, "CeeCee"},
        {CSerialTraceView::kPacketView, CSerialTraceView::kLinkLayerCommand, 2, 0, "eeCCee"},
    };
    // Something in every set, so that each layer shows its own.
    auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument());
    doc->GetTrace().AddBookmark(1, 3, nullptr);
    doc->GetTrace().AddBookmark(2, 1, nullptr);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        const unsigned displays[] = {0, CSerialTraceView::kPacketDisplayCommand, 0,
                                     CSerialTraceView::kDataDisplayCommand, CSerialTraceView::kLaneDisplayCommand};
        if (view->GetViewType() != s.fromDisplay) {
            ASSERT_TRUE(Run(view, res::Id(displays[s.fromDisplay])));
        }
        ASSERT_EQ(view->GetViewType(), s.fromDisplay);
        if (s.fromDisplay == CSerialTraceView::kPacketView) {
            // A class hidden before: the layer shows every class again.
            ASSERT_TRUE(Built(view));
            ASSERT_TRUE(Run(view, res::Id(CSerialTraceView::kHideTlpCommand)));
            ASSERT_FALSE(view->IsClassShown(serialfilter::kTlp));
        }
        const std::size_t swaps = ctrl->GetBuildsSwapped();
        ASSERT_TRUE(Run(view, res::Id(s.command)));
        EXPECT_EQ(view->GetViewType(), CSerialTraceView::kPacketView);
        EXPECT_EQ(view->GetViewOption(), s.layer);
        ASSERT_TRUE(WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }));
        EXPECT_EQ(ctrl->GetLayer(), s.layer);
        EXPECT_EQ(Checks(query), s.checks);
        EXPECT_EQ(view->ActiveBookmarkSet(), s.set);
        EXPECT_EQ(Shown(view), Set(view, s.set)) << "the layer's bookmark set";
        EXPECT_FALSE(Set(view, s.set).empty());
        EXPECT_TRUE(view->IsClassShown(serialfilter::kTlp));
        EXPECT_FALSE(Query(view, res::Id(CSerialTraceView::kHideTlpCommand)).checked);
        // Every row of the layer is there again (none hidden by the filter).
        EXPECT_FALSE(ctrl->IsFoundPacket(2));
        EXPECT_EQ(ctrl->PacketIndexToRow(2) >= 0, true);
        EXPECT_GT(ctrl->GetRowCount(), 0);
    }
    // The layer in use again: nothing is built anew.
    const std::size_t swaps = ctrl->GetBuildsSwapped();
    ASSERT_TRUE(Run(view, res::Id(CSerialTraceView::kLinkLayerCommand)));
    for (int turn = 0; turn < 5; ++turn)
        qbtest::PumpEvents(20);
    EXPECT_FALSE(ctrl->IsBuilding());
    EXPECT_EQ(ctrl->GetBuildsSwapped(), swaps);
}

TEST_F(SerialViewLayers, SynchronizeViewsTogglesEveryWindowAndPassesTheTopRowOnThroughTheLayer)
{
    CSerialTraceView* a = Open(CSerialTraceView::kPacketView, 2);   // the link layer
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = NewWindow(a);   // the packet layer
    ASSERT_NE(b, nullptr);
    CSerialTraceView* c = NewWindow(a);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(Run(c, CSerialTraceView::kLaneDisplayCommand));
    ASSERT_EQ(b->GetViewOption(), 0);
    // Small windows: a few rows each, so the top rows can move.
    for (CSerialTraceView* v : {a, b, c}) {
        uikit::MdiChildFrame::FrameOf(v)->resize(500, 150);
        QApplication::processEvents();
    }
    CTracePacketCtrl* link = a->GetPacketCtrl();
    ASSERT_TRUE(WaitFor([&] { return a->IsSynchronized() && b->IsSynchronized() && c->IsSynchronized(); }));
    EXPECT_TRUE(Query(a, res::Id(CSerialTraceView::kSynchronizeCommand)).checked);
    EXPECT_TRUE(Query(a, res::Id(CSerialTraceView::kSynchronizeCommand)).enabled);
    // Link-layer rows whose packet is not their row number, as top rows.
    std::vector<std::int32_t> tops;
    for (std::int32_t r = 1; r < link->GetRowCount(); ++r)
        if (link->GetLineHeight(r) > 0 && link->RowToPacketIndex(r) >= 0 && link->RowToPacketIndex(r) != r)
            tops.push_back(r);
    ASSERT_GE(tops.size(), 2u);
    const auto expectFollowing = [&](const char* what) {
        SCOPED_TRACE(what);
        const std::int64_t packet = TopPacket(a);
        ASSERT_GE(packet, 0);
        EXPECT_EQ(b->GetPacketCtrl()->Info()->firstRow, b->GetPacketCtrl()->PacketIndexToRow(packet));
        EXPECT_EQ(c->GetGrid()->GetTopRow(), c->GetGridSource()->PacketToRow(packet, false, CSerialTraceView::kLaneView));
    };
    // Synchronised: scrolling the link layer scrolls the others.
    link->SetFirstRow(tops[0]);
    ASSERT_EQ(link->Info()->firstRow, tops[0]);
    expectFollowing("scrolled while synchronised");
    // Off in every window; a scroll moves nobody else.
    ASSERT_TRUE(Run(a, res::Id(CSerialTraceView::kSynchronizeCommand)));
    EXPECT_FALSE(a->IsSynchronized());
    EXPECT_FALSE(b->IsSynchronized());
    EXPECT_FALSE(c->IsSynchronized());
    EXPECT_FALSE(Query(b, res::Id(CSerialTraceView::kSynchronizeCommand)).checked);
    const std::int32_t bTop = b->GetPacketCtrl()->Info()->firstRow;
    const std::int32_t cTop = c->GetGrid()->GetTopRow();
    link->SetFirstRow(tops[1]);
    ASSERT_EQ(link->Info()->firstRow, tops[1]);
    EXPECT_EQ(b->GetPacketCtrl()->Info()->firstRow, bTop);
    EXPECT_EQ(c->GetGrid()->GetTopRow(), cTop);
    c->GetGrid()->SetTopRow(cTop + 3);
    EXPECT_EQ(link->Info()->firstRow, tops[1]) << "the lane display does not scroll the others either";
    // On again from the first window: its top row's packet becomes the others' top.
    ASSERT_TRUE(Run(a, res::Id(CSerialTraceView::kSynchronizeCommand)));
    EXPECT_TRUE(a->IsSynchronized());
    EXPECT_TRUE(b->IsSynchronized());
    EXPECT_TRUE(c->IsSynchronized());
    EXPECT_EQ(link->Info()->firstRow, tops[1]) << "the first window stays";
    expectFollowing("switched on");
    // And from the packet layer: its packet becomes the link layer's top row.
    CTracePacketCtrl* packets = b->GetPacketCtrl();
    std::int32_t packetTop = -1;
    for (std::int32_t r : tops) {
        const auto p = static_cast<std::int32_t>(link->RowToPacketIndex(r));
        if (link->PacketIndexToRow(p) != p && p != packets->Info()->firstRow)
            packetTop = p;
    }
    ASSERT_GE(packetTop, 0);
    packets->SetFirstRow(packetTop);
    ASSERT_EQ(packets->Info()->firstRow, packetTop);
    EXPECT_EQ(link->Info()->firstRow, link->PacketIndexToRow(packetTop));
    EXPECT_NE(link->Info()->firstRow, packetTop) << "a link-layer row of its own";
}

TEST_F(SerialViewLayers, TheWindowsKeysReachTheViewsAndTheFramesCommands)
{
    CSerialTraceView* view = Open(CSerialTraceView::kPacketView, 0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    const std::int64_t last = ctrl->GetRowCount() - 1;
    ASSERT_EQ(last, 8);
    struct Key {
        std::int32_t from;        // current row before (-1 as it is)
        QKeySequence key;
        std::int32_t row;         // current row after (-1 not looked at)
        int marker;               // active marker after (-1 not looked at)
        int zoom;                 // zoom after (0 not looked at)
        const char* box;          // message box shown ("" none)
    };
    const Key keys[] = {
        {3, QKeySequence(Qt::CTRL | Qt::Key_End), 8, -1, 0, ""},
        {-1, QKeySequence(Qt::CTRL | Qt::Key_Home), 0, -1, 0, ""},
        {-1, QKeySequence(Qt::CTRL | Qt::Key_T), 4, -1, 0, ""},
        {-1, QKeySequence(Qt::Key_Y), -1, 1, 0, ""},
        {-1, QKeySequence(Qt::SHIFT | Qt::Key_Z), -1, 2, 0, ""},
        {-1, QKeySequence(Qt::Key_X), -1, 0, 0, ""},
        {-1, QKeySequence(Qt::Key_Plus), -1, -1, 120, ""},
        {-1, QKeySequence(Qt::Key_Minus), -1, -1, 100, ""},
        {2, QKeySequence(Qt::Key_S), 4, -1, 0, ""},                 // the read's completion
        {-1, QKeySequence(Qt::SHIFT | Qt::Key_S), 2, -1, 0, ""},    // back to its request
        {6, QKeySequence(Qt::Key_S), 6, -1, 0, "No next split completion!"},
        {5, QKeySequence(Qt::CTRL | Qt::Key_F2), 5, -1, 0, ""},     // a bookmark on row 5
        {0, QKeySequence(Qt::Key_F2), 5, -1, 0, ""},
        {6, QKeySequence(Qt::SHIFT | Qt::Key_F2), 5, -1, 0, ""},
        {-1, QKeySequence(Qt::Key_Tab), 5, -1, 0, ""},              // edges: parallel buses only, disabled
        {-1, QKeySequence(Qt::Key_F3), 5, -1, 0, "No Search Pattern Defined!"},
        {-1, QKeySequence(Qt::SHIFT | Qt::Key_F3), 5, -1, 0, "No Search Pattern Defined!"},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key.toString().toStdString());
        Activate(view);
        // A zoom rebuilds the rows on the worker: each key finds them built.
        ASSERT_TRUE(Built(view));
        if (k.from >= 0)
            ctrl->MoveToRow(k.from);
        boxes.clear();
        ctrl->GridWindow()->setFocus();
        QTest::keySequence(ctrl->GridWindow(), k.key);
        QApplication::processEvents();
        if (k.row >= 0) {
            EXPECT_EQ(ctrl->Info()->currentRow, k.row);
        }
        if (k.marker >= 0) {
            EXPECT_EQ(view->GetActiveMarker(), k.marker);
        }
        if (k.zoom) {
            EXPECT_EQ(view->GetZoom(), k.zoom);
        }
        if (*k.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, k.box);
        } else {
            EXPECT_TRUE(boxes.empty()) << boxes[0].text;
        }
    }
    EXPECT_EQ(Shown(view), std::vector<std::uint32_t>{5}) << "Ctrl+F2 toggled the bookmark";
    // Ctrl+L opens the jump dialog, Ctrl+F the frame's search sheet for this view.
    dialogs.clear();
    Activate(view);
    QTest::keySequence(ctrl->GridWindow(), QKeySequence(Qt::CTRL | Qt::Key_L));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0], "CJumpLineTimeDlg");
    ASSERT_EQ(Frame()->GetSearchSheet(), nullptr);
    Activate(view);
    QTest::keySequence(ctrl->GridWindow(), QKeySequence(Qt::CTRL | Qt::Key_F));
    ASSERT_TRUE(WaitFor([&] { return Frame()->GetSearchSheet() != nullptr; }));
    // (closed before the window: a sheet still bound to a closing serial
    // window reads the window after its end)
    Frame()->GetSearchSheet()->close();
    EXPECT_TRUE(WaitFor([&] { return Frame()->GetSearchSheet() == nullptr; }));
}

// Slows the view's split completion reads down for one test.
class SlowSplitReads {
public:
    explicit SlowSplitReads(std::chrono::milliseconds perRead)
    {
        previous_ = CSerialTraceView::SetSplitReaderWrapper([this, perRead](serialview::SplitReader read) {
            return [this, perRead, read = std::move(read)](std::int64_t p) {
                ++reads;
                std::this_thread::sleep_for(perRead);
                return read(p);
            };
        });
    }
    ~SlowSplitReads() { CSerialTraceView::SetSplitReaderWrapper(std::move(previous_)); }
    std::atomic<int> reads{0};

private:
    CSerialTraceView::SplitReaderWrapper previous_;
};

TEST_F(SerialViewLayers, ALongSplitCompletionWalkShowsProgressAndEscapeStopsItWhereItWas)
{
    CSerialTraceView* view = Open(CSerialTraceView::kPacketView, 0);
    ASSERT_NE(view, nullptr);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    SlowSplitReads slow(std::chrono::milliseconds(250));   // 4 reads from row 5: a second
    const QString text = QStringLiteral("Searching for the next split completion...");
    struct Case {
        bool escape;
        const char* box;
    };
    for (const Case& c : {Case{true, ""}, Case{false, "No next split completion!"}}) {
        SCOPED_TRACE(c.escape);
        Activate(view);
        ctrl->MoveToRow(5);
        boxes.clear();
        slow.reads = 0;
        // The event loop keeps turning during the walk: the progress shows
        // and, when asked, gets an Escape.
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p && p->isVisible() && p->labelText() == text) {
                    if (!seen && c.escape)
                        QTest::keyClick(p, Qt::Key_Escape);
                    seen = true;
                }
        });
        poll.start();
        ASSERT_TRUE(Run(view, res::ID_TRACE_NEXT_SPLIT));
        poll.stop();
        EXPECT_TRUE(seen) << "the progress of the walk";
        EXPECT_EQ(ctrl->Info()->currentRow, 5);
        // Packet 5 and the three after it; Escape ends the walk early.
        if (c.escape) {
            EXPECT_LT(slow.reads.load(), 4);
        } else {
            EXPECT_EQ(slow.reads.load(), 4);
        }
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.empty()) << "stopped: no message, nothing moves";
        }
    }
}

// The program closes the trace windows (a board change, a disconnect, a new
// run) from a timer while a worker of the view runs behind its modal
// dialog: the worker stops before the trace goes, and the dialog's loop
// ends without touching the gone view (AddressSanitizer watches).
class SerialViewClosedWhileWorking : public SerialViewLayers {
protected:
    // Runs the command, then closes the trace windows from a timer once its
    // dialog shows (a check started first in the check dialog).
    void CloseWhileRunning(res::Id command)
    {
        CSerialTraceView* view = Open(CSerialTraceView::kPacketView, 0);
        ASSERT_NE(view, nullptr);
        SlowSplitReads slow(std::chrono::milliseconds(250));   // 4 reads from row 5: a second
        view->GetPacketCtrl()->MoveToRow(5);
        bool closed = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (closed)
                return;
            CTraceCheckDlg* check = view->GetCheckDialog();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || (!qobject_cast<QProgressDialog*>(w) && w != check))
                    continue;
                if (check)
                    check->StartCheck();
                closed = true;
                // The window closes (as File > Close does) while the dialog works.
                while (!Docs().empty())
                    Docs().back()->OnCloseDocument();
                return;
            }
        });
        poll.start();
        const auto started = std::chrono::steady_clock::now();
        Run(view, command);
        poll.stop();
        EXPECT_TRUE(closed) << "the dialog showed";
        EXPECT_TRUE(Docs().empty());
        if (command == res::ID_TRACE_NEXT_SPLIT) {
            EXPECT_LT(slow.reads.load(), 4) << "the walk is cut short, not waited out";
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
};

// The program closes the trace windows (a board change, a disconnect, a new
// run) while a worker of the view runs behind its modal dialog: the worker
// stops before the trace goes, and the dialog's loop ends without touching
// the gone view (AddressSanitizer watches).
TEST_F(SerialViewClosedWhileWorking, ASplitCompletionWalk)
{
    CloseWhileRunning(res::ID_TRACE_NEXT_SPLIT);
}

TEST_F(SerialViewClosedWhileWorking, TheTraceCheckDialog)
{
    CloseWhileRunning(res::Id(CSerialTraceView::kTraceVerificationCommand));
}

} // namespace

namespace {

TEST_F(SerialViewLayers, NewWindowWaitsUntilTheWholeSerialTraceIsThere)
{
    CSerialTraceView* file = Open(CSerialTraceView::kPacketView, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Query(file, res::ID_WINDOW_NEW).enabled) << "a trace from a file, loaded";
    // A trace the instrument has not sent yet.
    CSerialTraceDoc* waiting = CSerialTraceDoc::OpenForDownload(*app->GetDocTemplate(res::IDR_SERIAL_TRACE));
    ASSERT_NE(waiting, nullptr);
    CSerialTraceView* view = waiting->GetSerialTraceView();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(waiting->GetTrace().IsComplete());
    const uikit::CmdUI ui = Query(view, res::ID_WINDOW_NEW);
    EXPECT_FALSE(ui.enabled);
    EXPECT_FALSE(Run(view, res::ID_WINDOW_NEW));
    EXPECT_EQ(waiting->Views().size(), 1u);
    EXPECT_TRUE(Query(file, res::ID_WINDOW_NEW).enabled);
}

} // namespace

namespace {

TEST_F(SerialViewLayers, ASynchronisedDataDisplayMovesAndScrollsThePacketDisplayOfAnotherWindow)
{
    // 3000 memory writes, each a data row; stored in the data display.
    qbtest::RegisterBusModels();
    const std::string path = env.Path("big.str");
    ASSERT_TRUE(qbtest::WriteBigSerialTraceFile(path, 3000, 1024, true));
    ASSERT_TRUE(Start({}) && OpenByFileMenu(path) && Docs().size() == 1);
    CSerialTraceView* data = Docs()[0]->GetSerialTraceView();
    ASSERT_TRUE(data && WaitFor([&] { return data->AreDisplaysReady(); }) && Built(data));
    if (data->GetViewType() != CSerialTraceView::kDataView) {
        ASSERT_TRUE(Run(data, CSerialTraceView::kDataDisplayCommand));
    }
    CSerialTraceView* other = NewWindow(data);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetViewType(), CSerialTraceView::kPacketView);
    CTracePacketCtrl* ctrl = other->GetPacketCtrl();
    CSerialTraceGrid* grid = data->GetGrid();
    ASSERT_GT(grid->GetNumberRows(), 2000);
    // A row change moves, a top row change scrolls the packet display to the packet.
    grid->GotoRow(1000);   // (the trigger row, current at the start, is 1500)
    const std::int64_t current = data->GetGridSource()->RowToPacketIndex(1000);
    EXPECT_EQ(ctrl->GetCurrentPacket(), current);
    grid->SetTopRow(700);
    ASSERT_EQ(grid->GetTopRow(), 700);
    EXPECT_EQ(ctrl->Info()->firstRow, ctrl->PacketIndexToRow(data->GetGridSource()->RowToPacketIndex(700)));
    EXPECT_EQ(ctrl->GetCurrentPacket(), current) << "a scroll does not move the current row";
    // Not synchronised: neither.
    ASSERT_TRUE(Run(data, res::Id(CSerialTraceView::kSynchronizeCommand)));
    ASSERT_FALSE(other->IsSynchronized());
    grid->GotoRow(2500);
    grid->SetTopRow(2400);
    EXPECT_EQ(ctrl->GetCurrentPacket(), current);
    EXPECT_EQ(ctrl->Info()->firstRow, ctrl->PacketIndexToRow(data->GetGridSource()->RowToPacketIndex(700)));
}

} // namespace
