#include "trace/serial/ui/CSerialTraceDoc.h"

#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "trace/TraceMessages.h"
#include "trace/TraceObjectSupport.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/MdiFrame.h"
#include "uikit/MessageBox.h"
#include "uikit/WinApp.h"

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
    if (wasPending && command != WM_TRACE_SAVE_FAILED && !Views().empty())
        OnCloseDocument();   // frees this document: nothing may follow
    return true;
}
