#include "trace/serial/ui/CSerialTraceDoc.h"

#include "platform/Files.h"
#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "resources/StringTable.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"

#include <cctype>

CSerialTraceDoc::CSerialTraceDoc()
{
    trace_.SetDocument(this);
    busHandler_ = plat::MessageBus::Main().AddHandler(10, [this](plat::BusMessage& m) {
        if (m.id != plat::WM_COMMAND || m.wParam < WM_TRACE_SAVE_DONE || m.wParam > WM_TRACE_SAVE_ABORTED)
            return false;
        const CTraceMessageTag* tag = TraceMessageTagOf(m);
        if (!tag || tag->traceId != trace_.GetTraceId())
            return false;
        return OnTraceCommand(m.wParam);
    });
    OnCommand(res::ID_FILE_SAVE, [this] { OnTraceFileSave(); });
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
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    trace_.SetDocument(nullptr);
}

std::unique_ptr<uikit::DocTemplate> CSerialTraceDoc::MakeTemplate(uikit::DocTemplate::FrameFactory frame)
{
    return std::make_unique<uikit::DocTemplate>(
        res::IDR_SERIAL_TRACE, [] { return std::make_unique<CSerialTraceDoc>(); },
        [](uikit::Document* doc) -> uikit::View* { return new CSerialTraceView(doc); }, std::move(frame));
}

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
    if (trace_.OpenFile(path))
        return true;
    uikit::MessageBox(traceobject::OpenFailureText(path, trace_.GetErrorText()), {}, uikit::MB_ICONERROR);
    return false;
}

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
    const bool askName = path.empty() || traceobject::IsFileReadOnly(path);
    if (!DoSave(askName ? std::string() : path, true))
        return false;
    OnSaveStarted();
    return true;
}

void CSerialTraceDoc::OnSaveStarted()
{
    modifiedAtSave_ = IsModified();
    SetModifiedFlag(false);
}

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
    uikit::MdiFrame* frame = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, frame);
    if (!result.accepted)
        return false;
    name = result.path;
    saveBinary_ = result.filterIndex != kTextFileFilter;
    std::string ext = plat::ExtensionOf(name);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (saveBinary_ && ext != ".str")
        name += ".str";
    else if (!saveBinary_ && ext.empty())
        name += ".tra";
    return true;
}

bool CSerialTraceDoc::DoSave(const std::string& path, bool replace)
{
    const SerialTraceInfo_T info = trace_.GetTraceInfo();
    const std::uint32_t first = info.firstSavedPacket;
    const std::uint32_t last = info.firstSavedPacket + info.packetCount - 1;
    if (!path.empty())
        return trace_.Save(first, last);
    std::string name = GetPathName();
    if (name.empty() && replace) {
        name = GetTitle();
        const std::size_t cut = name.find_first_of("-:#%;/\\");
        if (cut != std::string::npos)
            name.resize(cut);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.pop_back();
        name += ".str";
    }
    if (!PromptSaveFileName(name, replace))
        return false;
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
    // The whole trace (the range dialog comes with the serial trace view);
    // a text export of the data or lane view takes all its lines. No
    // collapse state: the view keeps none yet.
    const bool lines = !saveBinary_ && (info.viewType == 3 || info.viewType == 4);
    return trace_.SaveAs(name, lines ? 0 : first, lines ? 0xFFFFFFFFu : last, saveBinary_, maxPayloadDwords_,
                         wrapPayload_, false, {}, false, {});
}

bool CSerialTraceDoc::OnDeviceMessage(CMessage* message)
{
    return trace_.OnDeviceMessage(message);
}

bool CSerialTraceDoc::IsClosePending() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return closePending_;
}

void CSerialTraceDoc::SetClosePending(bool pending)
{
    std::lock_guard<std::mutex> guard(lock_);
    closePending_ = pending;
}

bool CSerialTraceDoc::OnTraceCommand(std::uintptr_t command)
{
    bool wasPending = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        wasPending = closePending_;
        closePending_ = false;
    }
    if (command == WM_TRACE_SAVE_FAILED || (command == WM_TRACE_SAVE_ABORTED && !wasPending))
        SetModifiedFlag(modifiedAtSave_);
    if (wasPending && command != WM_TRACE_SAVE_FAILED && !Views().empty())
        OnCloseDocument();   // frees this document: nothing may follow
    return true;
}
