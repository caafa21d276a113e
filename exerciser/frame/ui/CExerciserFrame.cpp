/*
 * Hosts the exerciser's window: a command input pane above an output log, with a status bar below
 * and a banner for the simulated bus. Menu commands, dialogs and pane double clicks mostly end as
 * text lines given to ExecuteCommandLine, which hands them to the input pane. Status travels the
 * other way: UpdateIndicators decodes the raw state bytes by mode, and the setters it calls update
 * the panes and pass the same values to the mirror. The commands are registered in the
 * constructor, but the widgets appear only in CreateClient, so code reachable before that has to
 * cope with null pointers.
 */
#include "exerciser/frame/ui/CExerciserFrame.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "exerciser/ExerciserCmdParser.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserMirror.h"
#include "exerciser/frame/ui/CDMAAbortDlg.h"
#include "exerciser/frame/ui/CExerciserFramePages.h"
#include "exerciser/frame/ui/CExerciserNumberDlg.h"
#include "exerciser/frame/ui/CExerciserOptionsPropSheet.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/frame/ui/CExerciserScriptCommentDlg.h"
#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "grid/ui/StatusPaneFit.h"
#include "panes/logs/ui/LampPixmap.h"
#include "resources/MenuResources.h"
#include "resources/ResourceIds.h"
#include "uikit/MdiFrame.h"
#include "uikit/ModalDialog.h"
#include "uikit/StatusBar.h"
#include "uikit/WinApp.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace exer;

namespace {

constexpr res::MenuItem kSep{};
constexpr res::MenuItem kScriptMenu[] = {
    {"&Load...", cmd::kLoad},
    {"&Run", cmd::kRun},
    {"R&un Loop \tCtrl+F10", cmd::kRunLoop},
    {"&Halt...", cmd::kHalt},
    {"&Show", cmd::kShow},
    kSep,
    {"S&tart Recording...", cmd::kStartRecording},
    {"Insert Loo&p...", cmd::kInsertLoop},
    {"Insert &End of Loop", cmd::kInsertEndOfLoop},
    {"Insert &Comment...", cmd::kInsertComment},
    {"Insert &Wait...", cmd::kInsertWait},
    {"Insert P&ause", cmd::kInsertPause},
    {"St&op Recording...", cmd::kStopRecording},
};
constexpr res::MenuItem kPopupExerciser[] = {
    {"&Undo\tCtrl+Z", 57643},
    {"Cu&t\tCtrl+X", 57635},
    {"&Copy\tCtrl+C", 57634},
    {"&Paste\tCtrl+V", 57637},
    {"C&lear\tCtrl+Del", 57632},
    {"&Delete\tDel", cmd::kDelete},
    kSep,
    {"Clear Log Buffer", cmd::kClearLog},
    kSep,
    {"&Script", 0, kScriptMenu},
    kSep,
    {"&Options...", cmd::kOptions},
    {"Customi&ze...", cmd::kCustomize},
};

// The offset counts bytes, not words, which is why the callers step through arrays of 32-bit
// values with 4 * i.
std::uint32_t U32(const ExerciserStatus_T& s, std::size_t at) { return exer::Le32At(s.state, at); }
std::uint64_t U64(const ExerciserStatus_T& s, std::size_t at) { return exer::Le64At(s.state, at); }

// A window takes 16 bytes: an enable word at 0, a 64-bit base at 4 and a 32-bit size at 12. Fields
// that follow a window in the state therefore start at offset 16.
TargetWindow Window(const ExerciserStatus_T& s, std::size_t at) {
    return {U32(s, at) != 0, U64(s, at + 4), U32(s, at + 12)};
}

QColor ButtonText(const QWidget* w) { return w->palette().color(QPalette::ButtonText); }
QColor Grey() { return QColor(128, 128, 128); }

} // namespace

// The blink timer is only prepared here; SetActivityIndicator starts it when execution begins. As
// a child of the frame it is deleted along with it.
CExerciserFrame::CExerciserFrame(uikit::Document* document, uikit::DocTemplate* docTemplate)
    : uikit::MdiChildFrame(document, docTemplate), blink_(new QTimer(this)) {
    setObjectName(QStringLiteral("ExerciserFrame"));
    blink_->setInterval(kBlinkPeriodMs);
    connect(blink_, &QTimer::timeout, this, &CExerciserFrame::OnBlinkTimer);
    SetupCommands();
}

// The document may outlive this window, while the pane and the log are child widgets that die with
// it, so the document's pointers to them are cleared here. Each is cleared only if it still names
// this frame's own widget, which leaves a replacement set by someone else alone.
CExerciserFrame::~CExerciserFrame() {
    blink_->stop();
    CloseTargetDialogs();
    pages_.reset();
    if (CExerciserDocument* d = Doc()) {
        if (d->GetOutput() == output_) d->SetOutput(nullptr);
        if (d->GetCommandInputView() == pane_) d->SetCommandInputView(nullptr);
    }
}

CExerciserCommandInputFormView* CExerciserFrame::Pane() const { return pane_; }

// Gives null if the document is gone or is of another type, so callers test the result before use.
CExerciserDocument* CExerciserFrame::Doc() const {
    // Before the client exists the frame's own document; after, the pane's,
    // which is cleared when the document goes first.
    if (!splitter_) return dynamic_cast<CExerciserDocument*>(GetDocument());
    return pane_ ? dynamic_cast<CExerciserDocument*>(pane_->GetDocument()) : nullptr;
}

// Asks for the hardware information at every call instead of keeping a copy, so the answer can
// differ from the one the status panes were built with. The setters look panes up by id and skip
// those that are absent.
exer::ExerciserMode CExerciserFrame::Mode() const {
    const HwInfo_T r = appbase::FrameServices().GetHwInfo();
    ExerciserMode m;
    m.busType = r.busType;
    m.host = (r.capabilityFlags & kHwCapHostExerciser) != 0;
    m.variant = r.carrierImageIdentity;
    return m;
}

bool CExerciserFrame::CreateClient(const uikit::DocTemplate::ViewFactory&) {
    CExerciserDocument* doc = Doc();
    // Leaves before any widget is made, so a refusal has nothing to undo.
    if (!doc) return false;
    auto* client = new QWidget;
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    simulatedBus_ = new QLabel(client);
    simulatedBus_->setObjectName(QStringLiteral("SimulatedBusBanner"));
    simulatedBus_->setWordWrap(true);
    simulatedBus_->setMargin(4);
    simulatedBus_->setFrameShape(QFrame::StyledPanel);
    simulatedBus_->setText(QStringLiteral(
        "Simulated bus: every bus address reaches the same staging memory, so compare (c) and test (t) "
        "always pass here; they prove nothing about a device."));
    simulatedBus_->hide();
    layout->addWidget(simulatedBus_);
    splitter_ = new QSplitter(Qt::Vertical, client);
    splitter_->setObjectName(QStringLiteral("ExerciserSplitter"));
    pane_ = new CExerciserCommandInputFormView(doc, splitter_);
    output_ = new CExerciserOutputWnd(splitter_);
    splitter_->addWidget(pane_);
    splitter_->addWidget(output_);
    pane_->setMinimumHeight(20);
    output_->setMinimumHeight(0);
    // The input pane cannot be dragged shut, while the log below may shrink to nothing.
    splitter_->setCollapsible(0, false);
    // At least the pane's rows at their smallest: with a larger font they
    // would overlap in the 150 pixels.
    splitter_->setSizes({std::max(150, pane_->minimumSizeHint().height()), 300});
    // Extra height goes to the log when the window grows.
    splitter_->setStretchFactor(1, 1);
    layout->addWidget(splitter_, 1);
    statusBar_ = new uikit::StatusBar(client);
    statusBar_->setSizeGripEnabled(false);
    layout->addWidget(statusBar_);
    setWidget(client);
    setMinimumWidth(528);
    resize(900, 560);

    // Pane, log, document and frame are introduced to each other only after all the widgets exist,
    // since each link needs both of its ends.
    output_->SetDocument(&doc->Core());
    output_->SetPane(pane_);
    pane_->SetOwner(this);
    doc->SetCommandInputView(pane_);
    doc->SetOutput(output_);
    doc->SetWindow(this);
    SetActiveView(pane_);
    connect(output_, &grid::CHistoryCtrl::contextMenuWanted, this, [this](const QPoint& at) {
        if (QMenu* m = MakeContextMenu()) m->popup(at);
    });
    SetupStatusBar();
    UpdateSimulatedBusBanner();
    // Comes last, so that anything the document sends back about the connection finds the panes
    // and the log in place.
    doc->Core().OnConnectionChanged(appbase::FrameServices().GetConnectionState());
    return true;
}

void CExerciserFrame::showEvent(QShowEvent* event) {
    uikit::MdiChildFrame::showEvent(event);
    // Repeated at every showing, unlike the maximizing below, because the action texts belong to
    // the main window and may have been set back meanwhile.
    ShowScriptKeyHints();
    if (!shownOnce_) {
        shownOnce_ = true;
        // Host mode opens maximized, but only at the first showing, so a size the user picks later
        // is kept. The zero timer lets the current show event finish first, and is dropped if the
        // frame is destroyed before it fires.
        if (Mode().host) QTimer::singleShot(0, this, [this] { showMaximized(); });
    }
}

// ---- Services

bool CExerciserFrame::ExecuteCommandLine(const std::string& line) {
    // The signal goes out before the line runs and even when there is no pane to run it; the
    // return value, not the signal, tells whether the pane took it.
    emit lineExecuted(QString::fromStdString(line));
    return pane_ && pane_->ExecuteLine(line, false);
}

void CExerciserFrame::SendStepCommand(std::uint32_t code, const std::string& text) {
    // Goes straight to the document's core, past the input pane, and is silently dropped when
    // there is no document.
    if (CExerciserDocument* d = Doc()) d->Core().SendStepCommand(code, text);
}

void CExerciserFrame::GetExerciserStatus(ExerciserStatus_T& status) const {
    // Without a pane the caller gets a default record instead of whatever its variable held
    // before.
    if (pane_) pane_->GetExerciserStatus(status);
    else status = ExerciserStatus_T{};
}

void CExerciserFrame::ApplyOutputSettings(bool redraw) {
    if (output_) output_->ApplySettings(redraw);
}

// A snapshot for the enabling rules, taken anew at each menu update. Without a document its flags
// keep their defaults, and one active DMA channel is enough to set dmaActive.
exer::ExerciserFrameState CExerciserFrame::FrameState() const {
    ExerciserFrameState s;
    s.frame = true;
    s.host = Mode().host;
    s.outputLog = output_ != nullptr;
    if (const CExerciserDocument* d = Doc()) {
        const CExerciserDoc& c = d->Core();
        s.document = true;
        s.ready = c.IsReady();
        s.recording = c.IsRecordingScript();
        s.loaded = c.IsScriptLoaded();
        s.running = c.IsScriptRunning();
        s.verifying = c.IsVerifyingScript();
        s.dmaActive = IsDmaActive(c.StateBlock().DmaState(1)) || IsDmaActive(c.StateBlock().DmaState(2));
    }
    return s;
}

void CExerciserFrame::SetExerciserStatus(const ExerciserPaneStatus& status) {
    // The command windows (master, local, interrupts, command list
    // executer) take the record once they exist; the frame itself reads
    // nothing more of it.
    if (pages_) pages_->SetStatus(status);
    UpdateCommandListWindows(status);
    UpdateSimulatedBusBanner();
}

void CExerciserFrame::UpdateSimulatedBusBanner() {
    // The banner does not exist until CreateClient has run.
    if (!simulatedBus_) return;
    // The simulator's PCI and PCI-X command thread maps every address onto
    // one staging area: what is written is read back from any address.
    const HwInfo_T r = appbase::FrameServices().GetHwInfo();
    // Shown only for a simulator without the host exerciser on bus type 0 or 1. It is worked out
    // again with each status record, so it follows a change of hardware.
    const bool simulated = (r.capabilityFlags & kHwCapSimulator) != 0 && (r.capabilityFlags & kHwCapHostExerciser) == 0 &&
                           (r.busType == 0 || r.busType == 1);
    simulatedBus_->setVisible(simulated);
}

// ---- Commands

void CExerciserFrame::SetupCommands() {
    // The lambda keeps the bare pointer, not a copy of the text, so only string literals or other
    // text that outlives the frame may be passed.
    const auto line = [this](unsigned id, const char* text) {
        OnCommand(id, [this, text] { ExecuteCommandLine(text); });
    };
    line(cmd::kConfigScan, "scan");
    line(cmd::kStartRecording, "rec_start");
    line(cmd::kInsertEndOfLoop, "end");
    line(cmd::kInsertPause, "pause");
    line(cmd::kStopRecording, "rec_stop");
    line(cmd::kLoad, "dls");
    line(cmd::kShow, "show");
    line(cmd::kRefresh, "refresh");
    OnCommand(cmd::kInsertLoop, [this] { OnLoop(); });
    OnCommand(cmd::kInsertComment, [this] { OnComment(); });
    OnCommand(cmd::kInsertWait, [this] { OnWait(); });
    // A plain run is the loop command with a count of 1; both go through RunLine and share
    // silent_.
    OnCommand(cmd::kRun, [this] { ExecuteCommandLine(RunLine(1, silent_)); });
    OnCommand(cmd::kRunLoop, [this] { OnRunLoop(); });
    // Halt goes to the document as a step command and not through the pane as a typed line, unlike
    // Run.
    OnCommand(cmd::kHalt, [this] { SendStepCommand(527, " "); });
    OnCommand(cmd::kDmaAbort, [this] { OnDmaAbort(); });
    OnCommand(cmd::kOptions, [this] { OnOptions(); });
    OnCommand(cmd::kCustomize, [] { appbase::FrameServices().ShowCustomizePage(5); });
    SetupCommandListCommands();
    OnCommand(cmd::kClearLog, [this] {
        if (output_) output_->ClearHistory();
    });
    SetupPageCommands();
    // One window per exerciser: its panes are the document's.
    OnUpdate(res::ID_WINDOW_NEW, [](uikit::CmdUI& ui) { ui.Enable(false, "the exerciser has one window"); });
    OnCommand(res::ID_WINDOW_NEW, [] {});
    // All these commands share one rule, fed with a fresh FrameState at each update. The id is
    // captured by value because the loop variable is gone by the time the handler runs.
    for (unsigned id : {cmd::kTarget, cmd::kConfigScan, cmd::kStartRecording, cmd::kInsertLoop, cmd::kInsertEndOfLoop,
                        cmd::kInsertComment, cmd::kInsertWait, cmd::kInsertPause, cmd::kStopRecording, cmd::kOptions,
                        cmd::kDmaAbort, cmd::kCustomize, cmd::kClearLog, cmd::kLoad, cmd::kRun, cmd::kRunLoop, cmd::kHalt,
                        cmd::kShow, cmd::kRefresh, cmd::kRetrain})
        OnUpdate(id, [this, id](uikit::CmdUI& ui) { ui.Enable(IsFrameCommandEnabled(id, FrameState())); });
}

QWidget* CExerciserFrame::DialogParent() {
    // The main window: a dialog on the stack must not be a child of this
    // window, which a device event may close while the dialog runs.
    return window() ? window() : this;
}

void CExerciserFrame::OnComment() {
    const QPointer<CExerciserFrame> alive(this);   // the window may close during the dialog
    CExerciserScriptCommentDlg dialog(DialogParent());
    dialog.SetComment(QString::fromStdString(comment_));
    // RunModal stands on the left so that alive is tested after the dialog has ended; no member
    // may be touched before that test. A cancelled dialog leaves the remembered comment as it was.
    if (uikit::RunModal(dialog) != QDialog::Accepted || !alive) return;
    comment_ = dialog.Comment().toStdString();
    ExecuteCommandLine(CommentLine(comment_));
}

void CExerciserFrame::OnWait() {
    const QPointer<CExerciserFrame> alive(this);   // the window may close during the dialog
    CExerciserScriptInsertWaitDlg dialog(DialogParent());
    dialog.SetValue(wait_);
    if (uikit::RunModal(dialog) != QDialog::Accepted || !alive) return;
    // The accepted value is kept and offered as the starting value next time.
    wait_ = dialog.Value();
    ExecuteCommandLine(WaitLine(wait_));
}

void CExerciserFrame::OnLoop() {
    const QPointer<CExerciserFrame> alive(this);   // the window may close during the dialog
    CExerciserScriptInsertLoop dialog(DialogParent());
    dialog.SetValue(loop_);
    if (uikit::RunModal(dialog) != QDialog::Accepted || !alive) return;
    // Kept apart from runLoop_, so the count of an inserted loop and that of a repeated run do not
    // overwrite each other.
    loop_ = dialog.Value();
    ExecuteCommandLine(LoopLine(loop_));
}

void CExerciserFrame::OnRunLoop() {
    const QPointer<CExerciserFrame> alive(this);   // the window may close during the dialog
    CExerciserScriptRunLoop dialog(DialogParent());
    dialog.SetValue(runLoop_);
    if (uikit::RunModal(dialog) != QDialog::Accepted || !alive) return;
    runLoop_ = dialog.Value();
    // The same line as a plain Run, with the count taken from the dialog.
    ExecuteCommandLine(RunLine(runLoop_, silent_));
}

void CExerciserFrame::OnDmaAbort() {
    ExerciserStatus_T status;
    // The status is read once, before the dialog opens, and only presets the boxes: active
    // channels start ticked. A channel that stops while the dialog is open stays ticked, and the
    // line sent follows the boxes alone.
    GetExerciserStatus(status);
    const QPointer<CExerciserFrame> alive(this);   // the window may close during the dialog
    CDMAAbortDlg dialog(DialogParent());
    dialog.Channel1()->setChecked(IsDmaActive(U32(status, kExerStateDma1)));
    dialog.Channel2()->setChecked(IsDmaActive(U32(status, kExerStateDma2)));
    if (uikit::RunModal(dialog) != QDialog::Accepted || !alive) return;
    ExecuteCommandLine(DmaAbortLine(dialog.Channel1()->isChecked(), dialog.Channel2()->isChecked()));
}

void CExerciserFrame::OnOptions() {
    CExerciserOptionsPropSheet::Run(*this);
}

void CExerciserFrame::ShowScriptKeyHints() {
    auto* main = qobject_cast<uikit::MdiFrame*>(window());
    // The commands' actions belong to the main window, so a frame that stands outside one has
    // nothing to label.
    if (!main) return;
    // F10 and Alt+F10 belong to the Run and Halt menus' script commands;
    // the Script menus name them as hints only (one key held by two
    // commands would run neither).
    main->CommandAction(cmd::kRun)->setText(QStringLiteral("&Run\tF10"));
    main->CommandAction(cmd::kHalt)->setText(QStringLiteral("&Halt...\tAlt+F10"));
}

QMenu* CExerciserFrame::MakeContextMenu() {
    // Gives null outside a main window, which is why both callers test the menu before they pop it
    // up.
    auto* main = qobject_cast<uikit::MdiFrame*>(window());
    if (!main) return nullptr;
    QMenu* menu = main->CreateContextMenu(kPopupExerciser, this, contextMenu_, QStringLiteral("PopupExerciser"));
    ShowScriptKeyHints();   // the menu's making gave the commands their plain texts
    return menu;
}

void CExerciserFrame::contextMenuEvent(QContextMenuEvent* event) {
    if (QMenu* m = MakeContextMenu()) m->popup(event->globalPos());
    event->accept();
}

void CExerciserFrame::keyPressEvent(QKeyEvent* event) {
    // The pane gets each key first, so a key that answers a question it has asked does not also
    // act as an ordinary one. What it refuses takes the normal path.
    if (pane_ && pane_->HandleAnswerKeyEvent(*event)) {
        event->accept();
        return;
    }
    uikit::MdiChildFrame::keyPressEvent(event);
}

// ---- Status bar

void CExerciserFrame::SetupStatusBar() {
    const ExerciserMode mode = Mode();
    statusBar_->SetPaneWidth(0, 0);   // the exerciser's bar has no message pane
    for (const StatusPaneSpec& p : ExerciserStatusPanes(mode)) {
        const int index = statusBar_->AddPane(p.id, QString::fromStdString(p.tooltip), p.border);
        const QString text = QString::fromStdString(p.text);
        if (p.id == cmd::kPaneMemoryTarget || p.id == cmd::kPaneIoTarget) {
            // The target panes are fitted to a sample text as wide as a typical range, not to the
            // shorter "(None)" they start with, so the first address does not get cut off. In host
            // mode the sample window has base 0, which yields the longer "Memory Target: not
            // available on this system".
            const QString fit = p.id != cmd::kPaneMemoryTarget ? QStringLiteral("I/O Target: 00000000-00000000")
                                : mode.host ? QString::fromStdString(HostMemoryTargetText({true, 0, 0x10000}))
                                            : QStringLiteral("Memory Target: 00000000-00000000");
            grid::FitPaneToText(*statusBar_, index, fit, 0, 0);
            statusBar_->SetPaneText(index, text);
            statusBar_->SetPaneTextColor(index, ButtonText(statusBar_));
        } else if (p.id == cmd::kPaneDma1 || p.id == cmd::kPaneDma2 || p.id == cmd::kPaneExecute) {
            grid::FitPaneToText(*statusBar_, index, text, 0, 20);
            statusBar_->SetPaneText(index, text);
            // The first lamps have to be drawn here. The execute LED starts in state 2, so a later
            // report of state 2 counts as unchanged and would never draw its dark red lamp.
            ShowLed(p.id, p.id == cmd::kPaneExecute ? cmd::kLedRedDark : cmd::kLedGreenDark);
        } else {
            grid::FitPaneToText(*statusBar_, index, text, 1, 4);
            statusBar_->SetPaneText(index, text);
            // Grey means not asserted; the interrupt setters switch to the normal text colour when
            // a line or level becomes active.
            statusBar_->SetPaneTextColor(index, Grey());
        }
    }
    connect(statusBar_, &uikit::StatusBar::paneDoubleClicked, this,
            [this](res::Id id) { OnStatusPaneDoubleClick(static_cast<unsigned>(id)); });
}

// Gives -1 while there is no status bar; callers take a negative index to mean that the pane is
// absent and skip it.
int CExerciserFrame::PaneIndex(unsigned paneId) const { return statusBar_ ? statusBar_->CommandToIndex(paneId) : -1; }

unsigned CExerciserFrame::PaneBitmap(unsigned paneId) const {
    const int i = PaneIndex(paneId);
    // The result is 0 if the pane is absent or has no slot in the list.
    return i >= 0 && i < static_cast<int>(paneBitmaps_.size()) ? paneBitmaps_[static_cast<std::size_t>(i)] : 0;
}

namespace {
// The lamp of a pane whose work is not running: grey, so that green always
// means running (the dark green lamp reads as "on" in a status bar).
QPixmap IdleLamp() {
    QPixmap lamp(logs::kLampWidth, logs::kLampHeight);
    lamp.fill(Qt::transparent);
    QPainter p(&lamp);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor grey(150, 150, 150);
    p.setPen(QPen(grey.darker(160), 1));
    p.setBrush(grey);
    // Both sides use the lamp's width, which makes a circle even if the pixmap is taller than
    // wide. The inset keeps the outline within the pixmap.
    p.drawEllipse(QRectF(1.5, 2.5, logs::kLampWidth - 3, logs::kLampWidth - 3));
    return lamp;
}
} // namespace

void CExerciserFrame::ShowLed(unsigned paneId, unsigned bitmap) {
    const int i = PaneIndex(paneId);
    if (i < 0) return;
    // Dark green is drawn as the grey idle lamp, but the list below records the id that was asked
    // for, so PaneBitmap still reports dark green. A blinking execute lamp therefore alternates
    // between green and grey.
    statusBar_->SetPaneBitmap(i, bitmap == cmd::kLedGreenDark ? IdleLamp() : logs::LampPixmap(bitmap));
    if (i < static_cast<int>(paneBitmaps_.size())) paneBitmaps_[static_cast<std::size_t>(i)] = bitmap;
}

bool CExerciserFrame::IsBlinking() const { return blink_->isActive(); }

// The LED object decides and the frame carries it out: the timer must be started and stopped just
// as the step says, or the LED's own timer flag and the real timer drift apart.
void CExerciserFrame::SetActivityIndicator(int state) {
    const CExecuteLed::Step step = led_.Set(state);
    if (!step.changed) return;
    if (step.startTimer) {
        blink_->start();
        ++blinkStarts_;
    }
    if (step.killTimer) blink_->stop();
    ShowLed(cmd::kPaneExecute, step.bitmap);
    // The mirror gets each lamp id drawn in the execute pane, from here on a change of state and
    // from OnBlinkTimer on each tick.
    ExerciserMirror().SetStatusBitmap(3, step.bitmap);
}

void CExerciserFrame::OnBlinkTimer() {
    const unsigned bitmap = led_.Tick();
    ShowLed(cmd::kPaneExecute, bitmap);
    ExerciserMirror().SetStatusBitmap(3, bitmap);
}

// Reads the state by fixed offsets whose meaning depends on the mode, so the mode is settled
// first. It touches interrupts, then targets, then DMA; the execute lamp is not part of it and
// changes only through SetActivityIndicator and the blink timer.
void CExerciserFrame::UpdateIndicators(const ExerciserStatus_T& s) {
    const ExerciserMode mode = Mode();
    const bool vme = mode.busType == 2;
    if (vme) {
        std::array<std::uint32_t, 7> levels{};
        for (std::size_t i = 0; i < 7; ++i) levels[i] = U32(s, kExerStateVmeInterrupts + 4 * i);
        // Seven levels of 4 bytes fill offsets 0 to 27, so the extra byte sits at 28.
        SetVmeInterruptIndicators(levels, s.state[kExerStateVmeInterrupts + 28]);
    } else {
        std::array<std::uint32_t, 4> lines{};
        for (std::size_t i = 0; i < 4; ++i) lines[i] = U32(s, kExerStatePciInterrupts + 4 * i);
        SetInterruptIndicators(lines);
    }
    if (mode.IsE2()) {
        std::array<BarRecord, 6> bars{};
        for (std::size_t i = 0; i < 6; ++i) {
            // A BAR record takes 20 bytes, with its kind at 0, a 64-bit base at 4 and a 64-bit
            // size at 12; the third one, i = 2, starts 40 bytes in. The size is wider here than in
            // a target window.
            const std::size_t at = kExerStateBars + 20 * i;
            bars[i] = {U32(s, at), U64(s, at + 4), U64(s, at + 12)};
        }
        // In this mode only the enable words of the two windows count; the ranges come from the
        // BAR records.
        UpdateTargetPanes(bars, U32(s, kExerStateMemTarget) != 0, U32(s, kExerStateIoTarget) != 0);
    } else if (vme) {
        const std::size_t v = kExerStateVmeTarget;
        // The four address width flags follow the 16-byte window, one word each, in the order A64,
        // A32, A24, A16.
        SetVmeMemoryTarget(Window(s, v), U32(s, v + 16) != 0, U32(s, v + 20) != 0, U32(s, v + 24) != 0,
                           U32(s, v + 28) != 0);
    } else {
        // The two words behind the I/O window are not shown in any pane; they are only handed on
        // to the mirror.
        SetMemoryTarget(Window(s, kExerStateMemTarget), Window(s, kExerStateIoTarget), U32(s, kExerStateIoTarget + 16),
                        U32(s, kExerStateIoTarget + 20));
    }
    SetDmaIndicator(1, U32(s, kExerStateDma1));
    if (!vme) SetDmaIndicator(2, U32(s, kExerStateDma2));
}

void CExerciserFrame::SetDmaIndicator(int channel, std::uint32_t state) {
    const ExerciserMode mode = Mode();
    if (!mode.host) {
        if (channel == 1) ShowLed(cmd::kPaneDma1, DmaLed(state));
        else if (channel == 2 && mode.busType != 2) ShowLed(cmd::kPaneDma2, DmaLed(state));
    }
    // The mirror is told in every mode, even where the pane does not exist, so its copy does not
    // depend on what this window shows.
    ExerciserMirror().SetDmaStatus(channel, state);
}

void CExerciserFrame::SetInterruptIndicators(const std::array<std::uint32_t, 4>& lines) {
    // Host mode has no interrupt panes, so only the mirror is updated there.
    if (!Mode().host)
        for (unsigned i = 0; i < 4; ++i)
            if (const int p = PaneIndex(cmd::kPaneIntA + i); p >= 0)
                statusBar_->SetPaneTextColor(p, lines[i] ? ButtonText(statusBar_) : Grey());
    ExerciserMirror().SetInterruptStatus(lines);
}

void CExerciserFrame::SetVmeInterruptIndicators(const std::array<std::uint32_t, 7>& levels, std::uint8_t extra) {
    if (!Mode().host)
        for (unsigned i = 0; i < 7; ++i)
            if (const int p = PaneIndex(cmd::kPaneLevel1 + i); p >= 0)
                statusBar_->SetPaneTextColor(p, levels[i] ? ButtonText(statusBar_) : Grey());
    ExerciserMirror().SetVmeInterruptStatus(levels, extra);
}

void CExerciserFrame::SetMemoryTarget(const TargetWindow& memory, const TargetWindow& io, std::uint32_t v1,
                                      std::uint32_t v2) {
    const int m = PaneIndex(cmd::kPaneMemoryTarget);
    const std::string text = Mode().host ? HostMemoryTargetText(memory) : MemoryTargetText(memory);
    if (m >= 0) {
        statusBar_->SetPaneText(m, QString::fromStdString(text));
        statusBar_->SetPaneTextColor(m, ButtonText(statusBar_));
    }
    if (Mode().host) {
        // Status arrives repeatedly, so the log gets a line only when the pane text differs from
        // the last one. The comparison has to come before memoryPaneText_ is overwritten below, or
        // no change would ever be seen.
        if (text != memoryPaneText_) appbase::FrameServices().AddStatusLog(0, HostMemoryText(memory));
    } else if (const int i = PaneIndex(cmd::kPaneIoTarget); i >= 0) {
        statusBar_->SetPaneText(i, QString::fromStdString(IoTargetText(io)));
        statusBar_->SetPaneTextColor(i, ButtonText(statusBar_));
    }
    memoryPaneText_ = text;
    ExerciserMirror().SetTargetStatus(memory, io, v1, v2);
}

void CExerciserFrame::UpdateTargetPanes(const std::array<BarRecord, 6>& bars, bool memory, bool io) {
    const std::array<PaneText, 2> texts = BarTargetTexts(bars, memory, io);
    // The order must match the result of BarTargetTexts, memory first and I/O second, since one
    // index picks both the pane and its text.
    const unsigned ids[2] = {cmd::kPaneMemoryTarget, cmd::kPaneIoTarget};
    for (int k = 0; k < 2; ++k)
        if (const int p = PaneIndex(ids[k]); p >= 0) {
            statusBar_->SetPaneText(p, QString::fromStdString(texts[static_cast<std::size_t>(k)].text));
            // The tooltip is set even when empty, which clears the ranges of a target that has
            // since been switched off.
            statusBar_->SetPaneTooltip(p, QString::fromStdString(texts[static_cast<std::size_t>(k)].tooltip));
            statusBar_->SetPaneTextColor(p, ButtonText(statusBar_));
        }
    ExerciserMirror().SetTargetBarStatus(bars, memory, io);
}

void CExerciserFrame::SetVmeMemoryTarget(const TargetWindow& memory, bool a64, bool a32, bool a24, bool a16) {
    if (const int p = PaneIndex(cmd::kPaneMemoryTarget); p >= 0) {
        // A VME target has one window only, so there is no I/O pane to update; the enabled address
        // widths are added to the text.
        statusBar_->SetPaneText(p, QString::fromStdString(VmeMemoryTargetText(memory, a64, a32, a24, a16)));
        statusBar_->SetPaneTextColor(p, ButtonText(statusBar_));
    }
    ExerciserMirror().SetVmeMemoryStatus(memory, a64, a32, a24, a16);
}

void CExerciserFrame::OnStatusPaneDoubleClick(unsigned paneId) {
    if (paneId == 0) return;
    ExerciserStatus_T s;
    // Reads the status at the moment of the click, so the choice between raising and clearing an
    // interrupt, or starting and aborting a DMA, rests on the latest state the pane can give.
    GetExerciserStatus(s);
    PaneClickInput in;
    in.mode = Mode();
    in.ready = s.ready != 0;
    in.dma1 = U32(s, kExerStateDma1);
    in.dma2 = U32(s, kExerStateDma2);
    // Both interrupt arrays are filled whatever the bus; PaneDoubleClick looks only at the one
    // that belongs to the mode.
    for (std::size_t i = 0; i < 4; ++i) in.pci[i] = U32(s, kExerStatePciInterrupts + 4 * i);
    for (std::size_t i = 0; i < 7; ++i) in.vme[i] = U32(s, kExerStateVmeInterrupts + 4 * i);
    const PaneClickAction a = PaneDoubleClick(paneId, in);
    switch (a.kind) {
    case PaneClickAction::kLine: ExecuteCommandLine(a.line); break;
    // Sent as a command instead of a direct call, so the pane and the menu item end in the same
    // handler.
    case PaneClickAction::kTarget: OnCmdMsg(cmd::kTarget); break;    // the target dialogs' command
    case PaneClickAction::kMasterDma: pages_->ShowMasterDma(a.channel); break;  // the master window's DMA page
    case PaneClickAction::kQuit:
        if (pane_) pane_->SendQuit();
        break;
    case PaneClickAction::kNone: break;
    }
}
