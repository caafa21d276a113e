// The analyzer trace document on the run path: a new document for a trace
// that the instrument uploads, the run information it hands the trace, the
// upload through the dispatcher in consumer slot 0, and File > Save As of
// the whole trace.
#include "trace/parallel/ui/CTraceDoc.h"

#include "comm/CommDispatcher.h"
#include "comm/Message.h"
#include "platform/Files.h"
#include "resources/ResourceIds.h"
#include "trace/ITraceSender.h"
#include "uikit/DocTemplate.h"
#include "uikit/FileDialog.h"
#include "uikit/MdiFrame.h"
#include "uikit/WinApp.h"

#include <map>

namespace {

constexpr const char* kTraceDocTraceExtension = "trc";
constexpr const char* kTraceDocTextExtension = "tra";

} // namespace

bool CTraceDoc::IsNewDownloadAsked()
{
    return CUploadDocumentScope::IsActive();
}

CTraceDoc* CTraceDoc::OpenForDownload(uikit::DocTemplate& docTemplate)
{
    CUploadDocumentScope upload;
    return dynamic_cast<CTraceDoc*>(docTemplate.OpenDocumentFile({}, true));
}

bool CTraceDoc::RegisterRunCommands()
{
    OnCommand(res::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    return true;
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

bool CTraceDoc::SaveWholeTraceAs(const std::string& path, bool binary)
{
    CTraceInfo info;
    if (!trace_.GetTraceInfo(info) || path.empty())
        return false;
    // Absolute sample numbers: from the first saved line over every sample.
    const std::uint32_t first = info[CTraceInfo::kFirstSavedLine];
    const std::uint32_t count = info[CTraceInfo::kSampleCount];
    OnSaveStarted();
    return trace_.SaveAs(path, first, count ? first + count - 1 : first, binary, 0, std::map<int, int>{});
}

void CTraceDoc::OnFileSaveAs()
{
    uikit::FileDialogRequest request;
    request.title = "Save As";
    request.open = false;
    request.fileName = GetTitle();
    request.filters = {{"Analyzer Trace Files (*.trc)", "*.trc"}, {"Analyzer Trace Text Files (*.tra)", "*.tra"}};
    request.filterIndex = kTraceFileFilter;
    request.defaultExtension = kTraceDocTraceExtension;
    uikit::MdiFrame* frame = uikit::WinApp::Instance() ? uikit::WinApp::Instance()->MainWindow() : nullptr;
    const uikit::FileDialogResult result = uikit::RunFileDialog(request, frame);
    if (!result.accepted || result.path.empty())
        return;
    const bool binary = result.filterIndex != kTextFileFilter;
    std::string path = result.path;
    const char* extension = binary ? kTraceDocTraceExtension : kTraceDocTextExtension;
    if (plat::ExtensionOf(path).empty())
        path += std::string(".") + extension;
    SaveWholeTraceAs(path, binary);
}
