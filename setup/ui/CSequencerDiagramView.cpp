/*
 * Shows one sequencer of a sub-setup as a zoomable, scrollable diagram whose objects can be
 * selected, dragged and edited. A mouse position is converted through scroll and zoom to diagram
 * coordinates and hit-tested, and the resulting state and transition become the selection. That
 * selection is then offered to the text editor through the attached view, and a refusal brings the
 * previous one back. Store expressions and transitions are edited in dialogs, after which the view
 * is told, while insert, delete, undo and redo are forwarded to the text editor. Clicks need a
 * view from Attach first, and on sequencer 0 they select, drag and edit nothing.
 */
#include "setup/ui/CSequencerDiagramView.h"

#include "appbase/FrameServices.h"
#include "grid/ErrorBeep.h"
#include "model/CModelDefinition.h"
#include "setup/analyzer/CEventPatternInterface.h"
#include "setup/analyzer/CSequencerDiagramInterface.h"
#include "setup/analyzer/CSequencerTextEditInterface.h"
#include "setup/analyzer/CSetup.h"
#include "setup/sequencer/CSeqStateDiagramModel.h"
#include "setup/sequencer/SeqDiagramEditRules.h"
#include "setup/ui/CQtSeqDiagramPainter.h"
#include "setup/ui/CSeqDiagramStateSettingsDlg.h"
#include "setup/ui/CSeqDiagramTransitionSettingsDlg.h"
#include "setup/ui/CSequecerEditView.h"
#include "setup/ui/CSequencerView.h"
#include "setup/ui/CSetupDoc.h"
#include "appbase/ui/OptionFont.h"
#include "setup/ui/SetupPopupMenus.h"
#include "uikit/MessageBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {
// Upper bound on the corrective passes in one Render, so an extent that stays negative cannot keep
// the paint looping.
constexpr int kDiagramMaxShifts = 8;
} // namespace

CSequencerDiagramView::CSequencerDiagramView(CSetupDoc* doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc)
{
    if (doc_) {
        diagram_ = doc_->GetSequencerDiagramInterface();
        events_ = doc_->GetEventPatternInterface();
        setup_ = doc_->GetSetupInterface();
    }
    // All three interfaces are needed. With a null document they stay unset and created_ is false,
    // so the methods below still test diagram_ and doc_ themselves.
    created_ = diagram_ && events_ && setup_;
    // Without tracking, Qt delivers move events only while a button is held, which is all that
    // dragging needs.
    viewport()->setMouseTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    ApplyOptions();
}

CSequencerDiagramView::~CSequencerDiagramView() = default;

// Only stores the binding: it neither repaints nor resets the selection. The view may be null, in
// which case clicks beep and the commands that need a view are disabled.
void CSequencerDiagramView::Attach(CSequencerView* view, int sub, int sequencer)
{
    view_ = view;
    sub_ = sub;
    seq_ = sequencer;
}

// Sets the selection from outside. Unlike SelectAt it clears selectionChanged_, so the new
// selection is not sent back to the text editor. An unchanged selection returns early and leaves
// the previous pair as it was.
void CSequencerDiagramView::SelectObject(int state, int transition)
{
    if (state == state_ && transition == transition_)
        return;
    previousState_ = state_;
    previousTransition_ = transition_;
    state_ = state;
    transition_ = transition;
    selectionChanged_ = false;
    Redraw();
}

// Takes over the tooltip switch and the diagram font. The values are kept in members, so this has
// to run again before changed options show.
void CSequencerDiagramView::ApplyOptions()
{
    const appbase::SetupOptions options = appbase::FrameServices().GetSetupOptions();
    tooltips_ = options.fieldTooltips != 0;
    font_ = appbase::ToQFont(options.seqDiagramFont);
    hasFont_ = true;
    Redraw();
}

QFont CSequencerDiagramView::DiagramFont() const
{
    if (hasFont_)
        return font_;
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif, QFont::PreferQuality);
    serif.setWeight(QFont::Normal);
    return serif;
}

// The scroll position in window pixels, that is, after zooming. Drawing, hit-testing and the
// tooltip area rely on this unit.
QPoint CSequencerDiagramView::Scroll() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

SeqPoint CSequencerDiagramView::ToDiagram(QPoint window) const
{
    const QPoint s = Scroll();
    return seqrules::WindowToDiagram({window.x(), window.y()}, {s.x(), s.y()}, zoom_);
}

bool CSequencerDiagramView::HitTestPoint(QPoint window, int& state, int& transition) const
{
    // Both outputs are set before any return, because SelectAt ignores the result and takes a miss
    // as -1, -1.
    state = -1;
    transition = -1;
    if (!diagram_)
        return false;
    return diagram_->HitTest(sub_, seq_, ToDiagram(window), state, transition) != 0;
}

bool CSequencerDiagramView::Editing() const { return view_ && view_->IsEditing(); }

void CSequencerDiagramView::Redraw()
{
    viewport()->update();
}

// --- Commands ---

bool CSequencerDiagramView::IsCommandEnabled(unsigned id) const
{
    const bool free = view_ && !Editing();
    // The text editor is the one of the view's active index, not one looked up by this diagram's
    // own seq_.
    CSequecerEditView* text = view_ ? view_->GetTextEditView(view_->GetActiveIndex()) : nullptr;
    switch (id) {
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdFitToView:
    case kCmdSetDefault:
        return true;
    case kCmdInsertSequencer:
    case kCmdOptions:
    case kCmdCustomize:
        return free;
    case kCmdDeleteSequencer:
    case kCmdRenameSequencer:
        // Sequencer 0 can be neither deleted nor renamed.
        return free && seq_ > 0;
    case kCmdCopy:
        return text != nullptr;
    case kCmdDelete:
    case kCmdClear:
    case kCmdInsert:
    case kCmdUndo:
    case kCmdRedo:
        // The editor decides for itself, so its own rules about open lists, number entry and
        // expression editing hold here too.
        return text && text->IsCommandEnabled(id);
    case kCmdCut:
    case kCmdPaste:
        return !text;
    default:
        return false;
    }
}

bool CSequencerDiagramView::IsCommandChecked(unsigned id) const { return id == kCmdFitToView && fitToView_; }

bool CSequencerDiagramView::OnCommand(unsigned id)
{
    // This test also guards the view_ calls below: the sequencer and options commands are enabled
    // only when a view is attached, so view_ is not null in those cases.
    if (!IsCommandEnabled(id))
        return false;
    CSequecerEditView* text = view_ ? view_->GetTextEditView(view_->GetActiveIndex()) : nullptr;
    switch (id) {
    case kCmdZoomIn:
        // A manual zoom has to switch fitting off, otherwise UpdateScrollBars below would at once
        // compute the fitted zoom again.
        fitToView_ = false;
        zoom_ = seqrules::ZoomIn(zoom_);
        break;
    case kCmdZoomOut:
        fitToView_ = false;
        zoom_ = seqrules::ZoomOut(zoom_);
        break;
    case kCmdFitToView:
        fitToView_ = !fitToView_;
        // Runs in both directions of the toggle. Switching fitting off therefore keeps the fitted
        // zoom instead of returning to an earlier one.
        ZoomToWindow();
        break;
    case kCmdSetDefault:
        fitToView_ = false;
        zoom_ = seqrules::kZoomDefault;
        break;
    case kCmdInsertSequencer:
        view_->InsertSequencer();
        return true;
    case kCmdDeleteSequencer:
        view_->DeleteSequencer();
        return true;
    case kCmdRenameSequencer:
        view_->RenameSequencer();
        return true;
    case kCmdOptions:
        view_->OpenOptions();
        return true;
    case kCmdCustomize:
        appbase::FrameServices().ShowCustomizePage(0);
        return true;
    default:
        if (text)
            text->OnCommand(id);
        return true;
    }
    UpdateScrollBars();
    Redraw();
    return true;
}

// The callbacks capture this view and evaluate its state when called, so the menu must not be used
// after the view is gone. Only the fit command reports 0 or 1 as its check state; the others give
// -1.
QMenu* CSequencerDiagramView::CreateContextMenu(QWidget* parent)
{
    setupui::PopupCommands commands;
    commands.enabled = [this](unsigned id) { return IsCommandEnabled(id); };
    commands.checked = [this](unsigned id) { return id == kCmdFitToView ? int(IsCommandChecked(id)) : -1; };
    commands.run = [this](unsigned id) { OnCommand(id); };
    return setupui::CreateSetupPopup("PopupSequencerDiagram", parent, commands);
}

// The setup window's accelerators and the main window's editing keys, as
// the text editor maps them: a typed z or Z zooms, the rest is forwarded.
void CSequencerDiagramView::keyPressEvent(QKeyEvent* event)
{
    const unsigned command = CSequecerEditView::Accelerator(event);
    if (!command) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Accepted even when the command turns out to be disabled, so the key goes no further and the
    // user just hears the beep.
    event->accept();
    if (!OnCommand(command))
        grid::ErrorBeep(1);
}

// --- Mouse ---

bool CSequencerDiagramView::ClickAllowed()
{
    if (!view_) {
        grid::ErrorBeep(1);
        return false;
    }
    if (Editing()) {
        grid::ErrorBeep(1);
        view_->RestoreEditorFocus();
        return false;
    }
    return true;
}

// Remembers the old selection before replacing it, since SyncTextSelection needs it to undo a
// refused change. The anchor and last point are kept in diagram coordinates as the start of a
// possible drag.
void CSequencerDiagramView::SelectAt(QPoint window)
{
    int state = -1, transition = -1;
    HitTestPoint(window, state, transition);
    previousState_ = state_;
    previousTransition_ = transition_;
    state_ = state;
    transition_ = transition;
    selectionChanged_ = true;
    anchor_ = last_ = ToDiagram(window);
    SyncTextSelection();
    Redraw();
}

// Passes a selection made in the diagram on to the text editor, once per change. The object is
// first mapped to the one that stands for a text line; if the view cannot select that line, the
// previous selection is restored so that both sides keep agreeing.
void CSequencerDiagramView::SyncTextSelection()
{
    if (seq_ == 0 || !selectionChanged_)
        return;
    if (view_ && diagram_) {
        const CSeqStateDiagramModel* d = diagram_->GetDiagram(sub_, seq_);
        const SeqDiagramObjectIndex o = d ? seqrules::LineObjectOfSelection(*d, state_, transition_)
                                          : SeqDiagramObjectIndex{state_, transition_};
        if (!view_->SelectLineOfDiagramObject(o.state, o.transition)) {
            state_ = previousState_;
            transition_ = previousTransition_;
        }
    }
    selectionChanged_ = false;
}

void CSequencerDiagramView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The focus is taken before ClickAllowed, which may hand it back to the editor. In the reverse
    // order the diagram would steal it from an open edit.
    setFocus();
    if (!ClickAllowed() || seq_ == 0)
        return;
    pressed_ = true;
    SelectAt(event->position().toPoint());
}

void CSequencerDiagramView::mouseMoveEvent(QMouseEvent* event)
{
    // A drag needs an accepted press (pressed_) and a selected object. A double click does not set
    // pressed_, so moving the mouse after one drags nothing.
    if (!(event->buttons() & Qt::LeftButton) || !pressed_ || seq_ == 0 || state_ < 0 || Editing() || !diagram_)
        return;
    SeqPoint delta;
    if (!seqrules::DragStep(anchor_, last_, ToDiagram(event->position().toPoint()), delta))
        return;
    // Without a transition the state itself moves, otherwise the handle of its transition. The
    // delta is in diagram units, so a drag follows the mouse at any zoom.
    if (transition_ < 0)
        diagram_->MoveState(sub_, seq_, state_, delta.x, delta.y);
    else
        diagram_->MoveHandle(sub_, seq_, state_, transition_, delta.x, delta.y);
    // The layout is part of the setup file.
    if (doc_)
        doc_->SetModifiedFlag(true);
    // A drag changes only the layout, so the text editor's line is left alone.
    selectionChanged_ = false;
    Redraw();
}

void CSequencerDiagramView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = false;
        anchor_ = {0, 0};
        Redraw();
    }
}

void CSequencerDiagramView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !ClickAllowed() || seq_ == 0)
        return;
    SelectAt(event->position().toPoint());
    // State 0 can be selected but opens no dialog, and neither does a click on empty space.
    if (state_ <= 0)
        return;
    if (transition_ < 0)
        EditState();
    else
        EditTransition();
}

void CSequencerDiagramView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!view_ || !Editing()) {
        // The object under the pointer is selected first, so that forwarded commands act on its
        // text line. During an edit the selection stays put, but the menu still opens.
        if (view_ && seq_ > 0)
            SelectAt(event->pos());
    }
    setupui::RunOwnedSetupPopup(CreateContextMenu(this), event->globalPos());
}

void CSequencerDiagramView::focusOutEvent(QFocusEvent* event)
{
    appbase::FrameServices().SetStatusText("For Help, press F1", false);
    QAbstractScrollArea::focusOutEvent(event);
}

// --- Tooltips ---

std::string CSequencerDiagramView::ToolTipTextAt(QPoint window) const
{
    if (!tooltips_ || !diagram_ || !doc_)
        return {};
    int state = -1, transition = -1;
    // A miss gives an empty text, which viewportEvent takes as the order to hide the tooltip.
    if (!HitTestPoint(window, state, transition) || state < 0)
        return {};
    const CSeqStateDiagramModel* d = diagram_->GetDiagram(sub_, seq_);
    if (!d)
        return {};
    CSequencerTextEditInterface* text = doc_->GetSequencerTextEditInterface();
    seqrules::TooltipContext context;
    context.subSetupCount = doc_->GetSetup().GetSubSetupCount();
    context.samplingMode = text->GetSamplingMode(sub_);
    context.timingFrequency = text->GetTimingFrequency(sub_, seq_);
    context.model = doc_->GetSetup().GetModelDefinition();
    return seqrules::ObjectTooltip(*d, state, transition, context);
}

bool CSequencerDiagramView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::string text = ToolTipTextAt(help->pos());
        if (text.empty()) {
            QToolTip::hideText();
        } else {
            int state = -1, transition = -1;
            // A non-empty text means that diagram_ is set and an object was hit, so this second
            // hit test only recovers its indices for the rectangle.
            HitTestPoint(help->pos(), state, transition);
            const SeqRect r = diagram_->GetObjectRect(sub_, seq_, state, transition);
            const QPoint s = Scroll();
            // Diagram to window: scale first, then subtract the scroll. At zoom 150 and scroll 10,
            // a left edge of 40 becomes 40 * 150 / 100 - 10 = 50. Qt hides the tooltip once the
            // mouse leaves this area.
            const QRect area(r.left * zoom_ / 100 - s.x(), r.top * zoom_ / 100 - s.y(),
                             (r.right - r.left) * zoom_ / 100, (r.bottom - r.top) * zoom_ / 100);
            QToolTip::showText(help->globalPos(), QString::fromStdString(seqrules::TooltipRichText(text)), viewport(),
                               area);
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// --- Drawing ---

void CSequencerDiagramView::Render(QPainter& painter, QSize area, QPoint scroll)
{
    const QColor background = palette().color(QPalette::Base);
    painter.fillRect(QRect(QPoint(0, 0), area), background);
    if (!diagram_)
        return;
    const CModelDefinition* model = doc_ ? doc_->GetSetup().GetModelDefinition() : nullptr;
    (void)model;
    painter.save();
    // Translating before scaling keeps the scroll in unscaled pixels: at zoom 200 and scroll 30,
    // diagram x 100 lands on 100 * 2 - 30 = 170. Swapped, the scroll would be scaled as well and
    // clicks would miss the drawn objects.
    painter.translate(-scroll);
    painter.scale(zoom_ / 100.0, zoom_ / 100.0);
    painter.setFont(DiagramFont());
    painter.setRenderHint(QPainter::Antialiasing, true);
    CQtSeqDiagramPainter p(painter, palette().color(QPalette::Highlight));
    diagram_->Draw(sub_, seq_, p);
    // A diagram reaching left of or above 0 is moved into view and drawn again.
    for (int shifts = 0; shifts < kDiagramMaxShifts; ++shifts) {
        const SeqRect extent = diagram_->GetExtent(sub_, seq_);
        if (extent.left >= 0 && extent.top >= 0)
            break;
        // The painter is scaled, so the area to erase is computed in diagram units: 600 pixels at
        // zoom 50 are 1200 units. With a left extent of -20 the fill starts at -20 and is 1220
        // wide, which removes the first drawing before the shifted one is painted.
        const int w = std::max(area.width() * 100 / std::max(zoom_, 1), extent.right - extent.left);
        const int h = std::max(area.height() * 100 / std::max(zoom_, 1), extent.bottom - extent.top);
        painter.fillRect(QRect(std::min(extent.left, 0), std::min(extent.top, 0), w + std::abs(extent.left),
                               h + std::abs(extent.top)),
                         background);
        diagram_->MoveAll(sub_, seq_, extent.left < 0 ? -extent.left : 0, extent.top < 0 ? -extent.top : 0);
        diagram_->Draw(sub_, seq_, p);
    }
    if (seq_ != 0) {
        // Any selection still pending is settled before it is drawn, so one the text editor
        // refuses is not highlighted.
        SyncTextSelection();
        if (state_ >= 0)
            diagram_->DrawSelection(sub_, seq_, p, state_, transition_);
    }
    painter.restore();
}

void CSequencerDiagramView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    Render(painter, viewport()->size(), Scroll());
    // Comes after Render, which may have shifted the diagram and so changed the extent that the
    // ranges depend on.
    UpdateScrollBars();
}

void CSequencerDiagramView::UpdateScrollBars()
{
    if (!diagram_)
        return;
    if (fitToView_)
        ZoomToWindow();
    const SeqRect extent = diagram_->GetExtent(sub_, seq_);
    // The range runs from diagram 0 to the far edge in zoomed pixels. A right edge of 900 at zoom
    // 150 gives 1350, so a viewport 800 wide scrolls from 0 to 550; a diagram that fits gets the
    // range 0 to 0.
    const int width = std::max(extent.right, 0) * zoom_ / 100;
    const int height = std::max(extent.bottom, 0) * zoom_ / 100;
    const QSize area = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, height - area.height()));
    horizontalScrollBar()->setPageStep(seqrules::kScrollPage);
    verticalScrollBar()->setPageStep(seqrules::kScrollPage);
    horizontalScrollBar()->setSingleStep(seqrules::kScrollLine);
    verticalScrollBar()->setSingleStep(seqrules::kScrollLine);
}

// Takes the smaller of the two ratios so that both directions fit: a 1000 by 400 diagram in an 800
// by 600 viewport gives min(80, 150) = 80, then clamped to the zoom limits. Small diagrams are
// enlarged. An empty extent counts as 1 to avoid dividing by zero.
void CSequencerDiagramView::ZoomToWindow()
{
    if (!diagram_)
        return;
    const SeqRect extent = diagram_->GetExtent(sub_, seq_);
    const int w = std::max(extent.right, 1);
    const int h = std::max(extent.bottom, 1);
    const QSize area = viewport()->size();
    const int zoom = std::min(area.width() * 100 / w, area.height() * 100 / h);
    zoom_ = std::clamp(zoom, seqrules::kZoomMin, seqrules::kZoomMax);
}

void CSequencerDiagramView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

// --- Editing ---

void CSequencerDiagramView::EditState()
{
    if (!diagram_ || !doc_ || seq_ == 0 || diagram_->GetStateType(sub_, seq_, state_) != CSeqDiagramState::kNumbered)
        return;
    const int state = state_;
    const std::string old = diagram_->GetStoreExpression(sub_, seq_, state);
    const CModelDefinition* model = doc_->GetSetup().GetModelDefinition();
    std::string shown = old;
    for (;;) {
        CSeqDiagramStateSettingsDlg dialog(this);
        dialog.Setup(true, shown, model, events_, sub_);
        if (dialog.DoModal() != uikit::IDOK)
            return;
        const std::string expression = dialog.GetExpression();
        if (expression == old)
            return;
        // The edit with the run of following states that shared the old
        // expression, then the event count of the text it converts to.
        std::vector<int> changed{state};
        diagram_->SetStoreExpression(sub_, seq_, state, expression);
        const int numbered = diagram_->CountNumberedStates(sub_, seq_);
        // Only the unbroken run is changed. If states 3, 4 and 5 hold the old expression and 6
        // another, editing 3 changes 3 to 5 and stops at 6, even if 7 holds the old one again.
        for (int s = state + 1; s < numbered; ++s) {
            if (diagram_->GetStoreExpression(sub_, seq_, s) != old)
                break;
            diagram_->SetStoreExpression(sub_, seq_, s, expression);
            changed.push_back(s);
        }
        // The count covers the whole diagram, so the new expression has to be in place before it
        // can be checked.
        if (!seqrules::ExceedsEventLimit(diagram_->GetDiagramEventCount(sub_, seq_), model)) {
            Redraw();
            if (view_)
                view_->OnDiagramChanged();
            return;
        }
        // Each listed state held the old expression, so writing it back restores them exactly. The
        // list is needed because a state outside the run may already have had the new expression
        // and must keep it.
        for (const int s : changed)
            diagram_->SetStoreExpression(sub_, seq_, s, old);
        const int answer = uikit::MessageBox(seqrules::EventLimitQuestion(seqrules::MaxEvents(model)),
                                             seqrules::kExpressionErrorTitle, uikit::MB_YESNO | uikit::MB_ICONQUESTION,
                                             this);
        if (answer != uikit::IDYES)
            return;
        // The dialog reopens with the rejected text rather than the stored one, so the user can
        // shorten it. The comparison with old still applies to the next round.
        shown = expression;
    }
}

// The dialog is given the diagram interface and the indices, and nothing is written back here;
// after OK only the repaint and the notice to the view remain.
void CSequencerDiagramView::EditTransition()
{
    if (!diagram_ || !doc_ || seq_ == 0 || state_ < 0 || transition_ < 0)
        return;
    CSeqDiagramTransitionSettingsDlg dialog(this);
    dialog.Setup(doc_->GetSetup().GetModelDefinition(), diagram_, events_, sub_, seq_, state_, transition_);
    if (dialog.DoModal() == uikit::IDOK) {
        Redraw();
        if (view_)
            view_->OnDiagramChanged();
    }
    setFocus();
}

// --- Printing ---

std::string CSequencerDiagramView::PrintHeading() const
{
    return doc_ ? seqrules::PrintHeading(doc_->GetPathName(), doc_->GetTitle()) : seqrules::PrintHeading({}, {});
}

// Prints on exactly one page and returns the page count, or 0 if painting on the device cannot
// start.
int CSequencerDiagramView::Print(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const QRect page = painter.viewport();
    const QFontMetrics metrics(painter.font());
    const int line = metrics.height();
    const QString heading = QString::fromStdString(PrintHeading());
    painter.drawText(QRect(page.left(), page.top(), page.width(), line), Qt::AlignHCenter, heading);
    painter.drawText(QRect(page.left(), page.bottom() - line, page.width(), line), Qt::AlignHCenter,
                     QString::asprintf("- %d -", 1));
    painter.save();
    // Two lines are left free at the top and two at the bottom for heading and page number: with a
    // line of 20 and a page of 1000, the body starts at 40 and is 920 high. Render applies the
    // view's current zoom here too.
    painter.translate(page.left(), page.top() + 2 * line);
    Render(painter, QSize(page.width(), page.height() - 4 * line), QPoint(0, 0));
    painter.restore();
    painter.end();
    return 1;
}
