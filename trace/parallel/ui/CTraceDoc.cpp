/*
 * Ties one analyzer trace to its windows, to the device replies of a download or search, and to a
 * save that runs in the background. Save commands go through DoSave, which asks for a name and
 * range where needed and starts the trace's save; the result comes back later over the message bus
 * to OnTraceCommand. A close during a save is held in closePending_, a close during a dialog in
 * closeAfterDialog_, and DecideClose chooses between them. Dialogs and questions run the event
 * loop, so the document can be deleted inside a call: after a false return from such a helper,
 * members must not be touched.
 */
#include "trace/parallel/ui/CTraceDoc.h"

#include "appbase/DocumentFileName.h"
#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "model/CModelDefinition.h"
#include "trace/CTraceFileHeader.h"
#include "trace/TraceObjectSupport.h"
#include "trace/parallel/TraceDocReplies.h"
#include "trace/parallel/TraceInfoText.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "trace/TraceTemplateHeader.h"
#include "trace/TraceTitle.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "trace/ui/CTraceInfoDlg.h"
#include "trace/ui/CTraceInfoViewDlg.h"
#include "resources/StringTable.h"
#include "uikit/CmdUI.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/ModalDialog.h"
#include "uikit/View.h"
#include "uikit/WinApp.h"

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include "resources/ResourceIds.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"

CTraceDoc::CTraceDoc()
{
    trace_.SetDocument(this);
    // The bus is shared by the open documents, so the handler first narrows the message to the
    // three save results and then compares trace ids. Without the id check, the end of one
    // document's save would restore the modified flag of another, or close it.
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != plat::WM_COMMAND || m.wParam < WM_TRACE_SAVE_DONE || m.wParam > WM_TRACE_SAVE_ABORTED)
            return false;
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!tag || tag->traceId != trace_.GetTraceId())
            return false;
        return OnTraceCommand(m.wParam);
    });
    RegisterDocumentCommands();
}

CTraceDoc::~CTraceDoc()
{
    // The views outlive the document for a moment: a comparison with this
    // trace ends before the trace goes.
    for (uikit::View* v : Views())
        if (auto* view = dynamic_cast<ITraceDocView*>(v))
            view->EndCompare();
    appbase::IFrameServices& services = appbase::FrameServices();
    // The slot is emptied only while it still points here, since another document may have taken
    // it over. The cast matters with several base classes: the slot holds the address of the
    // consumer part, which can differ from that of the whole object.
    if (services.GetDataConsumer(0) == static_cast<IDeviceMessageConsumer*>(this))
        services.SetDataConsumer(0, nullptr);
    // The handler captured this, so it has to leave the bus before the members it reads are
    // destroyed.
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    trace_.SetDocument(nullptr);
}

bool CTraceDoc::OnNewDocument()
{
    // An analyzer trace comes from the instrument or from a file, never
    // empty: a new document is only the one a download asks for.
    return IsNewDownloadAsked();
}

// Returning false after the message tells the framework that the open failed. The reason shown
// comes from the trace's own error text, so it is read right after OpenFile.
bool CTraceDoc::OnOpenDocument(const std::string& path)
{
    if (trace_.OpenFile(path))
        return true;
    uikit::MessageBox(traceobject::OpenFailureText(path, trace_.GetErrorText()), {}, uikit::MB_ICONERROR);
    return false;
}

// Refuses every path. Saving takes the other route: the Save and Save As commands lead to DoSave,
// which hands the work to the trace and learns the outcome from a bus message, while this hook
// would have to answer at once.
bool CTraceDoc::OnSaveDocument(const std::string& path)
{
    uikit::MessageBox(plat::Format("Analyzer Trace files cannot be saved by this version of the program:\n%s",
                                   path.c_str()),
                      {}, uikit::MB_ICONERROR);
    return false;
}

// Handles progress and search replies here and passes every other command to the trace. For the
// four commands handled here the message is freed on return, even when its payload could not be
// read, so a caller must not use it after true. A null message gives false.
bool CTraceDoc::OnDeviceMessage(CMessage* message)
{
    if (!message)
        return false;
    const std::uint16_t command = message->GetCommand();
    if (command != kTraceProgressReply && command != kTraceFindReply && command != kTraceSearchCompletedReply &&
        command != kTraceEdgeSearchReply)
        return trace_.OnDeviceMessage(message);
    // The document takes these itself, also when the payload is too short.
    std::unique_ptr<CMessage> owned(message);
    const std::uint8_t* payload = owned->GetPayload();
    const std::size_t length = owned->GetPayloadLength();
    appbase::IFrameServices& services = appbase::FrameServices();
    if (command == kTraceProgressReply) {
        const std::optional<std::uint32_t> percent = ReadTraceProgressPercent(payload, length);
        if (!percent)
            return true;
        if (ITraceDocView* view = GetTraceView())
            view->ShowProgress(*percent);
        // At 100 percent the status bar is brought up to date first and then hidden, while the
        // view keeps the last value it was given.
        services.ShowStatusProgress(static_cast<int>(*percent), TraceProgressText(*percent));
        if (*percent >= 100)
            services.HideStatusProgress();
        return true;
    }
    // Find and edge search replies share one layout and one reader; the completed search has its
    // own. An unreadable payload ends the handling without a message to the user.
    std::optional<CTraceSearchReply> reply = command == kTraceSearchCompletedReply
                                                 ? ReadTraceSearchCompletedReply(payload, length)
                                                 : ReadTraceFindReply(payload, length);
    if (!reply)
        return true;
    if (command == kTraceSearchCompletedReply) {
        const std::string text = TraceSearchCompletedText(reply->lines.size());
        services.AddStatusLog(0, text);
        services.SetCurrentStatus(0, 0, text);
    }
    if (reply->found) {
        // The results go to the view the frame services name as the search view, not to
        // GetTraceView, so they may land in a window other than this document's active one. The
        // cast gives null for a view of another kind, and the result is then dropped.
        if (auto* view = dynamic_cast<ITraceDocView*>(services.GetSearchTraceView()))
            view->ApplySearchResults(reply->lines, reply->matchIndex);
    } else {
        uikit::MessageBox(command == kTraceEdgeSearchReply ? "No edge found!" : "No match found!");
    }
    return true;
}

bool CTraceDoc::IsClosePending() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return closePending_;
}

void CTraceDoc::SetClosePending(bool pending)
{
    std::lock_guard<std::mutex> guard(lock_);
    closePending_ = pending;
}

// Must run before the modified flag is cleared for the new save. In the opposite order it would
// record false, and a failed save would leave unsaved changes looking saved.
void CTraceDoc::OnSaveStarted()
{
    modifiedAtSave_ = IsModified();
}

// Ends a save: settles the modified flag, then closes the document if a close was waiting.
// Example: a close during a save sets closePending_; WM_TRACE_SAVE_DONE then reads true, resets it
// and closes. With WM_TRACE_SAVE_FAILED the window stays open instead and the old modified flag
// comes back.
bool CTraceDoc::OnTraceCommand(std::uintptr_t command)
{
    // The flag is read and reset in one locked step, so one save result uses up one close request.
    // The inner block releases the mutex before CloseAfterSave, which destroys the mutex along
    // with the document.
    bool wasPending = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        wasPending = closePending_;
        closePending_ = false;
    }
    // An abort with a close pending does not restore the flag: that abort was the user's way to
    // close, and the document is about to go.
    if (command == WM_TRACE_SAVE_FAILED || (command == WM_TRACE_SAVE_ABORTED && !wasPending))
        SetModifiedFlag(modifiedAtSave_);
    // The pending close had switched the view to its saving state; a failed save keeps the window,
    // so the state is taken back.
    if (command == WM_TRACE_SAVE_FAILED && wasPending)
        if (ITraceDocView* view = GetTraceView())
            view->SetSaving(false);
    if (wasPending && command != WM_TRACE_SAVE_FAILED && !Views().empty() &&
        !appbase::FrameServices().IsComplianceTestSheetOpen()) {
        CloseAfterSave();   // frees this document: nothing may follow
        return true;
    }
    return true;
}

// ---- Saving, closing, replies, title, information and templates ----------------------

namespace {

// Last resort for the name in SaveModified's question, when the document has neither a path nor a
// title.
constexpr unsigned kUntitledStringId = 61443;

// Parent for the dialogs; null when there is no application object, and they then open without a
// parent.
QWidget* TraceDocMainWindow()
{
    uikit::WinApp* app = uikit::WinApp::Instance();
    return app ? app->MainWindow() : nullptr;
}

// The trace's file header as the file holds it (a zero header when the
// file cannot be read).
CTraceFileHeader ReadTraceDocHeader(CQBTrace& trace)
{
    CTraceFileHeader header;
    const std::string path = trace.GetPath();
    if (path.empty())
        return header;
    if (std::FILE* f = plat::OpenRegularFileStream(path)) {
        std::array<std::uint8_t, tracefile::kHeaderSize> bytes{};
        // Only a full read is taken over. A file shorter than the header leaves the default
        // header, not a half-filled one.
        if (std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size())
            header.Bytes() = bytes;
        std::fclose(f);
    }
    return header;
}

// Gives the extension with its dot in lower case, or an empty string: "Run.TRC" gives ".trc" and
// "run" gives "". Searching only the file name keeps a dot in a folder name from counting.
std::string TraceDocLowerExtension(const std::string& path)
{
    const std::string name = plat::FileNameOf(path);
    const std::size_t dot = name.find_last_of('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII letters.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

void CTraceDoc::RegisterDocumentCommands()
{
    OnCommand(res::ID_FILE_SAVE, [this] { DoTraceFileSave(); });
    OnCommand(res::ID_FILE_SAVE_AS, [this] { OnTraceFileSaveAs(); });
    // Both save commands stay disabled while a live trace is incomplete; a trace that is not live
    // can be saved at any time.
    auto saveEnabled = [this](uikit::CmdUI& ui) { ui.Enable(!IsLiveTrace() || trace_.IsComplete()); };
    OnUpdate(res::ID_FILE_SAVE, saveEnabled);
    OnUpdate(res::ID_FILE_SAVE_AS, saveEnabled);
    OnCommand(kTraceInfoCommand, [this] { OnTraceInfo(); });
    OnCommand(kAddressMnemonicsCommand, [this] { OnAddressMnemonics(); });
    OnUpdate(kAddressMnemonicsCommand, [](uikit::CmdUI& ui) { ui.Enable(true); });
}

// Any nonzero cache state counts as live. The answer steers the save commands, the window title
// and the branch DecideClose takes. The cast lets this const method ask the trace.
bool CTraceDoc::IsLiveTrace() const { return const_cast<CQBTrace&>(trace_).GetCacheState() != 0; }

// The result can be null even when views exist, because the chosen view may not be an
// ITraceDocView; callers have to test it. With views A and B and the focus in another document's
// window, B is returned.
ITraceDocView* CTraceDoc::GetTraceView() const
{
    const std::vector<uikit::View*>& views = Views();
    if (views.empty())
        return nullptr;
    uikit::View* chosen = views.front();
    if (views.size() > 1) {
        appbase::IFrameServices& services = appbase::FrameServices();
        if (uikit::View* active = services.HasMainFrame() ? services.GetActiveView() : nullptr)
            chosen = std::find(views.begin(), views.end(), active) != views.end() ? active : views.back();
    }
    return dynamic_cast<ITraceDocView*>(chosen);
}

// On acceptance name and binary_ are both updated, so the next dialog opens with the format chosen
// last. On false, name is unchanged and the document may already be deleted.
bool CTraceDoc::PromptSaveFileName(std::string& name, unsigned titleId)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    uikit::FileDialogRequest request;
    request.title = std::string(res::LoadString(titleId));
    request.folder = services.GetDocumentsFolder(true);
    request.fileName = name;
    request.filters = {{"Trace Binary Files (.trc)", "*.trc"},
                       {"Trace Ascii Files (.tra)", "*.tra"},
                       {std::string(res::LoadString(res::IDS_ALLFILTER)), "*.*"}};
    request.filterIndex = binary_ ? kTraceFileFilter : kTextFileFilter;
    request.defaultExtension = binary_ ? "trc" : "tra";
    request.open = false;
    request.pathMustExist = true;
    dialogOpen_ = true;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, TraceDocMainWindow());
    dialogOpen_ = false;
    // A close asked for while the file dialog was up is carried out now. dialogOpen_ is reset
    // first, otherwise DecideClose could again answer that a dialog is open and the close would
    // not happen.
    if (closeAfterDialog_) {
        closeAfterDialog_ = false;
        OnCloseDocument();   // frees this document: nothing may follow
        return false;
    }
    if (!result.accepted)
        return false;
    name = result.path;
    // Every filter but the text one means a trace file, including the one for all files. So
    // "run.txt" becomes "run.txt.trc" under the trace filter and stays "run.txt" under the text
    // filter, where "run" becomes "run.tra".
    binary_ = result.filterIndex != kTextFileFilter;
    if (result.filterIndex != kTextFileFilter && TraceDocLowerExtension(name) != ".trc")
        name += ".trc";
    else if (result.filterIndex == kTextFileFilter && TraceDocLowerExtension(name).empty())
        name += ".tra";   // the text filter's default extension
    return true;
}

// Runs a dialog while keeping a pointer to it, so that a close request can end it from inside its
// event loop. The dialog belongs to the caller; openDialog_ is cleared on return because it would
// otherwise point at a dialog that is gone.
bool CTraceDoc::RunModalGuarded(QDialog& dialog, int& result)
{
    // The dialog's loop runs other events: one may close this document.
    const uikit::DocumentGuard self(this);
    dialogOpen_ = true;
    openDialog_ = &dialog;
    // These three types have a DoModal of their own, which has to run in place of the plain modal
    // loop. A new dialog type with its own DoModal needs a branch here, or RunModal is used for
    // it.
    if (auto* info = dynamic_cast<CTraceInfoDlg*>(&dialog))
        result = info->DoModal();
    else if (auto* text = dynamic_cast<CTraceInfoViewDlg*>(&dialog))
        result = text->DoModal();
    else if (auto* lines = dynamic_cast<CSaveTraceLinesDlg*>(&dialog))
        result = lines->DoModal();
    else
        result = uikit::RunModal(dialog);
    if (!self)
        return false;   // gone meanwhile: nothing of it is touched
    openDialog_ = nullptr;
    dialogOpen_ = false;
    return true;
}

bool CTraceDoc::RunSaveRangeDialog(std::uint32_t& first, std::uint32_t& last)
{
    CTraceInfo info;
    trace_.GetTraceInfo(info);
    const std::uint32_t count = info[CTraceInfo::kSampleCount];
    const std::uint32_t firstSample = info[CTraceInfo::kFirstSavedLine];
    const std::uint32_t trigger = info[CTraceInfo::kTriggerPosition];
    const CTraceSaveRangeDialogValues values = PrepareTraceSaveRange(saveRange_, count, trigger);
    CSaveTraceLinesDlg dialog({}, TraceDocMainWindow());
    dialog.range = values.choice;
    dialog.from = values.from;
    dialog.to = values.to;
    dialog.lowest = values.lowest;
    dialog.highest = values.highest;
    int result = 0;
    if (!RunModalGuarded(dialog, result))
        return false;   // the document went while the dialog ran
    // Tested before the result: the return for a dialog not ended with OK would otherwise drop the
    // waiting close.
    if (closeAfterDialog_) {
        closeAfterDialog_ = false;
        CQuorbitDocument::OnCloseDocument();   // frees this document: nothing may follow
        return false;
    }
    if (result != uikit::IDOK)
        return false;
    // The visible lines are read after the dialog, so they match what the window shows when the
    // range is applied. Without a view both stay 0.
    std::int32_t visibleFirst = 0;
    std::int32_t visibleLast = 0;
    if (ITraceDocView* view = GetTraceView()) {
        visibleFirst = static_cast<std::int32_t>(view->GetFirstVisibleLine());
        visibleLast = static_cast<std::int32_t>(view->GetLastVisibleLine());
    }
    // A negative choice from the dialog is taken as 0. saveRange_ is handed over as well, so the
    // choice can serve as the start of the next dialog.
    const CTraceSavedLines lines = ApplyTraceSaveRange(saveRange_, std::max(0, dialog.range), dialog.from, dialog.to,
                                                       count, firstSample, trigger, visibleFirst, visibleLast);
    first = lines.first;
    last = lines.last;
    return true;
}

// With a path it saves the whole trace there without questions; with an empty path it goes through
// the name, the checks and the range first. True means only that the save has started, its outcome
// arrives in OnTraceCommand. After false the caller must leave the document alone, as a dialog may
// have closed it.
bool CTraceDoc::DoSave(const std::string& path, bool replace)
{
    CTraceInfo info;
    trace_.GetTraceInfo(info);
    const std::uint32_t count = info[CTraceInfo::kSampleCount];
    const std::uint32_t firstSample = info[CTraceInfo::kFirstSavedLine];
    std::uint32_t first = firstSample;
    // The range includes its last line: with a first sample of 100 and 50 samples it runs from 100
    // to 149.
    std::uint32_t last = firstSample + count - 1;
    std::string name = path;
    if (name.empty()) {
        name = GetPathName();
        if (name.empty() && replace) {
            name = app::ProposeDocumentFileName(GetTitle(), "");
            // Trailing blanks are cut before the extension is added, so a proposal "Run 7 "
            // becomes "Run 7.trc" and not "Run 7 .trc".
            while (!name.empty() && name.back() == ' ')
                name.pop_back();
            name += ".trc";
        }
        if (!PromptSaveFileName(name, replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY))
            return false;   // the document may be gone
        // The trace may still be reading from its own file, so the source is refused as
        // destination. This also holds when Save turned into Save As for a read-only file, whose
        // path is the first name offered.
        if (IsSameTraceFile(name, GetPathName())) {
            uikit::MessageBox(
                plat::Format("Cannot save trace file as %s\nDestination and source file names are equal!", name.c_str()),
                kSaveAsErrorCaption, uikit::MB_ICONWARNING);
            return false;
        }
        if (plat::FileExists(name) && IsTraceFileReadOnly(name)) {
            uikit::MessageBox(plat::Format("Cannot save trace file as %s\nDestination file is read only!", name.c_str()),
                              kSaveAsErrorCaption, uikit::MB_ICONWARNING);
            return false;
        }
        if (!RunSaveRangeDialog(first, last))
            return false;   // the document may be gone
    }
    // A view is required for any save, since the layout, and for an export the grouping, come from
    // it.
    ITraceDocView* view = GetTraceView();
    if (!view)
        return false;
    view->StoreLayout();
    if (!path.empty())
        return trace_.Save(first, last);
    // With the debug commands on a text export shows every sample (no map).
    int collapse = 0;
    std::map<int, int> groupMap;
    const bool groups = !appbase::FrameServices().AreDebugCommandsEnabled();
    if (groups)
        view->GetExportSettings(collapse, groupMap);
    // Noted before the save starts, so that TakeSavedFile can match the path when it ends. With
    // samples 100 to 149, a range of 100 to 149 counts as whole and 100 to 148 as a copy. A text
    // export leaves the path empty, so the document does not move onto it.
    savedAsPath_ = binary_ ? name : std::string();
    savedAsWhole_ = first <= firstSample && last >= firstSample + count - 1;
    return trace_.SaveAs(name, first, last, binary_, collapse, groups ? &groupMap : nullptr);
}

// Accepts only the path noted by the last Save As and clears it when done, so a second call with
// the same path returns false.
bool CTraceDoc::TakeSavedFile(const std::string& path)
{
    if (path.empty() || path != savedAsPath_)
        return false;
    if (!savedAsWhole_) {
        savedAsPath_.clear();
        if (uikit::WinApp* app = uikit::WinApp::Instance())
            app->AddToRecentFileList(path);
        return true;
    }
    // Adoption comes before any change to path, flag or title: if the trace cannot move onto the
    // file, the document still describes its old one.
    if (!trace_.AdoptSavedFile(path))
        return false;
    savedAsPath_.clear();
    // The next run's upload is no longer this document's.
    runLink_.End();
    SetPathName(path, true);
    SetModifiedFlag(false);
    SetTitle(GetTitleText(path));
    return true;
}

bool CTraceDoc::DoTraceFileSave()
{
    const std::string path = GetPathName();
    // A read-only file cannot be overwritten, so an empty path is passed and DoSave asks for
    // another name.
    const bool askName = path.empty() || IsTraceFileReadOnly(path);
    if (!DoSave(askName ? std::string() : path, true))
        return false;
    OnSaveStarted();
    SetModifiedFlag(false);
    return true;
}

void CTraceDoc::OnTraceFileSaveAs()
{
    if (!DoSave({}, true))
        return;
    OnSaveStarted();
    SetModifiedFlag(false);
}

// More than a query: kMarkPending is returned after closePending_ has been set, so the caller must
// act on it. For a trace from a file that is being saved, the first call gives kMarkPending and
// the second kAskCancel. A live trace without a connection is decided by the open dialog instead.
// An open compliance test sheet leads to kClose in both branches.
CTraceDoc::CloseAction CTraceDoc::DecideClose()
{
    // The services and the trace are asked before the lock is taken: the
    // save worker holds the trace's lock while it reads the close flag.
    appbase::IFrameServices& services = appbase::FrameServices();
    const bool live = IsLiveTrace();
    const bool connected = services.GetConnectionState() == 1;
    const bool compliance = services.IsComplianceTestSheetOpen();
    const bool saving = trace_.IsSaving();
    if (!live || connected) {
        if (!saving || compliance)
            return CloseAction::kClose;
        // Test and set happen under one lock, so two close requests cannot both count as the
        // first.
        std::lock_guard<std::mutex> guard(lock_);
        if (!closePending_) {
            closePending_ = true;
            return CloseAction::kMarkPending;
        }
        return CloseAction::kAskCancel;
    }
    if (!dialogOpen_ || compliance)
        return CloseAction::kClose;
    return CloseAction::kEndDialog;
}

// Answers whether the window may close now. False does not have to mean the user refused: the
// close may be waiting for a save or a dialog to end, and is then finished by OnTraceCommand or by
// the code that ran the dialog.
bool CTraceDoc::SaveModified()
{
    // Each question runs the event loop, where other events may close this
    // document: nothing of it is touched once it is gone.
    const uikit::DocumentGuard self(this);
    // Turns the loss of the document into the answer 0, so each caller can stop without testing
    // the guard itself.
    const auto ask = [&self](const std::string& text, unsigned type) {
        const int answer = uikit::MessageBox(text, {}, type);
        return self ? answer : 0;
    };
    appbase::IFrameServices& services = appbase::FrameServices();
    if (!IsLiveTrace() || services.GetConnectionState() == 1) {
        const bool compliance = services.IsComplianceTestSheetOpen();
        if (trace_.IsSaving()) {
            const bool pending = IsClosePending();
            if (compliance) {
                const int answer = ask(kCancelSaveQuestion, uikit::MB_YESNO | uikit::MB_ICONQUESTION);
                if (answer == uikit::IDYES)
                    return true;
                if (answer == 0)
                    return false;
                // The save may have ended while the question was open. The close is marked only if
                // it still runs, since otherwise no save result would come to use up the mark. The
                // view is told only when the mark is new.
                bool mark = false;
                if (trace_.IsSaving()) {
                    std::lock_guard<std::mutex> guard(lock_);
                    mark = !closePending_;
                    closePending_ = true;
                }
                if (mark)
                    if (ITraceDocView* view = GetTraceView())
                        view->SetSaving(true);
                return false;
            }
            // A second close request during the save. Without a pending close the code goes on to
            // the modified question, because the trace may have been changed since the save began,
            // and DecideClose then marks the close.
            if (pending) {
                if (ask(kCancelSaveQuestion, uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES)
                    trace_.CancelSave();   // the abort then closes the document
                return false;
            }
        }
    }
    if (IsModified()) {
        std::string name = GetPathName().empty() ? GetTitle() : plat::FileNameOf(GetPathName());
        if (name.empty())
            name = std::string(res::LoadString(kUntitledStringId));
        switch (ask(plat::Format("Save changes to %s?", name.c_str()), uikit::MB_YESNOCANCEL | uikit::MB_ICONQUESTION)) {
        case 0:
        case uikit::IDCANCEL:
            return false;
        case uikit::IDYES:
            // The save may have run dialogs, so the guard is asked again before the trace is
            // touched.
            if (!DoTraceFileSave() || !self)
                return false;
            // The save goes on in the background and needs the document, so the window stays until
            // the result arrives. If it has already ended, the normal decision below follows.
            if (trace_.IsSaving()) {
                SetClosePending(true);
                if (ITraceDocView* view = GetTraceView())
                    view->SetSaving(true);
                return false;   // closes when the save is done
            }
            break;
        default:
            break;
        }
    }
    // The window closes only when the document may close now.
    switch (DecideClose()) {
    case CloseAction::kClose:
        return true;
    case CloseAction::kMarkPending:
        if (ITraceDocView* view = GetTraceView())
            view->SetSaving(true);
        return false;
    case CloseAction::kAskCancel:
        if (ask(kCancelSaveQuestion, uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES)
            trace_.CancelSave();
        return false;
    // The dialog's caller is still on the stack and uses this document, so it is not deleted here.
    // The flag makes that caller close once the dialog returns. During a file dialog openDialog_
    // is null, and the close waits until the user ends it.
    case CloseAction::kEndDialog:
        closeAfterDialog_ = true;
        if (openDialog_)
            openDialog_->done(3);
        return false;
    }
    return false;
}

// Repeats the decision at the end of SaveModified, because a close can arrive here without that
// question, for instance from a method whose dialog has just ended.
void CTraceDoc::OnCloseDocument()
{
    switch (DecideClose()) {
    case CloseAction::kClose:
        CQuorbitDocument::OnCloseDocument();   // frees this document: nothing may follow
        return;
    case CloseAction::kMarkPending:
        if (ITraceDocView* view = GetTraceView())
            view->SetSaving(true);
        return;
    case CloseAction::kAskCancel:
        if (uikit::MessageBox(kCancelSaveQuestion, {}, uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES)
            trace_.CancelSave();   // the abort then closes the document
        return;
    case CloseAction::kEndDialog:
        closeAfterDialog_ = true;
        if (openDialog_)
            openDialog_->done(3);
        return;
    }
}

// Goes straight to the base class: the save is over and OnTraceCommand has used up the pending
// flag, so there is nothing left for DecideClose to decide.
void CTraceDoc::CloseAfterSave() { CQuorbitDocument::OnCloseDocument(); }

// Builds the title from the run's setup and falls back to the bare name when the setup, its model,
// the sub-setup or the sequencer is missing. A live trace is called "Current Trace" whatever the
// path.
std::string CTraceDoc::GetTitleText(const std::string& path)
{
    const std::string name = IsLiveTrace() ? std::string("Current Trace") : AbbreviateTracePath(path, 30);
    std::uint32_t subSetup = 0;
    std::uint32_t sequencer = 0;
    std::uint32_t runValue = 0;
    const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue);
    CModelDefinition* model = setup ? setup->GetModelDefinition() : nullptr;
    if (!model)
        return name;
    const CSubSetup* sub = setup->GetSubSetup(static_cast<int>(subSetup));
    const CSequencer* seq = nullptr;
    // An index outside the setup raises out_of_range; it is treated like a missing sequencer, so a
    // title can still be made.
    try {
        seq = setup->GetSequencer(static_cast<int>(subSetup), static_cast<int>(sequencer));
    } catch (const std::out_of_range&) {
        seq = nullptr;
    }
    if (!sub || !seq)
        return name;
    // The mode is the sub-setup's own, not its index.
    return ComposeTraceTitle(name, model->GetBusName(), model->GetSamplingModeName(sub->GetSamplingMode()),
                             model->GetTriggerPositionText(seq->GetTriggerPosition()));
}

// One method serves both directions, and the header comes first in both, so reading meets the
// parts in the order they were written. A refused header stops before the columns are read; an
// archive error while reading or writing is shown and gives false.
bool CTraceDoc::SerializeTemplate(plat::Archive& ar)
{
    try {
        if (ar.IsStoring()) {
            StoreTraceTemplateHeader(ar);
            return trace_.SerializeTemplate(ar);
        }
        const std::string refusal = LoadTraceTemplateHeader(ar);
        if (!refusal.empty()) {
            uikit::MessageBox(refusal, {}, uikit::MB_ICONWARNING);
            return false;
        }
        return trace_.SerializeTemplate(ar);
    } catch (const plat::ArchiveError& error) {
        uikit::MessageBox(error.what(), {}, uikit::MB_ICONWARNING);
        return false;
    }
}

// Collects what the text needs into a context and leaves the wording to JoinTraceInfoParts. The
// header is read anew from the trace's file on each call. The sampling mode comes from that
// header, while its name comes from the model and is left out when the model or the sequencer is
// missing.
std::string CTraceDoc::BuildTraceInfoText(bool fileInfo, bool hardwareInfo, bool stamps)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    const CTraceFileHeader header = ReadTraceDocHeader(trace_);
    CTraceInfoTextContext context;
    context.debug = services.AreDebugCommandsEnabled();
    std::uint32_t subSetup = 0;
    std::uint32_t sequencer = 0;
    std::uint32_t runValue = 0;
    if (const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue)) {
        CModelDefinition* model = setup->GetModelDefinition();
        bool hasSequencer = false;
        try {
            hasSequencer = setup->GetSequencer(static_cast<int>(subSetup), static_cast<int>(sequencer)) != nullptr;
        } catch (const std::out_of_range&) {
            hasSequencer = false;
        }
        if (model && hasSequencer)
            context.samplingModeName = model->GetSamplingModeName(static_cast<int>(header.GetSamplingMode()));
    }
    context.hasHardwareTexts = trace_.GetHardwareInfo(context.hardwareSummary, context.hardwareExtra);
    const bool live = IsLiveTrace();
    // The callback keeps its own copy of the summary, so it does not depend on the context that
    // holds the callback.
    const std::string storedText = context.hardwareSummary;
    context.stampText = [&services, live, storedText](const std::uint8_t* stamp, std::size_t length) {
        return services.GetHwInfoText(stamp, length, live, storedText);
    };
    return JoinTraceInfoParts(fileInfo, hardwareInfo, stamps, header, context);
}

// The dialog works on copies of the mnemonics, so leaving it without OK changes nothing in the
// trace. On OK the views are updated last, when the trace already has the new list.
void CTraceDoc::OnAddressMnemonics()
{
    CAdrMnemonicsDlg dialog(appbase::FrameServices().GetHwInfo().busType, TraceDocMainWindow());
    dialog.SetCaption(kAddressMnemonicsCaption);
    dialog.SetMnemonics(trace_.MnemonicCopies());
    int result = 0;
    if (!RunModalGuarded(dialog, result))
        return;   // the document went while the dialog ran
    if (closeAfterDialog_) {
        closeAfterDialog_ = false;
        OnCloseDocument();   // frees this document: nothing may follow
        return;
    }
    if (result != uikit::IDOK)
        return;
    trace_.SetAddrMnemonics(dialog.GetMnemonics());
    SetModifiedFlag(true);
    UpdateAllViews();
}

void CTraceDoc::OnTraceInfo()
{
    CTraceInfoDlg choice(TraceDocMainWindow());
    int result = 0;
    if (!RunModalGuarded(choice, result))
        return;   // the document went while the dialog ran
    if (closeAfterDialog_) {
        closeAfterDialog_ = false;
        OnCloseDocument();   // frees this document: nothing may follow
        return;
    }
    if (result != uikit::IDOK)
        return;
    // The setup window and the information text are independent choices. The title loses its
    // extension, so "run5.trc" gives "run5 Setup".
    if (choice.showSetup) {
        std::uint32_t subSetup = 0;
        std::uint32_t sequencer = 0;
        std::uint32_t runValue = 0;
        if (const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue)) {
            std::string title = plat::FileNameOf(GetPathName().empty() ? GetTitle() : GetPathName());
            if (const std::size_t dot = title.find_last_of('.'); dot != std::string::npos)
                title.erase(dot);
            appbase::FrameServices().ShowSetupDocument(*setup, subSetup, sequencer, runValue, title + " Setup");
        }
    }
    const std::string text = BuildTraceInfoText(choice.showFileInfo != 0, choice.showHwInfo != 0,
                                                choice.showStamps != 0);
    // With no text to show the viewer is not opened.
    if (text.empty())
        return;
    CTraceInfoViewDlg viewer(TraceDocMainWindow());
    viewer.text = text;
    if (!RunModalGuarded(viewer, result))
        return;   // the document went while the dialog ran
    if (closeAfterDialog_) {
        closeAfterDialog_ = false;
        OnCloseDocument();   // frees this document: nothing may follow
    }
}
