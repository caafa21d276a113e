#include "trace/parallel/ui/CTraceGrid.h"

#include "model/CFieldDefinition.h"
#include "model/CModelDefinition.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/CQBTrace.h"
#include "trace/CTraceColumnSet.h"
#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/TraceTimeDelta.h"
#include "trace/parallel/TraceZoom.h"
#include "trace/parallel/WaveformShape.h"
#include "trace/parallel/ui/CTraceDataSource.h"
#include "trace/parallel/ui/CTraceSHCellDropTarget.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/parallel/ui/CWaveformCellType.h"
#include "trace/ui/CTraceOptionPropSheet.h"
#include "trace/ui/CTraceOptionTimeUnitsPropPg.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/DocTemplate.h"
#include "uikit/Document.h"
#include "uikit/HintMarkup.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The program's settings root; the grid's section lies below it.
constexpr const char* kTraceGridSettingsRoot = "Software\\TRELAX\\Quorbit5\\";

std::string TraceGridSettingsKey()
{
    return std::string(kTraceGridSettingsRoot) + CTraceGrid::kSection;
}

// Row heights of the list view from the visibility rules.
class GridRowSink : public ITraceRowSink {
public:
    GridRowSink(uikit::GridCtrl& grid, int height) : grid_(grid), height_(height) {}
    void ResetAll(bool shown) override
    {
        // Rows without a height of their own follow the default, which goes
        // back to the line height at the end: hidden rows get an own 0.
        grid_.SetDefRowHeight(height_);
        grid_.SetUniformRowHeight(true);
        grid_.SetUniformRowHeight(false);
        if (!shown && grid_.GetNumberRows() > 0)
            grid_.SetRowHeights(0, grid_.GetNumberRows(), 0);
    }
    void SetRows(std::int64_t first, std::int64_t count, bool shown) override
    {
        const std::int64_t rows = grid_.GetNumberRows();
        if (first < 0 || count <= 0 || first >= rows)
            return;
        const std::int64_t n = std::min(count, rows - first);
        grid_.SetRowHeights(static_cast<std::int32_t>(first), static_cast<std::int32_t>(n), shown ? height_ : 0);
    }

private:
    uikit::GridCtrl& grid_;
    int height_;
};

std::vector<CTraceRun> TraceRunsOf(const CFilterTable& table)
{
    std::vector<FilterReply_T> entries;
    std::vector<CTraceRun> runs;
    if (!table.GetRange(0, table.GetCount(), entries))
        return runs;
    runs.reserve(entries.size());
    for (const FilterReply_T& e : entries)
        runs.push_back({e.first, e.count});
    return runs;
}

} // namespace

CTraceGrid::CTraceGrid(CTraceView* view, QWidget* parent) : uikit::GridDragCtrl(parent), view_(view)
{
    ReadSettings();
    timeUnits_ = (decodeFlags_ & kDecodeTime) != 0;
    cellType_ = std::make_unique<CWaveformCellType>();
    cellTypeIndex_ = AddCellType(cellType_.get());
    SetCurrentCellMode(kCurrentFocus | kCurrentHighlightRow);
    SetBallisticMode(10);
    SetVScrollMode(1);
    dropTarget_ = std::make_unique<CTraceSHCellDropTarget>(this);
    viewport()->installEventFilter(dropTarget_.get());
    viewport()->setAcceptDrops(true);
    RegisterCommands();
}

CTraceGrid::~CTraceGrid()
{
    viewport()->removeEventFilter(dropTarget_.get());
    WriteSettings();
    primary_.Clear();
    secondary_.Clear();
}

void CTraceGrid::ReadSettings()
{
    plat::SettingsStore& s = plat::SettingsStore::User();
    const std::string key = TraceGridSettingsKey();
    filters_.collapse = s.GetDword(key, "Collapse", 1) != 0;
    filters_.filterIdle = s.GetDword(key, "FilterIdle", 0) != 0;
    filters_.filterWait = s.GetDword(key, "FilterWait", 0) != 0;
    filters_.filterIdleAndWait = s.GetDword(key, "FilterIdleAndWait", 0) != 0;
    filters_.filterSplitComp = s.GetDword(key, "FilterSplitComp", 0) != 0;
    zoom_ = static_cast<int>(s.GetDword(key, "ZoomFactor", 0));
    decodeFlags_ = s.GetDword(key, "DecodeFlags", 35);
}

void CTraceGrid::WriteSettings()
{
    plat::SettingsStore& s = plat::SettingsStore::User();
    const std::string key = TraceGridSettingsKey();
    s.SetDword(key, "Collapse", filters_.collapse ? 1 : 0);
    s.SetDword(key, "FilterIdle", filters_.filterIdle ? 1 : 0);
    s.SetDword(key, "FilterWait", filters_.filterWait ? 1 : 0);
    s.SetDword(key, "FilterIdleAndWait", filters_.filterIdleAndWait ? 1 : 0);
    s.SetDword(key, "FilterSplitComp", filters_.filterSplitComp ? 1 : 0);
    s.SetDword(key, "ZoomFactor", static_cast<std::uint32_t>(zoom_));
    s.SetDword(key, "DecodeFlags", decodeFlags_);
}

int CTraceGrid::FixedRows() const
{
    return source_ ? source_->FixedRows() : 2;
}

void CTraceGrid::SetViewType(bool waveform, CTraceDataSource* source)
{
    waveform_ = waveform;
    source_ = source;
    if (!source_)
        return;
    source_->SetTraceGrid(this);
    source_->SetWaveformType(cellTypeIndex_);
    CTraceInfo info;
    if (trace_)
        trace_->GetTraceInfo(info);
    const CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    const int bus = model ? model->GetBusType() : 0;
    const QFontMetrics metrics(font());
    lineHeight_ = metrics.height() + 4;
    SetLockColNum(0);
    SetLockRowNum(0);
    SetUniformRowHeight(true);
    SetDefRowHeight(lineHeight_);
    SetTH_RowHeight(-1, lineHeight_);
    SetTransposed(waveform);
    SetSH_NumberCols(2);
    source_->SetTimeRuler((decodeFlags_ & kDecodeRulerSamples) == 0);
    if (waveform) {
        source_->SetClockRow(bus == 0 || bus == 1);
        SetUniformColWidth(true);
        if (zoom_ >= 2 && zoom_ <= 300)
            SetDefColWidth(zoom_);
        source_->RefreshColumns();
        SetDataSource(source_);
        ApplySideHeadingWidths();
        SetLockRowNum(FixedRows());
    } else {
        source_->RefreshColumns();
        SetDataSource(source_);
        SetUniformRowHeight(false);
        SetUniformColWidth(false);
        ApplySideHeadingWidths();
        SetColWidth(0, 28);
        SetLockColNum(1);
        RefreshRows();
    }
}

void CTraceGrid::LoadColumnsFromTrace()
{
    if (!trace_)
        return;
    trace_->Lock();
    if (const CTraceColumnSet* p = trace_->GetPrimaryFields())
        primary_.AppendCopies(*p);
    if (const CTraceColumnSet* s = trace_->GetSecondaryFields())
        secondary_.AppendCopies(*s);
    trace_->Unlock();
}

bool CTraceGrid::InsertFieldAt(std::size_t index, std::unique_ptr<CTraceField> field, int set)
{
    return FieldSet(set).InsertFieldAt(index, std::move(field));
}

bool CTraceGrid::RemoveField(std::size_t index, int set)
{
    return FieldSet(set).RemoveField(index);
}

bool CTraceGrid::MoveField(std::size_t from, std::size_t to, int set)
{
    return FieldSet(set).MoveField(from, to);
}

int CTraceGrid::InsertField(int viewType, CFieldDefinition* definition, bool after)
{
    auto field = std::make_unique<CTraceField>();
    field->Init(definition, 0);
    if (viewType == 1) {
        const int fixed = FixedRows();
        int pos = std::max<int>(GetCurrentRow(), fixed);
        if (after && GetCurrentRow() >= fixed)
            pos = GetCurrentRow() + 1;
        const std::size_t index = std::size_t(pos - fixed);
        if (index > secondary_.GetCount())
            secondary_.InsertFieldAt(secondary_.GetCount(), std::move(field));
        else
            secondary_.InsertFieldAt(index, std::move(field));
    } else {
        int pos = GetCurrentCol() <= 0 ? 1 : GetCurrentCol() + (after ? 1 : 0);
        const std::size_t index = std::size_t(pos - 1);
        primary_.InsertFieldAt(std::min(index, primary_.GetCount()), std::move(field));
    }
    if (source_ && waveform_ == (viewType == 1)) {
        source_->RefreshColumns();
        SetDataSource(source_);
    }
    if (view_ && view_->GetDocument())
        view_->GetDocument()->SetModifiedFlag(true);
    return 1;
}

void CTraceGrid::StoreSettingsInTrace()
{
    if (!trace_)
        return;
    trace_->Lock();
    trace_->ClearFields(0);
    for (std::size_t i = 0; i < primary_.GetCount(); ++i)
        trace_->InsertField(static_cast<std::uint32_t>(i), new CTraceField(*primary_.GetAt(i)), 0);
    trace_->ClearFields(1);
    for (std::size_t i = 0; i < secondary_.GetCount(); ++i)
        trace_->InsertField(static_cast<std::uint32_t>(i), new CTraceField(*secondary_.GetAt(i)), 1);
    trace_->Unlock();
    trace_->SetViewType(waveform_ ? 1 : 0);
    trace_->SetViewPosition(static_cast<std::uint32_t>(std::max<std::int64_t>(CurrentLine(), 0)));
    trace_->SetZoomFactor(static_cast<std::uint32_t>(zoom_));
    trace_->SetDecodeFlags(decodeFlags_, ~decodeFlags_);
}

void CTraceGrid::SetDecodeFlags(std::uint32_t set, std::uint32_t clear)
{
    decodeFlags_ = (decodeFlags_ | set) & ~clear;
    timeUnits_ = (decodeFlags_ & kDecodeTime) != 0;
    if (source_) {
        source_->SetTimeRuler((decodeFlags_ & kDecodeRulerSamples) == 0);
        source_->InvalidateLine();
    }
}

const std::vector<CTraceRun>& CTraceGrid::RunsOf(int which)
{
    if (!runsRead_[which] && trace_) {
        switch (which) {
        case 0: runs_[0] = TraceRunsOf(trace_->GetIdleFilter()); break;
        case 1: runs_[1] = TraceRunsOf(trace_->GetWaitFilter()); break;
        case 2: runs_[2] = TraceRunsOf(trace_->GetSplitRespFilter()); break;
        default: runs_[3] = TraceRunsOf(trace_->GetSplitComplFilter()); break;
        }
        runsRead_[which] = true;
    }
    return runs_[which];
}

void CTraceGrid::RefreshRows()
{
    if (waveform_ || !source_)
        return;
    setUpdatesEnabled(false);
    // Only the runs the rules use are read: the groups while collapsed
    // (without the split filter, piece by piece from the trace's table), a
    // filter's runs while it is on.
    const CTraceFilterState& f = filters_;
    const bool split = f.filterSplitComp;
    const bool idle = f.filterIdle || f.filterIdleAndWait;
    const bool wait = f.filterWait || f.filterIdleAndWait;
    CTraceVisibilityInput in;
    in.firstSample = source_->Info()[CTraceInfo::kFirstSavedLine];
    in.lineCount = GetNumberRows();
    const CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    in.busKind = model ? model->GetBusType() : 0;
    in.filters = filters_;
    if (f.collapse && !split)
        in.eachGroup = [this](const TraceRunVisitor& visit) { source_->ForEachGroupRun(visit); };
    in.idle = idle ? &RunsOf(0) : nullptr;
    in.wait = wait ? &RunsOf(1) : nullptr;
    in.split1 = split ? &RunsOf(2) : nullptr;
    in.split2 = split ? &RunsOf(3) : nullptr;
    in.exceptions = &exceptions_;
    in.search = &search_;
    // One run of rows per group and filter run, written in bulk: the row
    // sums, the scroll bars and the painting follow once at the end.
    GridRowSink sink(*this, lineHeight_);
    BeginRowHeights();
    ApplyTraceRowVisibility(in, sink);
    EndRowHeights();
    SetDefRowHeight(lineHeight_);
    SetTopRow(GetTopRow());
    setUpdatesEnabled(true);
    RedrawAll();
    emit RowsRefreshed();
}

bool CTraceGrid::IsLineShown(std::int64_t line) const
{
    if (waveform_)
        return true;
    return line >= 0 && line < GetNumberRows() && GetRowHeight(static_cast<std::int32_t>(line)) > 0;
}

void CTraceGrid::SetGroupState(std::int32_t line, std::int32_t count, bool expand)
{
    GotoRow(line);
    if (count > 1)
        SetRowHeights(line + 1, std::min<std::int32_t>(count - 1, GetNumberRows() - line - 1),
                      expand ? lineHeight_ : 0);
    RecordGroupState(exceptions_, filters_.collapse, line, count, expand);
}

bool CTraceGrid::IsGroupExpanded(std::int32_t line) const
{
    return IsGroupOpen(exceptions_, filters_.collapse, line);
}

int CTraceGrid::GetExportSettings(std::map<int, int>& groupMap) const
{
    groupMap.clear();
    // The waveform shows every line: its export leaves none out.
    if (waveform_)
        return 0;
    for (const auto& [line, count] : exceptions_)
        groupMap.emplace(line, count);
    return filters_.collapse ? 1 : 0;
}

void CTraceGrid::CollapseAll()
{
    const std::size_t groups = source_ ? source_->GetGroupCount() : 0;
    filters_.collapse = CollapseAllResult(filters_.collapse, exceptions_.size(), groups);
    exceptions_.clear();
    RefreshRows();
}

void CTraceGrid::ExpandAll()
{
    const std::size_t groups = source_ ? source_->GetGroupCount() : 0;
    filters_.collapse = ExpandAllResult(filters_.collapse, exceptions_.size(), groups);
    exceptions_.clear();
    RefreshRows();
}

void CTraceGrid::ToggleFilter(TraceFilter filter)
{
    ToggleTraceFilter(filters_, filter);
    RefreshRows();
}

void CTraceGrid::ClearFilters()
{
    filters_.filterIdle = filters_.filterWait = filters_.filterIdleAndWait = filters_.filterSplitComp = false;
    RefreshRows();
}

std::int64_t CTraceGrid::SetSearchResults(int direction, int matchValue, const std::vector<std::int32_t>& results,
                                          std::int64_t startLine, bool hide, bool showOnly, bool mark)
{
    search_.direction = direction;
    search_.matchValue = matchValue;
    search_.results = results;
    search_.startLine = startLine;
    search_.hide = hide;
    search_.showOnly = showOnly;
    search_.mark = mark;
    if (!waveform_) {
        RefreshRows();
        return -1;
    }
    return startLine;
}

std::int64_t CTraceGrid::CurrentLine() const
{
    return waveform_ ? GetCurrentCol() : GetCurrentRow();
}

void CTraceGrid::GoToLineQuietly(std::int64_t line)
{
    const bool was = synchronising_;
    synchronising_ = true;
    if (waveform_)
        GotoCol(static_cast<int>(line));
    else
        GotoRow(static_cast<std::int32_t>(line));
    synchronising_ = was;
}

std::string CTraceGrid::FormatTimeDelta(std::int64_t lineA, std::int64_t lineB, int format)
{
    if (!source_)
        return "-";
    return FormatTraceTimeDelta(*source_, lineA, lineB, source_->Info()[CTraceInfo::kClockPeriod], format);
}

void CTraceGrid::MoveActiveMarkers(std::int64_t line)
{
    if (markerMask_ == 0)
        return;
    // Slots: 4 X, 3 Y, 2 Z.
    for (int k = 0; k < 3; ++k) {
        if (!(markerMask_ & (1 << k)))
            continue;
        SetMarker(4 - k, static_cast<std::int32_t>(line));
        if (view_)
            view_->UpdateMarkerButton(k, line);
    }
    const auto slot = [&](int i) { return std::int64_t(Markers().Get(i).line); };
    const int format = timeUnits_ ? kTraceDeltaTime : kTraceDeltaClocks;
    const std::int64_t reference = slot(1) >= 0 ? slot(1) : slot(0);
    if (!view_)
        return;
    view_->SetMarkerDelta(0, FormatTimeDelta(line, reference, format));
    view_->SetMarkerDelta(1, FormatTimeDelta(slot(4), slot(3), format));
    view_->SetMarkerDelta(2, FormatTimeDelta(slot(4), slot(2), format));
    view_->SetMarkerDelta(3, FormatTimeDelta(slot(3), slot(2), format));
}

int CTraceGrid::OnCanMove(int oldCol, std::int32_t oldRow, int newCol, std::int32_t newRow)
{
    const std::int64_t line = waveform_ ? newCol : newRow;
    if (!busy_ && line >= 0) {
        busy_ = true;
        const std::int64_t lines[3] = {Markers().Get(4).line, Markers().Get(3).line, Markers().Get(2).line};
        const int ranks[3] = {Markers().Get(4).order, Markers().Get(3).order, Markers().Get(2).order};
        const CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
        const bool vme = waveform_ && model && model->GetBusType() == CModelDefinition::kBusVme;
        const CTraceMarkerPick pick = PickTraceMarker(line, lines, ranks, vme);
        const int width = waveform_ ? GetColWidth(newCol) : 0;
        if (IsTraceMarkerActivated(pick, waveform_, width) && view_)
            view_->SetActiveMarker(pick.marker);
    }
    if (line >= 0)
        MoveActiveMarkers(line);
    return 1;
}

void CTraceGrid::OnLClicked(int, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    busy_ = updn != 0;
    SetMultiSelectMode(false);
}

std::int64_t CTraceGrid::LastLine() const
{
    return (waveform_ ? std::int64_t(GetNumberCols()) : std::int64_t(GetNumberRows())) - 1;
}

void CTraceGrid::SetComparePartner(uikit::Document* partner, std::int64_t offset)
{
    partner_ = partner;
    partnerOffset_ = partner ? offset : 0;
}

uikit::Document* CTraceGrid::GetComparePartner() const
{
    // The partner may have been closed since: only an open document counts.
    if (!partner_ || !view_ || !view_->GetDocument() || !view_->GetDocument()->GetDocTemplate())
        return nullptr;
    for (const auto& d : view_->GetDocument()->GetDocTemplate()->Documents())
        if (d.get() == partner_)
            return partner_;
    return nullptr;
}

std::vector<CTraceGrid*> CTraceGrid::GridsOf(uikit::Document* document)
{
    std::vector<CTraceGrid*> grids;
    if (document)
        for (uikit::View* v : document->Views())
            if (auto* view = dynamic_cast<CTraceView*>(v); view && view->GetGrid())
                grids.push_back(view->GetGrid());
    return grids;
}

void CTraceGrid::SyncOtherViews(bool colChange, std::int64_t index)
{
    if (synchronising_ || index < 0 || !view_)
        return;
    synchronising_ = true;
    // A column is a line in the waveform view, a row in the list view; the
    // other axis holds the fields.
    const bool lineMove = colChange == waveform_;
    if (view_->IsSyncScrolling())
        for (CTraceGrid* other : GridsOf(view_->GetDocument())) {
            if (other == this)
                continue;
            if (other->IsWaveformView() == waveform_) {
                const bool was = other->synchronising_;
                other->synchronising_ = true;
                if (colChange)
                    other->GotoCol(static_cast<int>(index));
                else
                    other->GotoRow(static_cast<std::int32_t>(index));
                other->synchronising_ = was;
            } else if (lineMove) {
                other->GoToLineQuietly(index);
            }
        }
    if (lineMove)
        if (uikit::Document* partner = GetComparePartner())
            for (CTraceGrid* other : GridsOf(partner))
                if (other->LastLine() >= 0)
                    other->GoToLineQuietly(std::clamp(index + partnerOffset_, std::int64_t(0), other->LastLine()));
    synchronising_ = false;
}

void CTraceGrid::ScrollPartner(std::int64_t firstLine)
{
    if (synchronising_ || firstLine < 0)
        return;
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused != this && !isAncestorOf(focused))
        return;
    uikit::Document* partner = GetComparePartner();
    if (!partner)
        return;
    synchronising_ = true;
    for (CTraceGrid* other : GridsOf(partner)) {
        if (other->LastLine() < 0)
            continue;
        const std::int64_t line = std::clamp(firstLine + partnerOffset_, std::int64_t(0), other->LastLine());
        const bool was = other->synchronising_;
        other->synchronising_ = true;
        if (other->IsWaveformView())
            other->SetLeftCol(static_cast<int>(line));
        else
            other->SetTopRow(static_cast<std::int32_t>(line));
        other->synchronising_ = was;
    }
    synchronising_ = false;
}

void CTraceGrid::OnColChange(int, int newCol)
{
    RedrawAll();
    SyncOtherViews(true, newCol);
}

void CTraceGrid::OnRowChange(std::int32_t, std::int32_t newRow)
{
    if (waveform_)
        RedrawAll();
    SyncOtherViews(false, newRow);
}

void CTraceGrid::OnLeftColChange(int, int newCol)
{
    if (waveform_)
        ScrollPartner(newCol);
}

void CTraceGrid::OnTopRowChange(std::int32_t, std::int32_t newRow)
{
    if (!waveform_)
        ScrollPartner(newRow);
}

void CTraceGrid::SendViewCommand(res::Id id)
{
    // As the view's own menu command: the view's table (and the grid's
    // behind it), then its document's.
    if (!view_ || view_->OnCmdMsg(id))
        return;
    if (view_->GetDocument())
        view_->GetDocument()->OnCmdMsg(id);
}

void CTraceGrid::OnTH_LClicked(int col, std::int32_t, int updn, const QRect&, const QPoint&, int)
{
    if (updn && col >= 0)
        GotoCell(col, GetCurrentRow() < 0 ? 0 : GetCurrentRow());
}

void CTraceGrid::OnDClicked(int col, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (waveform_ ? row == 0 : col == 0)
        SendViewCommand(res::ID_TRACE_TOGGLE_BOOKMARK);
}

void CTraceGrid::OnTH_DClicked(int col, std::int32_t, const QRect&, const QPoint&, int)
{
    if (waveform_ || col < 0)
        return;
    SendViewCommand(col == 0 ? res::ID_TRACE_BOOKMARKS : res::ID_TRACE_INSERT_FIELDS);
}

void CTraceGrid::OnSH_DClicked(int, std::int32_t row, const QRect&, const QPoint&, int)
{
    if (!waveform_ || row < 0)
        return;
    SendViewCommand(row == 0 ? res::ID_TRACE_BOOKMARKS : res::ID_TRACE_INSERT_FIELDS);
}

int CTraceGrid::GetLongestInputNameExtra() const
{
    std::uint32_t v1 = 0, v2 = 0, v3 = 0;
    const CSetup* setup = trace_ ? trace_->GetRunInfo(v1, v2, v3) : nullptr;
    std::size_t longest = 0;
    for (int i = 0; setup && i < 16; ++i)
        longest = std::max(longest, setup->GetExternalInputName(i).size());
    return longest > 10 ? static_cast<int>(longest - 10) : 0;
}

void CTraceGrid::WaveSideHeadingUnits(int* w, int* n) const
{
    *w = QFontMetrics(font()).horizontalAdvance(QLatin1Char('+'));
    *n = GetLongestInputNameExtra();
}

void CTraceGrid::ApplySideHeadingWidths()
{
    int w = 0, n = 0;
    WaveSideHeadingUnits(&w, &n);
    if (waveform_) {
        // Names (-2) w x (n + 11), values next to the cells 16 x w + 8.
        SetColWidth(-2, w * (n + 11));
        SetColWidth(-1, 16 * w + 8);
    } else {
        // Group buttons (-2), line numbers next to the cells 9 x w + 8: 10 x w + 16 in all.
        SetColWidth(-2, w + 8);
        SetColWidth(-1, 9 * w + 8);
    }
}

void CTraceGrid::OnSideHdgSizing(int* width)
{
    int w = 0, n = 0;
    WaveSideHeadingUnits(&w, &n);
    const int names = w * (n + 11);
    *width = std::clamp(*width, names, w * (n + 27) + 8);
    // The names keep their width; the values column gets the rest.
    SetColWidth(-2, names);
    SetColWidth(-1, *width - names);
}

Qt::DropAction CTraceGrid::StartRowDrag()
{
    // A press started it: the drag takes the mouse from here.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    return StartDrag(MakeSelectionMimeData());
}

void CTraceGrid::OnSH_LClicked(int col, std::int32_t row, int updn, const QRect&, const QPoint& point, int)
{
    if (!updn || row < 0)
        return;
    const std::int32_t anchor = GetCurrentRow();
    GotoCell(GetCurrentCol() < 0 ? 0 : GetCurrentCol(), row);
    if (waveform_) {
        // A field row's drag starts once the mouse moves on with the button
        // held, so that a double click still reaches the heading.
        rowDragArmed_ = row >= FixedRows();
        rowDragPoint_ = point;
        return;
    }
    if (col == -1) {
        // The line numbers select whole rows: Ctrl adds one, Shift extends
        // from the previous current row.
        SetMultiSelectMode(true);
        const int last = GetNumberCols() - 1;
        if (pressModifiers_ & Qt::ControlModifier) {
            SelectRange(0, row, last, row);
        } else {
            const std::int32_t from = (pressModifiers_ & Qt::ShiftModifier) && anchor >= 0 ? anchor : row;
            ClearSelections();
            SelectRange(0, std::min(from, row), last, std::max(from, row));
        }
        RedrawAll();
        return;
    }
    if (!source_ || col != -2)
        return;
    SetMultiSelectMode(false);
    const CTraceGroupHit g = source_->GetGroupInfo(row);
    if (!g.found)
        return;
    if (IsGroupExpanded(row)) {
        SetGroupState(row, static_cast<std::int32_t>(g.count), false);
        SetDefRowHeight(lineHeight_);
        RedrawAll();
    } else {
        SetGroupState(row, static_cast<std::int32_t>(g.count), true);
        RefreshRows();
    }
}

void CTraceGrid::OnKeyDown(int* key, int)
{
    if (key && *key == Qt::Key_Escape && trace_)
        trace_->CancelSearch();
}

std::int64_t CTraceGrid::FindPreviousShownLine(std::int64_t line)
{
    const auto& r = search_.results;
    if (search_.hide && !r.empty() && line > 0 &&
        std::find(r.begin(), r.end(), static_cast<std::int32_t>(line - 1)) != r.end()) {
        std::int64_t l = line - 1;
        while (l >= 0 && std::find(r.begin(), r.end(), static_cast<std::int32_t>(l)) != r.end())
            --l;
        return l;
    }
    if (search_.showOnly && !r.empty()) {
        auto it = std::find(r.begin(), r.end(), static_cast<std::int32_t>(line));
        if (it != r.end()) {
            if (search_.direction == 0)
                return it == r.begin() ? -1 : *(it - 1);
            return it + 1 == r.end() ? -1 : *(it + 1);
        }
    }
    if (line <= 0 || !source_)
        return -1;
    const CTraceGroupHit g = source_->FindGroup(line - 1);
    return g.found ? g.firstLine : -1;
}

bool CTraceGrid::IsMarkedLine(std::int64_t line) const
{
    const auto& r = search_.results;
    if (!search_.mark || r.empty())
        return false;
    // At most two runs, each ordered in the search direction.
    const int n = static_cast<int>(r.size());
    const int m = search_.matchValue;
    const bool forward = search_.direction == 0;
    auto inRun = [&](int a, int b) {
        if (a >= b)
            return false;
        if (forward)
            return std::binary_search(r.begin() + a, r.begin() + b, static_cast<std::int32_t>(line));
        return std::binary_search(r.begin() + a, r.begin() + b, static_cast<std::int32_t>(line),
                                  std::greater<std::int32_t>());
    };
    if (line == r[0])
        return true;
    const bool beyond = forward ? line > r[0] : line < r[0];
    if (m == -1)
        return inRun(1, n);
    if (beyond)
        return inRun(1, m < 1 ? n : m);
    return inRun(std::max(m, 1), n);
}

void CTraceGrid::ApplyCustomizeSettings(bool cellTips, int currentMode, bool ballistic, int ballisticDelay,
                                        bool tracking, bool headingHints, bool valueHints, bool bookmarkHints)
{
    cellTips_ = cellTips;
    headingHints_ = headingHints;
    valueHints_ = valueHints;
    bookmarkHints_ = bookmarkHints;
    SetCurrentCellMode(currentMode);
    SetBallisticMode(ballistic ? ballisticDelay : 0);
    SetVScrollMode(tracking ? 1 : 0);
}

void CTraceGrid::UpdateFontMetrics()
{
    const QFontMetrics metrics(font());
    lineHeight_ = metrics.height() + 4;
    SetTH_RowHeight(-1, lineHeight_);
    if (!waveform_ && source_)
        RefreshRows();
    else
        SetDefRowHeight(lineHeight_);
    ApplySideHeadingWidths();
}

void CTraceGrid::SetInputDisabled(bool disabled)
{
    if (disabled == inputDisabled_)
        return;
    inputDisabled_ = disabled;
    setEnabled(!disabled);
}

void CTraceGrid::mouseMoveEvent(QMouseEvent* event)
{
    if (rowDragArmed_) {
        if (!(event->buttons() & Qt::LeftButton)) {
            rowDragArmed_ = false;
        } else if ((event->position().toPoint() - rowDragPoint_).manhattanLength() >=
                   QApplication::startDragDistance()) {
            rowDragArmed_ = false;
            StartRowDrag();
            return;
        }
    }
    GridDragCtrl::mouseMoveEvent(event);
}

void CTraceGrid::mousePressEvent(QMouseEvent* event)
{
    pressModifiers_ = event->modifiers();
    GridDragCtrl::mousePressEvent(event);
}

void CTraceGrid::mouseReleaseEvent(QMouseEvent* event)
{
    rowDragArmed_ = false;
    GridDragCtrl::mouseReleaseEvent(event);
}

void CTraceGrid::wheelEvent(QWheelEvent* event)
{
    if (inputDisabled_) {
        event->ignore();
        return;
    }
    const QPoint delta = event->angleDelta();
    if (!waveform_ || (event->modifiers() & Qt::ShiftModifier) || IsEditing()) {
        GridDragCtrl::wheelEvent(event);
        return;
    }
    event->accept();
    QRect first;
    const int dataLeft = GetCellRect(GetLeftCol(), 0, &first) == 0 ? std::max(first.left(), 0) : 0;
    if (event->modifiers() & Qt::ControlModifier) {
        const int notches = delta.y() / 120;
        if (notches != 0 && view_)
            view_->ZoomAround(notches, static_cast<int>(event->position().x()) - dataLeft);
        return;
    }
    // A notch away from the user (up) goes back to earlier lines.
    const int notches = (delta.y() != 0 ? delta.y() : delta.x()) / 120;
    if (notches == 0)
        return;
    const int step = TraceWheelColumns(viewport()->width() - dataLeft, std::max(GetZoomFactor(), 1));
    const std::int64_t left = std::int64_t(GetLeftCol()) - std::int64_t(notches) * step;
    SetLeftCol(static_cast<int>(std::clamp<std::int64_t>(left, 0, std::max(GetNumberCols() - 1, 0))));
}

void CTraceGrid::paintEvent(QPaintEvent* event)
{
    GridDragCtrl::paintEvent(event);
    if (waveform_ && source_)
        PaintBusValues(event->rect());
}

void CTraceGrid::PaintBusValues(const QRect& clip)
{
    const int firstCol = GetLeftCol();
    const int lastCol = GetRightCol();
    QRect leftCell;
    if (firstCol < 0 || lastCol < firstCol || GetCellRect(firstCol, 0, &leftCell) != 0)
        return;
    const int dataLeft = std::max(leftCell.left(), 0);
    const int dataRight = viewport()->width();
    struct Segment {
        int x;
        QString text;
    };
    struct BusRow {
        std::int32_t row;
        QRect rect;   // the row across the data area
        QColor colour;
        QFont font;
        std::vector<Segment> segments;
    };
    std::vector<BusRow> rows;
    for (std::int32_t row = FixedRows(); row < GetNumberRows(); ++row) {
        QRect r;
        if (GetRowHeight(row) <= 0 || GetCellRect(firstCol, row, &r) != 0)
            continue;
        const QRect band(dataLeft, r.top(), dataRight - dataLeft, r.height());
        if (band.intersects(clip))
            rows.push_back({row, band, palette().color(QPalette::Text), font(), {}});
    }
    if (rows.empty())
        return;
    // Column by column, as the cells were painted: one decode per line.
    uikit::GridCell cell;
    for (int col = firstCol; col <= lastCol; ++col) {
        QRect c;
        if (GetCellRect(col, rows.front().row, &c) != 0)
            continue;
        for (BusRow& bus : rows) {
            cell.ClearAll();
            GetCell(col, bus.row, &cell);
            const std::uint32_t flags = cell.GetCellTypeEx();
            if (!(flags & (kDrawBusChange | kDrawBusSteady)))
                continue;
            if (col == firstCol || (flags & kDrawBusChange)) {
                if (cell.IsPropertySet(uikit::GridCell::kTextColor))
                    bus.colour = cell.GetTextColor();
                if (const QFont* f = cell.GetFont())
                    bus.font = *f;
                // A steady first column carries no text: the value of its line.
                const QString text = (flags & kDrawBusChange)
                                         ? cell.GetText()
                                         : QString::fromStdString(source_->FieldText(std::size_t(bus.row - FixedRows())));
                const int x = (flags & kDrawBusChange) ? c.left() + WaveformSlant(c.width()) : dataLeft;
                bus.segments.push_back({x, text});
            }
        }
    }
    QPainter painter(viewport());
    painter.setClipRect(QRect(dataLeft, 0, dataRight - dataLeft, viewport()->height()).intersected(clip));
    for (const BusRow& bus : rows) {
        painter.setFont(bus.font);
        painter.setPen(bus.colour);
        const QFontMetrics metrics(bus.font);
        for (std::size_t i = 0; i < bus.segments.size(); ++i) {
            const Segment& s = bus.segments[i];
            const int end = i + 1 < bus.segments.size() ? bus.segments[i + 1].x - WaveformSlant(GetZoomFactor()) : dataRight;
            const QRect room(s.x + 2, bus.rect.top(), end - s.x - 4, bus.rect.height());
            const QString text = metrics.elidedText(s.text, Qt::ElideRight, room.width());
            // Not even one character with the ellipsis: the segment stays empty.
            if (room.width() <= 0 || text.isEmpty() || text == QStringLiteral("\u2026"))
                continue;
            painter.drawText(room, Qt::AlignCenter | Qt::TextSingleLine, text);
        }
    }
}

std::pair<std::string, std::string> CTraceGrid::MakeClipboardData()
{
    const int kind = GetSelectionType();
    std::vector<std::string> names;
    if (!waveform_) {
        std::vector<std::uint32_t> cols;
        GetSelectedColumns(&cols);
        for (std::uint32_t c : cols)
            if (c > 0)
                if (const CTraceField* f = primary_.GetAt(c - 1))
                    names.push_back(f->GetName());
    }
    std::string selection;
    CopySelectedCells(&selection, false);
    std::string side;
    if (kind == 1) {
        dragSourceLine_ = GetCurrentRow();
        uikit::GridCell cell;
        GetCell(-2, GetCurrentRow(), &cell);
        side = cell.GetText().toStdString();
    }
    const CTraceClipboardData d = MakeTraceClipboardData(kind, TraceFieldNamesLine(waveform_, names), side, selection);
    return {d.format, d.text};
}

QMimeData* CTraceGrid::MakeSelectionMimeData()
{
    std::string plain;
    CopySelectedCells(&plain, false);
    const auto [format, text] = MakeClipboardData();
    auto* data = new QMimeData;
    uikit::SetPlainText(*data, plain);
    if (const auto f = uikit::ClipFormatFromName(format))
        uikit::SetPrivateText(*data, *f, text);
    return data;
}

void CTraceGrid::CopyToClipboard()
{
    uikit::PutOnClipboard(MakeSelectionMimeData());
}

bool CTraceGrid::DropFieldText(int kind, const std::string& text, bool testOnly)
{
    if (kind != 1 || !waveform_)
        return false;
    const std::string name = TraceDroppedFieldName(text);
    uikit::GridCell cell;
    GetCell(-2, GetCurrentRow(), &cell);
    if (cell.GetText().toStdString() == name)
        return false;
    if (testOnly)
        return true;
    CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
    CTraceInfo info;
    if (trace_)
        trace_->GetTraceInfo(info);
    const int mode = int(info[CTraceInfo::kSamplingMode]);
    CFieldDefinition* def = model ? model->FindFieldDefinition(CTraceColumnSet::kSecondaryTable, mode, name, 0) : nullptr;
    // An external input is shown by the name its setup gives it.
    std::uint32_t v1 = 0, v2 = 0, v3 = 0;
    const CSetup* setup = trace_ ? trace_->GetRunInfo(v1, v2, v3) : nullptr;
    for (int i = 0; !def && model && setup && !name.empty() && i < 16; ++i)
        if (setup->GetExternalInputName(i) == name)
            def = model->FindFieldDefinition(CTraceColumnSet::kSecondaryTable, mode, plat::Format("EXT%d", i), 0);
    if (!def)
        return false;
    const int fixed = FixedRows();
    const std::int64_t row = GetCurrentRow();
    const bool after = dragSourceLine_ >= 0 && row >= dragSourceLine_;
    InsertField(1, def, after);
    if (dragSourceLine_ >= fixed) {
        std::int64_t index = dragSourceLine_ - fixed;
        if (!after)
            ++index;
        secondary_.RemoveField(static_cast<std::size_t>(index));
        dragSourceLine_ = -1;
        if (source_) {
            source_->RefreshColumns();
            SetDataSource(source_);
        }
    }
    RedrawAll();
    return true;
}

int CTraceGrid::OnDragOver(const QMimeData*, int col, std::int32_t row)
{
    return waveform_ && col <= -2 && row >= FixedRows() ? 1 : 0;
}

int CTraceGrid::OnDragDrop(const QMimeData* data, int col, std::int32_t row)
{
    return OnDragOver(data, col, row);
}

int CTraceGrid::OnCanColSwap(int fromCol, int toCol)
{
    // Field columns only: column 0 keeps the bookmarks.
    return !waveform_ && fromCol > 0 && toCol > 0 ? 1 : 0;
}

void CTraceGrid::OnColSwapped(int fromCol, int toCol)
{
    if (fromCol > 0 && toCol > 0)
        primary_.MoveField(std::size_t(fromCol - 1), std::size_t(toCol - 1));
    for (int c = 0; c < GetNumberCols(); ++c)
        SetColTranslation(c, c);
    if (source_)
        source_->RefreshColumns();
    if (view_ && view_->GetDocument())
        view_->GetDocument()->SetModifiedFlag(true);
    RedrawAll();
}

std::string CTraceGrid::RawHint(int col, std::int32_t row, bool* show)
{
    *show = false;
    if (!source_ || !trace_)
        return {};
    const std::int64_t line = waveform_ ? col : row;
    const int fieldIndex = waveform_ ? row - FixedRows() : col - 1;
    const CTraceFieldSet& set = FieldSet(waveform_ ? 1 : 0);
    const CTraceField* f = fieldIndex >= 0 ? set.GetAt(std::size_t(fieldIndex)) : nullptr;
    if (line < 0 || line >= source_->LineCount() || !f || !f->GetDefinition() || !valueHints_)
        return {};
    CFieldDefinition* d = f->GetDefinition();
    std::vector<std::uint32_t> words;
    if (!source_->ReadRecord(line, words))
        return {};
    const CTraceInfo& info = source_->Info();
    const SampleWords sample(words.data(), words.size());   // the sample and its time stamp
    int flags = static_cast<int>(decodeFlags_ & (waveform_ ? 0x23 : 0x22)) | 0x10;
    if (info[CTraceInfo::kSamplingMode] != 0)
        flags |= 0x4;
    if (line == 0)
        flags |= 0x8;
    const std::uint32_t period = info[CTraceInfo::kClockPeriod];
    std::string text, hint;
    d->FormatValue(text, sample, flags, period, source_->Mnemonics(), nullptr, {});
    d->GetValueToolTip(hint, sample, flags, period, source_->Mnemonics(), nullptr, {});
    if (waveform_) {
        if (d->GetBitCount() < 2)
            return {};
        *show = text != hint;
        return hint;
    }
    // List view: a closed group's data column lists the group's values.
    uikit::GridCell groupCell;
    GetCell(-2, row, &groupCell);
    std::string data0, data1;
    if (CModelDefinition* model = trace_->GetModelDefinition()) {
        model->GetListedFieldName(data0, int(info[CTraceInfo::kSamplingMode]), 0);
        model->GetListedFieldName(data1, int(info[CTraceInfo::kSamplingMode]), 1);
    }
    if (groupCell.GetText() == QLatin1String("+") && !f->GetName().empty() &&
        (f->GetName() == data0 || f->GetName() == data1)) {
        const CTraceGroupHit g = source_->GetGroupInfo(row);
        std::vector<std::string> values;
        std::int64_t from = row + 1;
        if (info[CTraceInfo::kSamplingMode] == 2) {
            const CModelDefinition* model = trace_->GetModelDefinition();
            from = row + (model && model->GetBusType() == CModelDefinition::kBusPcix ? 3 : 2);
        }
        // The cell texts of the column: the group's first line's own in
        // sampling mode 0, then each hidden line's after it.
        std::vector<std::uint32_t> w;
        const auto addValue = [&](std::int64_t l) {
            if (!source_->ReadRecord(l, w))
                return false;
            std::string v;
            d->FormatValue(v, SampleWords(w.data(), w.size()), source_->FormatFlags(*f, l),
                           period, source_->Mnemonics(), nullptr, {});
            if (IsTraceDataValueText(v))
                values.push_back(v);
            return true;
        };
        if (info[CTraceInfo::kSamplingMode] == 0)
            addValue(row);
        for (std::int64_t l = from; l < source_->LineCount() && !IsLineShown(l) && values.size() <= 51; ++l)
            if (!addValue(l))
                break;
        *show = true;
        return TraceGroupDataHint(values, g.size);
    }
    uikit::GridCell cell;
    GetCell(col, row, &cell);
    const std::string shown = cell.GetText().toStdString();
    if (f->GetName() == "RelTime" && IsLineShown(line) && line > 0 && !IsLineShown(line - 1))
        hint = FormatTimeDelta(line, FindPreviousShownLine(line), kTraceDeltaTime);
    else if (hint == shown)
        hint = text;
    *show = hint != shown;
    return hint;
}

QString CTraceGrid::HintAt(int col, std::int32_t row)
{
    QString text;
    int show = 0;
    if (col < 0 && row < 0)
        return {};
    if (row < 0)
        show = OnTH_Hint(col, row, kSectionTopHeading, &text);
    else if (col < 0)
        show = OnSH_Hint(col, row, kSectionSideHeading, &text);
    else
        show = OnHint(col, row, kSectionCell, &text);
    return show ? text : QString();
}

int CTraceGrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    const bool bookmarkLine = waveform_ ? row == 0 : col == 0;
    if (bookmarkHints_ && bookmarkLine) {
        const std::int64_t line = waveform_ ? col : row;
        const auto* mark = Bookmarks().Text(static_cast<std::int32_t>(line));
        if (!mark || !*mark || (*mark)->empty())
            return 0;
        *text = uikit::TranslateHintMarkup(QString::fromStdString(
            "<table align=center valign=middle><tr><td><bmp idres=211 mask></td><td>" + **mark +
            "</td></tr></table>"));
        return 1;
    }
    bool show = false;
    const std::string hint = RawHint(col, row, &show);
    if (!show)
        return 0;
    *text = uikit::TranslateHintMarkup(QString::fromStdString(hint));
    return 1;
}

int CTraceGrid::OnTH_Hint(int col, std::int32_t, int, QString* text)
{
    if (waveform_)
        return 0;
    if (bookmarkHints_ && col == 0) {
        *text = QStringLiteral("Edits or navigates bookmarks");
        return 1;
    }
    const CTraceField* f = col > 0 ? primary_.GetAt(std::size_t(col - 1)) : nullptr;
    if (!headingHints_ || !f || !f->GetDefinition())
        return 0;
    *text = QString::fromStdString(f->GetDefinition()->GetDescription(0));
    return text->isEmpty() ? 0 : 1;
}

int CTraceGrid::OnSH_Hint(int col, std::int32_t row, int, QString* text)
{
    if (!waveform_)
        return 0;
    if (bookmarkHints_ && row == 0) {
        if (col != -1)
            return 0;
        *text = QStringLiteral("Edits or navigates bookmarks");
        return 1;
    }
    const CTraceField* f = row >= FixedRows() ? secondary_.GetAt(std::size_t(row - FixedRows())) : nullptr;
    if (!headingHints_ || col != -2 || !f || !f->GetDefinition())
        return 0;
    *text = QString::fromStdString(f->GetDefinition()->GetDescription(0));
    return text->isEmpty() ? 0 : 1;
}

void CTraceGrid::RegisterCommands()
{
    OnCommand(res::ID_EDIT_COPY, [this] { CopyToClipboard(); });
    OnCommand(res::ID_EDIT_DELETE, [this] { DeleteFields(); });
    OnCommand(res::ID_TRACE_DELETE_FIELD, [this] { DeleteFields(); });
    OnUpdate(res::ID_TRACE_DELETE_FIELD, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(res::ID_EDIT_SELECT_ALL, [this] { SelectAllCells(); });
    OnCommand(res::ID_EDIT_INSERT, [this] { InsertFields(); });
    OnCommand(res::ID_TRACE_INSERT_FIELDS, [this] { InsertFields(); });
    const auto withFields = [this](uikit::CmdUI& ui) {
        ui.Enable(!GetFieldDefinitionsForView().empty(), "the trace's bus has no fields to insert");
    };
    OnUpdate(res::ID_EDIT_INSERT, withFields);
    OnUpdate(res::ID_TRACE_INSERT_FIELDS, withFields);
    OnCommand(res::ID_TRACE_DECODING, [this] { OnDecodingAndFormatting(); });
    OnUpdate(res::ID_TRACE_DECODING, [](uikit::CmdUI& ui) { ui.Enable(true); });

    const auto groupsRule = [this](uikit::CmdUI& ui, bool collapsed) {
        const std::size_t groups = source_ ? source_->GetGroupCount() : 0;
        const bool all = collapsed ? AllGroupsCollapsed(filters_.collapse, exceptions_.size(), groups)
                                   : AllGroupsExpanded(filters_.collapse, exceptions_.size(), groups);
        ui.SetCheck(all);
        ui.Enable(!waveform_, "only in the list view");
    };
    OnCommand(res::ID_TRACE_COLLAPSE_ALL, [this] { CollapseAll(); });
    OnUpdate(res::ID_TRACE_COLLAPSE_ALL, [groupsRule](uikit::CmdUI& ui) { groupsRule(ui, true); });
    OnCommand(res::ID_TRACE_EXPAND_ALL, [this] { ExpandAll(); });
    OnUpdate(res::ID_TRACE_EXPAND_ALL, [groupsRule](uikit::CmdUI& ui) { groupsRule(ui, false); });

    struct FilterCommand {
        res::Id id;
        TraceFilter filter;
        bool CTraceFilterState::*flag;
    };
    const FilterCommand filterCommands[] = {
        {res::ID_TRACE_FILTER_IDLE, TraceFilter::kIdle, &CTraceFilterState::filterIdle},
        {res::ID_TRACE_FILTER_WAIT, TraceFilter::kWait, &CTraceFilterState::filterWait},
        {res::ID_TRACE_FILTER_IDLE_WAIT, TraceFilter::kIdleAndWait, &CTraceFilterState::filterIdleAndWait},
        {res::ID_TRACE_FILTER_SPLIT, TraceFilter::kSplitComp, &CTraceFilterState::filterSplitComp},
    };
    for (const FilterCommand& c : filterCommands) {
        OnCommand(c.id, [this, filter = c.filter] { ToggleFilter(filter); });
        OnUpdate(c.id, [this, c](uikit::CmdUI& ui) {
            CTraceInfo info;
            if (trace_)
                trace_->GetTraceInfo(info);
            const CModelDefinition* model = trace_ ? trace_->GetModelDefinition() : nullptr;
            ui.SetCheck(filters_.*c.flag);
            ui.Enable(IsTraceFilterEnabled(c.filter, waveform_, info[CTraceInfo::kSamplingMode],
                                           model ? model->GetBusType() : 0),
                      "not for this view or trace");
        });
    }
}

void CTraceGrid::CollapseCurrentGroup() { SetCurrentGroupOpen(false); }

void CTraceGrid::ExpandCurrentGroup() { SetCurrentGroupOpen(true); }

void CTraceGrid::SetCurrentGroupOpen(bool open)
{
    if (waveform_ || !source_ || GetCurrentRow() < 0)
        return;
    const CTraceGroupHit g = source_->FindGroup(GetCurrentRow());
    if (!g.found)
        return;
    // The group's button shows "+" while it is closed, "-" while open.
    uikit::GridCell cell;
    GetCell(-2, static_cast<std::int32_t>(g.firstLine), &cell);
    if (cell.GetText() != (open ? QLatin1String("+") : QLatin1String("-")))
        return;
    SetGroupState(static_cast<std::int32_t>(g.firstLine), static_cast<std::int32_t>(g.count), open);
    if (open) {
        RefreshRows();
        return;
    }
    SetDefRowHeight(lineHeight_);
    SetTopRow(GetTopRow());
    RedrawAll();
}

void CTraceGrid::DeleteFields()
{
    if (!source_)
        return;
    // The selection is read before multiple selection goes off, so that a
    // selection of several fields deletes them all.
    std::vector<std::uint32_t> selected;
    if (waveform_)
        GetSelectedRows(&selected);
    else
        GetSelectedColumns(&selected);
    SetMultiSelectMode(false);
    setUpdatesEnabled(false);
    CTraceFieldSet& set = FieldSet(waveform_ ? 1 : 0);
    const int offset = waveform_ ? FixedRows() : 1;
    std::vector<int> widths;
    if (!waveform_)
        for (int c = 0; c < GetNumberCols(); ++c)
            widths.push_back(GetColWidth(c));
    bool removed = false;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const std::int64_t index = std::int64_t(*it) - offset;
        if (index < 0 || !set.RemoveField(static_cast<std::size_t>(index)))
            continue;
        removed = true;
        if (!waveform_)
            widths.erase(widths.begin() + static_cast<std::ptrdiff_t>(*it));
    }
    if (removed) {
        source_->RefreshColumns();
        SetDataSource(source_);
        if (!waveform_) {
            for (int c = 0; c < GetNumberCols(); ++c) {
                SetColTranslation(c, c);
                if (std::size_t(c) < widths.size())
                    SetColWidth(c, widths[std::size_t(c)]);
            }
        } else if (GetNumberRows() > 0 && GetCurrentRow() >= GetNumberRows()) {
            GotoRow(GetNumberRows() - 1);
        }
        if (!waveform_ && GetNumberCols() > 0 && GetCurrentCol() >= GetNumberCols())
            GotoCol(GetNumberCols() - 1);
        if (view_ && view_->GetDocument())
            view_->GetDocument()->SetModifiedFlag(true);
    }
    setUpdatesEnabled(true);
    RedrawAll();
}

void CTraceGrid::SelectAllCells()
{
    SetMultiSelectMode(true);
    ClearSelections();
    if (GetNumberCols() > 0 && GetNumberRows() > 0)
        SelectRange(0, 0, GetNumberCols() - 1, GetNumberRows() - 1);
    RedrawAll();
}

void CTraceGrid::OnTraceOptions()
{
    const int timeBefore = timeUnits_ ? 1 : 0;
    const int rulerBefore = source_ && !source_->GetTimeRuler() ? 0 : 1;
    int time = timeBefore;
    int ruler = rulerBefore;
    if (!CTraceOptionPropSheet::AskTimeUnits(*this, CTraceOptionTimeUnitsPropPg::kParallelPage, time, &ruler))
        return;
    bool modified = false;
    if (time >= 0 && time != timeBefore) {
        // The markers show their deltas again in the new units.
        if (time == 1)
            SetDecodeFlags(kDecodeTime, 0);
        else
            SetDecodeFlags(0, kDecodeTime);
        MoveActiveMarkers(CurrentLine());
        if (!waveform_ && GetNumberCols() > 1)
            BestFit(1, GetNumberCols() - 1, 50);
        RedrawAll();
        modified = true;
    }
    if (ruler >= 0 && ruler != rulerBefore) {
        if (ruler == 0)
            SetDecodeFlags(kDecodeRulerSamples, 0);
        else
            SetDecodeFlags(0, kDecodeRulerSamples);
        RedrawAll();
        modified = true;
    }
    if (modified && view_ && view_->GetDocument())
        view_->GetDocument()->SetModifiedFlag(true);
}

void CTraceGrid::contextMenuEvent(QContextMenuEvent* event)
{
    const QPoint point = viewport()->mapFromGlobal(event->globalPos());
    int col = 0;
    std::int32_t row = 0;
    if (GetCellFromPoint(point.x(), point.y(), &col, &row) == 0 && col != -3 && row != -3) {
        if (col < 0 && row < 0) {
            menuContext_ = 3;
        } else if (row < 0) {
            menuContext_ = 2;
            GotoCell(col, GetCurrentRow() < 0 ? 0 : GetCurrentRow());
        } else if (col < 0) {
            menuContext_ = 1;
        } else {
            menuContext_ = 0;
        }
    } else {
        menuContext_ = 0;
    }
    if (view_)
        view_->ShowContextMenu(event->globalPos());
    event->accept();
}
