// The exerciser commands of the main frame: Control > Exerciser, the run,
// halt and show commands of the exerciser script with their reasons, the
// forwarding of the exerciser window's commands while another window is
// active, and the exerciser window's connection, reset and mirrors.

#include "app/ui/MainFrame.h"

#include "app/RunCommandRules.h"
#include "app/ui/Quorbit2000App.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserFrameRules.h"
#include "exerciser/frame/ExerciserMirror.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/frame/ui/CExerciserOutputWnd.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"
#include "uikit/View.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QPointer>

namespace {

using namespace exer;

// The exerciser window's indicators: line 3 of the Current Status rows
// gets the execute LED; the other states are kept for whoever reads them.
class CFrameExerciserMirror final : public CBasicExerciserMirror {
public:
    // A QPointer because the mirror is a static object that can outlive the frame: it turns null
    // when the frame is destroyed, and the test below then skips the forwarding.
    QPointer<CMainFrame> frame;
    void SetStatusBitmap(int line, unsigned bitmap) override {
        // The base class gets the state first, so it is recorded even while no frame is attached.
        CBasicExerciserMirror::SetStatusBitmap(line, bitmap);
        if (frame) frame->SetStatusBitmap(line, bitmap);
    }
};

// One mirror for the whole program, built on the first call. RegisterExerciserCommands points it
// at the frame.
CFrameExerciserMirror& Mirror() {
    static CFrameExerciserMirror mirror;
    return mirror;
}

} // namespace

// Any connection state other than 1 counts as enabled, so callers that need hardware must test the
// connection themselves. With a board, product types above 5 are refused. A nonzero modeCheck also
// demands an image identity from 3 to 6: a type 2 board with identity 2 passes with modeCheck 0
// but fails with 1.
bool CMainFrame::IsExerciserEnabled(int modeCheck) const {
    if (connectionState_ != 1) return true;
    if (hwInfo_.productType > 5) return false;
    bool enabled = true;
    if (modeCheck) {
        const int mode = hwInfo_.carrierImageIdentity;
        enabled = mode >= 3 && mode <= 6;
    }
    // Applied last so that it overrides a passing mode check. The flag matters here for product
    // type 3 only; CanScanWithExerciser tests it for every type.
    if (hwInfo_.productType == 3 && (hwInfo_.capabilityFlags & kHwCapNoExerciser)) enabled = false;
    return enabled;
}

// Null both when consumer slot 1 is empty and when it holds something other than an exerciser
// document, so each caller has to test the result.
CExerciserDoc* CMainFrame::GetExerciserDoc() const { return dynamic_cast<CExerciserDoc*>(GetDataConsumer(1)); }

CExerciserFrame* CMainFrame::GetExerciserFrame() const {
    CExerciserDocument* doc = CExerciserDocument::FromCore(GetExerciserDoc());
    if (!doc) return nullptr;
    // Goes from the core document to its window through the views, and takes the first view whose
    // frame is an exerciser frame. A document without such a view gives null.
    for (uikit::View* v : doc->Views())
        if (auto* f = qobject_cast<CExerciserFrame*>(uikit::MdiChildFrame::FrameOf(v))) return f;
    return nullptr;
}

bool CMainFrame::IsExerciserIdle() const {
    const CExerciserDoc* doc = GetExerciserDoc();
    // No document counts as idle: nothing can be running, so a bus scan need not wait.
    return !doc || doc->IsIdle();
}

bool CMainFrame::CanScanWithExerciser() const {
    // The mode check alone is not enough: it passes without a connection and looks at the
    // capability flag for one product type only. The flag is therefore tested again for all types,
    // and a busy exerciser blocks the scan.
    return IsExerciserEnabled(1) && !(hwInfo_.capabilityFlags & kHwCapNoExerciser) && IsExerciserIdle();
}

void CMainFrame::ActivateExerciser() {
    if (uikit::DocTemplate* t = app_.GetDocTemplate(res::IDR_EXERCISER)) t->OpenDocumentFile({});
}

// An exerciser that is already open is only brought forward, whatever the board's mode now is. The
// enable check guards just the opening of a new one, and its failure is explained in a message
// box.
void CMainFrame::OnActivateExerciser() {
    if (GetExerciserDoc()) {
        CExerciserFrame* frame = GetExerciserFrame();
        if (!frame) return;
        uikit::MdiChildFrame* active = ActiveChildFrame();
        // When the active child is maximized, showNormal is skipped and the frame is only
        // activated. Otherwise the call also brings back a minimized exerciser window.
        if (!active || !active->isMaximized()) frame->showNormal();
        MdiArea()->setActiveSubWindow(frame);
        return;
    }
    if (IsExerciserEnabled(1)) {
        ActivateExerciser();
        return;
    }
    // Types 6 and up are those IsExerciserEnabled refuses outright, so pointing the user to the
    // options page would not help them.
    uikit::MessageBox(hwInfo_.productType >= 6 ? "No exerciser functionallity is supported for PCIe"
                                               : "You must enable the exerciser function from the\n"
                                                 "'Tools\\Hardware\\Options' page 'Exerciser Function / Bus Mode'\n"
                                                 "before you can activate the exerciser.",
                      "Exerciser Activate", uikit::MB_ICONINFORMATION, this);
}

void CMainFrame::CloseExerciserWindow() {
    if (CExerciserFrame* frame = GetExerciserFrame()) frame->close();
}

void CMainFrame::NotifyConnectionChanged() {
    if (CExerciserDoc* doc = GetExerciserDoc()) doc->OnConnectionChanged(connectionState_);
}

void CMainFrame::ResetExerciser() {
    if (CExerciserDoc* doc = GetExerciserDoc()) doc->ResetExerciser();
}

// Returns 1 when the command may run and leaves reason untouched; returns 0 with the text to show
// otherwise. The tests run from the general to the specific, so the user reads the first obstacle.
// The connection must come first, since IsExerciserEnabled answers true without one.
int CMainFrame::CheckExerciserScriptCommand(unsigned command, std::string& reason) const {
    if (connectionState_ != 1) {
        reason = app::kNoHardwareText;
        return 0;
    }
    if (!IsExerciserEnabled(1)) {
        reason = hwInfo_.productType >= 6
                     ? "No exerciser functionallity is supported for PCIe"
                     : "Exerciser Function not enabled! Enable in 'Tools\\Hardware\\Options' page 'Exerciser Function / Bus Mode'";
        return 0;
    }
    const CExerciserDoc* doc = GetExerciserDoc();
    if (!doc) {
        reason = "Cannot do Exerciser Script commands when no Exerciser is active!";
        return 0;
    }
    // A script that is loaded while the exerciser is not ready means a command is still running,
    // which gets its own reason below.
    const bool loaded = doc->IsScriptLoaded(), ready = doc->IsReady();
    if (command == cmd::kRunScript) {
        if (doc->IsRecordingScript()) reason = "Cannot run Exerciser Script while recording script!";
        else if (doc->IsScriptRunning()) reason = "Exerciser Script already running!";
        else if (doc->IsVerifyingScript()) reason = "Cannot run Exerciser Script while verifying script!";
        else if (loaded && ready) return 1;
        else if (loaded) reason = "Cannot run Exerciser Script while Exerciser Command is running!";
        else reason = "No Exerciser Script loaded!";
        return 0;
    }
    // Halting needs only a running script; loaded and ready are not asked for.
    if (command == cmd::kHaltScript) {
        if (doc->IsScriptRunning()) return 1;
        reason = "No Exerciser Script is running!";
        return 0;
    }
    // Reached by any id other than run and halt, so an unknown command is judged by the rules for
    // showing.
    if (doc->IsScriptRunning()) reason = "Cannot show Exerciser Script while Exerciser Script is running!";
    else if (doc->IsVerifyingScript()) reason = "Cannot show Exerciser Script while verifying script!";
    else if (loaded && ready) return 1;
    else if (loaded) reason = "Cannot show Exerciser Script while Exerciser Command is running!";
    else reason = "No Exerciser Script loaded!";
    return 0;
}

namespace {
// Runs a command of the exerciser window's table.
bool Forward(CExerciserFrame* frame, unsigned id) { return frame && frame->OnCmdMsg(id); }
} // namespace

// Returns true once the command was allowed and passed on. The result of Forward is dropped, so
// true does not prove that the window carried it out. Without an exerciser document it returns
// false and leaves the message text alone.
bool CMainFrame::RunExerciserScript() {
    if (!GetExerciserDoc()) return false;
    std::string reason;
    if (!CheckExerciserScriptCommand(cmd::kRunScript, reason)) {
        SetMessageText("Disabled: " + reason);
        return false;
    }
    // Ctrl is read at this moment, not when the command was issued; held down, it turns a single
    // run into a looped one.
    const bool loop = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    Forward(GetExerciserFrame(), loop ? cmd::kRunLoop : cmd::kRun);
    return true;
}

bool CMainFrame::HaltExerciserScript() {
    if (!GetExerciserDoc()) return false;
    std::string reason;
    if (!CheckExerciserScriptCommand(cmd::kHaltScript, reason)) {
        SetMessageText("Disabled: " + reason);
        return false;
    }
    Forward(GetExerciserFrame(), cmd::kHalt);
    return true;
}

bool CMainFrame::ShowExerciserScript() {
    if (!GetExerciserDoc()) return false;
    std::string reason;
    if (!CheckExerciserScriptCommand(cmd::kShowScript, reason)) {
        SetMessageText("Disabled: " + reason);
        return false;
    }
    Forward(GetExerciserFrame(), cmd::kShow);
    return true;
}

// Checks first so that a missing document is reported too, which the three methods below pass over
// in silence. They repeat the check because they can also be called directly.
void CMainFrame::OnExerciserScriptCommand(unsigned command) {
    std::string reason;
    if (!CheckExerciserScriptCommand(command, reason)) {
        if (!reason.empty()) SetMessageText("Disabled: " + reason);
        return;
    }
    if (command == cmd::kRunScript) RunExerciserScript();
    else if (command == cmd::kHaltScript) HaltExerciserScript();
    else ShowExerciserScript();
}

void CMainFrame::RegisterExerciserCommands() {
    // The frame is set before the mirror is installed, so the first status change already reaches
    // it.
    Mirror().frame = this;
    SetExerciserMirror(&Mirror());
    CExerciserOutputWnd::SetLogFolderProvider([this] { return app_.GetLogFolder(true); });

    for (unsigned id : {cmd::kRunScript, cmd::kHaltScript, cmd::kShowScript}) {
        OnCommand(id, [this, id] { OnExerciserScriptCommand(id); });
        OnUpdate(id, [this, id](uikit::CmdUI& ui) {
            // The same check serves the handler and the update, so a disabled entry shows the
            // reason the command would give. When the check passes, the reason stays empty.
            std::string reason;
            const bool ok = CheckExerciserScriptCommand(id, reason) == 1;
            ui.Enable(ok, reason);
        });
    }

    OnCommand(cmd::kActivate, [this] { OnActivateExerciser(); });
    // Asks without the mode check, while OnActivateExerciser asks with it. The entry thus stays
    // usable on a board in the wrong mode, and choosing it explains which option to change.
    OnUpdate(cmd::kActivate, [this](uikit::CmdUI& ui) { ui.Enable(IsExerciserEnabled(0)); });

    // The exerciser window's commands, forwarded while another window is active.
    const unsigned forwarded[] = {cmd::kMaster, cmd::kTarget, cmd::kLocal, cmd::kInterrupts, cmd::kConfigScan,
                                  cmd::kStartRecording, cmd::kInsertLoop, cmd::kInsertEndOfLoop, cmd::kInsertComment,
                                  cmd::kInsertWait, cmd::kInsertPause, cmd::kStopRecording, cmd::kRunSilent,
                                  cmd::kDmaAbort, cmd::kLoad, cmd::kRun, cmd::kRunLoop, cmd::kHalt, cmd::kShow,
                                  cmd::kCommandExecuter, cmd::kRefresh, cmd::kRetrain};
    for (unsigned id : forwarded) {
        OnCommand(id, [this, id] {
            // kRunSilent has an update state but is not passed on, so its handler does nothing.
            // For the others Forward tests the frame, so a command without an exerciser window has
            // no effect.
            if (id != cmd::kRunSilent) Forward(GetExerciserFrame(), id);
        });
        OnUpdate(id, [this, id](uikit::CmdUI& ui) {
            CExerciserFrame* frame = GetExerciserFrame();
            if (!frame) {
                ui.Enable(false, "no exerciser window is open");
                return;
            }
            const ExerciserFrameState s = frame->FrameState();
            // Tested before the general rules so that the entry can name its own reason.
            if (id == cmd::kRetrain && !s.host) {
                ui.Enable(false, "only the host exerciser retrains its link");
                return;
            }
            // These five follow the main frame's own rule, the rest the rule of the exerciser
            // window: kMaster goes to IsMainFrameWindowCommandEnabled, kRun to
            // IsFrameCommandEnabled. A new id in the forwarded list falls under the second unless
            // it is added here.
            const bool windowCommand = id == cmd::kMaster || id == cmd::kLocal || id == cmd::kInterrupts ||
                                       id == cmd::kCommandExecuter || id == cmd::kRunSilent;
            ui.Enable(windowCommand ? IsMainFrameWindowCommandEnabled(id, s) : IsFrameCommandEnabled(id, s));
        });
    }
}
