/*
 * Shows the packets of a serial trace as grid rows and keeps markers, details, time line and other
 * views in step with the current row. A layer's rows are prepared on a worker thread: a request is
 * copied from the display settings, StartBuild runs it, PollBuild notices its end and TakeResult
 * swaps the rows in on the GUI thread. Until then the old rows stay usable. Rows and packets are
 * different numbers once a layer regroups or hides packets, so positions kept across a build are
 * packet numbers. A build must be ended before the trace changes, which SetTrace and the
 * destructor do through CancelBuild.
 */
#include "trace/serial/ui/CTracePacketCtrl.h"

#include "grid/CPCGridInfo.h"
#include "model/CFieldDefinition.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceField.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialMarkerTexts.h"
#include "trace/serial/SerialOwnValueColumns.h"
#include "trace/serial/SerialPacketDetails.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialPacketGridRows.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "trace/serial/ui/SerialWorkerProgress.h"
#include "uikit/ClipboardFormats.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kPacketFieldSet = 1;
// The kind bitmaps in the order they are registered (TLP, DLLP, PLP, link
// change, link, split, other).
constexpr int kPacketKindBitmapIds[7] = {361, 362, 363, 366, 364, 365, 369};
// The worker sends no signal when it ends, so this is about the longest a finished build waits
// before it is shown.
constexpr int kPacketPollMs = 15;

} // namespace

CTracePacketCtrl::CTracePacketCtrl(CSerialTraceView* view, QWidget* parent)
    : grid::CPacketCtrl(parent), view_(view), source_(std::make_unique<CTracePacketDataSource>(this))
{
    setObjectName(QStringLiteral("PacketDisplay"));
    const int index = RegisterDataSource(source_.get());
    SelectDataSource(index);
    // The line reader keeps working on this control's column table; LoadColumns and FreeColumns
    // change its contents in place.
    source_->Line().SetColumns(&columns_);
    poll_ = new QTimer(this);
    poll_->setInterval(kPacketPollMs);
    connect(poll_, &QTimer::timeout, this, [this] { PollBuild(); });
    detailsTimer_ = new QTimer(this);
    detailsTimer_->setObjectName(QStringLiteral("PacketDetailsTimer"));
    detailsTimer_->setSingleShot(true);
    detailsTimer_->setTimerType(Qt::PreciseTimer);   // a coarse timer may end 5 % early
    detailsTimer_->setInterval(kDetailsDelayMs);
    connect(detailsTimer_, &QTimer::timeout, this, [this] { UpdatePacketDetails(); });
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("PacketBuildProgress"));
    bar_->setRange(0, 100);
    bar_->setTextVisible(false);
    bar_->hide();
    OnGridCreated();
    RegisterCommands();
}

CTracePacketCtrl::~CTracePacketCtrl()
{
    // A build stopped by the control's end tells no one: the trace and the
    // view that listen may be gone already.
    blockSignals(true);
    CancelBuild();
    FreeColumns();
}

void CTracePacketCtrl::SetTrace(CSerialTrace* trace)
{
    // The worker reads the old trace through a pointer, so it has to be joined before the pointer
    // is replaced.
    CancelBuild();
    trace_ = trace;
    source_->Line().SetTrace(trace);
}

void CTracePacketCtrl::OnGridCreated()
{
    SetDoubleBuffering(1);
    SetDragScrollPower(3);
    SetKeyAcceleration(10);
    EnableCellHints(true, true);
    SetVerticalTracking(1);
    SetHorizontalTracking(1);
    SetRowMarginWidth(40);
    // A negative entry means not registered yet, so a further call does not load the bitmaps
    // twice.
    if (bitmaps_[0] < 0)
        for (int k = 0; k < 7; ++k)
            bitmaps_[std::size_t(k)] = LoadBitmapResource(kPacketKindBitmapIds[k]);
}

const void* CTracePacketCtrl::KindBitmap(int kind) const
{
    // Null stands both for an unknown kind and for a bitmap that could not be loaded.
    if (kind < 0 || kind >= 7 || bitmaps_[std::size_t(kind)] < 0)
        return nullptr;
    return GetRegisteredBitmap(bitmaps_[std::size_t(kind)]);
}

std::uint32_t CTracePacketCtrl::KindBackColour(serialpacketlabels::KindBitmap kind) const
{
    const int k = static_cast<int>(kind);
    return k >= 0 && k < 7 ? kindBack_[std::size_t(k)] : 0x80000000u;
}

QColor CTracePacketCtrl::GetBackgroundColor() const { return QColor(0xF7, 0xF7, 0xF7); }

void CTracePacketCtrl::LoadColumns()
{
    // The old copies go first, so a control without a trace ends up with empty column sets.
    FreeColumns();
    if (!trace_)
        return;
    // The trace is locked while its fields are copied. The copies belong to this control and are
    // freed by FreeColumns, so painting does not depend on the trace's own field objects.
    trace_->Lock();
    for (int t = 0; t < CSerialPacketLine::kTypeCount; ++t)
        if (CTraceColumnSet* set = trace_->GetPacketFields(kPacketFieldSet, std::uint32_t(t)))
            for (CTraceField* f : set->GetColumns())
                if (f)
                    columns_[std::size_t(t)].push_back(new CTraceField(*f));
    trace_->Unlock();
    source_->Line().SetColumns(&columns_);
}

void CTracePacketCtrl::FreeColumns()
{
    for (auto& set : columns_) {
        for (CTraceField* f : set)
            delete f;
        set.clear();
    }
}

int CTracePacketCtrl::GetLayer() const { return source_->GetLayer(); }

std::int64_t CTracePacketCtrl::RowToPacketIndex(std::int64_t row) const { return source_->RowToPacketIndex(row); }

std::int64_t CTracePacketCtrl::PacketIndexToRow(std::int64_t packet, int skip) const
{
    return source_->PacketIndexToRow(packet, skip);
}

std::int64_t CTracePacketCtrl::GetCurrentPacket() const
{
    const std::int32_t row = Info()->currentRow;
    return row < 0 ? -1 : RowToPacketIndex(row);
}

bool CTracePacketCtrl::GoToPacket(std::int64_t packet)
{
    // SavedRange is the highest packet number, not a count, so a packet equal to it is still
    // valid.
    if (packet < 0 || packet > source_->SavedRange())
        return false;
    const std::int64_t row = PacketIndexToRow(packet);
    // A packet may have no row in the current layer.
    if (row < 0 || row >= GetRowCount())
        return false;
    return MoveToRow(static_cast<std::int32_t>(row)) == 0;
}

// ---- Builds ------------------------------------------------------------------

CSerialPacketLayerBuild::Request CTracePacketCtrl::MakeRequest(int layer) const
{
    // Everything the worker needs is copied into the request, exceptions and matches included, so
    // the GUI thread may change its own settings while a build runs.
    CSerialPacketLayerBuild::Request r;
    r.layer = layer;
    // Without a trace the information is all zero, giving no packets and a saved range of -1; 100
    // packets give 99.
    const SerialTraceInfo_T info = trace_ ? trace_->GetTraceInfo() : SerialTraceInfo_T{};
    r.packetCount = info.packetCount;
    r.savedRange = std::int64_t(info.packetCount) - 1;
    r.shownHeight = shownHeight_;
    r.collapseLink = collapseLink_;
    r.collapseSplit = collapseSplit_;
    r.linkExceptions = linkExceptions_;
    r.splitExceptions = splitExceptions_;
    r.search.hideMatches = hideMatches_;
    r.search.showOnly = showOnly_;
    // The match list can be long, so it is copied only when the display hides or filters by it.
    if (r.search.Active())
        r.search.matches = matches_;
    return r;
}

void CTracePacketCtrl::Rebuild(int layer)
{
    // An unknown layer falls back to 0, the plain packet list.
    if (layer < 0 || layer > 2)
        layer = 0;
    shownHeight_ = MeasureShownHeight();
    // A new layer shows without a search display.
    hideMatches_ = showOnly_ = false;
    // Collapse exceptions are kept by row, and rows mean something else in another layer, so a
    // change of layer drops them.
    const bool change = layer != GetLayer() || GetRowCount() == 0;
    if (change) {
        linkExceptions_.clear();
        splitExceptions_.clear();
    }
    CSerialPacketLayerBuild::Request r = MakeRequest(layer);
    // Tells TakeResult to place the trigger marker anew, and SetSearchDisplay to carry this build
    // on if it comes in between.
    layerChange_ = true;
    StartBuild(std::move(r));
}

int CTracePacketCtrl::MeasureShownHeight() const
{
    const QFontMetrics metrics(DefaultFont() ? *DefaultFont() : font());
    // Twice the height of a plus sign and 14 pixels more: a sign 7 pixels high gives a row of 28.
    return metrics.boundingRect(QStringLiteral("+")).height() * 2 + 14;
}

void CTracePacketCtrl::UpdateRowHeights()
{
    shownHeight_ = MeasureShownHeight();
    if (!trace_ || GetRowCount() == 0)
        return;
    CSerialPacketLayerBuild::Request r = MakeRequest(GetLayer());
    // Heights change but the row order does not, so the present table and index are used again and
    // no layer lines are read from the trace.
    r.remap = source_->GetRemap();
    r.index = source_->GetIndex();
    layerChange_ = false;
    StartBuild(std::move(r));
}

void CTracePacketCtrl::SetSearchDisplay(int direction, std::int64_t matchPosition, std::vector<std::uint32_t> matches,
                                        std::int64_t startPacket, bool hideMatches, bool showOnly, bool highlight)
{
    direction_ = direction;
    matchPosition_ = matchPosition;
    startPacket_ = startPacket;
    // IsFoundPacket searches this list by halving, so it has to arrive in ascending order.
    matches_ = std::move(matches);
    hideMatches_ = hideMatches;
    showOnly_ = showOnly;
    highlight_ = highlight;
    // During the build of another layer that build goes on, with the search display.
    if (IsBuilding() && layerChange_) {
        // GetLayer still names the old layer here, so the one being built is taken from
        // buildLayer_. layerChange_ stays true for the restarted build.
        StartBuild(MakeRequest(buildLayer_));
        return;
    }
    CSerialPacketLayerBuild::Request r = MakeRequest(GetLayer());
    r.remap = source_->GetRemap();
    r.index = source_->GetIndex();
    layerChange_ = false;
    StartBuild(std::move(r));
}

void CTracePacketCtrl::StartBuild(CSerialPacketLayerBuild::Request request)
{
    // The previous worker must be joined before the shared fields below are reset; assigning to a
    // std::thread that is still joinable would end the program.
    CancelBuild();
    buildLayer_ = request.layer;
    // Taken as a packet through the table still in use, because the row number will not fit the
    // new one.
    keepPacket_ = GetCurrentPacket();
    stop_ = false;
    done_ = false;
    progress_ = 0;
    ok_ = false;
    const int kind = request.layer;   // the cache's line kinds: 1 split, 2 link
    // Only layers 1 and 2 read lines from the trace's cache, and only when the request brings no
    // table to use again.
    const std::uint64_t lines =
        trace_ && (kind == 1 || kind == 2) && !request.remap ? trace_->GetLayerLineCount(kind) : 0;
    CSerialTrace* trace = trace_;
    worker_ = std::thread([this, request = std::move(request), lines, trace, kind] {
        const auto read = [trace, kind](std::uint64_t first, std::uint64_t count, std::vector<_SerialRemap_T>& out) {
            return trace && trace->CopyLayerLines(kind, first, count, out);
        };
        CSerialPacketLayerBuild::Result result;
        const bool ok = CSerialPacketLayerBuild::Run(request, lines, read, &stop_, &progress_, result);
        // done_ is set last, after result_ and ok_, so the GUI thread reads them only once they
        // are complete.
        result_ = std::move(result);
        ok_ = ok;
        done_ = true;
    });
    // Noted for the start of the build, so a layer begun on a growing trace still counts as
    // incomplete if the trace completes meanwhile.
    incompleteAtStart_ = !trace_ || !trace_->IsComplete();
    bar_->setValue(0);
    LayOutProgress();
    bar_->show();
    bar_->raise();
    poll_->start();
}

bool CTracePacketCtrl::OnLayersChanged()
{
    const int layer = GetLayer();
    // Builds again only a split or link layer that was taken from an incomplete trace. While a
    // build runs the answer is false and nothing starts.
    if ((layer != 1 && layer != 2) || !builtIncomplete_ || IsBuilding())
        return false;
    // No table is passed on, so the layer's lines are read from the trace again.
    CSerialPacketLayerBuild::Request r = MakeRequest(layer);
    layerChange_ = false;
    StartBuild(std::move(r));
    return true;
}

void CTracePacketCtrl::CancelBuild()
{
    // Without a worker there is nothing to stop, and no BuildFinished is sent.
    if (!worker_.joinable())
        return;
    stop_ = true;
    // Blocks the GUI thread until the build sees stop_. A build that has finished but was not
    // polled yet is thrown away as well.
    worker_.join();
    poll_->stop();
    bar_->hide();
    result_ = CSerialPacketLayerBuild::Result{};
    emit BuildFinished(false);
}

void CTracePacketCtrl::PollBuild()
{
    bar_->setValue(progress_.load());
    if (!done_.load())
        return;
    // Returns almost at once, since setting done_ is the worker's last step.
    worker_.join();
    poll_->stop();
    bar_->hide();
    const bool ok = ok_ && !stop_.load() && result_.state;
    if (ok)
        TakeResult();
    // Cleared before the signal, so a listener may start the next build straight from its handler.
    result_ = CSerialPacketLayerBuild::Result{};
    emit BuildFinished(ok);
}

void CTracePacketCtrl::TakeResult()
{
    CSerialPacketLayerBuild::Result& r = result_;
    const std::int32_t rows = r.state->RowCount();
    // The packet current now (moves made during the build count) stays current.
    if (Info()->currentRow >= 0 && Info()->currentRow < GetRowCount())
        keepPacket_ = GetCurrentPacket();
    // 1. The row state, the table and the index, at once.
    EnablePainting(false);
    // From here on rows are looked up through the new table, which is why the current packet had
    // to be taken before.
    source_->SetLayer(r.layer, r.remap, r.index, rows);
    SetUniformLineHeight(false);
    // The prepared heights and glyphs go in as one swap; if the grid does not take them, it gets
    // at least the new row count.
    if (!Info()->SwapRowState(r.state->Rows(), r.state->Glyphs())) {
        SetRowCount(rows, false);
    }
    SetRowMarginWidth(r.layer == 0 ? 40 : 60);
    builtIncomplete_ = incompleteAtStart_;
    ++swaps_;
    if (layerChange_) {
        // 2. The trigger markers: 1 on a triggered trace, else 0 (halted).
        const SerialTraceInfo_T& info = source_->Line().GetInfo();
        // A trigger outside the saved packets gets no row: trigger 500 in a trace of 300 packets
        // gives -1.
        const bool inTrace = std::int64_t(info.triggerIndex) < std::int64_t(info.packetCount);
        const std::int32_t trigger = inTrace ? static_cast<std::int32_t>(PacketIndexToRow(info.triggerIndex)) : -1;
        SetMarker(info.triggered ? 1 : 0, trigger);
        SetMarker(info.triggered ? 0 : 1, -1);
    }
    // 3. The remembered packet current again, without moving other views.
    const bool syncing = syncing_;
    // Makes OnRowChanged and OnFirstRowChanged return early. The earlier value is put back below,
    // so this may run inside another synchronised move.
    syncing_ = true;
    if (keepPacket_ >= 0 && rows > 0) {
        const std::int64_t row = PacketIndexToRow(keepPacket_);
        // The packet may be hidden by a search display or missing from the layer; then the current
        // row is left as it is.
        if (row >= 0 && row < rows)
            MoveToRow(static_cast<std::int32_t>(row));
    } else if (rows > 0 && Info()->currentRow < 0) {
        MoveToRow(0);
    }
    syncing_ = syncing;
    EnablePainting(true);
    // The old scroll position may lie past the new end: first row 900 with 200 rows becomes 199,
    // and with no rows 0.
    Info()->firstRow = std::min(Info()->firstRow, std::max<std::int32_t>(0, rows - 1));
    RecalcLayout();
    RefreshAll();
}

void CTracePacketCtrl::LayOutProgress()
{
    // The bar lies over the grid in no layout, so each resize has to stretch it again.
    bar_->setGeometry(0, 0, width(), 6);
}

void CTracePacketCtrl::resizeEvent(QResizeEvent* event)
{
    grid::CPacketCtrl::resizeEvent(event);
    LayOutProgress();
}

// ---- Groups ------------------------------------------------------------------

bool CTracePacketCtrl::ToggleRowGroup(std::int32_t row, int level)
{
    // Refused during a build, whose request already holds a copy of the exceptions and whose
    // result will replace the row state changed here.
    if (IsBuilding() || row < 0 || row >= GetRowCount())
        return false;
    // The sink applies the change to the grid's rows directly, so a single group needs no build.
    CSerialPacketGridRows sink(*this);
    bool expanded = false;
    std::int32_t count = 0;
    if (!CSerialPacketRows::ToggleGroup(row, level, shownHeight_, sink, expanded, count))
        return false;
    const CSerialPacketRemap& remap = *source_->GetRemap();
    const bool split = CSerialPacketRows::IsSplitException(remap, GetLayer(), row);
    // The group is remembered as differing from the general setting, so that later builds for
    // fonts or searches keep it as the user left it.
    CSerialPacketRows::SetCollapseException(split ? splitExceptions_ : linkExceptions_,
                                            split ? collapseSplit_ : collapseLink_, row, count, expanded,
                                            GetRowCount());
    RecalcLayout();
    RefreshAll();
    return true;
}

void CTracePacketCtrl::ToggleCurrent(bool expand)
{
    const std::int32_t row = Info()->currentRow;
    for (int level = 0; level < 2; ++level) {
        // Glyph codes 2 and 6 stand for a collapsed group, 3 and 7 for an open one. Level 0 is
        // tried first and one group at most changes.
        const int code = GetRowGlyph(row, level);
        const bool collapsed = code == 2 || code == 6;
        const bool open = code == 3 || code == 7;
        if ((expand && collapsed) || (!expand && open)) {
            ToggleRowGroup(row, level);
            return;
        }
    }
}

bool CTracePacketCtrl::IsCommandEnabled(bool split) const
{
    return split ? CSerialPacketRows::SplitCommandsEnabled(GetLayer())
                 : CSerialPacketRows::LinkCommandsEnabled(GetLayer());
}

void CTracePacketCtrl::SetAllGroups(bool split, bool collapse)
{
    if (!IsCommandEnabled(split))
        return;
    // The general setting now covers every group of this kind, so its single exceptions are
    // dropped; those of the other kind stay.
    if (split) {
        collapseSplit_ = collapse;
        splitExceptions_.clear();
    } else {
        collapseLink_ = collapse;
        linkExceptions_.clear();
    }
    CSerialPacketLayerBuild::Request r = MakeRequest(GetLayer());
    r.remap = source_->GetRemap();
    r.index = source_->GetIndex();
    layerChange_ = false;
    StartBuild(std::move(r));
}

bool CTracePacketCtrl::IsAllChecked(bool split, bool collapse) const
{
    const SerialTraceInfo_T info = trace_ ? trace_->GetTraceInfo() : SerialTraceInfo_T{};
    // The number of groups comes from the trace's counters, so the menu check needs no walk over
    // the rows.
    const std::int64_t groups = split ? info.counters[serialfile::kCounterSplit] : info.counters[serialfile::kCounterLink];
    const bool setting = split ? collapseSplit_ : collapseLink_;
    const std::size_t exceptions = split ? splitExceptions_.size() : linkExceptions_.size();
    return collapse ? CSerialPacketRows::CollapseAllChecked(setting, exceptions, groups)
                    : CSerialPacketRows::ExpandAllChecked(setting, exceptions, groups);
}

bool CTracePacketCtrl::IsFoundPacket(std::int64_t packet) const
{
    if (!highlight_ || matches_.empty() || packet < 0)
        return false;
    return std::binary_search(matches_.begin(), matches_.end(), static_cast<std::uint32_t>(packet));
}

// ---- Mouse, keys, moves ------------------------------------------------------

void CTracePacketCtrl::OnLeftButton(int col, std::int32_t row, int pressed, const QRect& rect, const QPoint& point,
                                    int handled)
{
    // The button comes up on the row the details were asked for: the time line follows.
    if (!pressed && leftDown_ && row == lastRow_)
        UpdatePacketTimeMarkers();
    // CanMoveTo reads this too: while the button is down, a marker on the new row is not made
    // active.
    leftDown_ = pressed != 0;
    if (col == -1 && row >= 0 && pressed) {
        for (int level = 0; level < 2; ++level) {
            // GetGlyphBoxRect narrows this to the glyph's box, so each level has to start from the
            // whole margin again.
            QRect box = rect;   // the row's margin
            if (GetGlyphBoxRect(row, level, &box) != 0)
                continue;
            const int code = GetRowGlyph(row, level);
            if (code != 2 && code != 3 && code != 6 && code != 7)
                continue;
            // The box takes clicks one pixel beyond each edge: 9 by 9 pixels react as 11 by 11.
            if (box.adjusted(-1, -1, 1, 1).contains(point)) {
                ToggleRowGroup(row, level);
                return;
            }
        }
        // The whole row selected (Ctrl adds, Shift extends).
        EnableMultipleSelection(true);
        const int last = std::max(0, GetColumnCount() - 1);
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        // Without Ctrl or Shift the earlier selection goes; with either, this row is added to it.
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier)))
            ClearSelection();
        SelectBlock(0, row, last, row);
        RefreshAll();
        return;
    }
    // A press in a cell ends the selection of whole rows and returns to single selection.
    if (col >= 0 && pressed && IsMultipleSelection()) {
        ClearSelection();
        EnableMultipleSelection(false);
        RefreshAll();
    }
}

void CTracePacketCtrl::OnGridKeyDown(int* key, int handled)
{
    if (!key)
        return;
    if (*key == Qt::Key_Escape) {
        // A running build stops (the rows shown stay), a running search too.
        CancelBuild();
        if (trace_)
            trace_->CancelSearch();
        // Escape keeps its key code, while the Ctrl combinations below set it to 0 once they are
        // handled.
        return;
    }
    const bool ctrl = (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) != 0;
    if (ctrl && *key == Qt::Key_Right) {
        ExpandCurrent();
        *key = 0;
    } else if (ctrl && *key == Qt::Key_Left) {
        CollapseCurrent();
        *key = 0;
    } else if (ctrl && *key == Qt::Key_C) {
        CopySelection();
        *key = 0;
    }
}

int CTracePacketCtrl::CanMoveTo(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow)
{
    // The move itself is never refused: the method returns 1 and is used for its effects on the
    // markers. With the button down the active marker is dragged along instead of being exchanged.
    if (newRow >= 0 && !leftDown_ && view_) {
        // The marker nearest to the new row; a marker on it becomes the active one.
        int best = -1;
        std::int64_t bestDistance = 0;
        int bestOrder = -1;
        for (int marker = 0; marker < 3; ++marker) {
            // Markers 0, 1 and 2 sit in grid slots 4, 3 and 2; slots 0 and 1 hold the trigger
            // markers.
            const int slot = 4 - marker;
            const std::int64_t at = GetMarkerRow(slot);
            const std::int64_t distance = std::llabs(std::int64_t(newRow) - at);
            const int order = GetMarkerOrder(slot);
            // At equal distance the marker with the higher order wins, so of two on the same row
            // that one becomes active.
            if (best < 0 || distance < bestDistance || (distance == bestDistance && order > bestOrder)) {
                best = marker;
                bestDistance = distance;
                bestOrder = order;
            }
        }
        // Only a marker exactly on the row counts. With markers 0, 1 and 2 on rows 100, 120 and
        // 400, a move to 120 picks marker 1 and sets moveFlags_ to 2.
        if (best >= 0 && bestDistance == 0) {
            view_->SetActiveMarker(best);
            moveFlags_ = 1 << best;
        }
    }
    MoveMarkers(newRow);
    return 1;
}

void CTracePacketCtrl::MoveMarkers(std::int32_t row)
{
    // With no marker to move, the steps below are skipped too, the request for packet details
    // among them.
    if (moveFlags_ == 0 || row < 0)
        return;
    const SerialTraceInfo_T& info = source_->Line().GetInfo();
    const std::int64_t triggerRow = PacketIndexToRow(info.triggerIndex);
    for (int marker = 2; marker >= 0; --marker)
        if (moveFlags_ & (1 << marker)) {
            SetMarker(4 - marker, row);
            if (view_)
                view_->SetMarkerButtonTooltip(marker, int(row), int(triggerRow));
        }
    if (view_) {
        // Read after the loop above, so the distance texts already use the moved markers.
        std::array<std::int64_t, 5> markers{};
        for (int i = 0; i < 5; ++i)
            markers[std::size_t(i)] = GetMarkerRow(i);
        const int unit = (source_->Line().GetDecodeFlags() & 0x2) ? 1 : 0;
        const std::array<std::string, 4> texts = serialmarkers::DeltaTexts(
            markers, row, [this](std::int64_t r) { return RowTime(r); }, unit, info.samplingPeriod);
        for (int i = 0; i < 4; ++i)
            view_->SetMarkerDeltaText(i, texts[std::size_t(i)]);
    }
    // Starting the timer again resets its delay, so running through many rows with a held key
    // builds the details once, after the last move.
    if (row != lastRow_) {
        lastRow_ = row;
        detailsTimer_->start();
        UpdatePacketTimeMarkers();
    }
}

bool CTracePacketCtrl::ReadRowTime(std::int64_t row, std::int64_t& time) const
{
    // Set first, so RowTime gets 0 when the packet cannot be read.
    time = 0;
    if (!trace_ || row < 0)
        return false;
    const std::int64_t packet = RowToPacketIndex(row);
    // The record size in whole 32-bit words, rounded up, and one more: 10 bytes would give 3 + 1 =
    // 4 words.
    constexpr std::size_t kWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
    std::vector<std::uint32_t> record(kWords, 0);
    CSerialTraceCache::PacketData data;
    // Packet numbers are 32 bits wide in the cache, so a larger value is refused before the cast
    // could cut it down to another packet.
    if (packet < 0 || packet > 0xFFFFFFFFLL ||
        !trace_->GetPacketData(std::uint32_t(packet), CSerialTraceCache::kPacketIndex, record.data(), data))
        return false;
    // The 48-bit time stamp: a 32-bit low part and a 16-bit high part.
    time = std::int64_t(record[0]) | (std::int64_t(record[1] & 0xFFFF) << 32);
    return true;
}

std::int64_t CTracePacketCtrl::RowTime(std::int64_t row) const
{
    std::int64_t time = 0;
    ReadRowTime(row, time);   // a packet that cannot be read counts as 0
    return time;
}

std::string CTracePacketCtrl::FormatMarkerDistance(std::int64_t fromRow, std::int64_t toRow, int unit)
{
    if (fromRow < 0 || toRow < 0)
        return "-";
    // The target row and its time go in before the starting ones; swapping the pairs would turn
    // the distance round.
    return serialgrid::DeltaText(toRow, fromRow, RowTime(toRow), RowTime(fromRow), unit,
                                 source_->Line().GetInfo().samplingPeriod);
}

void CTracePacketCtrl::UpdatePacketTimeMarkers()
{
    // Only a visible control in the active view drives the time line, so several views of a trace
    // do not overwrite each other's markers.
    if (!view_ || !view_->IsActiveView() || !isVisible() || !trace_)
        return;
    std::int64_t base = 0;
    {
        constexpr std::size_t kWords = (serialfile::kMaxPacketRecord + 3) / 4 + 1;
        std::vector<std::uint32_t> record(kWords, 0);
        CSerialTraceCache::PacketData data;
        // Packet 0 supplies the base time handed to MakeTimeLineMarkers. If it cannot be read, the
        // view is told nothing and keeps its markers.
        if (!trace_->GetPacketData(0, CSerialTraceCache::kPacketIndex, record.data(), data))
            return;
        // Only the low half of the second word belongs to the time: words 0x00000010 and
        // 0xABCD0002 give 0x200000010.
        base = std::int64_t(record[0]) | (std::int64_t(record[1] & 0xFFFF) << 32);
    }
    std::array<std::int64_t, 5> markers{};
    std::array<int, 5> levels{};
    for (int i = 0; i < 5; ++i) {
        markers[std::size_t(i)] = GetMarkerRow(i);
        levels[std::size_t(i)] = GetMarkerOrder(i);
    }
    // ReadRowTime is passed rather than RowTime, so that an unreadable row can be told from a time
    // of 0.
    const serialmarkers::TimeLineMarkers out = serialmarkers::MakeTimeLineMarkers(
        markers, levels, moveFlags_, base,
        [this](std::int64_t row, std::int64_t& time) { return ReadRowTime(row, time); });
    view_->SetPacketTimeMarkers(out.times.data(), out.levels.data(), out.active);
}

bool CTracePacketCtrl::IsDetailsTimerPending() const { return detailsTimer_->isActive(); }

void CTracePacketCtrl::UpdatePacketDetails()
{
    // A direct call may come while the timer still runs; stopping it avoids building the same
    // details a second time.
    detailsTimer_->stop();
    if (!view_ || !view_->IsActiveView() || !isVisible() || !trace_ || lastRow_ < 0)
        return;
    const std::int64_t packet = RowToPacketIndex(lastRow_);
    const int flags = serialdetails::DetailsFlags(source_->Line().GetDecodeFlags(), view_->IsHeaderDataDecoded(),
                                                  packet == 0);
    serialdetails::PacketDetails details;
    // On failure the details shown before stay in place.
    if (!serialdetails::BuildPacketDetails(*trace_, packet, flags, details))
        return;
    view_->ShowPacketDetails(details.html, details.address, details.payload, details.payloadDwords,
                             details.firstByteEnables, details.lastByteEnables);
}

void CTracePacketCtrl::OnRowChanged(std::int32_t oldRow, std::int32_t newRow)
{
    // Moves made while syncing_ is set, such as putting the current packet back after a build, are
    // not passed on to other views.
    if (syncing_ || newRow < 0)
        return;
    MoveOtherViews(RowToPacketIndex(newRow), true, -1);
    MoveCompareViews(newRow, true);
}

void CTracePacketCtrl::OnFirstRowChanged(std::int32_t oldRow, std::int32_t newRow)
{
    if (syncing_ || newRow < 0)
        return;
    // Scrolling takes the same path as a row change, but with false, so receivers can tell the two
    // apart.
    MoveOtherViews(RowToPacketIndex(newRow), false, newRow);
    MoveCompareViews(newRow, false);
}

void CTracePacketCtrl::MoveOtherViews(std::int64_t packet, bool rowChange, std::int32_t firstRow)
{
    (void)firstRow;
    if (view_ && view_->IsSynchronising())
        view_->MoveOtherViews(nullptr, packet, rowChange);
}

void CTracePacketCtrl::MoveCompareViews(std::int32_t row, bool rowChange)
{
    if (!compareDoc_)
        return;
    for (uikit::View* v : compareDoc_->Views()) {
        auto* other = dynamic_cast<CSerialTraceView*>(v);
        CTracePacketCtrl* ctrl = other ? other->GetPacketCtrl() : nullptr;
        // Skips views of other kinds, views without a packet display, and this control's own view.
        if (!ctrl || other == view_)
            continue;
        // Kept within the other display's rows: row 10 with offset -25 gives 0, and row 990 with
        // offset 50 in 1000 rows gives 999.
        const std::int64_t target = std::clamp<std::int64_t>(std::int64_t(row) + compareOffset_, 0,
                                                             std::max<std::int32_t>(0, ctrl->GetRowCount() - 1));
        if (rowChange) {
            // The row is taken as a packet through this display's layer.
            other->MoveToPacket(RowToPacketIndex(std::int32_t(target)), true);
        } else {
            // The other packet display's first row, whatever that view shows.
            ctrl->SetFirstRow(std::int32_t(target));
        }
    }
}

// ---- Hints and copy ----------------------------------------------------------

int CTracePacketCtrl::GetHintText(int col, std::int32_t row, int labelHalf, int section, QString* text, QRect* rect,
                                  QPoint* point)
{
    if (!text || row < 0)
        return 0;
    // Column -1 is the row margin, where a hint appears only for a bookmark with text.
    if (col == -1) {
        std::string mark;
        if (GetBookmarkText(row, &mark) == 0 && !mark.empty()) {
            *text = QString::fromStdString(
                "<table align=center valign=middle><tr><td><bmp idres=211 mask></td><td>" + mark +
                "</td></tr></table>");
            return 1;
        }
        return 0;
    }
    CSerialPacketLine& line = source_->Line();
    // Loads the hinted row into the shared line reader, replacing the row it held; the calls below
    // read from that row.
    if (!line.LoadRow(row))
        return 0;
    // The columns depend on the packet type, so the same column number can be a different field on
    // another row.
    const CTraceField* field = line.Column(line.RowPacketType(), col);
    if (!field || !field->GetDefinition())
        return 0;
    const std::string name = field->GetName();
    // The label half of a cell explains the field, the value half below it the packet's content.
    if (labelHalf) {
        const std::string hint = line.LabelHint(col);
        *text = QString::fromStdString(hint);
        return hint.empty() ? 0 : 1;
    }
    if (name == "Packet")
        return 0;
    // Names are compared exactly, so the padding blanks are part of the match.
    if (name == "  Dir  ") {
        *text = line.IsUpstream()
                    ? QStringLiteral("This Packet is sent\nin the upstream direction\n(towards the root complex)")
                    : QStringLiteral("This Packet is sent\nin the downstream direction\n(away from the root complex)");
        return 1;
    }
    std::string hint;
    if (name == "ECRC" || name == "LCRC" || name == "CRC") {
        hint = line.CrcHint(col);
    } else if (name == "Status") {
        hint = line.StatusHint(col);   // shown even when it is the cell's text
    } else if (name == "PChkErr") {
        hint = line.ProtocolErrorHint(col);
    } else if (serialcolumns::IsOwnValueColumn(name)) {
        hint = line.ValueHint(col);   // the tool tip of the table's idle time or the decoded length
    } else {
        // Other fields.
        if (field->GetDefinition()->GetFlags() & 0x40000)
            return 0;
        hint = line.ValueHint(col);
    }
    *text = QString::fromStdString(hint);
    return hint.empty() ? 0 : 1;
}

std::string CTracePacketCtrl::SelectionTextOf(CSerialPacketLine& line, const std::atomic<bool>* stop,
                                              std::atomic<std::int64_t>* done) const
{
    // As the grid copies: per row a line of labels and one of values
    // (tab-separated), rows apart by an empty line; hidden rows skipped.
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = -1;
    std::string text;
    if (Selection()->GetSelectionBounds(&left, &top, &right, &bottom) != 0)
        return text;
    bool first = true;
    for (std::int32_t row = std::max(0, top); row <= bottom && row < GetRowCount(); ++row) {
        // A stopped copy gives an empty text rather than the rows collected so far.
        if (stop && stop->load())
            return {};
        if (done)
            done->store(row - top + 1);
        // Height 0 marks rows hidden by a collapsed group or a search display. The progress count
        // above includes them, so it still reaches the total.
        if (GetRowHeight(row) == 0 || !line.LoadRow(row))
            continue;
        std::string labels, values;
        bool any = false;
        // Bounded by this row's own cells, since rows of different packet types can have different
        // numbers of columns.
        for (int col = std::max(0, left); col <= right && col < int(line.Texts().size()); ++col) {
            if (!Selection()->IsSelected(col, row))
                continue;
            std::string label, value;
            CTracePacketDataSource::CellTexts(line, col, label, value);
            // Tabs go between selected cells only: with columns 1 and 3 selected, one tab
            // separates them and column 2 leaves no gap.
            if (any) {
                labels += '\t';
                values += '\t';
            }
            labels += label;
            values += value;
            any = true;
        }
        // A row inside the bounds without a selected cell adds neither text nor an empty line.
        if (!any)
            continue;
        if (!first)
            text += "\r\n\r\n";
        text += labels + "\r\n" + values;
        first = false;
    }
    return text;
}

void CTracePacketCtrl::CopySelection()
{
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = -1;
    std::string text;
    if (Selection()->GetSelectionBounds(&left, &top, &right, &bottom) != 0)
        return;
    // Both ends count: rows 3 to 7 are 5 rows.
    const std::int64_t rows = std::int64_t(bottom) - top + 1;
    if (rows <= screenCopyRows_) {
        text = SelectionTextOf(source_->Line(), nullptr, nullptr);
    } else {
        // A second line reader on the worker: the GUI thread's loaded row
        // stays, and the builds wait (the rows must not change meanwhile).
        CancelBuild();
        CSerialPacketLine copy;
        copy.SetTrace(trace_);
        // Only the reader is separate; the column table is shared with the display and must not be
        // reloaded while the copy runs.
        copy.SetColumns(&columns_);
        copy.SetDecodeFlags(source_->Line().GetDecodeFlags());
        // A plain pointer to the table of rows: it stays valid because no build is left that could
        // replace the table.
        copy.SetLayer(GetLayer(), source_->GetRemap().get(), GetRowCount());
        const bool complete = serialprogress::RunWithProgress(
            this, QStringLiteral("Copying the selection..."), rows,
            [&](const std::atomic<bool>& stop, std::atomic<std::int64_t>& done) {
                text = SelectionTextOf(copy, &stop, &done);
                // False after a stop makes the copy count as incomplete, and the clipboard then
                // keeps what it had.
                return !stop.load();
            });
        if (!complete)
            return;
    }
    // Not deleted here: ownership goes to the clipboard with the last call.
    auto* mime = new QMimeData;
    uikit::SetPlainText(*mime, text);
    uikit::PutOnClipboard(mime);
}
