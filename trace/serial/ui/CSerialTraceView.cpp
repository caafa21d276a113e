/*
 * Drives one window on a serial trace: a header band with marker buttons and time deltas above
 * either a packet display or a grid that serves both the data and the lane display. The window
 * starts with just a progress bar; a ready message on the message bus, or a document whose trace
 * is complete already, leads to InitDisplays, which fills the displays. From then on viewType_
 * decides which display is read, shown and focused, and positions pass between displays and
 * windows as packet indices, since each display numbers its rows differently. LayOut and
 * paintEvent test the same waiting state, and calls that need rows test displaysReady_ first.
 */
#include "trace/serial/ui/CSerialTraceView.h"

#include "trace/ui/FrameActivation.h"

#include "appbase/FrameServices.h"
#include "appbase/ui/CEventUsageWarningDlg.h"
#include "appbase/ui/OptionFont.h"
#include "grid/CPCGridInfo.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "trace/TraceMessages.h"
#include "trace/serial/CSerialTraceCloseRules.h"
#include "trace/serial/SerialGridRules.h"
#include "trace/serial/SerialMarkerTexts.h"
#include "trace/serial/SerialStoreQualifier.h"
#include "setup/PacketEventRules.h"
#include "setup/analyzer/CSetup.h"
#include "trace/serial/ui/CFirstPaintWatch.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialDetails.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/CTracePacketDataSource.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "trace/serial/ui/SerialWorkerProgress.h"
#include "uikit/ColorRef.h"
#include "uikit/MdiChildFrame.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace {

// The first label is just a start value: SetMarkerDeltaText rewrites it with the letter of the
// active marker. The other three stay as they are.
constexpr const char* kDeltaLabels[4] = {"X-T:", "X-Y:", "X-Z:", "Y-Z:"};

// The button is checkable, so Qt flips its checked state before it emits clicked; the click
// handlers see the new state. The parent owns the button.
QToolButton* MakeHeaderButton(QWidget* parent, const QString& text, const QString& tip, const char* name)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// The marker number is added to the letter X, so 0, 1 and 2 give X, Y and Z; callers keep it in
// that range.
QString MarkerTip(int marker, int line)
{
    return QString::fromStdString(plat::Format("Set marker %c as the active marker (%d)", char('X' + marker), line));
}

// (a view on screen paints; a hidden or unexposed one does not)
bool IsOnScreen(const QWidget* widget)
{
    // A top-level window has no window handle until its native window is created, so a view that
    // was never shown counts as off screen here.
    const QWindow* window = widget ? widget->window()->windowHandle() : nullptr;
    return widget && widget->isVisible() && window && window->isExposed();
}

} // namespace

// Creates all child widgets up front, so that later code can use them without null checks; they
// stay empty until a trace is ready. The labels, both displays and the grid's data source must
// exist before ApplyDisplayOptions, which sets fonts and colours on them, and LayOut comes last
// because it measures with the font chosen there.
CSerialTraceView::CSerialTraceView(uikit::Document* document) : uikit::View(document)
{
    setMinimumSize(200, 120);
    // 1. The delta labels and their value fields.
    for (int i = 0; i < 4; ++i) {
        deltaLabels_[i] = new QLabel(QString::fromLatin1(kDeltaLabels[i]), this);
        deltaLabels_[i]->setStyleSheet(QStringLiteral("color: #0000A8;"));
        deltaValues_[i] = new QLabel(this);
        deltaValues_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        deltaValues_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // 2. The grid-lines button and the marker buttons.
    gridLinesButton_ = MakeHeaderButton(this, QStringLiteral("#"), QStringLiteral("Toggle grid lines around each cell"),
                                        "gridLines");
    connect(gridLinesButton_, &QToolButton::clicked, this, [this] { OnGridLinesClicked(); });
    for (int k = 0; k < 3; ++k) {
        const char* names[3] = {"markerX", "markerY", "markerZ"};
        markerButtons_[k] = MakeHeaderButton(this, QString(QChar('X' + k)), MarkerTip(k, 0), names[k]);
        // SetActiveMarker returns at once for the marker that is active already, and by then Qt
        // has unchecked its button; that is why the button is checked again afterwards.
        connect(markerButtons_[k], &QToolButton::clicked, this, [this, k] {
            SetActiveMarker(k);
            markerButtons_[activeMarker_]->setChecked(true);   // a click on the active one keeps it pressed
            if (QWidget* display = ActiveDisplay())
                display->setFocus();
        });
    }
    markerButtons_[activeMarker_]->setChecked(true);
    // 3. The displays and the progress bar.
    packetCtrl_ = new CTracePacketCtrl(this, this);
    packetCtrl_->SetLayoutActive(true);   // scroll range and bars follow its rows
    packetDisplay_ = packetCtrl_;
    ConnectPacketDisplay();
    gridSource_ = std::make_unique<CSerialTraceDataSource>();
    grid_ = new CSerialTraceGrid(this, this);
    grid_->setObjectName(QStringLiteral("SerialTraceGrid"));
    gridDisplay_ = grid_;
    gridDisplay_->hide();
    // This label is never laid out: it stays hidden and just holds the text that ShowState writes
    // and GetStateText returns.
    state_ = new QLabel(this);
    state_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("TraceProgress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: #00C000; }"));
    progress_->hide();
    // 4. Waiting; the display options without re-layout.
    waiting_ = true;
    ApplyDisplayOptions(false);
    RegisterCommands();

    // Returning false leaves a message to other handlers. Several views and documents can listen
    // on this bus, so each branch first proves that the message is meant for this view, by view
    // pointer or by trace id.
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id == CSerialDetails::kMsgRefreshPanes) {
            // The sender has to put the address of the uikit::View base into wParam. The cast here
            // matters, since a base class pointer can differ in value from the pointer to the
            // whole object.
            if (m.wParam != reinterpret_cast<std::uintptr_t>(static_cast<uikit::View*>(this)))
                return false;
            RefreshPanes();
            return true;
        }
        if (m.id != WM_TRACE_READY && m.id != WM_TRACE_BLOCK_CACHED && m.id != WM_TRACE_LOADED &&
            m.id != WM_TRACE_SEARCH_RESULT)
            return false;
        CSerialTraceDoc* doc = SerialDocument();
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (m.id == WM_TRACE_SEARCH_RESULT) {
            // The result list of a search this view asked for.
            const CTraceSearchResults* found = TraceSearchResultsOf(m);
            // Two windows can show the same trace, so the trace id is not enough here; the
            // receiver tells which of them asked for the search.
            if (!doc || !found || found->traceId != doc->GetTrace().GetTraceId() || found->receiver != this)
                return false;
            OnSearchResults(found->results);
            return true;
        }
        // Of several views on one document, just the one that the document names as its serial
        // trace view handles the messages about loading.
        if (!doc || !tag || tag->traceId != doc->GetTrace().GetTraceId() || doc->GetSerialTraceView() != this)
            return false;
        if (m.id == WM_TRACE_READY) {
            // ShowState reads this count: as long as it is 0 and the trace is not complete, the
            // state text says that the trace is loading.
            ++readyCount_;
            OnTraceReady();
        } else {
            if (displaysReady_ && viewType_ != kPacketView) {
                // Rows of blocks not built yet drew empty: counts again, repaint.
                grid_->OnBlockCached();
            }
            if (m.id == WM_TRACE_LOADED)
                OnTraceLoaded();
        }
        // The packet display's counterpart to OnBlockCached above, for a newly cached block as
        // well as for the end of loading. It comes after OnTraceLoaded.
        if (m.id != WM_TRACE_READY && displaysReady_ && viewType_ == kPacketView)
            packetCtrl_->OnLayersChanged();
        ShowState();
        // WM_TRACE_LOADED is the main window's too.
        return m.id != WM_TRACE_LOADED;
    });
    ShowState();
    LayOut();
}

// The bus handler goes first, so that no message can reach a view that is partly taken down.
// Workers and dialogs end next, while the displays they may use still exist.
CSerialTraceView::~CSerialTraceView()
{
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    StopVerify();
    OnFrameClosing();   // also ends an open modal dialog
    // The displays go before the data sources they read.
    delete packetCtrl_;
    // The pointers are cleared along with the objects, so ActiveDisplay returns null from here on
    // and its callers, which test for that, do nothing.
    packetCtrl_ = nullptr;
    packetDisplay_ = nullptr;
    delete grid_;
    grid_ = nullptr;
    gridDisplay_ = nullptr;
    appbase::FrameServices().SearchViewClosed(this);
    // The packet details pane and the packet distribution bar forget the view.
    appbase::FrameServices().ShowPacketDetails(nullptr, std::string());
    appbase::FrameServices().RemovePacketTimeTrace(this);
}

// Returns null when the view has no document or one of another type; callers test the result
// before they touch the trace.
CSerialTraceDoc* CSerialTraceView::SerialDocument() const
{
    return dynamic_cast<CSerialTraceDoc*>(GetDocument());
}

// Ties command ids to handlers and, for the displays and the group commands, to update functions
// that enable and check the menu entries. The functions read the view's state when they run, so
// nothing has to be registered again after a display switch.
void CSerialTraceView::RegisterCommands()
{
    const std::pair<unsigned, int> displays[] = {
        {kPacketDisplayCommand, kPacketView}, {kDataDisplayCommand, kDataView}, {kLaneDisplayCommand, kLaneView}};
    for (const auto& [command, type] : displays) {
        // A plain copy for the lambdas to capture by value: the loop variables are gone when a
        // command runs, and a structured binding cannot be captured before C++20.
        const int viewType = type;
        OnCommand(command, [this, viewType] { SwitchDisplay(viewType); });
        uikit::CommandTarget::OnUpdate(command, [this, viewType](uikit::CmdUI& ui) {
            ui.Enable(traceReady_);
            ui.SetCheck(viewType_ == viewType);
        });
    }
    RegisterTraceCommands();
    RegisterCompareCommands();
    RegisterPrintCommands();
    RegisterTemplateCommands();
    // The packet display's collapse commands and Ctrl+Right/Left.
    const std::pair<unsigned, std::pair<bool, bool>> groups[] = {
        {CTracePacketCtrl::kCollapseAllLink, {false, true}}, {CTracePacketCtrl::kExpandAllLink, {false, false}},
        {CTracePacketCtrl::kCollapseAllSplit, {true, true}}, {CTracePacketCtrl::kExpandAllSplit, {true, false}}};
    for (const auto& [command, what] : groups) {
        const bool split = what.first, collapse = what.second;
        OnCommand(command, [this, split, collapse] { packetCtrl_->SetAllGroups(split, collapse); });
        uikit::CommandTarget::OnUpdate(command, [this, split, collapse](uikit::CmdUI& ui) {
            const bool enabled = traceReady_ && viewType_ == kPacketView && packetCtrl_->IsCommandEnabled(split);
            ui.Enable(enabled);
            // The check mark depends on the enabled state too, so a disabled entry never shows one
            // left over from the packet display.
            ui.SetCheck(enabled && packetCtrl_->IsAllChecked(split, collapse));
        });
    }
    OnCommand(CTracePacketCtrl::kExpandCurrent, [this] { packetCtrl_->ExpandCurrent(); });
    OnCommand(CTracePacketCtrl::kCollapseCurrent, [this] { packetCtrl_->CollapseCurrent(); });
}

// Runs on the closing signal of the frame and again from the destructor, so each step added here
// has to bear a second call.
void CSerialTraceView::OnFrameClosing()
{
    // The document and its trace go right after this: no worker may read it
    // on. A verification stopped here calls nothing on its end.
    verifyDone_ = nullptr;
    StopVerify();
    serialprogress::StopWorkers(this);
    if (checkDlg_) {
        // The worker is stopped before the dialog is closed, so it does not go on running for a
        // dialog that has already ended.
        checkDlg_->StopWorker();
        checkDlg_->done(QDialog::Rejected);
    }
    // Ends the dialog's own event loop, so that the code waiting in it can return.
    if (modalDlg_)
        modalDlg_->done(3);
    EndPrinting();
    WriteDefaultTemplate();
    saveTemplateOnClose_ = false;
    EndCompare();
}

// Links the view to its frame and hands the document's trace to both displays and the grid's
// source. This has to come before InitDisplays, which reads rows and columns from them.
void CSerialTraceView::OnInitialUpdate()
{
    if (uikit::MdiChildFrame* frame = uikit::MdiChildFrame::FrameOf(this)) {
        connect(frame, &uikit::MdiChildFrame::closing, this, [this] { OnFrameClosing(); });
        traceui::FollowFrameActivation(frame, this, [this] { return frameActive_; },
                                       [this](bool active) { OnActivateView(active); });
    }
    CSerialTraceDoc* doc = SerialDocument();
    if (doc) {
        gridSource_->SetTrace(&doc->GetTrace());
        gridSource_->SetTraceGrid(grid_);
        grid_->SetTrace(&doc->GetTrace());
        packetCtrl_->SetTrace(&doc->GetTrace());
    }
    // A further window goes straight to InitDisplays, without the pause in OnTraceReady. Passing
    // false makes it take over the position of another view instead of jumping to the trigger.
    if (doc && doc->Views().size() > 1 && doc->GetTrace().IsComplete()) {
        // A further window on a trace that is ready already.
        waiting_ = false;
        progress_->hide();
        LayOut();
        // Also makes a later OnTraceReady return at once, so the displays are not set up a second
        // time.
        traceReady_ = true;
        InitDisplays(false);
        saveTemplateOnClose_ = true;
    }
    ShowState();
    LayOut();
}

// Works in two stages. The flags and the layout change at once, so the header and the empty
// display replace the progress bar; the first reading of the trace follows from a timer 100 ms
// later. Further ready messages end at the first test, so the timer is started once.
void CSerialTraceView::OnTraceReady()
{
    if (traceReady_)
        return;
    waiting_ = false;
    progress_->hide();
    LayOut();
    traceReady_ = true;
    // (a view not on screen has no first screen for the trace's build to wait for)
    // (the trace's check goes on during the pause, when nothing reads the
    // trace, and waits from the first reading until the first screen)
    if (CSerialTraceDoc* doc = SerialDocument(); doc && !IsOnScreen(this))
        doc->GetTrace().ReleaseBuild();
    else if (doc)
        doc->GetTrace().SetViewPausing(true);
    // A short pause before the first reading of the trace.
    QTimer::singleShot(100, this, [this] {
        if (CSerialTraceDoc* doc = SerialDocument())
            doc->GetTrace().SetViewPausing(false);
        // The pause must have ended by now, because this call reads the trace.
        InitDisplays(true);
        saveTemplateOnClose_ = true;
        appbase::FrameServices().SearchViewActivated(this);
        // Activated while it waited: the packet distribution bar now takes the trace.
        if (IsActiveView())
            BindTimeBar();
        // Comes last because the note is modal: the displays are filled and the time bar is bound
        // before the user has to answer it.
        ShowStoreQualifierNote();
    });
}

// Fills both displays from the trace and makes one visible. firstShowing is true for the view that
// waited for the trace: it takes the display and layer stored with the trace and jumps to the
// trigger. With false the view keeps its own display type and takes its position from another
// view.
void CSerialTraceView::InitDisplays(bool firstShowing)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return;
    // A further view takes the first other view of the document as its model.
    std::optional<ModelPackets> model;
    if (!firstShowing)
        for (uikit::View* v : doc->Views())
            if (v != this) {
                if (auto* other = dynamic_cast<CSerialTraceView*>(v); other && other->AreDisplaysReady())
                    model = other->ActivePackets();
                // The search ends at the first other view even when that one is not ready; model
                // then stays empty and no position is taken over.
                break;
            }
    // Painting stays off until the set-up below is complete, so no half-filled display shows.
    // There is no return between here and the matching call, and none may be added without
    // switching updates on again.
    setUpdatesEnabled(false);
    const SerialTraceInfo_T info = doc->GetTrace().GetTraceInfo();
    const bool gridLines = plat::SettingsStore::User().GetDword(kCustomizeTraceKey, "GridLines", 0) != 0;
    gridLinesButton_->setChecked(gridLines);
    displaysReady_ = true;
    ApplyPacketClassColours();
    // The capture setup against the capture's sampling mode.
    CheckStoreQualified(info);
    if (firstShowing) {
        // A trace shows in the display it was stored in (the data display when none is named).
        viewType_ = info.viewType == static_cast<std::uint32_t>(kLaneView)     ? kLaneView
                    : info.viewType == static_cast<std::uint32_t>(kPacketView) ? kPacketView
                                                                               : kDataView;
        // Layers 0 to 2 are valid; a stored value of, say, 5 falls back to layer 0.
        viewLayer_ = info.layerType <= 2 ? static_cast<int>(info.layerType) : 0;
        // A store-qualified capture has no transaction layers.
        if (storeQualified_)
            viewLayer_ = 0;
    }
    // The grid: columns of the trace, markers X, Y and Z cleared, the mode of the display.
    grid_->SetSyncSuppressed(true);
    // Slots 2 to 4 hold Z, Y and X. Slots 0 and 1 belong to the trigger line and are set by
    // ShowGridMode.
    for (int slot = 2; slot <= 4; ++slot)
        grid_->SetMarker(slot, -1);
    if (firstShowing && doc->IsCurrentTrace())
        ReadDefaultTemplate();
    grid_->LoadColumnsFromTrace(serialgrid::LaneTemplateOfWidth(static_cast<int>(info.linkWidth)));
    // A trace from a file shows with the decode flags it was saved with.
    if (!doc->IsCurrentTrace())
        grid_->SetDecodeFlags(info.decodeFlags, ~info.decodeFlags);
    packetCtrl_->LoadColumns();
    // One bit per marker: active marker 0, 1 or 2 gives 1, 2 or 4. The marker whose bit is set
    // follows the current row.
    packetCtrl_->SetMarkerMoveFlags(1 << activeMarker_);
    if (viewType_ != kPacketView) {
        ShowGridMode(firstShowing);
    } else {
        gridSource_->Refresh();   // (it gives the packet display's bookmarks their data and lane rows)
        packetCtrl_->Rebuild(viewLayer_);
    }
    // The positions come after the rows are set up, because packet indices can be turned into rows
    // only then.
    if (model)
        TakeModelPackets(*model);
    grid_->ApplyFontMetrics();
    grid_->SetMarkerMoveFlags(1 << activeMarker_);
    grid_->SetSyncSuppressed(false);
    packetDisplay_->setVisible(viewType_ == kPacketView);
    gridDisplay_->setVisible(viewType_ != kPacketView);
    gridLinesButton_->setEnabled(viewType_ != kPacketView);
    LoadBookmarksFromTrace();
    if (QWidget* display = ActiveDisplay())
        display->setFocus();
    // This replaces the whole title, including the progress percentage from ShowProgress, so the
    // note about a running save has to be appended again.
    std::string title = doc->BuildTitle(doc->GetPathName());
    if (saveInProgress_)
        title += CSerialTraceCloseRules::kSaveWaitNote;
    doc->SetTitle(title);
    setUpdatesEnabled(true);
    LayOut();
    update();
    // A further view needs no release, since it opens on a trace that is complete already.
    if (firstShowing)
        ReleaseBuildAfterFirstScreen();
}

void CSerialTraceView::ReleaseBuildAfterFirstScreen()
{
    // The trace's layer build waits for the first screen (the packet
    // display's: once its rows are swapped in); a view not on screen has none.
    // The release comes later, through a guard: the document (and its trace)
    // may close before the first screen is there.
    const uikit::DocumentGuard doc(SerialDocument());
    // The guard yields null once the document has closed, and the lambda then does nothing. The
    // static cast holds because the guard was made from a CSerialTraceDoc. Both users copy the
    // lambda, and the guard with it.
    const auto release = [doc] {
        if (auto* serial = static_cast<CSerialTraceDoc*>(doc.get()))
            serial->GetTrace().ReleaseBuild();
    };
    QWidget* display = ActiveDisplay();
    if (!IsOnScreen(display)) {
        // With nothing on screen there will be no first paint to wait for, so the build would
        // never be released by the watch.
        release();
    } else if (display == packetDisplay_ && packetCtrl_->IsBuilding()) {
        // A single-shot connection, because BuildFinished comes again after later rebuilds, which
        // must not start another watch.
        connect(packetCtrl_, &CTracePacketCtrl::BuildFinished, this,
                [display, release] { CFirstPaintWatch::Watch(display, release); }, Qt::SingleShotConnection);
    } else {
        CFirstPaintWatch::Watch(display, release);
    }
}

// Reads the position from the display that viewType_ names, so it has to be called before
// viewType_ changes. A negative row, meaning unset, stays -1 instead of being looked up as a
// packet.
CSerialTraceView::ModelPackets CSerialTraceView::ActivePackets() const
{
    ModelPackets p;
    // Marker slots: 4 X, 3 Y, 2 Z.
    if (viewType_ == kPacketView) {
        const auto packet = [this](std::int64_t row) { return row < 0 ? -1 : packetCtrl_->RowToPacketIndex(row); };
        // Index k counts X, Y, Z while the slots run the other way: k = 0 reads slot 4 (X), k = 1
        // slot 3 (Y) and k = 2 slot 2 (Z).
        for (int k = 0; k < 3; ++k)
            p.markers[k] = packet(packetCtrl_->GetMarkerRow(4 - k));
        p.current = packet(packetCtrl_->Info()->currentRow);
        p.top = packet(packetCtrl_->Info()->firstRow);
    } else {
        const auto packet = [this](std::int64_t row) { return row < 0 ? -1 : gridSource_->RowToPacketIndex(row); };
        for (int k = 0; k < 3; ++k)
            p.markers[k] = packet(grid_->Markers().Get(4 - k).line);
        p.current = packet(grid_->GetCurrentRow());
        p.top = packet(grid_->GetTopRow());
    }
    return p;
}

// Moves the packet display to the given packets. When its rows are still being built, the same
// steps run once the build has finished; the lambda therefore holds its own copy of model, as the
// caller's may be gone by then.
void CSerialTraceView::TakeModelPackets(const ModelPackets& model)
{
    const auto take = [this, model] {
        CTracePacketCtrl* ctrl = packetCtrl_;
        const auto row = [ctrl](std::int64_t packet) {
            return packet < 0 ? -1 : static_cast<std::int32_t>(ctrl->PacketIndexToRow(packet));
        };
        // The model's moves are not passed on to the other views again.
        // (the current row first, with no marker following it)
        ctrl->SetSyncing(true);
        const int moveFlags = ctrl->GetMarkerMoveFlags();
        // With the flags at 0, moving the current row drags no marker along. The old flags are put
        // back at the end.
        ctrl->SetMarkerMoveFlags(0);
        if (model.current >= 0)
            ctrl->MoveToRow(row(model.current));
        // An unset marker is passed on as -1 and so clears the slot, whereas an unset current or
        // top row is skipped and leaves the display where it is.
        for (int k = 0; k < 3; ++k)
            ctrl->SetMarker(4 - k, row(model.markers[k]));
        // The first row is set last, so that the model's scroll position stands even if the move
        // above has scrolled the display.
        if (model.top >= 0)
            ctrl->SetFirstRow(row(model.top));
        ctrl->SetMarkerMoveFlags(moveFlags);
        ctrl->SetSyncing(false);
    };
    if (packetCtrl_->IsBuilding())
        connect(packetCtrl_, &CTracePacketCtrl::BuildFinished, this, take, Qt::SingleShotConnection);
    else
        take();
}

// frameActive_ is noted before any early return, because the frame's activation watcher asks for
// it. Without a trace that has a model definition, the rest waits for a later activation.
void CSerialTraceView::OnActivateView(bool activate)
{
    frameActive_ = activate;
    if (!activate) {
        appbase::FrameServices().SearchViewClosed(this);
        return;
    }
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !doc->GetTrace().GetModelDefinition())
        return;
    if (QWidget* display = ActiveDisplay())
        display->setFocus();
    // The packet details pane follows the active view's current row (posted).
    QTimer::singleShot(0, this, [this] {
        if (displaysReady_ && viewType_ != kPacketView)
            grid_->ShowPacketDetails();
    });
    appbase::FrameServices().SearchViewActivated(this);
    if (saveInProgress_)
        SetFrameTitleNote(true);
    // The packet distribution bar shows the active view's trace.
    BindTimeBar();
}

// Answers the refresh message addressed to this view by sending the current row of the active
// display to the details pane again.
void CSerialTraceView::RefreshPanes()
{
    if (!displaysReady_)
        return;
    if (viewType_ == kPacketView)
        packetCtrl_->UpdatePacketDetails();
    else
        grid_->ShowPacketDetails();
}

// Sets the grid up for the data or lane display named by viewType_: mode, trigger marker, then
// column widths. toTrigger is set on the first showing; on a display switch it is false, as the
// caller restores the current row itself.
void CSerialTraceView::ShowGridMode(bool toTrigger)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return;
    // The mode comes first, since row numbers differ between the displays and the trigger row is
    // asked for below.
    grid_->SetMode(viewType_, gridSource_.get());
    // The trigger line carries marker 1, or marker 0 when the capture was halted.
    const bool triggered = doc->GetTrace().GetTraceInfo().triggered != 0;
    const std::int64_t trigger = gridSource_->GetTriggerRow();
    grid_->SetMarker(triggered ? 1 : 0, static_cast<std::int32_t>(trigger));
    // The other slot is cleared, so a line never keeps a marker from an earlier trigger state.
    grid_->SetMarker(triggered ? 0 : 1, -1);
    // The current column can be negative when none is chosen yet; the jump then goes to column 0.
    if (toTrigger && trigger >= 0)
        grid_->JumpToCell(std::max(grid_->GetCurrentCol(), 0), static_cast<std::int32_t>(trigger));
    // Column 0 is left out of the fitting, so with a single column there is nothing to do.
    const int last = grid_->GetNumberCols() - 1;
    if (last >= 1) {
        // Every column as wide as its texts; the lane display's share the
        // width left over.
        grid_->FitColumnsToTrace(1, last);
        if (viewType_ == kLaneView) {
            int total = 0;
            for (int col = 1; col <= last; ++col)
                total += grid_->GetColWidth(col);
            // Example: a viewport of 1000 with 40 and 60 taken by columns -1 and 0 leaves 900.
            // Lane columns of 700 in total are stretched to fill it; at 950 they keep their fitted
            // widths.
            if (total < grid_->viewport()->width() - grid_->GetColWidth(-1) - grid_->GetColWidth(0))
                grid_->FitToWindow(1, last);
        }
    }
}

// Finds out whether the capture is store-qualified and, where the check asks for it, gives the
// trace a setup that matches the sampling mode. InitDisplays needs the result before it chooses
// the layer.
void CSerialTraceView::CheckStoreQualified(const SerialTraceInfo_T& info)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return;
    CSerialTrace& trace = doc->GetTrace();
    std::uint32_t subSetup = 0, sequencer = 0, events = 0;
    // The lock covers the check and the copy because setup is a pointer obtained from the trace.
    // SetRunInfo is called after the unlock, and by then works on the copy alone.
    trace.Lock();
    CSetup* setup = trace.GetRunInfo(subSetup, sequencer, events);
    const SerialStoreQualifiedCheck check = CheckSerialStoreQualified(setup, subSetup, sequencer, info.samplingMode);
    std::unique_ptr<CSetup> copy;
    if (check.reattach)
        copy = std::make_unique<CSetup>(*setup);
    trace.Unlock();
    // (the setup goes back to the trace with the capture's sampling mode)
    if (copy)
        trace.SetRunInfo(copy.get(), info.samplingMode, sequencer, events);
    storeQualified_ = check.storeQualified;
}

// Called after the first showing and on each switch to the data display. Whether the note appears
// depends on the capture, the display type, the user's stored choice to suppress it and the Ctrl
// key.
void CSerialTraceView::ShowStoreQualifierNote()
{
    const bool ctrl = CEventUsageWarningDlg::ControlKeyDown();
    if (!ShowsStoreQualifierNote(storeQualified_, viewType_,
                                 CEventUsageWarningDlg::IsSuppressed(kStoreQualifierNoteSection), ctrl))
        return;
    CEventUsageWarningDlg note(kStoreQualifierNote, kStoreQualifierNoteSection, this);
    note.DoModal();
}

// Null only after the destructor has deleted the displays.
QWidget* CSerialTraceView::ActiveDisplay() const
{
    return viewType_ == kPacketView ? packetDisplay_ : gridDisplay_;
}

// Switches between the packet, data and lane display and carries markers and current row along. An
// unknown type and the type already shown are ignored. Before the displays are ready only the type
// and visibility change, as there are no rows to move to.
void CSerialTraceView::SwitchDisplay(int viewType)
{
    if (viewType == viewType_ || (viewType != kPacketView && viewType != kDataView && viewType != kLaneView))
        return;
    // The X, Y and Z markers and the current row cross as packet indices
    // (unset stays unset), from and to any of the three displays.
    ModelPackets packets;
    if (displaysReady_) {
        // Has to come before viewType_ is changed: ActivePackets reads the display that viewType_
        // names, which must still be the old one.
        packets = ActivePackets();
        packets.top = -1;   // (the current row comes into view instead)
    }
    viewType_ = viewType;
    ResetClassFilter();
    if (viewType_ == kDataView && displaysReady_)
        ShowStoreQualifierNote();
    if (viewType_ == kPacketView && displaysReady_) {
        // The rebuild may go on after this call returns; TakeModelPackets then waits for its end
        // by itself.
        packetCtrl_->Rebuild(viewLayer_);
        TakeModelPackets(packets);
    }
    if (viewType_ != kPacketView && displaysReady_) {
        ShowGridMode(false);
        // The current row first, with no marker following it; then X, Y and Z
        // (marker slots 4, 3 and 2).
        const int moveFlags = grid_->GetMarkerMoveFlags();
        grid_->SetMarkerMoveFlags(0);
        if (packets.current >= 0)
            grid_->GotoRow(static_cast<std::int32_t>(gridSource_->PacketToRow(packets.current, false, viewType_)));
        grid_->SetMarkerMoveFlags(moveFlags);
        for (int slot = 2; slot <= 4; ++slot) {
            // Slot 4 takes index 0 (X), slot 3 index 1 (Y) and slot 2 index 2 (Z), the same
            // mapping as in ActivePackets.
            const std::int64_t packet = packets.markers[static_cast<std::size_t>(4 - slot)];
            grid_->SetMarker(slot, packet < 0 ? -1
                                              : static_cast<std::int32_t>(
                                                    gridSource_->PacketToRow(packet, false, viewType_)));
        }
    }
    // Bookmarks are loaded again because the same packet sits on a different row in each display.
    if (displaysReady_)
        LoadBookmarksFromTrace();
    packetDisplay_->setVisible(viewType_ == kPacketView);
    gridDisplay_->setVisible(viewType_ != kPacketView);
    gridLinesButton_->setEnabled(viewType_ != kPacketView);
    if (QWidget* display = ActiveDisplay())
        display->setFocus();
    LayOut();
}

QString CSerialTraceView::GetStateText() const
{
    return state_->text();
}

// Writes the state text from the trace as it is now. A further view on a complete trace gets the
// packet counts at once, although it has had no ready message itself.
void CSerialTraceView::ShowState()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc) {
        state_->clear();
        return;
    }
    CSerialTrace& trace = doc->GetTrace();
    if (readyCount_ == 0 && !trace.IsComplete()) {
        state_->setText(tr("Loading trace..."));
        return;
    }
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    state_->setText(tr("%1 packets on %2 lanes, trigger at %3")
                        .arg(info.packetCount)
                        .arg(info.linkWidth)
                        .arg(info.triggerIndex));
}

// Progress that arrives after the wait has ended is dropped; otherwise it would overwrite the
// document's real title and bring the bar back over the display.
void CSerialTraceView::ShowProgress(int percent)
{
    if (!waiting_)
        return;
    const int shown = std::clamp(percent, 0, 100);
    if (uikit::Document* doc = GetDocument()) {
        std::string title = plat::Format("Processing Trace: %d%%", percent);
        if (saveInProgress_)
            title += CSerialTraceCloseRules::kSaveWaitNote;
        doc->SetTitle(title);
    }
    if (progress_->isHidden())
        progress_->show();
    progress_->setValue(shown);
    LayOut();
}

int CSerialTraceView::GetProgressPosition() const { return progress_->value(); }

// isHidden tests the bar's own flag, so the bar counts as visible even while the whole window is
// minimised or not yet shown.
bool CSerialTraceView::IsProgressVisible() const { return !progress_->isHidden(); }

// Adds or removes the save note directly in the frame's title, for a document title that is
// already set. A view without an MDI frame uses its top-level window.
void CSerialTraceView::SetFrameTitleNote(bool on)
{
    QWidget* frame = uikit::MdiChildFrame::FrameOf(this);
    if (!frame)
        frame = window();
    if (!frame)
        return;
    QString title = frame->windowTitle();
    const QString note = QString::fromLatin1(CSerialTraceCloseRules::kSaveWaitNote);
    // Searching for the note without its outer spaces finds it even if the title has lost them. A
    // repeated call with on set therefore does not add the note twice.
    const int at = title.indexOf(note.trimmed());
    if (on) {
        if (at < 0)
            frame->setWindowTitle(title + note);
    } else if (at >= 0) {
        // Cuts from the note to the end of the title and then drops the spaces that stood before
        // it, so the title returns to its form without the note.
        QString cut = title.left(at);
        while (cut.endsWith(QLatin1Char(' ')))
            cut.chop(1);
        frame->setWindowTitle(cut);
    }
}

// Locks the view against input while a save runs. The display is disabled and enabled on its own
// as well, because Qt does not enable a child that was disabled explicitly just because its parent
// is.
void CSerialTraceView::SetSaveInProgress(bool on)
{
    if (on == saveInProgress_)
        return;
    saveInProgress_ = on;
    setEnabled(!on);
    if (QWidget* display = ActiveDisplay())
        display->setEnabled(!on);
    grid_->SetSaveInProgress(on);
    SetFrameTitleNote(on);
    if (on)
        QApplication::alert(window(), 0);
}

// The three buttons act as a radio group: the old one is released before the new one is pressed.
// Both displays get the new flag, so the active marker stays the same after a display switch.
void CSerialTraceView::SetActiveMarker(int marker)
{
    if (marker < 0 || marker > 2 || marker == activeMarker_)
        return;
    markerButtons_[activeMarker_]->setChecked(false);
    markerButtons_[marker]->setChecked(true);
    activeMarker_ = marker;
    grid_->SetMarkerMoveFlags(1 << marker);
    packetCtrl_->SetMarkerMoveFlags(1 << marker);
}

void CSerialTraceView::SetViewLayer(int layer)
{
    if (layer < 0 || layer > 2)
        return;
    // The layer is kept even while a grid display is shown; SwitchDisplay hands it to the packet
    // display on the next change. A rebuild alters the rows, so the bookmarks are loaded again
    // with it.
    viewLayer_ = layer;
    if (viewType_ == kPacketView && displaysReady_) {
        packetCtrl_->Rebuild(viewLayer_);
        LoadBookmarksFromTrace();
    }
}

void CSerialTraceView::SetMarkerButtonTooltip(int marker, std::int64_t row)
{
    // Until the displays are ready the trigger row counts as 0, which makes the tooltip show the
    // plain row number.
    const std::int64_t trigger = displaysReady_ ? gridSource_->GetTriggerRow() : 0;
    SetMarkerButtonTooltip(marker, static_cast<int>(row), static_cast<int>(trigger));
}

bool CSerialTraceView::IsActiveView() const
{
    return appbase::FrameServices().GetActiveView() == static_cast<const uikit::View*>(this);
}

bool CSerialTraceView::IsHeaderDataDecoded() const { return appbase::FrameServices().IsHeaderDataDecoded(); }

void CSerialTraceView::ShowPacketDetails(const std::string& html, std::uint64_t address,
                                         const std::vector<std::uint8_t>& payload, int payloadDwords,
                                         int firstByteEnables, int lastByteEnables)
{
    appbase::IFrameServices& frame = appbase::FrameServices();
    frame.ShowPacketDetails(this, html);
    frame.BuildPacketDetailsPayloadText(address, payload, payloadDwords, firstByteEnables, lastByteEnables);
}

int CSerialTraceView::GetTimeLineTimeMode() const { return appbase::FrameServices().GetTimeLineTimeMode(); }

void CSerialTraceView::SetPacketTimeMarkers(const std::int64_t times[5], const int levels[5], int active)
{
    // The array parameters are really pointers, so the compiler does not check their length:
    // callers must pass five entries in each.
    std::array<std::int64_t, 5> t{};
    std::array<int, 5> l{};
    for (std::size_t i = 0; i < 5; ++i) {
        t[i] = times[i];
        l[i] = levels[i];
    }
    appbase::FrameServices().SetPacketTimeMarkers(t, l, active);
}

namespace {

// A packet's 48-bit time stamp and its symbol count; false when unreadable.
bool PacketTime(CSerialTrace& trace, std::uint32_t index, std::int64_t& stamp, std::int64_t& symbols)
{
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord + 16, 0);
    CSerialTraceCache::PacketData data;
    // The stamp takes the first six bytes of the record, so a shorter record counts as unreadable.
    if (!trace.GetPacketData(index, CSerialTraceCache::kPacketIndex, buffer.data(), data) || data.recordLength < 6)
        return false;
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    std::memcpy(&low, buffer.data(), 4);
    std::memcpy(&high, buffer.data() + 4, 2);
    // The low 32 bits come first, the high 16 after them: low = 2 and high = 1 give 4294967298. A
    // 48-bit value always fits, so the stamp is never negative.
    stamp = std::int64_t(low) | (std::int64_t(high) << 32);
    symbols = data.symbolCount;
    return true;
}

// The first packet's start (no lane offset is recorded with a packet: 0).
bool TraceStart(CSerialTrace& trace, std::int64_t& start)
{
    std::int64_t stamp = 0, symbols = 0;
    // An empty trace has no packet 0 to read. On false, start is left untouched, and the callers
    // leave the time bar as it was.
    if (trace.GetTraceInfo().packetCount == 0 || !PacketTime(trace, 0, stamp, symbols))
        return false;
    start = serialmarkers::TraceStartTime(stamp, 0, symbols, int(trace.GetTraceInfo().linkWidth));
    return true;
}

} // namespace

// Sends the time units and the zero point to the time bar. The reference time comes from the
// packet display's line in every display type, while the flags come from the display that is
// shown. If a time cannot be read, nothing is sent.
void CSerialTraceView::UpdateTimeBar()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !displaysReady_)
        return;
    std::int64_t start = 0, reference = 0;
    CSerialPacketLine& line = packetCtrl_->GetSource()->Line();
    if (!TraceStart(doc->GetTrace(), start) || !line.GetReferenceTime(reference))
        return;
    const std::uint32_t flags = viewType_ == kPacketView ? line.GetDecodeFlags() : grid_->GetDecodeFlags();
    appbase::IFrameServices& frame = appbase::FrameServices();
    frame.SetPacketTimeDecodeFlag((flags & serialgrid::kDecodeTimeUnits) ? 1 : 0);
    frame.SetPacketTimeZero(serialmarkers::TimeZeroFromStart(reference, start));
}

// Copies the three shared flags from the shown display to the other one, so both decode alike
// after a switch. Flags outside kShared stay different on purpose of the mask.
void CSerialTraceView::SyncDecodeFlags()
{
    constexpr std::uint32_t kShared =
        serialgrid::kDecodeNames | serialgrid::kDecodeTimeUnits | serialgrid::kDecodeMnemonics;
    if (viewType_ == kPacketView) {
        const std::uint32_t flags = packetCtrl_->GetDecodeFlags() & kShared;
        // Set and clear bits together cover all of kShared. If the packet display has names alone
        // switched on, the grid gets names to set, time units and mnemonics to clear.
        grid_->SetDecodeFlags(flags, kShared & ~flags);
    } else {
        const std::uint32_t flags = grid_->GetDecodeFlags() & kShared;
        packetCtrl_->ChangeDecodeFlags(flags, kShared & ~flags);
    }
    grid_->RedrawAll();
    packetCtrl_->RefreshAll();
    update();
    // The time units are among the shared flags and the time bar shows them too.
    UpdateTimeBar();
}

// Gives the time bar this view's trace with its packet count, start and last time stamp. It does
// nothing before the displays are ready, so OnTraceReady calls it again for an active view.
void CSerialTraceView::BindTimeBar()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || !displaysReady_)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const std::uint64_t packets = trace.GetTraceInfo().packetCount;
    std::int64_t start = 0, last = 0, symbols = 0;
    // The test for 0 stands first because packets - 1 would wrap to a huge index on an empty
    // trace. All reads must succeed before the bar is changed.
    if (packets == 0 || !TraceStart(trace, start) ||
        !PacketTime(trace, std::uint32_t(packets - 1), last, symbols))
        return;
    UpdateTimeBar();
    appbase::FrameServices().SetPacketTimeTrace(this, packets, start, last);
}

void CSerialTraceView::SetModified()
{
    if (uikit::Document* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

void CSerialTraceView::SetMarkerDeltaText(int field, const std::string& text)
{
    if (field < 0 || field > 3)
        return;
    // Field 0 measures from the active marker, so its label is renewed along with the text: active
    // marker 1 gives "Y-T:".
    if (field == 0)
        deltaLabels_[0]->setText(QString::fromStdString(plat::Format("%c-T:", char('X' + activeMarker_))));
    deltaValues_[field]->setText(QString::fromStdString(text));
}

QString CSerialTraceView::GetMarkerDeltaText(int field) const
{
    return field >= 0 && field < 4 ? deltaValues_[field]->text() : QString();
}

QString CSerialTraceView::GetMarkerDeltaLabel(int field) const
{
    return field >= 0 && field < 4 ? deltaLabels_[field]->text() : QString();
}

void CSerialTraceView::SetMarkerButtonTooltip(int marker, int row, int triggerRow)
{
    if (marker < 0 || marker > 2)
        return;
    // The grid counts from its trigger row when it has one above row 0.
    const int line = triggerRow > 0 ? row - triggerRow : row;
    markerButtons_[marker]->setToolTip(MarkerTip(marker, line));
}

// Applies the user's trace options to the header and both displays. The constructor passes false,
// since there are no columns to fit yet; with true the columns are fitted and everything is laid
// out and redrawn, provided the trace is ready.
void CSerialTraceView::ApplyDisplayOptions(bool relayout)
{
    const appbase::TraceOptions options = appbase::FrameServices().GetTraceOptions();
    // The eight display settings to the grid, the twelve colours to its data source.
    grid_->ApplyDisplayOptions(options.fieldSwapping != 0, options.ballisticMode, options.keyboardBallistic != 0,
                               options.keyboardDoublingKeys, options.scrollTracking != 0,
                               options.tooltipTraceField != 0, options.tooltipData != 0,
                               options.tooltipBookMark != 0);
    std::array<QColor, CSerialTraceDataSource::kColourCount> colours{};
    // The loop ends with the shorter of the two lists, so colours missing from the options stay
    // invalid QColor values.
    for (std::size_t i = 0; i < colours.size() && i < options.colors.size(); ++i)
        colours[i] = uikit::ColorFromRef(options.colors[i]);
    gridSource_->SetColors(colours);
    ApplyPacketClassColours();
    std::array<grid::PCColor, CTracePacketDataSource::kColourCount> packetColours{};
    // Packs each colour as red, green, blue: 0x12, 0x34 and 0x56 give 0x123456. The packet source
    // uses the first entries of the same list, so its colour count must not exceed the grid
    // source's.
    for (std::size_t i = 0; i < packetColours.size(); ++i)
        packetColours[i] = grid::PCColor(colours[i].red()) << 16 | grid::PCColor(colours[i].green()) << 8 |
                           grid::PCColor(colours[i].blue());
    packetCtrl_->GetSource()->SetColours(packetColours);
    const QFont base = appbase::ToQFont(options.font);
    // The height is taken from the font before zooming, so repeated calls always start from the
    // same base and the zoom does not add up.
    baseFontHeight_ = QFontMetrics(base).height();
    font_ = base;   // at the packet display's zoom
    if (zoom_ != 100)
        font_.setPixelSize(std::max(1, baseFontHeight_ * zoom_ / 100));
    for (QLabel* label : deltaLabels_)
        label->setFont(font_);
    for (QLabel* value : deltaValues_)
        value->setFont(font_);
    grid_->setFont(font_);
    grid_->ApplyFontMetrics();
    packetDisplay_->setFont(font_);
    const bool tips = options.tooltipTraceField != 0;
    // With -1 Qt works out the duration from the text length; 1 means one millisecond, which in
    // effect switches the tooltip off.
    gridLinesButton_->setToolTipDuration(tips ? -1 : 1);
    for (QToolButton* b : markerButtons_)
        b->setToolTipDuration(tips ? -1 : 1);
    if (relayout && traceReady_) {
        if (viewType_ == kDataView && grid_->GetNumberCols() > 1)
            grid_->FitColumnsToTrace(1, grid_->GetNumberCols() - 1);
        LayOut();
        update();
        if (QWidget* display = ActiveDisplay())
            display->update();
    }
}

// Combines the user's packet colours with the model's defaults and hands the result to the grid's
// source. Without a model definition nothing is set; InitDisplays calls this again when the trace
// is there.
void CSerialTraceView::ApplyPacketClassColours()
{
    CSerialTraceDoc* doc = SerialDocument();
    CModelDefinition* model = doc ? doc->GetTrace().GetModelDefinition() : nullptr;
    if (!model)
        return;
    // The colours in use on the options' packet page (applied or stored),
    // by row name; a row the page does not list keeps the model's default.
    const appbase::PacketOptions options = appbase::FrameServices().GetPacketOptions();
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>> chosen;
    // Counts rows across all groups, because the colour lists are flat: after a group of three
    // names, the next group starts at row 3. It advances even for a row without colours, which
    // keeps the rest aligned.
    std::size_t row = 0;
    for (const auto& group : options.tree)
        for (const std::string& name : group) {
            if (row < options.textColours.size() && row < options.backColours.size())
                chosen[group.front() + "_" + name] = {options.textColours[row], options.backColours[row]};
            ++row;
        }
    const setup::PacketColourLists lists =
        setup::ReadPacketColourLists(model, [&chosen](const std::string& key, std::uint32_t fallback) {
            // key is "<group>_<row>_T" or "<group>_<row>_B"
            const auto it = chosen.find(key.substr(0, key.size() - 2));
            if (it == chosen.end())
                return fallback;
            return key.back() == 'T' ? it->second.first : it->second.second;
        });
    // One entry per name across the lists; the system default stays unset.
    std::vector<std::string> names;
    std::vector<QColor> text, back;
    const auto colour = [](const std::vector<std::uint32_t>& from, std::size_t i) {
        std::uint32_t rgb = 0;
        return i < from.size() && setup::PacketColourRgb(from[i], &rgb) ? QColor::fromRgb(QRgb(rgb)) : QColor();
    };
    for (const auto& list : lists.lists)
        for (const std::string& name : list) {
            // names.size() serves as the running index over all lists, so the name must be added
            // after both colours have been looked up. The three vectors stay equally long.
            text.push_back(colour(lists.textColours, names.size()));
            back.push_back(colour(lists.backColours, names.size()));
            names.push_back(name);
        }
    gridSource_->SetPacketClasses(names, text, back);
}

void CSerialTraceView::OnGridLinesClicked()
{
    // Qt has toggled the button already, so this stores the new state; InitDisplays reads it back
    // for the next window.
    plat::SettingsStore::User().SetDword(kCustomizeTraceKey, "GridLines", gridLinesButton_->isChecked() ? 1 : 0);
    gridDisplay_->update();
    // The focus can go to the grid directly because the button is disabled while the packet
    // display is shown.
    gridDisplay_->setFocus();
}

void CSerialTraceView::resizeEvent(QResizeEvent* event)
{
    uikit::View::resizeEvent(event);
    LayOut();
}

// Places the children for one of two states: just the progress bar while waiting, otherwise the
// header band with the shown display below it. It does not hide the progress bar, so callers do
// that before they call it on leaving the wait.
void CSerialTraceView::LayOut()
{
    const int w = width();
    const int h = height();
    if (waiting_ && !traceReady_) {
        // Only the progress bar, vertically centred.
        const int barHeight = 20;
        // In a view of 400 by 300 the bar is 360 wide and starts at 20, 140. The limits keep
        // position and width from going negative in a very small view.
        progress_->setGeometry(20, std::max(0, h / 2 - barHeight / 2), std::max(0, w - 40), barHeight);
        for (QLabel* l : deltaLabels_)
            l->hide();
        for (QLabel* v : deltaValues_)
            v->hide();
        gridLinesButton_->hide();
        for (QToolButton* b : markerButtons_)
            b->hide();
        packetDisplay_->hide();
        gridDisplay_->hide();
        return;
    }
    const QFontMetrics metrics(font_);
    const int buttonHeight = markerButtons_[0]->sizeHint().height();
    // The band fits the text and the buttons, whichever is taller. paintEvent uses the same
    // height, so the two always agree.
    headerHeight_ = std::max(metrics.height() + 8, buttonHeight);
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("X-T:")) + 4;
    // The sample text stands for a long time value, so the fields keep their width while the
    // values change.
    const int valueWidth = metrics.horizontalAdvance(QStringLiteral("-0 000.000 000 000s")) + 4;
    gridLinesButton_->setGeometry(4, 1, 26, headerHeight_ - 2);
    gridLinesButton_->show();
    // The buttons start at 34, 60 and 86; the first delta label follows at 116, after a gap of 4.
    int x = 4 + 30;
    for (QToolButton* b : markerButtons_) {
        b->setGeometry(x, 1, 26, headerHeight_ - 2);
        b->show();
        x += 26;
    }
    x += 4;
    for (int i = 0; i < 4; ++i) {
        deltaLabels_[i]->setGeometry(x, 2, labelWidth, headerHeight_ - 4);
        deltaValues_[i]->setGeometry(x + labelWidth, 2, valueWidth, headerHeight_ - 4);
        deltaLabels_[i]->show();
        deltaValues_[i]->show();
        x += labelWidth + valueWidth + 12;
    }
    const QRect below(0, headerHeight_, w, std::max(0, h - headerHeight_));
    packetDisplay_->setGeometry(below);
    gridDisplay_->setGeometry(below);
    // Both displays were hidden while waiting, so the one chosen by viewType_ has to be shown
    // here.
    packetDisplay_->setVisible(viewType_ == kPacketView);
    gridDisplay_->setVisible(viewType_ != kPacketView);
}

void CSerialTraceView::paintEvent(QPaintEvent* event)
{
    uikit::View::paintEvent(event);
    QPainter painter(this);
    const QColor face = palette().color(QPalette::Button);
    // The same test as in LayOut: the header height is not worked out while waiting, so no band is
    // drawn.
    if (waiting_ && !traceReady_) {
        painter.fillRect(rect(), face);
        return;
    }
    const QRect band(0, 0, width(), headerHeight_);
    painter.fillRect(band, face);
    // Light lines at the top and left with dark ones at the bottom and right make the band look
    // raised.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(band.topLeft(), band.topRight());
    painter.drawLine(band.topLeft(), band.bottomLeft());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(band.bottomLeft(), band.bottomRight());
    painter.drawLine(band.topRight(), band.bottomRight());
}
