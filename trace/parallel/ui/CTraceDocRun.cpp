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

bool CTraceDoc::IsNewDownloadAsked()
{
    return CUploadDocumentScope::IsActive();
}

CTraceDoc* CTraceDoc::OpenForDownload(uikit::DocTemplate& docTemplate)
{
    CUploadDocumentScope upload;
    return dynamic_cast<CTraceDoc*>(docTemplate.OpenDocumentFile({}, true));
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
    ITraceSender* sender = runLink_.Begin(dispatcher, this);
    if (uikit::WinApp* app = uikit::WinApp::Instance())
        if (uikit::MdiFrame* frame = app->MainWindow())
            frame->SetMessageText("Processing trace data...");
    return trace_.OpenCacheFile(sender);
}
