#include "trace/parallel/ui/CTraceDoc.h"

#include "platform/Text.h"
#include "resources/ResourceIds.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/ui/CTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"

CTraceDoc::CTraceDoc()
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

CTraceDoc::~CTraceDoc()
{
    plat::MessageBus::Main().RemoveHandler(busHandler_);
    trace_.SetDocument(nullptr);
}

std::unique_ptr<uikit::DocTemplate> CTraceDoc::MakeTemplate()
{
    return std::make_unique<uikit::DocTemplate>(
        res::IDR_TRACE, [] { return std::make_unique<CTraceDoc>(); },
        [](uikit::Document* doc) -> uikit::View* { return new CTraceView(doc); });
}

bool CTraceDoc::OnNewDocument()
{
    // An analyzer trace comes from the instrument or from a file, never
    // empty: a new document is only the one a download asks for.
    return IsNewDownloadAsked();
}

bool CTraceDoc::OnOpenDocument(const std::string& path)
{
    if (trace_.OpenFile(path))
        return true;
    std::string text = plat::Format("Cannot open the trace file %s", path.c_str());
    const std::string reason = trace_.GetErrorText();
    if (!reason.empty())
        text += ":\n" + reason;
    uikit::MessageBox(text, {}, uikit::MB_ICONERROR);
    return false;
}

bool CTraceDoc::OnSaveDocument(const std::string& path)
{
    uikit::MessageBox(plat::Format("Analyzer Trace files cannot be saved by this version of the program:\n%s",
                                   path.c_str()),
                      {}, uikit::MB_ICONERROR);
    return false;
}

bool CTraceDoc::OnDeviceMessage(CMessage* message)
{
    return trace_.OnDeviceMessage(message);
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

void CTraceDoc::OnSaveStarted()
{
    modifiedAtSave_ = IsModified();
}

bool CTraceDoc::OnTraceCommand(std::uintptr_t command)
{
    bool wasPending = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        wasPending = closePending_;
        closePending_ = false;
    }
    if (command == WM_TRACE_SAVE_FAILED || (command == WM_TRACE_SAVE_ABORTED && !wasPending))
        SetModifiedFlag(modifiedAtSave_);
    if (wasPending && command != WM_TRACE_SAVE_FAILED && !Views().empty()) {
        OnCloseDocument();   // frees this document: nothing may follow
        return true;
    }
    return true;
}
