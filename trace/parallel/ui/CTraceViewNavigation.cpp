// The trace view's navigation: going to a line, the trigger and line/time
// jumps, markers, bookmarks, the waveform zoom, field templates with the
// default template, and the window's keys.

#include "trace/parallel/ui/CTraceView.h"

#include "appbase/FrameServices.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "trace/CQBTrace.h"
#include "trace/TraceTemplateFile.h"
#include "trace/ui/TraceTemplateDialogs.h"
#include "trace/parallel/TraceZoom.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceGrid.h"
#include "trace/ui/CJumpLineTimeDlg.h"
#include "trace/ui/TraceViewKeys.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"

#include <QDialog>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>

namespace {

constexpr const char* kTriggerOutsideText = "Warning: Trigger line is outside trace";
constexpr const char* kNoBookmarksText = "Warning: No bookmarks defined";

} // namespace

// ---- Lines -------------------------------------------------------------------------

void CTraceView::UncoverRow(std::int32_t row)
{
    // In the waveform view the lines are columns, so no row can hide a line and there is nothing
    // to uncover. A row that already shows is left alone too, which keeps the filters and group
    // states of the list as they are.
    if (grid_->IsWaveformView() || grid_->IsLineShown(row))
        return;
    // The collapsed group that starts at the nearest shown row above opens,
    // else the filters go.
    std::int32_t above = row;
    // The walk ends at row 0 even if that row is hidden itself. If row 12 is hidden and rows 10
    // and 11 are too, it stops at row 9, whose group is then looked up.
    while (above > 0 && !grid_->IsLineShown(above))
        --above;
    const CTraceGroupHit group = source_.GetGroupInfo(above);
    if (group.found) {
        grid_->SetGroupState(above, static_cast<std::int32_t>(group.count), true);
        grid_->RedrawAll();
    } else {
        grid_->ClearFilters();
    }
}

// Takes any line number and bounds it to the grid, so callers may pass a computed target or an
// unset marker without checking it first. The line becomes a column in the waveform view and a row
// in the list, and the other coordinate keeps its current value, or 0 when there is none.
void CTraceView::GoToLine(std::int64_t line)
{
    if (line < 0)
        line = 0;
    if (grid_->IsWaveformView()) {
        const int cols = grid_->GetNumberCols();
        if (cols > 0)
            grid_->JumpToCell(static_cast<int>(std::min<std::int64_t>(line, cols - 1)),
                              std::max<std::int32_t>(grid_->GetCurrentRow(), 0));
        return;
    }
    const std::int32_t rows = grid_->GetNumberRows();
    if (rows <= 0)
        return;
    const std::int32_t row = static_cast<std::int32_t>(std::min<std::int64_t>(line, rows - 1));
    // This has to come before the jump: it may open a group or drop the filters, which changes the
    // rows that the jump then has to centre.
    UncoverRow(row);
    // A jump puts its line in the middle of the view.
    grid_->JumpToCell(std::max(grid_->GetCurrentCol(), 0), row);
}

void CTraceView::MoveToLine(std::int64_t line)
{
    const std::int64_t last = grid_->LastLine();
    // An empty grid must return here, because std::clamp with an upper bound of -1 below the lower
    // bound 0 is undefined.
    if (last < 0)
        return;
    line = std::clamp<std::int64_t>(line, 0, last);
    UncoverRow(static_cast<std::int32_t>(line));
    // This does not go through GoToLine, whose jump the other views follow; a view that is being
    // moved must not set the rest moving.
    grid_->GoToLineQuietly(line);
}

void CTraceView::OnJumpTrigger()
{
    const std::int64_t lines = source_.LineCount();
    const std::int64_t trigger = source_.TriggerLine();
    // A trigger outside the trace falls back to the last line: with 1000 lines and a trigger at
    // 1200 the target is 999. With no lines the target is -1, so the warning below appears only
    // for an empty or not yet loaded trace.
    const std::int64_t target = trigger >= 0 && trigger < lines ? trigger : lines - 1;
    if (!traceLoaded_ || target < 0 || target >= lines) {
        appbase::FrameServices().SetStatusText(kTriggerOutsideText, false);
        return;
    }
    GoToLine(target);
}

int CTraceView::RunOpenDialog(QDialog& dialog, const std::function<int()>& run)
{
    // The pointer is set only while run() is active, which lets OnFrameClosing end the dialog from
    // inside its event loop. There is one slot, so a second dialog run from within the first would
    // leave it empty. The view must outlive run(), as the member is written afterwards.
    openDialog_ = &dialog;
    const int result = run();
    openDialog_ = nullptr;
    return result;
}

void CTraceView::OnJumpLineTime()
{
    if (!traceLoaded_)
        return;
    CJumpLineTimeDlg dlg;
    dlg.m_bPacketMode = 0;
    dlg.m_nJumpKind = jump_.kind;
    dlg.m_nAbsLine = jump_.line;
    dlg.m_nRelLine = jump_.relativeLines;
    dlg.m_dAbsTime = jump_.time;
    dlg.m_nAbsTimeUnit = jump_.timeUnit;
    dlg.m_dRelTime = jump_.relativeTime;
    dlg.m_nRelTimeUnit = jump_.relativeTimeUnit;
    // closing_ is tested as well as the result, since the frame may have closed while the dialog
    // was up. Leaving here keeps jump_ as it was, so a cancelled dialog changes nothing in the
    // next one's defaults.
    if (RunOpenDialog(dlg, [&dlg] { return dlg.DoModal(); }) != QDialog::Accepted || closing_)
        return;
    jump_.kind = dlg.m_nJumpKind;
    // Only the values of the chosen kind are remembered. Whatever was typed into the fields of
    // another kind is dropped, and the next dialog shows their earlier values again.
    switch (jump_.kind) {
    case kTraceJumpLine: jump_.line = dlg.m_nAbsLine; break;
    case kTraceJumpRelativeLines: jump_.relativeLines = dlg.m_nRelLine; break;
    case kTraceJumpTime:
        jump_.time = dlg.m_dAbsTime;
        jump_.timeUnit = dlg.m_nAbsTimeUnit;
        break;
    case kTraceJumpRelativeTime:
        jump_.relativeTime = dlg.m_dRelTime;
        jump_.relativeTimeUnit = dlg.m_nRelTimeUnit;
        break;
    default: break;
    }
    CTraceJumpContext context;
    context.lineCount = source_.LineCount();
    const std::int64_t trigger = source_.TriggerLine();
    // The reference line follows the same rule as OnJumpTrigger: the trigger if it lies in the
    // trace, else the last line.
    context.referenceLine = trigger >= 0 && trigger < context.lineCount ? trigger : context.lineCount - 1;
    context.currentLine = std::max<std::int64_t>(grid_->CurrentLine(), 0);
    context.clockPeriodPs = source_.Info()[CTraceInfo::kClockPeriod];
    // The target may fall before the first or after the last line, for example with a relative
    // jump; GoToLine brings it back into range.
    GoToLine(TraceJumpTarget(jump_, context, source_));
}

void CTraceView::OnJumpMarker(int marker)
{
    if (marker < 0 || marker > 2)
        return;
    SetActiveMarker(marker);
    // The grid keeps the markers in slots that run the other way: marker 0 (X) is slot 4, 1 (Y) is
    // slot 3 and 2 (Z) is slot 2.
    GoToLine(grid_->Markers().Get(4 - marker).line);
}

// ---- Bookmarks ---------------------------------------------------------------------

void CTraceView::LoadBookmarksFromTrace()
{
    CTraceDoc* doc = TraceDocument();
    std::vector<std::uint32_t> marks;
    std::map<std::uint32_t, std::string> texts;
    // Cleared before the checks, so a view without a document, or a trace that reports no
    // bookmarks, ends with an empty list and not with stale marks.
    grid_->Bookmarks().Clear();
    if (!doc || !doc->GetTrace().GetBookmarks(marks, texts))
        return;
    // The trace numbers them from its first saved line, as the grid's lines.
    for (std::uint32_t s : marks) {
        // The text map need not have an entry for each mark. A mark without one gets an empty
        // optional, which stays distinct from a text that is an empty string.
        const auto it = texts.find(s);
        grid_->Bookmarks().Add(static_cast<std::int32_t>(s),
                               it == texts.end() ? std::optional<std::string>() : std::optional<std::string>(it->second));
    }
}

void CTraceView::OnUpdate()
{
    // Before the trace is ready only the repaint is done. This method must not call
    // UpdateOtherViews, or two views of one document would update each other without end.
    if (ready_)
        LoadBookmarksFromTrace();
    grid_->RedrawAll();
    update();
}

void CTraceView::UpdateOtherViews()
{
    if (uikit::Document* doc = GetDocument())
        for (uikit::View* v : doc->Views())
            if (v != this)
                v->OnUpdate();
}

void CTraceView::OnToggleBookmark()
{
    CTraceDoc* doc = TraceDocument();
    const std::int64_t line = grid_->CurrentLine();
    // Without a document or a current line neither list is touched. Both are toggled, not set, so
    // they stay equal only if they were equal before.
    if (!doc || line < 0)
        return;
    grid_->Bookmarks().Toggle(static_cast<std::int32_t>(line), nullptr);
    doc->GetTrace().ToggleBookmark(static_cast<std::uint32_t>(line), nullptr);
    grid_->RedrawAll();
    // The other views reload their marks from the trace, so the trace must be changed before this
    // call.
    UpdateOtherViews();
}

void CTraceView::OnClearBookmarks()
{
    grid_->Bookmarks().Clear();
    if (CTraceDoc* doc = TraceDocument())
        doc->GetTrace().ClearBookmarks();
    grid_->RedrawAll();
    UpdateOtherViews();
}

void CTraceView::OnNextBookmark()
{
    const grid::CBookmarkList& marks = grid_->Bookmarks();
    if (marks.All().empty()) {
        appbase::FrameServices().SetStatusText(kNoBookmarksText, false);
        return;
    }
    const std::int64_t current = grid_->CurrentLine();
    const std::int64_t last = grid_->LastLine();
    std::int32_t found = -1;
    if (current < last)
        found = marks.Find(static_cast<std::int32_t>(current + 1), true, nullptr);
    if (found < 0)
        found = marks.Find(0, true, nullptr);
    if (found >= 0)
        GoToLine(found);
}

void CTraceView::OnPreviousBookmark()
{
    const grid::CBookmarkList& marks = grid_->Bookmarks();
    if (marks.All().empty()) {
        appbase::FrameServices().SetStatusText(kNoBookmarksText, false);
        return;
    }
    const std::int64_t current = grid_->CurrentLine();
    const std::int64_t last = grid_->LastLine();
    std::int32_t found = -1;
    if (current > 0)
        found = marks.Find(static_cast<std::int32_t>(current - 1), false, nullptr);
    if (found < 0)
        found = marks.Find(static_cast<std::int32_t>(std::max<std::int64_t>(last, 0)), false, nullptr);
    if (found >= 0)
        GoToLine(found);
}

// ---- Zoom --------------------------------------------------------------------------

void CTraceView::SetZoom(int zoom)
{
    // Bounded here for all callers, so the computed zooms of the marker and fit commands may lie
    // outside the range.
    zoom = std::clamp(zoom, kTraceZoomMin, kTraceZoomMax);
    {
        // setValue would otherwise emit valueChanged, as if the user had moved the bar, while this
        // method is already applying the zoom.
        const QSignalBlocker block(zoomBar_);
        zoomBar_->setValue(zoom);
    }
    grid_->SetZoomFactor(zoom);
    grid_->SetDefColWidth(zoom);
    // A zoom applied while the view is still being set up must not mark the document as modified.
    if (initialised_)
        if (uikit::Document* doc = GetDocument())
            doc->SetModifiedFlag(true);
    grid_->RedrawAll();
}

void CTraceView::OnZoomIn()
{
    const int zoom = grid_->GetZoomFactor();
    if (zoom < kTraceZoomMax)
        SetZoom(TraceZoomIn(zoom));
}

void CTraceView::OnZoomOut()
{
    const int zoom = grid_->GetZoomFactor();
    // 2 is the smallest zoom, so from 3 upwards there is still a step to take.
    if (zoom >= 3)
        SetZoom(TraceZoomOut(zoom));
}

void CTraceView::ZoomBetweenMarkers(int slotA, int slotB)
{
    if (!grid_->IsWaveformView())
        return;
    const std::int32_t a = grid_->Markers().Get(slotA).line;
    const std::int32_t b = grid_->Markers().Get(slotB).line;
    const std::int32_t left = std::max(std::min(a, b), 0);
    grid_->SetLeftCol(left);
    QRect cell;
    // The left edge of the first data column tells how much of the viewport the side heading
    // takes; only the rest is available to the lines.
    grid_->GetCellRect(grid_->GetLeftCol(), 0, &cell);
    const int width = grid_->viewport()->width() - std::max(cell.left(), 0);
    SetZoom(TraceZoomBetween(width, static_cast<std::int64_t>(a) - b));
    // The column width has just changed, so the left column is set again. The lines read at the
    // start are then written back to both slots, which leaves the markers where they were whatever
    // the scrolling did.
    grid_->SetLeftCol(left);
    grid_->SetMarker(slotA, a);
    grid_->SetMarker(slotB, b);
    grid_->RedrawAll();
}

namespace {

// The x of the grid's data area (right of the side heading) in its viewport.
int DataLeftOf(CTraceGrid& grid)
{
    QRect cell;
    // If the grid gives no rectangle for the cell, the data area is taken to start at the
    // viewport's edge.
    if (grid.GetCellRect(grid.GetLeftCol(), 0, &cell) != 0)
        return 0;
    return std::max(cell.left(), 0);
}

} // namespace

void CTraceView::ZoomAround(int steps, int pointer)
{
    if (!grid_->IsWaveformView() || steps == 0)
        return;
    const int before = grid_->GetZoomFactor();
    int zoom = before;
    // Each step starts from the result of the one before, so three wheel steps equal three single
    // zooms. Only the sign of steps chooses the direction.
    for (int i = 0; i < std::abs(steps); ++i)
        zoom = steps > 0 ? TraceZoomIn(zoom) : TraceZoomOut(zoom);
    if (zoom == before)
        return;
    // Marker X stays in view when it was: the zoom keeps the line under the
    // pointer where it is unless that would push X out of the view, and
    // then turns no further than the view's edge.
    const std::int32_t x = grid_->Markers().Get(4).line;
    // Has to be read before SetZoom, because the new column width changes which columns are
    // visible.
    const bool xShown = x >= 0 && x >= grid_->GetLeftCol() && x <= grid_->GetRightCol();
    const std::int64_t left = TraceZoomAnchoredLeft(grid_->GetLeftCol(), before, zoom, pointer);
    SetZoom(zoom);
    grid_->SetLeftCol(static_cast<int>(std::min<std::int64_t>(left, grid_->GetNumberCols() - 1)));
    if (xShown) {
        if (x < grid_->GetLeftCol())
            grid_->SetLeftCol(x);
        else if (x >= grid_->GetRightCol())   // the right column may show in part only
            grid_->SetLeftCol(grid_->GetLeftCol() + (x - grid_->GetRightCol()) + 1);
    }
    grid_->RedrawAll();
}

void CTraceView::FitTraceToWindow()
{
    const int lines = grid_->GetNumberCols();
    if (!grid_->IsWaveformView() || lines <= 0)
        return;
    const int width = grid_->viewport()->width() - DataLeftOf(*grid_);
    // The span is the distance from the first line to the last, hence one less than the number of
    // lines, just as between two markers.
    SetZoom(TraceZoomBetween(width, lines - 1));
    grid_->SetLeftCol(0);
    grid_->RedrawAll();
}

void CTraceView::FitWaveformHeadings()
{
    if (!grid_->IsWaveformView())
        return;
    // Columns -2 and -1 are the name and value headings; the trace lines start at column 0 and
    // keep their width.
    grid_->BestFit(-2, -1, grid_->GetNumberRows());
}

// ---- Templates ---------------------------------------------------------------------

bool CTraceView::PromptTemplateFile(std::string& path, bool open)
{
    std::string chosen = path;
    // The caller's path is written only on success. closing_ is tested after the dialog, since the
    // window may have been closed while it was open.
    if (!PromptTraceTemplateFile(window(), chosen, open) || closing_)
        return false;
    path = chosen;
    return true;
}

bool CTraceView::LoadTemplate(const std::string& path)
{
    CTraceDoc* doc = TraceDocument();
    return doc && RunTraceTemplateFile(window(), path, true,
                                       [doc](plat::Archive& ar) { return doc->SerializeTemplate(ar); });
}

bool CTraceView::SaveTemplate(const std::string& path)
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return false;
    // The document writes the template, so the grid's present layout has to be stored first.
    StoreLayout();
    return RunTraceTemplateFile(window(), path, false, [doc](plat::Archive& ar) { return doc->SerializeTemplate(ar); });
}

void CTraceView::RefillFieldsFromTrace()
{
    // Painting is off while the columns are cleared and loaded, so no half-filled grid shows. It
    // must be turned on again before the final redraw.
    setUpdatesEnabled(false);
    grid_->ClearColumns(0);
    grid_->ClearColumns(1);
    grid_->LoadColumnsFromTrace();
    grid_->SetViewType(grid_->IsWaveformView(), &source_);
    // Only the list's columns are fitted, from column 1 on; in the waveform view the columns are
    // lines, and their width is the zoom.
    if (!grid_->IsWaveformView() && grid_->GetNumberCols() > 1)
        grid_->BestFit(1, grid_->GetNumberCols() - 1, 50);
    setUpdatesEnabled(true);
    grid_->RedrawAll();
}

void CTraceView::OnLoadTemplate()
{
    std::string path;
    // A cancelled prompt or a failed load leaves the grid alone. Before initialised_ the template
    // reaches the document only.
    if (PromptTemplateFile(path, true) && LoadTemplate(path) && initialised_)
        RefillFieldsFromTrace();
}

void CTraceView::OnSaveTemplate()
{
    std::string path;
    if (PromptTemplateFile(path, false))
        SaveTemplate(path);
}

void CTraceView::OnLoadDefaultTemplate()
{
    CTraceDoc* doc = TraceDocument();
    if (!doc)
        return;
    // Resets the trace's own field lists; the file named by DefaultTemplatePath is not read here.
    doc->GetTrace().ResetFields();
    if (initialised_)
        RefillFieldsFromTrace();
}

std::string CTraceView::DefaultTemplatePath() const
{
    CTraceDoc* doc = TraceDocument();
    const CModelDefinition* model = doc ? doc->GetTrace().GetModelDefinition() : nullptr;
    // An empty path tells both callers, ReadDefaultTemplate and OnFrameClosing, that there is no
    // file to read or write.
    if (!model)
        return {};
    const int mode = static_cast<int>(source_.Info()[CTraceInfo::kSamplingMode]);
    return TraceDefaultTemplatePath(appbase::FrameServices().GetTemplatesFolder(true), model->GetBusName(),
                                    model->GetSamplingModeName(mode));
}

void CTraceView::ReadDefaultTemplate()
{
    const std::string path = DefaultTemplatePath();
    // A missing file is a normal case and passes without a message; the trace's present fields
    // stay.
    if (path.empty() || !plat::FileExists(path))
        return;
    if (LoadTemplate(path)) {
        grid_->ClearColumns(0);
        grid_->ClearColumns(1);
        grid_->LoadColumnsFromTrace();
        grid_->SetViewType(grid_->IsWaveformView(), &source_);
    }
}

void CTraceView::OnFrameClosing()
{
    if (closing_)
        return;
    // Set before anything else, so a second call returns at once and a dialog that ends below
    // finds it set when its caller resumes.
    closing_ = true;
    CTraceDoc* doc = TraceDocument();
    // A view that was never set up, or a trace whose cache state is 0, must not overwrite the
    // default template.
    if (doc && initialised_ && doc->GetTrace().GetCacheState() != 0) {
        const std::string path = DefaultTemplatePath();
        if (!path.empty())
            SaveTemplate(path);
    }
    appbase::FrameServices().SearchViewClosed(this);
    // 3 is neither Accepted nor Rejected, so OnJumpLineTime takes it as no answer and does not
    // jump.
    if (openDialog_)
        openDialog_->done(3);
}

// ---- Commands and keys -------------------------------------------------------------

void CTraceView::RegisterNavigationCommands()
{
    const auto whenReady = [this](uikit::CmdUI& ui) { ui.Enable(ready_, "the trace is not ready"); };
    const auto whenWaveform = [this](uikit::CmdUI& ui) {
        ui.Enable(ready_ && grid_->IsWaveformView(), ready_ ? "only in the waveform view" : "the trace is not ready");
    };
    // Tests ready_ again when the command runs, as the enabled state shown earlier may be out of
    // date by then.
    const auto ready = [this](std::function<void()> f) {
        return [this, f] {
            if (ready_)
                f();
        };
    };
    OnCommand(res::ID_TRACE_ZOOM_IN, ready([this] { OnZoomIn(); }));
    OnCommand(res::ID_TRACE_ZOOM_OUT, ready([this] { OnZoomOut(); }));
    OnCommand(res::ID_TRACE_ZOOM_XY, ready([this] { ZoomBetweenMarkers(4, 3); }));
    OnCommand(res::ID_TRACE_ZOOM_XZ, ready([this] { ZoomBetweenMarkers(4, 2); }));
    OnCommand(res::ID_TRACE_ZOOM_YZ, ready([this] { ZoomBetweenMarkers(3, 2); }));
    for (res::Id id : {res::ID_TRACE_ZOOM_IN, res::ID_TRACE_ZOOM_OUT, res::ID_TRACE_ZOOM_XY, res::ID_TRACE_ZOOM_XZ,
                       res::ID_TRACE_ZOOM_YZ})
        CommandTarget::OnUpdate(id, whenWaveform);
    OnCommand(res::ID_TRACE_JUMP_FIRST, ready([this] { GoToLine(0); }));
    OnCommand(res::ID_TRACE_JUMP_LAST, ready([this] { GoToLine(grid_->LastLine()); }));
    OnCommand(res::ID_TRACE_JUMP_TRIGGER, ready([this] { OnJumpTrigger(); }));
    OnCommand(res::ID_TRACE_JUMP_LINE_TIME, ready([this] { OnJumpLineTime(); }));
    OnCommand(res::ID_TRACE_TOGGLE_BOOKMARK, ready([this] { OnToggleBookmark(); }));
    OnCommand(res::ID_TRACE_CLEAR_BOOKMARKS, ready([this] { OnClearBookmarks(); }));
    OnCommand(res::ID_TRACE_NEXT_BOOKMARK, ready([this] { OnNextBookmark(); }));
    OnCommand(res::ID_TRACE_PREVIOUS_BOOKMARK, ready([this] { OnPreviousBookmark(); }));
    for (res::Id id : {res::ID_TRACE_JUMP_FIRST, res::ID_TRACE_JUMP_LAST, res::ID_TRACE_JUMP_TRIGGER,
                       res::ID_TRACE_JUMP_LINE_TIME, res::ID_TRACE_TOGGLE_BOOKMARK, res::ID_TRACE_CLEAR_BOOKMARKS,
                       res::ID_TRACE_NEXT_BOOKMARK, res::ID_TRACE_PREVIOUS_BOOKMARK})
        CommandTarget::OnUpdate(id, whenReady);
    const res::Id jumpMarker[3] = {res::ID_TRACE_JUMP_MARKER_X, res::ID_TRACE_JUMP_MARKER_Y, res::ID_TRACE_JUMP_MARKER_Z};
    const res::Id activeMarker[3] = {res::ID_TRACE_MARKER_X_ACTIVE, res::ID_TRACE_MARKER_Y_ACTIVE,
                                     res::ID_TRACE_MARKER_Z_ACTIVE};
    // Both arrays are in the order X, Y, Z, so k is the marker number that OnJumpMarker and
    // SetActiveMarker expect. It is captured by value because the handlers outlive the loop.
    for (int k = 0; k < 3; ++k) {
        OnCommand(jumpMarker[k], ready([this, k] { OnJumpMarker(k); }));
        CommandTarget::OnUpdate(jumpMarker[k], whenReady);
        OnCommand(activeMarker[k], ready([this, k] { SetActiveMarker(k); }));
        CommandTarget::OnUpdate(activeMarker[k], [this, k](uikit::CmdUI& ui) {
            ui.Enable(ready_, "the trace is not ready");
            ui.SetCheck(activeMarker_ == k);
        });
    }
    // Templates: always.
    OnCommand(res::ID_TRACE_LOAD_TEMPLATE, [this] { OnLoadTemplate(); });
    // The template handlers have no ready() guard: they end in a test for the document, and the
    // two loading ones refill the grid only once the view is initialised.
    OnCommand(res::ID_TRACE_SAVE_TEMPLATE, [this] { OnSaveTemplate(); });
    OnCommand(res::ID_TRACE_LOAD_DEFAULT_TEMPLATE, [this] { OnLoadDefaultTemplate(); });

    // The trace window's keys (accelerator table 133).
    traceui::InstallTraceViewKeys(this);
}
