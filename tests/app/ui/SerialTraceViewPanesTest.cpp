// The serial trace view's compare colours, marker delta texts, time line
// markers and delayed packet details, wired through the program's frame on
// fixture traces opened by File > Open: two traces compared one packet
// apart colour their differing rows in the packet and data displays (line
// or field difference, grey past the other trace's end) and not at all
// when aligned; a row change of the packet display writes the four delta
// fields and the time line markers at once and, 300 ms later, the packet
// details; the data display's grid hands its details and markers to the
// same frame forwarders; a closed view clears the details pane.

#include "app/ui/SerialTraceWindowFixture.h"

#include "grid/CPCCell.h"
#include "support/BusModels.h"
#include "support/GoldenSerialTraceFile.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialMarkerTexts.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "uikit/GridCell.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>

#include <chrono>
#include <set>

namespace {

constexpr grid::PCColor kGrey = 0xC0C0C0;

class SerialTraceViewPanes : public qbtest::SerialTraceWindowFixture {
protected:
    // Opens the fixture trace (data and lane rows of its blocks) stored in
    // the packet display, with the display's default columns (the compare
    // reads rows beyond the first screen's block: the whole trace built).
    CSerialTraceView* Open(const std::string& name)
    {
        CSerialTraceView* view = OpenPacketTrace(name);
        if (!view)
            return nullptr;
        CSerialTraceDoc* doc = Docs().back();
        doc->GetTrace().ResetPacketFields();
        CTracePacketCtrl* ctrl = view->GetPacketCtrl();
        ctrl->LoadColumns();
        const std::size_t swaps = ctrl->GetBuildsSwapped();
        ctrl->Rebuild(0);
        if (!WaitFor([&] { return !ctrl->IsBuilding() && ctrl->GetBuildsSwapped() > swaps; }))
            ADD_FAILURE() << name << ": the packet layer was not built";
        return view;
    }
    struct PacketCell {
        grid::PCColor text = 0, back = 0;
        bool hasBack = false;
    };
    static PacketCell PacketCellOf(CSerialTraceView* view, int col, std::int32_t row)
    {
        grid::CPCCell cell;
        PacketCell out;
        EXPECT_EQ(view->GetPacketCtrl()->GetSource()->GetCell(col, row, &cell), 0) << col << "," << row;
        out.text = cell.GetTextColor();
        out.hasBack = cell.IsPropertySet(grid::CPCCell::kBackColor);
        out.back = cell.GetBackColor();
        return out;
    }
};

TEST_F(SerialTraceViewPanes, ComparedRowsShowLineAndFieldDifferencesInBothDisplays)
{
    CSerialTraceView* a = Open("reference.str");
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = Open("compare.str");
    ASSERT_NE(b, nullptr);
    CTracePacketDataSource* packets = a->GetPacketCtrl()->GetSource();
    const auto& pc = packets->GetColours();
    const std::set<grid::PCColor> distinct = {pc[7], pc[8], pc[9], pc[10], pc[11]};
    ASSERT_EQ(distinct.size(), 5u) << "the five compare and search colours tell apart";
    const std::int32_t rows = a->GetPacketCtrl()->GetRowCount();
    ASSERT_EQ(rows, 9);

    // Aligned at both triggers, the same trace: no compare colour anywhere.
    CSerialTraceView::CompareViews(*a, 0, 0, *b, 0, 0);
    ASSERT_EQ(a->GetCompareOffset(), 0);
    for (std::int32_t r = 0; r < rows; ++r)
        for (int c = 0; c < a->GetPacketCtrl()->GetRowColumnCount(r); ++c) {
            const PacketCell cell = PacketCellOf(a, c, r);
            EXPECT_NE(cell.text, kGrey) << r << "," << c;
            EXPECT_FALSE(cell.hasBack && (cell.back == pc[8] || cell.back == pc[9])) << r << "," << c;
        }

    // The compare one packet after its trigger: packet p meets p + 1.
    CSerialTraceView::CompareViews(*a, 0, 0, *b, 2, 1);
    ASSERT_EQ(a->GetCompareOffset(), 1);
    const CSerialPacketLine& line = packets->Line();
    int fieldDifferences = 0, lineDifferences = 0;
    std::set<std::int32_t> differingRows;
    for (std::int32_t r = 0; r + 1 < rows; ++r) {
        const int columns = a->GetPacketCtrl()->GetRowColumnCount(r);
        ASSERT_GT(columns, 0) << r;
        for (int c = 0; c < columns; ++c) {
            const PacketCell cell = PacketCellOf(a, c, r);
            if (!line.RowDiffers()) {
                EXPECT_FALSE(cell.hasBack && (cell.back == pc[8] || cell.back == pc[9])) << r << "," << c;
                continue;
            }
            differingRows.insert(r);
            const bool equal = line.CompareTexts().at(std::size_t(c)) == line.Texts().at(std::size_t(c));
            ASSERT_TRUE(cell.hasBack) << r << "," << c;
            EXPECT_EQ(cell.back, equal ? pc[8] : pc[9]) << r << "," << c;
            (equal ? lineDifferences : fieldDifferences)++;
        }
    }
    // The Ack (3) meets the CplD, the CplD (4) the Ack, the Ack (5) the MWr: other types.
    for (std::int32_t r : {3, 4, 5})
        EXPECT_TRUE(differingRows.count(r)) << r;
    EXPECT_GT(fieldDifferences, 0);
    EXPECT_GT(lineDifferences, 0) << "the direction arrows of same-direction neighbours agree";
    // The last packet meets none: grey, no difference background.
    for (int c = 0; c < a->GetPacketCtrl()->GetRowColumnCount(rows - 1); ++c) {
        const PacketCell cell = PacketCellOf(a, c, rows - 1);
        EXPECT_EQ(cell.text, kGrey) << c;
        EXPECT_FALSE(cell.hasBack && (cell.back == pc[8] || cell.back == pc[9])) << c;
    }

    // The data display of the compare window (the active one), with the
    // bus model's columns: its CplD's row (packet 4) meets none in the
    // reference (grey), its MWr's row (packet 6) the reference's CplD row.
    ASSERT_EQ(Frame()->ActiveView(), b);
    b->SwitchDisplay(CSerialTraceView::kDataView);
    ASSERT_TRUE(ChooseMenu({"File", "Load Default Template"}));
    CSerialTraceDataSource* source = b->GetGridSource();
    const auto& gc = source->GetColors();
    ASSERT_NE(gc[8], gc[9]);
    ASSERT_EQ(b->GetGrid()->GetNumberRows(), 2);
    ASSERT_EQ(b->GetCompareDataOffset(), -1);
    ASSERT_GT(source->GetNumCols(), 2);
    int dataDifferences = 0, dataEqual = 0;
    for (int c = 1; c < source->GetNumCols(); ++c) {
        uikit::GridCell first;
        ASSERT_EQ(source->GetCell(c, 0, &first), 0) << c;
        EXPECT_EQ(first.GetTextColor(), QColor(0xC0, 0xC0, 0xC0)) << c;
        EXPECT_NE(first.GetBackColor(), gc[8]) << c;
        EXPECT_NE(first.GetBackColor(), gc[9]) << c;
        uikit::GridCell cell;
        ASSERT_EQ(source->GetCell(c, 1, &cell), 0) << c;
        ASSERT_TRUE(source->LineDiffers()) << "the packet numbers differ";
        const bool equal = source->GetCompareLine().at(std::size_t(c)) == source->GetLine().at(std::size_t(c));
        EXPECT_EQ(cell.GetBackColor(), equal ? gc[8] : gc[9]) << c;
        (equal ? dataEqual : dataDifferences)++;
    }
    EXPECT_GT(dataDifferences, 0);
    EXPECT_GT(dataEqual, 0);

    // Unbound (both sides): no colours.
    a->CompareWithDocument(0, 0, nullptr, 0, 0);
    b->CompareWithDocument(0, 0, nullptr, 0, 0);
    a->SwitchDisplay(CSerialTraceView::kPacketView);
    EXPECT_FALSE(packets->Line().IsComparing());
    const PacketCell after = PacketCellOf(a, 0, 0);
    EXPECT_FALSE(after.hasBack && (after.back == pc[8] || after.back == pc[9]));
}

TEST_F(SerialTraceViewPanes, ARowChangeWritesDeltasAndTimeMarkersAtOnceAndDetailsAfter300ms)
{
    CSerialTraceView* view = Open("markers.str");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Frame()->ActiveView(), view);
    CTracePacketCtrl* ctrl = view->GetPacketCtrl();
    ASSERT_EQ(ctrl->GetMarkerRow(1), 4) << "the trigger packet";
    const CMainFrame::SerialPaneInput& pane = Frame()->GetSerialPaneInput();
    const int markersBefore = pane.markerCount;
    const int detailsBefore = pane.detailsCount;
    const std::uint32_t period = ctrl->GetSource()->Line().GetInfo().samplingPeriod;
    ASSERT_NE(ctrl->GetSource()->Line().GetDecodeFlags() & 0x2, 0u) << "times in seconds";

    // X follows the current row to packet 7 (times 1000 + 10 p).
    const auto moved = std::chrono::steady_clock::now();
    ctrl->MoveToRow(7);
    ASSERT_EQ(ctrl->GetMarkerRow(4), 7);
    EXPECT_EQ(view->GetMarkerDeltaText(0).toStdString(), serialgrid::FormatDelta(30, 1, period));
    EXPECT_EQ(view->GetMarkerDeltaLabel(0).toStdString(), "X-T:");
    for (int field = 1; field < 4; ++field)
        EXPECT_EQ(view->GetMarkerDeltaText(field).toStdString(), "-") << field << ": Y and Z are unset";
    EXPECT_EQ(ctrl->FormatMarkerDistance(7, 4, 0), "-30 sym");
    EXPECT_EQ(ctrl->FormatMarkerDistance(-1, 4, 0), "-");
    // The time line markers at once, relative to packet 0.
    EXPECT_EQ(pane.markerCount, markersBefore + 1);
    const std::array<std::int64_t, 5> times = {serialmarkers::kUnsetTime, 40, serialmarkers::kUnsetTime,
                                               serialmarkers::kUnsetTime, 70};
    EXPECT_EQ(pane.markerTimes, times);
    EXPECT_EQ(pane.activeMarker, 4);
    // The details only after the row stayed 300 ms.
    EXPECT_TRUE(ctrl->IsDetailsTimerPending());
    EXPECT_EQ(pane.detailsCount, detailsBefore);
    ASSERT_TRUE(WaitFor([&] { return pane.detailsCount > detailsBefore; }));
    EXPECT_GE(std::chrono::steady_clock::now() - moved, std::chrono::milliseconds(290));
    EXPECT_EQ(pane.detailsCount, detailsBefore + 1);
    EXPECT_EQ(pane.detailsView, view);
    EXPECT_FALSE(pane.detailsHtml.empty());
    EXPECT_FALSE(ctrl->IsDetailsTimerPending());

    // With Y active, a second marker: X-Y and Y-T.
    view->SetActiveMarker(1);
    ctrl->MoveToRow(2);
    ASSERT_EQ(ctrl->GetMarkerRow(3), 2);
    EXPECT_EQ(view->GetMarkerDeltaLabel(0).toStdString(), "Y-T:");
    EXPECT_EQ(view->GetMarkerDeltaText(0).toStdString(), serialgrid::FormatDelta(-20, 1, period));
    EXPECT_EQ(view->GetMarkerDeltaText(1).toStdString(), serialgrid::FormatDelta(50, 1, period)) << "from Y to X";
    EXPECT_EQ(pane.activeMarker, 3);
    EXPECT_EQ(pane.markerTimes[3], 20);

    // The data display's grid uses the same forwarders.
    view->SwitchDisplay(CSerialTraceView::kDataView);
    CSerialTraceGrid* grid = view->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    const int gridMarkers = pane.markerCount;
    const int gridDetails = pane.detailsCount;
    grid->GotoRow(grid->GetCurrentRow() == 0 ? 1 : 0);
    EXPECT_GT(pane.markerCount, gridMarkers);
    ASSERT_TRUE(WaitFor([&] { return pane.detailsCount > gridDetails; }));
    EXPECT_EQ(pane.detailsView, view);

    // Closed: the details pane is cleared.
    Docs().back()->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return Docs().empty(); }));
    EXPECT_EQ(pane.detailsView, nullptr);
    EXPECT_TRUE(pane.detailsHtml.empty());
}

// The packet display moves the compared trace's view with its current row
// (row + the compare offset, kept inside the other display, in whatever
// display that view shows) and its first row (that packet display's), both
// ways; unbound, nothing follows.
TEST_F(SerialTraceViewPanes, APacketDisplayRowChangeMovesTheComparedView)
{
    CSerialTraceView* a = Open("reference.str");
    ASSERT_NE(a, nullptr);
    CSerialTraceView* b = Open("compare.str");
    ASSERT_NE(b, nullptr);
    CTracePacketCtrl* ca = a->GetPacketCtrl();
    CTracePacketCtrl* cb = b->GetPacketCtrl();
    const auto current = [](CTracePacketCtrl* c) { return c->Info()->currentRow; };
    CSerialTraceView::CompareViews(*a, 0, 0, *b, 2, 1);
    ASSERT_EQ(a->GetCompareOffset(), 1);
    ASSERT_EQ(b->GetCompareOffset(), -1);
    ASSERT_EQ(ca->GetRowCount(), 9);
    const struct {
        const char* name;
        bool fromA;
        std::int32_t row;
        std::int32_t other;   // the other display's current row afterwards
    } cases[] = {
        {"a at 3: b at 4", true, 3, 4},
        {"a at 0: b at 1", true, 0, 1},
        {"a at the last row: b kept at its last", true, 8, 8},
        {"b at 6: a at 5", false, 6, 5},
        {"b at 0: a kept at 0", false, 0, 0},
    };
    for (const auto& c : cases) {
        CTracePacketCtrl* from = c.fromA ? ca : cb;
        CTracePacketCtrl* to = c.fromA ? cb : ca;
        // Start elsewhere so that each move is a change.
        from->MoveToRow(c.row == 2 ? 1 : 2);
        from->MoveToRow(c.row);
        ASSERT_EQ(current(from), c.row) << c.name;
        EXPECT_EQ(current(to), c.other) << c.name;
    }
    // The first visible row: the other packet display's, plus the offset.
    cb->SetFirstRow(0);
    ca->SetFirstRow(2);
    if (ca->Info()->firstRow == 2) {
        EXPECT_EQ(cb->Info()->firstRow, std::min<std::int32_t>(3, cb->Info()->maxFirstRow));
    }
    // b in its data display: a's row change moves its grid to the row of packet row + 1.
    b->SwitchDisplay(CSerialTraceView::kDataView);
    ASSERT_EQ(b->GetGrid()->GetNumberRows(), 2);
    // (its two data rows: the CplD, packet 4, and the MWr, packet 6).
    for (std::int32_t row : {5, 3}) {
        ca->MoveToRow(row);
        const std::int64_t want = b->GetGridSource()->PacketToRow(row + 1, false, 5);
        ASSERT_LT(want, 2) << row;
        EXPECT_EQ(b->GetGrid()->GetCurrentRow(), want) << row;
    }
    b->SwitchDisplay(CSerialTraceView::kPacketView);
    // Unbound: nothing follows.
    a->CompareWithDocument(0, 0, nullptr, 0, 0);
    b->CompareWithDocument(0, 0, nullptr, 0, 0);
    cb->MoveToRow(2);
    ca->MoveToRow(6);
    EXPECT_EQ(current(cb), 2);
}

// The packet distribution bar: the upload's end and each activation bind it
// to the view with the trace's packet count and time span (the first
// packet's start: its time less its symbol times, to the last packet's
// time), with the active display's time-units flag and the absolute-time
// zero (the trigger time) from that start; a closing view detaches it.
TEST_F(SerialTraceViewPanes, TheTimeBarIsBoundOnActivationAndFollowsTheDisplaysTimeUnits)
{
    CSerialTraceView* a = Open("first.str");
    ASSERT_NE(a, nullptr);
    const CMainFrame::SerialPaneInput& pane = Frame()->GetSerialPaneInput();
    const qbtest::GoldenSerialTrace golden = qbtest::MakeGoldenSerialTrace(30);
    const std::int64_t start = 1000 - std::int64_t((golden.packets[0].symbols.size() + 3) / 4);
    ASSERT_TRUE(WaitFor([&] { return pane.timeView == a; }));
    EXPECT_EQ(pane.timePackets, 9u);
    EXPECT_EQ(pane.timeSpanStart, start);
    EXPECT_EQ(pane.timeSpanEnd, 1080) << "the last packet's time";
    EXPECT_EQ(pane.timeDecodeFlag, 1) << "times in seconds";
    const SerialTraceInfo_T info = a->GetPacketCtrl()->GetSource()->Line().GetInfo();
    const std::int64_t trigger = std::int64_t(info.triggerTimeLow) | (std::int64_t(info.triggerTimeHigh & 0xFFFF) << 32);
    EXPECT_EQ(pane.timeZero, trigger - start);

    // A second window: its activation binds the bar to it.
    CSerialTraceView* b = Open("second.str");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane.timeView == b; }));
    // The data display without time units: the flag follows the active display.
    b->SwitchDisplay(CSerialTraceView::kDataView);
    b->GetGrid()->SetDecodeFlags(0, serialgrid::kDecodeTimeUnits);
    const int decodeCount = pane.timeDecodeCount;
    b->UpdateTimeBar();
    EXPECT_EQ(pane.timeDecodeCount, decodeCount + 1);
    EXPECT_EQ(pane.timeDecodeFlag, 0);
    b->SwitchDisplay(CSerialTraceView::kPacketView);
    b->UpdateTimeBar();
    EXPECT_EQ(pane.timeDecodeFlag, 1);

    // Activating the first window binds the bar to it again, then the second.
    for (CSerialTraceView* v : {a, b}) {
        Frame()->MdiArea()->setActiveSubWindow(uikit::MdiChildFrame::FrameOf(v));
        ASSERT_TRUE(WaitFor([&] { return pane.timeView == v; })) << (v == a ? "a" : "b");
        EXPECT_EQ(pane.timeSpanStart, start);
    }
    // Closing the bound window detaches the bar (a view it does not show changes nothing).
    Frame()->RemovePacketTimeTrace(a);
    EXPECT_EQ(pane.timeView, b);
    const int binds = pane.timeTraceCount;
    Docs().back()->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return Docs().size() == 1; }));
    EXPECT_NE(pane.timeView, b);
    EXPECT_TRUE(pane.timeView == nullptr || (pane.timeView == a && pane.timeTraceCount > binds))
        << "detached, or bound again by the remaining window's activation";
    // The last window closed: nothing is bound.
    ASSERT_TRUE(WaitFor([&] { return pane.timeView == a; }));
    Docs().back()->OnCloseDocument();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(WaitFor([&] { return Docs().empty(); }));
    EXPECT_EQ(pane.timeView, nullptr);
    EXPECT_EQ(pane.timePackets, 0u);
}

} // namespace
