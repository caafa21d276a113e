// The analyzer trace document on the run path: a new document for a trace
// that the instrument uploads, the run information it hands the trace and
// the upload through the dispatcher in consumer slot 0.
#include "trace/parallel/ui/CTraceDoc.h"

#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "trace/ITraceSender.h"
#include "uikit/DocTemplate.h"
#include "uikit/MdiFrame.h"
#include "uikit/WinApp.h"

namespace {

// Set while a download document is being made (GUI thread only).
bool traceDocDownloadAsked = false;

} // namespace

class CTraceDoc::CDispatcherTraceSender : public ITraceSender {
public:
    explicit CDispatcherTraceSender(CCommDispatcher* dispatcher) : dispatcher_(dispatcher) {}
    bool SendMessage(CMessage** message) override
    {
        if (!message)
            return false;
        if (!dispatcher_) {
            delete *message;
            *message = nullptr;
            return false;
        }
        return dispatcher_->SendMessage(message);
    }

private:
    CCommDispatcher* dispatcher_;
};

CTraceDoc::CRunLink::CRunLink() = default;

CTraceDoc::CRunLink::~CRunLink()
{
    if (dispatcher && dispatcher->GetConsumer(0) == self)
        dispatcher->SetConsumer(0, nullptr);
}

bool CTraceDoc::IsNewDownloadAsked()
{
    return traceDocDownloadAsked;
}

CTraceDoc* CTraceDoc::OpenForDownload(uikit::DocTemplate& docTemplate)
{
    traceDocDownloadAsked = true;
    uikit::Document* doc = docTemplate.OpenDocumentFile({}, true);
    traceDocDownloadAsked = false;
    return dynamic_cast<CTraceDoc*>(doc);
}

void CTraceDoc::AttachSetup(const CSetup* setup, std::uint32_t subSetup, std::uint32_t sequencer, std::uint32_t third)
{
    trace_.SetRunInfo(setup, subSetup, sequencer, third);
}

void CTraceDoc::SetHwInfoTexts(const std::string& text1, const std::string& text2)
{
    trace_.SetHardwareInfo(text1, text2);
}

bool CTraceDoc::BeginTraceDownload(CCommDispatcher* dispatcher)
{
    if (!dispatcher)
        return false;
    runLink_.dispatcher = dispatcher;
    runLink_.self = this;
    runLink_.sender = std::make_unique<CDispatcherTraceSender>(dispatcher);
    dispatcher->SetConsumer(0, this);
    if (uikit::WinApp* app = uikit::WinApp::Instance())
        if (uikit::MdiFrame* frame = app->MainWindow())
            frame->SetMessageText("Processing trace data...");
    return trace_.OpenCacheFile(runLink_.sender.get());
}
