// The serial trace view's compare with a second serial trace, the results
// of its searches, and the packet class filter (a search hiding its matches).
#include "trace/serial/ui/CSerialTraceView.h"

#include "appbase/FrameServices.h"
#include "resources/ResourceIds.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialClassFilter.h"
#include "trace/TraceFindFeedback.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "trace/serial/SerialTraceCompare.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "uikit/MessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <array>

#include <chrono>
#include <thread>

namespace {

// Binds this view to a second serial trace, sends compare and class filter searches to the trace,
// and puts their results on the active display. CompareWithDocument works out the offsets between
// the traces and hands them to the grid, its data source and the packet display; EndCompare undoes
// this on both sides. Before a search, SetSearchPosition must record its mode, direction and
// start, because SetFoundPackets reads them when OnSearchResults passes the matches on. In the
// packet display the move to a match waits in pendingFoundPacket_ until the rows are rebuilt. A
// filter search the trace refuses stays in filterRequest_ and is tried again by a timer.
constexpr int kFilterRetryMs = 50;

} // namespace

void CSerialTraceView::RegisterCompareCommands()
{
    // The first argument is the direction, 0 forward and 1 backward; it is later kept in
    // searchData_, where 1 means backward.
    OnCommand(res::ID_TRACE_NEXT_DIFFERENCE, [this] { CompareWithReference(0, false); });
    OnCommand(res::ID_TRACE_PREVIOUS_DIFFERENCE, [this] { CompareWithReference(1, false); });
    for (res::Id id : {res::ID_TRACE_NEXT_DIFFERENCE, res::ID_TRACE_PREVIOUS_DIFFERENCE})
        uikit::CommandTarget::OnUpdate(id, [this](uikit::CmdUI& ui) { ui.Enable(traceReady_); });
    const std::pair<unsigned, int> filters[] = {{kHideTlpCommand, serialfilter::kTlp},
                                                {kHideDllpCommand, serialfilter::kDllp},
                                                {kHidePlpCommand, serialfilter::kPlp}};
    for (const auto& [command, cls] : filters) {
        // A plain copy for the lambdas to capture: before C++20 a structured binding cannot be
        // captured.
        const int packetClass = cls;
        OnCommand(command, [this, packetClass] {
            // A reference, so that the toggle below changes the view's own flag;
            // ApplyPacketClassFilter then reads all three flags together.
            bool& shown = packetClass == serialfilter::kTlp    ? showTlp_
                          : packetClass == serialfilter::kDllp ? showDllp_
                                                               : showPlp_;
            shown = !shown;
            ApplyPacketClassFilter();
        });
        uikit::CommandTarget::OnUpdate(command, [this, packetClass](uikit::CmdUI& ui) {
            CSerialTraceDoc* doc = SerialDocument();
            if (!traceReady_ || !doc) {
                ui.Enable(false);
                ui.SetCheck(false);
                return;
            }
            const SerialTraceInfo_T info = doc->GetTrace().GetTraceInfo();
            // The class commands work in the packet display only, and only for a class the trace
            // holds packets of.
            ui.Enable(viewType_ == kPacketView && serialfilter::ClassTotal(info.counters, packetClass) != 0);
            // The check mark means hidden, the opposite of the show flag.
            ui.SetCheck(!IsClassShown(packetClass));
        });
    }
    // The signal's bool is ignored: a waiting move is completed or dropped after each build,
    // whatever the value.
    connect(packetCtrl_, &CTracePacketCtrl::BuildFinished, this, [this](bool) { OnPacketBuildFinished(); });
    filterRetry_ = new QTimer(this);
    // Single shot, since StartFilterSearch starts the timer again itself if the trace refuses once
    // more.
    filterRetry_->setSingleShot(true);
    filterRetry_->setInterval(kFilterRetryMs);
    connect(filterRetry_, &QTimer::timeout, this, [this] { StartFilterSearch(); });
}

void CSerialTraceView::StoreLayoutInTrace()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !displaysReady_)
        return;
    // The packet display keeps its columns in the trace itself; the active display last.
    grid_->StoreColumnsInTrace();
    // With a grid display active, the view and layer type in the trace are left as they are here.
    if (viewType_ == kPacketView) {
        doc->GetTrace().SetViewType(static_cast<std::uint32_t>(kPacketView));
        doc->GetTrace().SetLayerType(static_cast<std::uint32_t>(viewLayer_));
    }
}

// ---- Compare ---------------------------------------------------------------------

void CSerialTraceView::CompareWithDocument(int ownKind, std::int64_t ownOffset, CSerialTraceDoc* other,
                                           int otherKind, std::int64_t otherOffset)
{
    CSerialTraceDoc* doc = SerialDocument();
    CSerialTraceView* otherView = other ? other->GetSerialTraceView() : nullptr;
    // A compare is always ended on both sides: a partner left bound would
    // keep reading this view's document after it closed.
    if (compareDoc_ && (compareDoc_ != other || !doc || !otherView))
        EndCompare();
    // Without a partner that has a serial view there is nothing to bind; calling with a null
    // document is thus a way to end a compare.
    if (!doc || !other || !otherView) {
        UnbindCompare();
        return;
    }
    // Each trace's trigger index goes in beside its own sync kind and offset, so the two sides can
    // be aligned on different points.
    const std::int64_t T = doc->GetTrace().GetTraceInfo().triggerIndex;
    const std::int64_t O = other->GetTrace().GetTraceInfo().triggerIndex;
    CSerialTraceDataSource* ownSource = gridSource_.get();
    CSerialTraceDataSource* otherSource = otherView->GetGridSource();
    // One alignment gives three offsets: in packets for the packet display and the compare search,
    // and in rows for the data and lane grids. The callbacks turn a packet into a row of the given
    // grid mode, each through its own trace's data source.
    const serialcompare::Offsets offsets = serialcompare::CompareOffsets(
        {ownKind, ownOffset}, T,
        [ownSource](std::int64_t p, int mode) { return ownSource->PacketToRow(p, false, mode); },
        {otherKind, otherOffset}, O,
        [otherSource](std::int64_t p, int mode) { return otherSource->PacketToRow(p, false, mode); });
    compareDoc_ = other;
    compareOffset_ = offsets.packet;
    compareDataOffset_ = offsets.dataRows;
    compareLaneOffset_ = offsets.laneRows;
    grid_->SetCompareDocument(other, compareDataOffset_, compareLaneOffset_);
    // The grid source keeps a pointer into the other view, which is why the partner has to be
    // unbound before that view goes.
    gridSource_->SetCompareTrace(otherSource, compareDataOffset_, compareLaneOffset_);
    packetCtrl_->GetSource()->Line().SetCompareTrace(&other->GetTrace(), compareOffset_);
    packetCtrl_->SetCompareLink(other, compareOffset_);
    grid_->RedrawAll();
    packetCtrl_->RefreshAll();
}

void CSerialTraceView::CompareViews(CSerialTraceView& reference, int referenceSync, std::int64_t referenceLine,
                                    CSerialTraceView& compare, int compareSync, std::int64_t compareLine)
{
    CSerialTraceDoc* referenceDoc = reference.SerialDocument();
    CSerialTraceDoc* compareDoc = compare.SerialDocument();
    // Each side is bound by its own call with the arguments swapped, so each gets offsets as seen
    // from its own trace. Calling only one would leave the partner without its link back.
    reference.CompareWithDocument(referenceSync, referenceLine, compareDoc, compareSync, compareLine);
    compare.CompareWithDocument(compareSync, compareLine, referenceDoc, referenceSync, referenceLine);
}

void CSerialTraceView::CompareViews(const CTraceCompareDlg& dialog, CSerialTraceView& reference,
                                    CSerialTraceView& compare)
{
    CompareViews(reference, dialog.referenceSync, dialog.referenceLine, compare, dialog.compareSync,
                 dialog.compareLine);
}

std::vector<CSerialTraceGrid*> CSerialTraceView::GetCompareGrids()
{
    std::vector<CSerialTraceGrid*> grids;
    // Empty while no compare is bound. The test against this view keeps its own grid out when both
    // sides are the same document.
    if (compareDoc_)
        for (uikit::View* view : compareDoc_->Views())
            if (auto* other = dynamic_cast<CSerialTraceView*>(view); other && other != this)
                grids.push_back(other->GetGrid());
    return grids;
}

std::int64_t CSerialTraceView::ActiveMarkerPacket() const
{
    // A result of -1 means no packet: the displays are not ready, or the marker is not set.
    if (!displaysReady_)
        return -1;
    // X, Y and Z are the displays' marker slots 4, 3 and 2.
    if (viewType_ == kPacketView) {
        // Subtracting from 4 turns the marker number into its slot: marker 0 is slot 4 (X), marker
        // 1 is slot 3 (Y), marker 2 is slot 2 (Z).
        const std::int32_t row = packetCtrl_->GetMarkerRow(4 - activeMarker_);
        return row < 0 ? -1 : packetCtrl_->RowToPacketIndex(row);
    }
    const std::int32_t row = grid_->Markers().Get(4 - activeMarker_).line;
    return row < 0 ? -1 : gridSource_->RowToPacketIndex(row);
}

void CSerialTraceView::CompareWithReference(int direction, bool step)
{
    if (!compareDoc_) {
        uikit::MessageBox(serialcompare::kNoCompareFileText, {}, uikit::MB_OK, this);
        return;
    }
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !traceReady_)
        return;
    // The columns and layout go into the trace before the search starts, through the same trace
    // object.
    StoreLayoutInTrace();
    appbase::FrameServices().SetSearchTraceView(this);
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    // The search starts from the active marker's packet; the helper also gets the saved range and
    // the direction, since the marker may be unset (-1).
    const std::uint32_t start =
        serialcompare::CompareStart(ActiveMarkerPacket(), info.firstSavedPacket, info.packetCount, direction, step);
    // Must come before StartSearch: the results are shown by the mode and direction recorded here.
    SetSearchPosition(serialfilter::kCompare, direction, start);
    CSerialTraceSearchRequest r;
    r.receiver = this;
    r.kind = serialfilter::kCompare;
    r.request = serialcompare::CompareRequest(start, direction);
    // Not owned: the compare is unbound (and its search ended) before either window goes.
    r.other = std::shared_ptr<CSerialTrace>(std::shared_ptr<CSerialTrace>(), &compareDoc_->GetTrace());
    // The packet offset, not one of the row offsets, because the search compares packets and knows
    // nothing of the displays' rows.
    r.offset = compareOffset_;
    trace.StartSearch(r);
}

void CSerialTraceView::EndCompare()
{
    // Kept in a local, because UnbindCompare clears compareDoc_ and the partner's views are still
    // needed after it.
    CSerialTraceDoc* partner = compareDoc_;
    if (!partner)
        return;
    appbase::FrameServices().ClearSearchMarks();
    CSerialTraceDoc* own = SerialDocument();
    // A compare job of either trace reads the other one: it ends first.
    for (CSerialTraceDoc* doc : {own, partner}) {
        if (!doc)
            continue;
        CSerialTrace& trace = doc->GetTrace();
        trace.CancelSearch();
        // The cancelled job may still be running, so its end is polled every millisecond on the
        // calling thread. The limit is set anew for each trace, so the two waits together can take
        // up to 20 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (trace.GetCache().HasSearchJob() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    UnbindCompare();
    // Only views still bound to this document are released; one that now compares with another
    // trace keeps its link. UnbindCompare is used and not EndCompare, which would come back to
    // this view.
    for (uikit::View* view : partner->Views())
        if (auto* other = dynamic_cast<CSerialTraceView*>(view); other && other != this && other->compareDoc_ == own)
            other->UnbindCompare();
}

void CSerialTraceView::UnbindCompare()
{
    // Clears the link on this side only and stops no search. While a compare search may be
    // running, go through EndCompare, which waits for the jobs before it calls this.
    compareDoc_ = nullptr;
    compareOffset_ = compareDataOffset_ = compareLaneOffset_ = 0;
    grid_->SetCompareDocument(nullptr, 0, 0);
    gridSource_->SetCompareTrace(nullptr, 0, 0);
    packetCtrl_->GetSource()->Line().SetCompareTrace(nullptr, 0);
    packetCtrl_->SetCompareLink(nullptr, 0);
    grid_->RedrawAll();
    packetCtrl_->RefreshAll();
}

// ---- Search results ---------------------------------------------------------------

void CSerialTraceView::SetSearchPosition(int mode, int data, std::int64_t start)
{
    // The direction is 1 for backward; the start is kept as a packet number so that a find can
    // later tell whether it wrapped.
    searchMode_ = mode;
    searchData_ = data;
    searchValue_ = start;
}

void CSerialTraceView::OnSearchResults(const std::vector<std::uint32_t>& values)
{
    // An empty list leaves the display as it is. A list with one value is different: it holds only
    // the match position, so SetFoundPackets runs with no matches. For example {120, 340, 1} gives
    // the matches 120 and 340 and the position 1.
    if (values.empty())
        return;
    // The last value is the place of the current match.
    const std::vector<std::uint32_t> found(values.begin(), values.end() - 1);
    SetFoundPackets(&found, static_cast<int>(values.back()));
}

void CSerialTraceView::SetFoundPackets(const std::vector<std::uint32_t>* found, int matchPosition)
{
    // Null stands for no matches, as when the class filter is removed. The list is copied, so the
    // caller's vector may go afterwards.
    foundPackets_ = found ? *found : std::vector<std::uint32_t>();
    // A find that went on at the other end of the trace says so.
    if (searchMode_ == serialfilter::kFindNext && !foundPackets_.empty() &&
        tracefind::FindWrapped(searchData_ == 1, searchValue_, foundPackets_.front()))
        appbase::FrameServices().SetStatusText(tracefind::WrappedText(searchData_ == 1), true);
    // The search mode alone decides how the result is shown: whether the list is passed to the
    // display, what it hides or highlights, and whether the view moves to the first match.
    const serialfilter::SearchDisplay display = serialfilter::SearchDisplayOf(searchMode_);
    const bool packets = viewType_ == kPacketView;
    std::int64_t target = -1;
    // For the grids the row is looked up here, before SetFoundList gives the grid its new list.
    if (!foundPackets_.empty() && displaysReady_ && !packets)
        target = gridSource_->PacketToRow(foundPackets_.front(), false, viewType_);
    // The active display takes the search display.
    pendingFoundPacket_ = -1;
    if (display.passed && packets) {
        // Kept even when the displays are not ready and nothing can be passed on yet.
        packetSearchDisplay_ = display;
        // The class filter is itself a search display, so a search that replaces it sets the flags
        // back to shown; otherwise the menu would still mark classes as hidden.
        if (display.resetFilter)
            ResetClassFilter();
        if (displaysReady_) {
            // The packet display builds its rows anew: the move waits for them.
            packetCtrl_->SetSearchDisplay(searchData_, matchPosition, foundPackets_, searchValue_, display.hide,
                                          display.showOnly, display.highlight);
            // Only noted here; OnPacketBuildFinished makes the move once the new rows exist.
            if (display.goToFound && !foundPackets_.empty())
                pendingFoundPacket_ = foundPackets_.front();
        }
        return;
    } else if (display.passed) {
        grid_->SetFoundList(searchData_, matchPosition, foundPackets_, searchValue_, display.hide, display.showOnly,
                            display.highlight);
    }
    if (!display.goToFound || foundPackets_.empty() || !displaysReady_)
        return;
    // The packet display gets here only when the list was not passed to it, so no rebuild is under
    // way and the move can be made at once.
    if (packets)
        GoToFoundPacket(foundPackets_.front());
    else if (target >= 0) {
        // The current column may be negative when there is none; column 0 is used then. A target
        // of -1 has no row and moves nothing.
        grid_->JumpToCell(std::max(grid_->GetCurrentCol(), 0), static_cast<std::int32_t>(target));
        KeepRowClearOfDialogs(static_cast<std::int32_t>(target));
    }
}

void CSerialTraceView::KeepRowClearOfDialogs(std::int32_t row)
{
    // The search sheet (a modeless dialog) may stand over the row just found:
    // it moves above or below the row, where the screen has room for it.
    QRect cell;
    // A nonzero result means there is no rectangle to keep clear, so no dialog is moved.
    if (grid_->GetCellRect(std::max(grid_->GetCurrentCol(), 0), row, &cell) != 0)
        return;
    QWidget* port = grid_->viewport();
    // The strip is as wide as the whole viewport, in screen coordinates, so a dialog over any part
    // of the row counts as covering it.
    const QRect found(port->mapToGlobal(QPoint(0, cell.top())), QSize(port->width(), cell.height()));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(w);
        // Modal dialogs, hidden ones and the window holding this view stay where they are.
        if (!dialog || !dialog->isVisible() || dialog->isModal() || dialog == window())
            continue;
        const QRect frame = dialog->frameGeometry();
        if (!frame.intersects(found))
            continue;
        const QScreen* screen = dialog->screen();
        const QRect room = screen ? screen->availableGeometry() : QRect();
        QPoint to = frame.topLeft();
        // QRect::bottom() is the last pixel inside, hence the +1 on both sides. For a row at y
        // 500, 20 high, a dialog 300 high goes to 520 if the room reaches down to 820; on a screen
        // 800 high it goes above, to 200.
        if (found.bottom() + 1 + frame.height() <= room.bottom() + 1)
            to.setY(found.bottom() + 1);
        else if (found.top() - frame.height() >= room.top())
            to.setY(found.top() - frame.height());
        else
            continue;   // no place on the screen above or below the row
        // Only the vertical place changes. The added difference carries over any gap between the
        // dialog's position and its frame corner, as the target was worked out for the frame.
        dialog->move(to + (dialog->pos() - frame.topLeft()));
    }
}

void CSerialTraceView::GoToFoundPacket(std::int64_t packet)
{
    // The packet's first three rows in the current layer: backward from
    // the last before the current row, forward from the first after it.
    std::array<std::int64_t, 3> rows{-1, -1, -1};
    const std::int64_t count = packetCtrl_->GetRowCount();
    for (int n = 0; n < 3; ++n) {
        const std::int64_t row = packetCtrl_->PacketIndexToRow(packet, n);
        // Stops at the first row out of range or, after the first, belonging to another packet;
        // the remaining entries stay -1.
        if (row < 0 || row >= count || (n > 0 && packetCtrl_->RowToPacketIndex(row) != packet))
            break;
        rows[static_cast<std::size_t>(n)] = row;
    }
    const std::int64_t c = serialfilter::FoundTargetRow(rows, packetCtrl_->Info()->currentRow, searchData_ == 1);
    // A negative result means no row to go to, and the current row stays.
    if (c >= 0)
        packetCtrl_->MoveToRow(static_cast<std::int32_t>(c));
}

void CSerialTraceView::OnPacketBuildFinished()
{
    // Taken and cleared before use, so the move is made once and a later build does not repeat it.
    const std::int64_t packet = pendingFoundPacket_;
    pendingFoundPacket_ = -1;
    // The user may have changed to a grid display while the rows were being built; the move is
    // dropped then.
    if (packet >= 0 && viewType_ == kPacketView)
        GoToFoundPacket(packet);
    // The packet rows' reference time is known now.
    if (IsActiveView())
        UpdateTimeBar();
}

// ---- Packet class filter -----------------------------------------------------------

bool CSerialTraceView::IsClassShown(int packetClass) const
{
    switch (packetClass) {
    case serialfilter::kTlp: return showTlp_;
    case serialfilter::kDllp: return showDllp_;
    case serialfilter::kPlp: return showPlp_;
    // A class without a flag counts as shown, as no filter can hide it.
    default: return true;
    }
}

bool CSerialTraceView::IsFilterRetryPending() const
{
    // The timer exists only after RegisterCompareCommands has run, hence the null test.
    return filterRetry_ && filterRetry_->isActive();
}

void CSerialTraceView::ResetClassFilter()
{
    // Sets the flags only; the display does not change until the caller passes it a new search
    // result.
    showTlp_ = showDllp_ = showPlp_ = true;
}

void CSerialTraceView::ApplyPacketClassFilter()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    const int mode = serialfilter::FilterMode(showTlp_, showDllp_, showPlp_);
    // Only a mix of shown and hidden classes needs a search. The other modes are set on the
    // display directly with an empty list.
    if (mode != serialfilter::kHideMatches) {
        // All shown removes the filter, none shown leaves an empty display.
        filterRetry_->stop();
        // Dropped along with the retry timer, so an earlier filter still waiting for its turn
        // cannot come back over this choice.
        filterRequest_.clear();
        SetSearchPosition(mode, 0, 0);
        trace.CancelSearch();
        SetFoundPackets(nullptr, 0);
        return;
    }
    // The search begins at the packet of the display's first row. A row without a packet gives a
    // negative index, which becomes 0.
    const std::int64_t firstPacket =
        !displaysReady_ ? 0
                        : std::max<std::int64_t>(0, viewType_ == kPacketView ? packetCtrl_->RowToPacketIndex(0)
                                                                             : gridSource_->RowToPacketIndex(0));
    // Turns the index within the saved trace into a packet number: index 5 with a first saved
    // packet of 1000 gives 1005.
    const std::uint32_t start = static_cast<std::uint32_t>(firstPacket) + info.firstSavedPacket;
    // Overwrites a request still waiting for a retry, so of several quick toggles the last one is
    // what gets searched.
    filterRequest_ = serialfilter::FilterRequest(
        start, serialfilter::FilterMasks(info.counters, showTlp_, showDllp_, showPlp_));
    SetSearchPosition(serialfilter::kHideMatches, 0, start);
    appbase::FrameServices().SetSearchTraceView(this);
    StartFilterSearch();
}

void CSerialTraceView::StartFilterSearch()
{
    CSerialTraceDoc* doc = SerialDocument();
    // An empty request means it was accepted or withdrawn, so a late timer does nothing.
    if (!doc || filterRequest_.empty())
        return;
    CSerialTraceSearchRequest r;
    r.receiver = this;
    r.kind = serialfilter::kHideMatches;
    r.request = filterRequest_;
    // The trace refuses while another search runs: again in 50 ms.
    if (doc->GetTrace().StartSearch(r))
        filterRequest_.clear();
    else
        filterRetry_->start();
}
