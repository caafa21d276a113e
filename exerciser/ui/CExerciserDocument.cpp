/*
 * Joins the exerciser core to its window: the constructor hands the core four interfaces that this
 * object implements itself, so each call the core makes comes back here and goes on to the output
 * log, the pane, a dialog or the timer. Calls meant for later are queued on relay_ and run from
 * the event loop. Panes attach after construction and may be absent, so the forwarding methods
 * test for them first. A map from core to document lets FromCore find the way back; its entry
 * lives from the end of the constructor to the start of the destructor.
 */
#include "exerciser/ui/CExerciserDocument.h"

#include "exerciser/ui/CExerciserCommandInputFormView.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/View.h"

#include <QApplication>
#include <QMetaObject>

#include <map>

namespace {
// Which window document owns which core, for the main frame's slot 1.
std::map<const CExerciserDoc*, CExerciserDocument*>& Owners() {
    static std::map<const CExerciserDoc*, CExerciserDocument*> owners;
    return owners;
}
} // namespace

CExerciserDocument::CExerciserDocument() {
    // The timer is a member, not a heap object. It is declared after relay_ and so destroyed
    // first, which takes it off the parent's child list; in the other order relay_ would delete it
    // as its child.
    waitTimer_.setParent(&relay_);
    // The timer repeats, so a wait is polled: each tick goes to the core while a script runs and
    // waits, and the first tick that finds otherwise stops the timer.
    QObject::connect(&waitTimer_, &QTimer::timeout, &relay_, [this] {
        if (core_->IsScriptRunning() && core_->IsWaiting()) core_->OnWaitTimer();
        else waitTimer_.stop();
    });
    ExerciserDocSeams seams;
    seams.output = this;
    seams.pane = this;
    seams.prompts = this;
    seams.windows = this;
    core_ = std::make_unique<CExerciserDoc>(seams);
    // The core's address is the key, so the entry can only be made once the core exists; FromCore
    // returns null for it until then.
    Owners()[core_.get()] = this;
}

CExerciserDocument::~CExerciserDocument() {
    waitTimer_.stop();
    // Must come before the reset, while core_ still holds the key.
    Owners().erase(core_.get());
    core_.reset();
}

CExerciserDocument* CExerciserDocument::FromCore(const CExerciserDoc* core) {
    auto it = Owners().find(core);
    return it == Owners().end() ? nullptr : it->second;
}

void CExerciserDocument::SetCommandInputView(CExerciserCommandInputFormView* pane) { pane_ = pane; }
CExerciserCommandInputFormView* CExerciserDocument::GetCommandInputView() const { return pane_; }

bool CExerciserDocument::OnNewDocument() {
    // The base class goes first; if it refuses, the core is not started.
    if (!CQuorbitDocument::OnNewDocument()) return false;
    return core_->OnNewDocument("Exerciser");
}

// The exerciser window keeps no file of its own.
bool CExerciserDocument::OnOpenDocument(const std::string&) { return false; }
bool CExerciserDocument::OnSaveDocument(const std::string&) { return true; }

// ---- Output

void CExerciserDocument::WriteCommand(const std::string& text) {
    // output_ is a plain pointer and, unlike the QPointer pane_, does not turn null by itself:
    // whoever attached the output must call SetOutput(nullptr) before destroying it. With no
    // output the text is dropped.
    if (output_) output_->WriteCommand(text);
}
void CExerciserDocument::WriteText(const std::string& text) {
    if (output_) output_->WriteText(text);
}
void CExerciserDocument::WriteStatus(const std::string& text) {
    if (output_) output_->WriteStatus(text);
}
void CExerciserDocument::WriteError(const std::string& text) {
    if (output_) output_->WriteError(text);
}
void CExerciserDocument::AppendText(const std::string& text) {
    if (output_) output_->AppendText(text);
}

// ---- Pane

void CExerciserDocument::SetAddress(std::uint64_t address) {
    if (pane_) pane_->SetAddress(address);
}
void CExerciserDocument::SetValue(std::uint64_t value) {
    if (pane_) pane_->SetValue(value);
}
void CExerciserDocument::SetConfigAddress(std::uint32_t bus, std::uint32_t device, std::uint32_t function,
                                          std::uint32_t reg) {
    if (pane_) pane_->SetConfigAddress(bus, device, function, reg);
}

// ---- Prompts

bool CExerciserDocument::AskYesNo(const std::string& title, const std::string& text) {
    // Only an explicit Yes gives true; every other result counts as no.
    return uikit::MessageBox(text, title, uikit::MB_YESNO | uikit::MB_ICONQUESTION, window_) == uikit::IDYES;
}

void CExerciserDocument::ShowError(const std::string& title, const std::string& text) {
    uikit::MessageBox(text, title, uikit::MB_OK | uikit::MB_ICONERROR, window_);
}

void CExerciserDocument::Beep() { QApplication::beep(); }

// Serves both file prompts. The path must exist in either case, but the file itself only when
// opening, so that saving can name a new one.
std::optional<std::string> CExerciserDocument::RunDialog(const ExerciserFileDialog& d, bool open) {
    uikit::FileDialogRequest r;
    r.title = d.title;
    r.folder = d.folder;
    r.fileName = d.defaultName;
    for (const auto& [name, pattern] : d.filters) r.filters.push_back({name, pattern});
    r.defaultExtension = d.defaultExtension;
    r.open = open;
    r.fileMustExist = open;
    r.pathMustExist = true;
    if (d.typeChanged) {
        // The callback keeps its own copy of the hook. On a change of file type the hook supplies
        // the new default extension, and the file name goes back unchanged.
        auto hook = d.typeChanged;
        r.filterChanged = [hook](int type, const std::string& name) {
            uikit::FileDialogFilterChange c;
            c.defaultExtension = hook(type);
            c.fileName = name;
            return c;
        };
    }
    const uikit::FileDialogResult result = uikit::RunFileDialog(r, window_);
    // Cancelling yields nullopt, which callers can tell from a path.
    if (!result.accepted) return std::nullopt;
    return result.path;
}

std::optional<std::string> CExerciserDocument::OpenFile(const ExerciserFileDialog& d) { return RunDialog(d, true); }
std::optional<std::string> CExerciserDocument::SaveFile(const ExerciserFileDialog& d) { return RunDialog(d, false); }

// ---- Windows

void CExerciserDocument::PostCommandDone() {
    // Many posts before the pane runs are one refresh: the pane reads the
    // state as it is then.
    if (commandDonePosted_) return;
    // Cleared before the pane is called, so a post made during the refresh queues another one
    // instead of being lost.
    commandDonePosted_ = true;
    QMetaObject::invokeMethod(&relay_, [this] {
        commandDonePosted_ = false;
        if (pane_) pane_->OnCommandDone();
    }, Qt::QueuedConnection);
}

bool CExerciserDocument::PostRunNextScriptLine() {
    // Unlike PostCommandDone, posts are not merged: each successful one runs one
    // OnRunNextScriptLine, after control is back in the event loop. The result tells whether the
    // call was queued.
    return QMetaObject::invokeMethod(&relay_, [this] { core_->OnRunNextScriptLine(); }, Qt::QueuedConnection);
}

// The exerciser names its window itself ("Exerciser", "Host Exerciser",
// with the script being run); the template's numbered name does not apply.
void CExerciserDocument::SetTitle(const std::string& title) {
    // core_ is still null while the core's own constructor runs, hence the test. The title passed
    // in is used only then or when the core's title is empty.
    CQuorbitDocument::SetTitle(core_ && !core_->GetTitle().empty() ? core_->GetTitle() : title);
}

bool CExerciserDocument::StartTimer(unsigned, std::uint32_t milliseconds) {
    // QTimer takes an int, so longer times are capped: 3000000000 ms becomes 2147483647 instead of
    // a negative number. The id is ignored because one timer serves all requests; a second start
    // replaces the first.
    waitTimer_.start(static_cast<int>(std::min<std::uint32_t>(milliseconds, 0x7FFFFFFF)));
    return true;
}

void CExerciserDocument::KillTimer(unsigned) { waitTimer_.stop(); }
