/*
 * Ties one serial trace to its commands, files, device messages and closing. A document made by
 * OpenForDownload gets its trace through BeginTraceProcessing and OnDeviceMessage, while
 * OnOpenDocument reads one from disk. The result of a save started by DoSave arrives later as a
 * bus command in OnTraceCommand. There, in SaveModified and in OnCloseDocument, closeRules_
 * decides whether the document closes, waits or asks. Dialogs and questions run the event loop, in
 * which the document can be freed, which is why RunModalGuarded and SaveModified hold a guard.
 */
#include "trace/serial/ui/CSerialTraceDoc.h"

#include "appbase/FrameServices.h"
#include "comm/Message.h"
#include "model/CModelDefinition.h"
#include "platform/Archive.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "setup/analyzer/CSubSetup.h"
#include "setup/sequencer/CSequencer.h"
#include "trace/TraceProgressReply.h"
#include "trace/TraceTemplateHeader.h"
#include "trace/serial/SerialSaveNames.h"
#include "trace/serial/SerialSaveRange.h"
#include "trace/serial/SerialTraceInfoText.h"
#include "trace/serial/SerialTraceProgress.h"
#include "trace/serial/SerialTraceTitle.h"
#include "trace/ui/CTraceInfoDlg.h"
#include "trace/ui/CTraceInfoViewDlg.h"
#include "uikit/ModalDialog.h"

#include <QDialog>

#include <optional>
#include <stdexcept>
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "trace/parallel/ui/CAdrMnemonicsDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/ui/CSaveTraceLinesDlg.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"

#include <algorithm>
#include <cctype>

CSerialTraceDoc::CSerialTraceDoc()
{
    trace_.SetDocument(this);
    OnCommand(kTraceInfoCommand, [this] { OnTraceInfo(); });
    OnCommand(kAddressMnemonicsCommand, [this] { OnAddressMnemonics(); });
    OnUpdate(kAddressMnemonicsCommand, [](uikit::CmdUI& ui) { ui.Enable(true); });
    // The main bus is shared, so a save result is taken only if its tag carries this trace's id.
    // For any other message false is returned, which leaves it to other handlers.
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != plat::WM_COMMAND || m.wParam < WM_TRACE_SAVE_DONE || m.wParam > WM_TRACE_SAVE_ABORTED)
            return false;
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!tag || tag->traceId != trace_.GetTraceId())
            return false;
        return OnTraceCommand(m.wParam);
    });
    OnCommand(res::ID_FILE_SAVE, [this] { OnTraceFileSave(); });
    // The empty path makes DoSave ask for a name even if the document has one. OnSaveStarted may
    // run only after a successful start, or a cancelled dialog would clear the modified mark.
    OnCommand(res::ID_FILE_SAVE_AS, [this] {
        if (DoSave({}, true))
            OnSaveStarted();
    });
    auto saveEnabled = [this](uikit::CmdUI& ui) { ui.Enable(trace_.IsComplete()); };
    OnUpdate(res::ID_FILE_SAVE, saveEnabled);
    OnUpdate(res::ID_FILE_SAVE_AS, saveEnabled);
}

CSerialTraceDoc::~CSerialTraceDoc()
{
    appbase::IFrameServices& services = appbase::FrameServices();
    // Another document may have taken over slot 0 since, and its registration must stay. The bus
    // handler below has to go in any case, because its lambda holds this pointer.
    if (services.GetDataConsumer(0) == static_cast<IDeviceMessageConsumer*>(this))
        services.SetDataConsumer(0, nullptr);
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    trace_.SetDocument(nullptr);
}

std::unique_ptr<uikit::DocTemplate> CSerialTraceDoc::MakeTemplate(uikit::DocTemplate::FrameFactory frame)
{
    return std::make_unique<uikit::DocTemplate>(
        res::IDR_SERIAL_TRACE, [] { return std::make_unique<CSerialTraceDoc>(); },
        [](uikit::Document* doc) -> uikit::View* { return new CSerialTraceView(doc); }, std::move(frame));
}

// Searches from the end of the view list, so the last serial trace view wins. The answer is null
// when there is none, for instance while the document closes, and callers test for it.
CSerialTraceView* CSerialTraceDoc::GetSerialTraceView() const
{
    const auto& views = Views();
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (auto* view = dynamic_cast<CSerialTraceView*>(*it))
            return view;
    return nullptr;
}

CSerialTraceDoc* CSerialTraceDoc::OpenForDownload(uikit::DocTemplate& docTemplate)
{
    // OnNewDocument accepts a new document only while such a scope is active, so it has to live
    // across the open call. If opening fails the result is null.
    CUploadDocumentScope upload;
    return dynamic_cast<CSerialTraceDoc*>(docTemplate.OpenDocumentFile({}, true));
}

void CSerialTraceDoc::AttachSetup(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer,
                                  std::uint32_t third)
{
    trace_.SetRunInfo(setup, subSetup, sequencer, third);
}

void CSerialTraceDoc::SetFileNames(const std::string& text1, const std::string& text2)
{
    trace_.SetFileNames(text1, text2);
}

bool CSerialTraceDoc::BeginTraceProcessing(CCommDispatcher* dispatcher)
{
    // Without a sender nothing is started: the cache file is not opened and the frame's message
    // stays as it was.
    ITraceSender* sender = runLink_.Begin(dispatcher, this);
    if (!sender)
        return false;
    if (uikit::WinApp* app = uikit::WinApp::Instance())
        if (uikit::MdiFrame* frame = app->MainWindow())
            frame->SetMessageText("Processing trace data...");
    return trace_.OpenCacheFile(sender);
}

bool CSerialTraceDoc::OnNewDocument()
{
    // A serial trace comes from the instrument or from a file, never empty:
    // a new document is only the one an upload asks for.
    return CUploadDocumentScope::IsActive();
}

bool CSerialTraceDoc::OnOpenDocument(const std::string& path)
{
    // (its view builds the first screen before the trace its layers)
    trace_.HoldBuildForFirstScreen();
    if (trace_.OpenFile(path))
        return true;
    uikit::MessageBox(traceobject::OpenFailureText(path, trace_.GetErrorText()), {}, uikit::MB_ICONERROR);
    return false;
}

// Refuses whatever path it gets. The Save and Save As commands do not come here; they go through
// OnTraceFileSave and DoSave.
bool CSerialTraceDoc::OnSaveDocument(const std::string& path)
{
    uikit::MessageBox(
        plat::Format("Serial Trace files cannot be saved by this version of the program:\n%s", path.c_str()), {},
        uikit::MB_ICONERROR);
    return false;
}

bool CSerialTraceDoc::OnTraceFileSave()
{
    const std::string path = GetPathName();
    // A document without a path, or one whose file is read only, cannot be saved in place. The
    // empty path passed on then makes DoSave ask for a name.
    const bool askName = path.empty() || traceobject::IsFileReadOnly(path);
    if (!DoSave(askName ? std::string() : path, true))
        return false;
    OnSaveStarted();
    return true;
}

void CSerialTraceDoc::OnSaveStarted()
{
    // The modified state must be handed over before the flag is cleared. OnTraceCommand puts it
    // back from closeRules_ if the save's result calls for that.
    closeRules_.SaveStarted(IsModified());
    SetModifiedFlag(false);
}

// Asks for the target file. On entry name is the suggestion; on success it is the chosen path and
// saveBinary_ the chosen type, which also preselects the filter next time. A cancel returns false
// and changes neither.
bool CSerialTraceDoc::PromptSaveFileName(std::string& name, bool replace)
{
    uikit::FileDialogRequest request;
    request.title = std::string(res::LoadString(replace ? res::IDS_SAVEFILE : res::IDS_SAVEFILECOPY));
    request.folder = plat::DocumentsFolder();
    request.fileName = name;
    request.filters = {{"Trace Binary Files (.str)", "*.str"},
                       {"Trace Ascii Files (.tra)", "*.tra"},
                       {std::string(res::LoadString(res::IDS_ALLFILTER)), "*.*"}};
    request.filterIndex = saveBinary_ ? kTraceFileFilter : kTextFileFilter;
    request.defaultExtension = saveBinary_ ? "str" : "tra";
    request.open = false;
    request.pathMustExist = true;
    // A switch to the binary or text type puts its extension on the typed name.
    request.filterChanged = [](int type, const std::string& typed) -> uikit::FileDialogFilterChange {
        if (type != kSerialBinaryFileType && type != kSerialTextFileType)
            return {"", typed};
        return {type == kSerialBinaryFileType ? "str" : "tra", SerialSaveNameForType(typed, type)};
    };
    uikit::MdiFrame* frame = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, frame);
    if (!result.accepted)
        return false;
    name = result.path;
    // Only the text filter turns binary off, so a choice of the all-files filter is saved as
    // binary.
    saveBinary_ = result.filterIndex != kTextFileFilter;
    name = SerialSaveChosenName(name, saveBinary_ ? kSerialBinaryFileType : kSerialTextFileType);
    if (!saveBinary_ && plat::ExtensionOf(name).empty())
        name += ".tra";
    return true;
}

// Starts a save and returns whether it was started. With a path the whole trace is saved in place
// without a question; without one the name and then the packet range are asked for, and SaveAs
// writes the copy.
bool CSerialTraceDoc::DoSave(const std::string& path, bool replace)
{
    const SerialTraceInfo_T info = trace_.GetTraceInfo();
    const std::uint32_t first = info.firstSavedPacket;
    // Both ends are inclusive: with firstSavedPacket 100 and packetCount 50 the range is 100 to
    // 149.
    const std::uint32_t last = info.firstSavedPacket + info.packetCount - 1;
    if (!path.empty())
        return trace_.Save(first, last);
    std::string name = GetPathName();
    if (name.empty() && replace) {
        name = GetTitle();
        // A title can hold characters that do not belong in a file name, so it is cut at the first
        // of them and trailing blanks go: "Link run - 2" becomes "Link run" and the suggestion
        // "Link run.str".
        const std::size_t cut = name.find_first_of("-:#%;/\\");
        if (cut != std::string::npos)
            name.resize(cut);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        name += ".str";
    }
    if (!PromptSaveFileName(name, replace))
        return false;
    // The text comparison alone would miss a second spelling of the same path, which IsSameFile is
    // asked about.
    if (name == GetPathName() || traceobject::IsSameFile(name, GetPathName())) {
        uikit::MessageBox(
            plat::Format("Cannot save trace file as %s\nDestination and source file names are equal!", name.c_str()),
            kSaveAsErrorCaption, uikit::MB_ICONWARNING);
        return false;
    }
    if (plat::FileExists(name) && traceobject::IsFileReadOnly(name)) {
        uikit::MessageBox(plat::Format("Cannot save trace file as %s\nDestination file is read only!", name.c_str()),
                          kSaveAsErrorCaption, uikit::MB_ICONWARNING);
        return false;
    }
    // The range: the Save Trace Packets dialog, in lines from the trigger packet.
    CSerialTraceView* view = GetSerialTraceView();
    if (!view)
        return false;
    const int viewType = view->GetViewType();
    const CTraceSaveRangeDialogValues values = PrepareTraceSaveRange(saveRange_, info.packetCount, info.triggerIndex);
    uikit::MdiFrame* main = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    CSaveTraceLinesDlg dialog(kSaveRangeCaption, main);
    dialog.range = values.choice;
    dialog.from = values.from;
    dialog.to = values.to;
    dialog.lowest = values.lowest;
    dialog.highest = values.highest;
    dialog.packets = true;
    dialog.noPayloadOptions = saveBinary_;
    dialog.payloadOptions = viewType == CSerialTraceView::kPacketView || viewType == CSerialTraceView::kDataView;
    dialog.payloadLength = static_cast<int>(maxPayloadDwords_);
    dialog.wrapPayload = wrapPayload_;
    int result = 0;
    if (!RunModalGuarded(dialog, result))
        return false;   // closed meanwhile: nothing may follow
    // The lower limit is applied before the value turns unsigned; a length of -5 would otherwise
    // become 4294967291.
    maxPayloadDwords_ = static_cast<std::uint32_t>(std::max(1, dialog.payloadLength));
    wrapPayload_ = dialog.wrapPayload;
    // The view may have been closed while the dialog was open, so it is looked up again and the
    // earlier pointer is not used any more.
    view = GetSerialTraceView();
    if (result != uikit::IDOK || !view)
        return false;
    // A text export of the data or lane display saves rows of that display.
    SerialSaveRangeQuery query;
    query.choice = std::max(0, dialog.range);
    query.from = dialog.from;
    query.to = dialog.to;
    query.count = info.packetCount;
    query.firstSaved = first;
    query.trigger = info.triggerIndex;
    // The comparison relies on the order of the view type numbers: the data display and those
    // numbered above it export rows. A binary save works in packets whatever the display.
    query.lines = !saveBinary_ && viewType >= CSerialTraceView::kDataView;
    CSerialTraceGrid* grid = view->GetGrid();
    CSerialTraceDataSource* source = view->GetGridSource();
    if (viewType != CSerialTraceView::kPacketView && grid && source) {
        // These bounds are grid rows, and a row need not be one packet, so the query also gets
        // mappings in both directions. In the other branch rows and packets are the same numbers.
        query.visibleFirst = grid->GetTopRow();
        query.visibleLast = grid->GetBottomRow();
        query.packetToRow = [source, viewType](std::int64_t packet, bool last) {
            return source->PacketToRow(packet, last, viewType);
        };
        query.rowToPacket = [source](std::int64_t row) { return source->RowToPacketIndex(row); };
    } else {
        // (the packet display shows no rows yet: its view is the whole trace)
        query.visibleFirst = 0;
        query.visibleLast = std::int64_t(info.packetCount) - 1;
        query.rowToPacket = [](std::int64_t row) { return row; };
    }
    const SerialSavedRange range = ApplySerialSaveRange(saveRange_, query);
    // The saved file carries the view's columns and display; no collapse
    // state outside the packet display.
    if (grid)
        grid->StoreColumnsInTrace();
    trace_.SetViewType(static_cast<std::uint32_t>(viewType));
    // Only a binary save leaves a path here; a text export empties it, so a path from an earlier
    // save does not linger.
    savedAsPath_ = saveBinary_ ? name : std::string();
    return trace_.SaveAs(name, static_cast<std::uint32_t>(range.start), static_cast<std::uint32_t>(range.end), saveBinary_,
                         maxPayloadDwords_, wrapPayload_, false, {}, false, {});
}

// Progress replies are handled and freed here, while other messages go to the trace as they came.
// Once a reply is recognised as progress the answer is true, even if its payload cannot be read,
// because the message has been consumed.
bool CSerialTraceDoc::OnDeviceMessage(CMessage* message)
{
    if (!message)
        return false;
    if (message->GetCommand() != kTraceProgressReply)
        return trace_.OnDeviceMessage(message);
    std::unique_ptr<CMessage> owned(message);
    const std::optional<SerialTraceProgress> progress =
        ReadSerialTraceProgress(owned->GetPayload(), owned->GetPayloadLength());
    if (!progress)
        return true;
    if (CSerialTraceView* view = GetSerialTraceView())
        view->ShowProgress(static_cast<int>(progress->percent));
    appbase::IFrameServices& services = appbase::FrameServices();
    services.ShowStatusProgress(static_cast<int>(progress->percent), progress->text);
    // Hiding comes after showing, so a reply that carries the hide flag leaves the status progress
    // hidden.
    if (progress->hide)
        services.HideStatusProgress();
    return true;
}

bool CSerialTraceDoc::IsClosePending() const { return closeRules_.IsClosePending(); }

void CSerialTraceDoc::SetClosePending(bool pending) { closeRules_.SetClosePending(pending); }

// Carries out what closeRules_ makes of a save's end. Closing has to come last because it frees
// the document; the return after it touches no member.
bool CSerialTraceDoc::OnTraceCommand(std::uintptr_t command)
{
    const CSerialTraceCloseRules::ResultActions actions = closeRules_.OnSaveResult(
        static_cast<std::uint32_t>(command), !Views().empty(), appbase::FrameServices().IsComplianceTestSheetOpen());
    if (actions.saveOver)
        TellViewSaving(false);
    if (actions.restoreModified)
        SetModifiedFlag(closeRules_.ModifiedBeforeSave());
    // The base class is called directly, since this class's own OnCloseDocument would put the
    // question to the rules again.
    if (actions.close)
        uikit::Document::OnCloseDocument();   // frees this document: nothing may follow
    return true;
}

// ---- Title, trace information, closing during a save ----

bool CSerialTraceDoc::IsCurrentTrace() const { return trace_.IsTemporaryFile(); }

// Builds the title from the path and the current-trace flag, and adds bus, link width, sampling
// mode and trigger position only when model, sub-setup and sequencer are all found. A trace
// without its setup thus still gets a title.
std::string CSerialTraceDoc::BuildTitle(const std::string& path)
{
    SerialTraceTitleParts parts;
    parts.currentTrace = IsCurrentTrace();
    parts.path = path;
    std::uint32_t subSetup = 0;
    std::uint32_t sequencer = 0;
    std::uint32_t runValue = 0;
    const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue);
    CModelDefinition* model = setup ? setup->GetModelDefinition() : nullptr;
    const CSubSetup* sub = setup ? setup->GetSubSetup(static_cast<int>(subSetup)) : nullptr;
    const CSequencer* seq = nullptr;
    if (sub) {
        try {
            // The sequencer number comes from the run info and may not exist in this setup. The
            // exception is then treated like a missing sequencer, and the title goes without the
            // setup parts.
            seq = setup->GetSequencer(static_cast<int>(subSetup), static_cast<int>(sequencer));
        } catch (const std::out_of_range&) {
            seq = nullptr;
        }
    }
    if (model && sub && seq) {
        parts.hasSetup = true;
        parts.busName = model->GetBusName();
        parts.linkWidth = trace_.GetTraceInfo().linkWidth;
        parts.samplingModeCount = model->GetSamplingModeCount();
        parts.samplingModeName = model->GetSamplingModeName(sub->GetSamplingMode());
        parts.triggerText = model->GetTriggerPositionText(seq->GetTriggerPosition());
    }
    return BuildSerialTraceTitle(parts);
}

// Stores or loads the template, with the header first in both directions. A refused header is
// reported and returns before the trace reads anything, and an archive error in either direction
// becomes a message and false.
bool CSerialTraceDoc::SerializeTemplate(plat::Archive& ar)
{
    try {
        if (ar.IsStoring()) {
            StoreTraceTemplateHeader(ar);
            return trace_.SerializeTemplate(ar);
        }
        const std::string refusal = LoadTraceTemplateHeader(ar);
        if (!refusal.empty()) {
            uikit::MessageBox(refusal, {}, uikit::MB_OK | uikit::MB_ICONWARNING);
            return false;
        }
        return trace_.SerializeTemplate(ar);
    } catch (const plat::ArchiveError& error) {
        uikit::MessageBox(error.what(), {}, uikit::MB_OK | uikit::MB_ICONWARNING);
        return false;
    }
}

std::string CSerialTraceDoc::BuildTraceInfoText(bool fileInfo, bool hardwareInfo, bool stamps)
{
    appbase::IFrameServices& services = appbase::FrameServices();
    // The sampling mode shown below is the one in this header, whereas BuildTitle takes it from
    // the sub-setup.
    const CSerialTraceFileHeader header = trace_.GetCache().GetHeader();
    SerialTraceInfoContext context;
    context.debug = services.AreDebugCommandsEnabled();
    std::uint32_t subSetup = 0;
    std::uint32_t sequencer = 0;
    std::uint32_t runValue = 0;
    if (const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue))
        if (CModelDefinition* model = setup->GetModelDefinition())
            context.samplingModeName = model->GetSamplingModeName(static_cast<int>(header.GetSamplingMode()));
    context.hasHardwareInfo = trace_.GetFileNames(context.hardwareInfo, context.hardwareExtra);
    const bool live = IsCurrentTrace();
    // The copy must be taken after GetFileNames has filled context.hardwareInfo, for the stamp
    // callback keeps its own copy of the text.
    const std::string storedText = context.hardwareInfo;
    context.stampText = [&services, live, storedText](const std::uint8_t* stamp, std::size_t length) {
        return services.GetHwInfoText(stamp, length, live, storedText);
    };
    return JoinSerialTraceInfo(fileInfo, hardwareInfo, stamps, header, context);
}

// Runs a dialog and returns true only if the document still exists and was not asked to close
// meanwhile. After false a caller must leave at once without touching a member. The dialog types
// tested by name run through their own DoModal.
bool CSerialTraceDoc::RunModalGuarded(QDialog& dialog, int& result)
{
    // The dialog's loop runs other events: one may close this document.
    const uikit::DocumentGuard self(this);
    closeRules_.SetModalOpen(true);
    openDialog_ = &dialog;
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
    // The dialog belongs to the caller and ends with the caller's scope, so the pointer is cleared
    // as soon as its loop has returned; OnCloseDocument would otherwise call done on a dead
    // dialog.
    openDialog_ = nullptr;
    closeRules_.SetModalOpen(false);
    if (closeRules_.TakeCloseRequest()) {
        uikit::Document::OnCloseDocument();   // frees this document: nothing may follow
        return false;
    }
    return true;
}

void CSerialTraceDoc::OnAddressMnemonics()
{
    uikit::MdiFrame* main = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    CAdrMnemonicsDlg dialog(appbase::FrameServices().GetHwInfo().busType, main);
    dialog.SetCaption(CTraceDoc::kAddressMnemonicsCaption);
    // The dialog edits copies, so a cancel leaves the trace's own mnemonics as they were.
    std::vector<CAddrMnemonic> copies;
    for (const auto& m : trace_.GetAddrMnemonics())
        copies.push_back(*m);
    dialog.SetMnemonics(copies);
    int result = 0;
    // RunModalGuarded is tested first: after false the document may be gone, and the lines below
    // use its members.
    if (!RunModalGuarded(dialog, result) || result != uikit::IDOK)
        return;
    trace_.SetAddrMnemonics(dialog.GetMnemonics());
    SetModifiedFlag(true);
    UpdateAllViews();
}

void CSerialTraceDoc::OnTraceInfo()
{
    uikit::MdiFrame* main = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    CTraceInfoDlg choice(main);
    int result = 0;
    if (!RunModalGuarded(choice, result) || result != uikit::IDOK)
        return;
    if (choice.showSetup) {
        std::uint32_t subSetup = 0;
        std::uint32_t sequencer = 0;
        std::uint32_t runValue = 0;
        if (const CSetup* setup = trace_.GetRunInfo(subSetup, sequencer, runValue)) {
            // The setup is named after the file, or after the title if there is no path. Only the
            // last extension goes: "run.v2.str" gives "run.v2 Setup".
            std::string title = plat::FileNameOf(GetPathName().empty() ? GetTitle() : GetPathName());
            if (const std::size_t dot = title.find_last_of('.'); dot != std::string::npos)
                title.erase(dot);
            appbase::FrameServices().ShowSetupDocument(*setup, subSetup, sequencer, runValue, title + " Setup");
        }
    }
    const std::string text =
        BuildTraceInfoText(choice.showFileInfo != 0, choice.showHwInfo != 0, choice.showStamps != 0);
    if (text.empty())
        return;
    CTraceInfoViewDlg viewer(main);
    viewer.text = text;
    // The return value can be ignored because nothing of the document is used afterwards.
    RunModalGuarded(viewer, result);
}

// Collects the state the close decisions rest on. SaveModified and OnCloseDocument call it afresh,
// since a save can end and the connection can change between two attempts to close.
CSerialTraceCloseRules::Facts CSerialTraceDoc::CloseFacts()
{
    appbase::IFrameServices& services = appbase::FrameServices();
    CSerialTraceCloseRules::Facts facts;
    facts.currentTraceOffline = IsCurrentTrace() && services.GetConnectionState() != 1;
    facts.saving = trace_.IsSaving();
    facts.complianceOpen = services.IsComplianceTestSheetOpen();
    return facts;
}

void CSerialTraceDoc::TellViewSaving(bool saving)
{
    if (CSerialTraceView* view = GetSerialTraceView())
        view->SetSaveInProgress(saving);
}

// Returns true if the document may close now. False means that the user refused, that closing
// waits for a running save, or that the document is already gone.
bool CSerialTraceDoc::SaveModified()
{
    // The questions are asked outside the rules' lock; the state is read again after.
    // A question runs the event loop, where other events may close this
    // document: nothing of it is touched once it is gone.
    const uikit::DocumentGuard self(this);
    switch (closeRules_.DecideSaveModified(CloseFacts())) {
    case CSerialTraceCloseRules::SaveQuestion::kAskCancelMayClose:
        // Yes lets the close go ahead without cancelling the save here, provided the document
        // survived the question.
        if (uikit::MessageBox(CSerialTraceCloseRules::kCancelSaveQuestion, {},
                              uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES)
            return bool(self);
        if (!self)
            return false;
        // The save may have ended while the question was open, so its state is read again; the
        // view is told only if the close was really marked as pending.
        if (closeRules_.MarkPendingIfSaving(trace_.IsSaving()))
            TellViewSaving(true);
        return false;
    case CSerialTraceCloseRules::SaveQuestion::kAskCancelOnly:
        if (uikit::MessageBox(CSerialTraceCloseRules::kCancelSaveQuestion, {},
                              uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES &&
            self)
            trace_.CancelSave();   // the abort then closes the document
        return false;
    case CSerialTraceCloseRules::SaveQuestion::kAskSaveChanges:
        break;
    }
    if (!uikit::Document::SaveModified() || !self)
        return false;
    // The base class's question may have led to a save that is still running. Closing now would
    // pull the trace from under it, so the close is deferred until OnTraceCommand gets the result.
    if (closeRules_.MarkPendingIfSaving(trace_.IsSaving())) {
        TellViewSaving(true);
        return false;   // the document closes when the save ends
    }
    return true;
}

// Follows the decision of closeRules_: close at once, leave the close to the end of the save, ask
// whether to cancel the save, or end an open dialog first.
void CSerialTraceDoc::OnCloseDocument()
{
    switch (closeRules_.DecideClose(CloseFacts())) {
    case CSerialTraceCloseRules::CloseAction::kClose:
        uikit::Document::OnCloseDocument();   // frees this document: nothing may follow
        return;
    case CSerialTraceCloseRules::CloseAction::kMarkedPending:
        TellViewSaving(true);
        return;
    case CSerialTraceCloseRules::CloseAction::kAskCancel:
        if (uikit::MessageBox(CSerialTraceCloseRules::kCancelSaveQuestion, {},
                              uikit::MB_YESNO | uikit::MB_ICONQUESTION) == uikit::IDYES)
            trace_.CancelSave();   // the abort then closes the document
        return;
    case CSerialTraceCloseRules::CloseAction::kEndDialog:
        // The document cannot go while RunModalGuarded is still on the stack. Ending the dialog
        // lets that method return from the loop, find the close request and close the document
        // itself.
        if (openDialog_)
            openDialog_->done(3);
        return;
    }
}
