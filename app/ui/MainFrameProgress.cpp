// The main frame's side of the worker threads: their progress and result
// messages become the status bar progress, status log lines, the analyzer
// line of the Current Status page and message boxes; the compliance
// checker start; and the end of a trace comparison.
#include "app/ui/MainFrame.h"

#include "app/HardwareCommandRules.h"
#include "app/WorkerProgress.h"
#include "app/ui/Quorbit2000App.h"
#include "checker/compliance/IComplianceHost.h"
#include "platform/Log.h"
#include "platform/MessageBus.h"
#include "resources/ResourceIds.h"
#include "trace/TraceMessages.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/DocTemplate.h"
#include "uikit/MessageBox.h"

#include <QMetaObject>

namespace {

bool IsWorkerMessage(std::uint32_t id) {
    return (id >= app::kMsgUploadProgress && id <= app::kMsgUploadAborted) ||
           (id >= WM_TRACE_LOAD_PROGRESS && id <= WM_TRACE_SEARCH_PROGRESS) || id == kMsgComplianceStart;
}

bool IsTraceLoadEnd(std::uint32_t id) {
    return id == WM_TRACE_LOADED || id == WM_TRACE_EMPTY || id == WM_TRACE_LOAD_FAILED || id == WM_TRACE_LOAD_ABORTED;
}

} // namespace

bool CMainFrame::OnWorkerMessage(plat::BusMessage& message) {
    if (!IsWorkerMessage(message.id)) return false;
    if (message.id == kMsgComplianceStart) {
        StartComplianceChecker(static_cast<int>(message.wParam));
        return true;
    }
    // The search results list is the searching view's; the frame takes the count.
    if (message.id == WM_TRACE_SEARCH_RESULT && message.data) return false;

    app::WorkerMessageFacts facts;
    facts.board = hwInfo_;
    facts.closing = closing_;
    facts.linkEnded = linkEndText_;
    compliance::IComplianceHost* sheet = GetComplianceTestSheet();
    facts.complianceSheetOpen = sheet != nullptr;
    // The text is the frame's to free: it goes with the message.
    const app::WorkerMessageOutcome o =
        app::DescribeWorkerMessage(message.id, message.wParam, message.lParam, message.text.get(), facts);
    message.text.reset();
    if (!o.handled) return false;

    if (o.progress) ShowStatusProgress(*o.progress, o.progressText);
    if (o.end) HideStatusProgress();
    // A trace download's "Processing trace data..." ends with the load.
    if (IsTraceLoadEnd(message.id)) RestoreIdleMessage();
    if (!o.logText.empty()) {
        AddStatusLog(o.logKind, o.logText);
        if (o.currentStatus) SetCurrentStatus(0, o.logKind, o.logText);
    }
    if (sheet && o.notifySheetLoaded) sheet->OnTraceLoaded();
    if (sheet && o.notifySheetEmpty) sheet->OnTraceEmpty();
    if (sheet && o.postSheetDone) sheet->PostMessage(compliance::kMsgNextStep, 0);
    if (o.closeTraceWindows) CloseTraceWindows(false);
    if (o.closeUnlessToolDialogs && !CloseTraceToolDialogs()) CloseTraceWindows(false);
    if (!o.openPath.empty())
        if (uikit::DocTemplate* t = app_.GetDocTemplate(o.openTemplate)) OpenSavedTrace(*t, o.openPath);
    if (!o.box.empty()) uikit::MessageBox(o.box, {}, uikit::MB_OK, this);
    if (!o.warningBox.empty()) uikit::MessageBox(o.warningBox, o.warningCaption, uikit::MB_ICONWARNING, this);
    if (o.postClose) QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
    return true;
}

void CMainFrame::StartComplianceChecker(int check) {
    complianceStartRequest_ = false;
    if (check && !app::ComplianceImageSuits(hwInfo_)) {
        uikit::MessageBox(std::string(app::kComplianceRefusalPrefix) + app::kComplianceImageRefusal, app::kComplianceCaption,
                          uikit::MB_ICONWARNING, this);
        return;
    }
    const std::uint32_t scan = 1;
    SendDeviceCommand(HOST_CMD_CONFIG_SCAN, &scan, sizeof scan);
    complianceScanPending_ = true;
    StartTimer(res::kTimerComplianceStart, 10000, complianceTimer_);
}

void CMainFrame::RegisterComparedViews(CTraceView* reference, CTraceView* compare) {
    comparedViews_[0] = reference;
    comparedViews_[1] = compare;
}

void CMainFrame::RegisterComparedSerialViews(CSerialTraceView* reference, CSerialTraceView* compare) {
    comparedSerialViews_[0] = reference;
    comparedSerialViews_[1] = compare;
}

CTraceView* CMainFrame::GetComparedView(int which) const {
    return which == 0 || which == 1 ? comparedViews_[which].data() : nullptr;
}

CSerialTraceView* CMainFrame::GetComparedSerialView(int which) const {
    return which == 0 || which == 1 ? comparedSerialViews_[which].data() : nullptr;
}

void CMainFrame::ClearSearchMarks() {
    // The compare steps end with the marks.
    KillTimer(compareTimer_);
    // The views are forgotten first: a view's reset ends its partner's
    // compare too, which clears the marks again. Then for each: the search
    // of its trace cancelled, its comparison reset, redrawn at once.
    QPointer<CTraceView> views[2] = {comparedViews_[0], comparedViews_[1]};
    QPointer<CSerialTraceView> serialViews[2] = {comparedSerialViews_[0], comparedSerialViews_[1]};
    comparedViews_[0] = comparedViews_[1] = nullptr;
    comparedSerialViews_[0] = comparedSerialViews_[1] = nullptr;
    for (QPointer<CTraceView>& view : views) {
        if (!view) continue;
        if (auto* doc = dynamic_cast<CTraceDoc*>(view->GetDocument())) doc->GetTrace().CancelSearch();
        view->SynchronizeTo(0, 0, nullptr, 0, 0);
        view->repaint();
    }
    for (QPointer<CSerialTraceView>& view : serialViews) {
        if (!view) continue;
        if (auto* doc = dynamic_cast<CSerialTraceDoc*>(view->GetDocument())) doc->GetTrace().CancelSearch();
        view->CompareWithDocument(0, 0, nullptr, 0, 0);
        view->repaint();
    }
}
