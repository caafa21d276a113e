// The main frame's Trace Compare command: the compare dialog, the two
// traces opened or taken from the current trace, their windows tiled, the
// two views bound to each other (analyzer or serial traces, one path for
// both) and the refresh timer that runs a compare step every 500 ms until
// the compare and search marks are cleared.

#include "app/ui/MainFrame.h"

#include "app/Profile.h"
#include "app/ui/Quorbit2000App.h"
#include "trace/CQBTrace.h"
#include "trace/parallel/ui/CTraceCompareDlg.h"
#include "trace/parallel/ui/CTraceDoc.h"
#include "trace/parallel/ui/CTraceView.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CSerialTraceView.h"
#include "uikit/MdiChildFrame.h"
#include "uikit/MessageBox.h"

#include <QMdiArea>

namespace {

constexpr const char* kCaption = "Trace Compare";
constexpr int kRefreshMs = 500;

// One side of a comparison: its document and the view showing it.
struct ComparedTrace {
    CTraceDoc* trace = nullptr;
    CSerialTraceDoc* serial = nullptr;
    CTraceView* view = nullptr;
    CSerialTraceView* serialView = nullptr;
    bool Valid() const { return (trace && view) || (serial && serialView); }
    uikit::Document* Document() const { return trace ? static_cast<uikit::Document*>(trace) : serial; }
    // The bus type and the sampling mode of the trace information.
    std::pair<std::uint32_t, std::uint32_t> BusAndMode() const
    {
        if (trace) {
            CTraceInfo info;
            trace->GetTrace().GetTraceInfo(info);
            return {info[CTraceInfo::kBusType], info[CTraceInfo::kSamplingMode]};
        }
        const SerialTraceInfo_T info = serial->GetTrace().GetTraceInfo();
        return {info.busType, info.samplingMode};
    }
};

// The trace view of a document: the first view of the kind that shows it.
ComparedTrace TraceOf(uikit::Document* doc)
{
    ComparedTrace t;
    t.trace = dynamic_cast<CTraceDoc*>(doc);
    t.serial = t.trace ? nullptr : dynamic_cast<CSerialTraceDoc*>(doc);
    if (!doc)
        return t;
    for (uikit::View* view : doc->Views()) {
        if (t.trace && !t.view)
            t.view = dynamic_cast<CTraceView*>(view);
        if (t.serial && !t.serialView)
            t.serialView = dynamic_cast<CSerialTraceView*>(view);
    }
    return t;
}

// The document of the current trace (consumer slot 0), or null.
uikit::Document* CurrentTrace(const CMainFrame& frame)
{
    IDeviceMessageConsumer* consumer = frame.GetDataConsumer(0);
    if (auto* doc = dynamic_cast<CTraceDoc*>(consumer))
        return doc;
    return dynamic_cast<CSerialTraceDoc*>(consumer);
}

bool CurrentTraceReady(const CMainFrame& frame)
{
    const ComparedTrace t = TraceOf(CurrentTrace(frame));
    return t.trace ? t.trace->GetTrace().IsComplete() : t.serial && t.serial->GetTrace().IsComplete();
}

} // namespace

void CMainFrame::RegisterCompareCommands() {
    OnCommand(res::ID_TOOLS_TRACE_COMPARE, [this] { OnTraceCompare(); });
    OnUpdate(res::ID_TOOLS_TRACE_COMPARE, [](uikit::CmdUI& ui) { ui.Enable(true); });
}

void CMainFrame::RestoreChildOf(uikit::Document* doc) {
    for (uikit::MdiChildFrame* child : ChildFrames())
        if (child->GetDocument() == doc && child->isMinimized()) child->showNormal();
}

void CMainFrame::OnTraceCompare() {
    // 1. The settings and the dialog.
    app::CProfile p;
    const char* s = CTraceCompareDlg::kSection;
    CTraceCompareDlg dialog(this);
    dialog.referenceType = static_cast<int>(p.GetInt(s, "ReferenceType", 0));
    dialog.referenceFile = p.GetString(s, "ReferenceFile");
    dialog.referenceSync = static_cast<int>(p.GetInt(s, "ReferenceSync", 0));
    dialog.referenceLine = static_cast<std::int32_t>(p.GetInt(s, "ReferenceLineNo", 0));
    dialog.compareType = static_cast<int>(p.GetInt(s, "CompareType", 0));
    dialog.compareFile = p.GetString(s, "CompareFile");
    dialog.compareSync = static_cast<int>(p.GetInt(s, "CompareSync", 0));
    dialog.compareLine = static_cast<std::int32_t>(p.GetInt(s, "CompareLineNo", 0));
    dialog.currentAllowed = CurrentTraceReady(*this);
    // 2. Cancel ends the command; OK writes the values back.
    if (dialog.DoModal() != 1) return;
    p.WriteInt(s, "ReferenceType", static_cast<std::uint32_t>(dialog.referenceType));
    p.WriteString(s, "ReferenceFile", dialog.referenceFile);
    p.WriteInt(s, "ReferenceSync", static_cast<std::uint32_t>(dialog.referenceSync));
    p.WriteInt(s, "ReferenceLineNo", static_cast<std::uint32_t>(dialog.referenceLine));
    p.WriteInt(s, "CompareType", static_cast<std::uint32_t>(dialog.compareType));
    p.WriteString(s, "CompareFile", dialog.compareFile);
    p.WriteInt(s, "CompareSync", static_cast<std::uint32_t>(dialog.compareSync));
    p.WriteInt(s, "CompareLineNo", static_cast<std::uint32_t>(dialog.compareLine));

    // 3. The earlier compare ends; the windows make room.
    ClearSearchMarks();
    QMdiArea* area = MdiArea();
    if (area) area->setUpdatesEnabled(false);
    const auto fail = [this, area](const std::string& text) {
        if (area) area->setUpdatesEnabled(true);
        uikit::MessageBox(text, kCaption, uikit::MB_OK | uikit::MB_ICONERROR, this);
    };
    if (area)
        for (QMdiSubWindow* w : area->subWindowList()) w->showMinimized();

    // 4. and 5. Each side: a file opened, or the current trace.
    const auto side = [&](int type, const std::string& file, const char* noFile, ComparedTrace& out) {
        if (type == 1) {
            if (file.empty()) {
                fail(noFile);
                return false;
            }
            // The open path shows its own errors: not while updates are locked.
            if (area) area->setUpdatesEnabled(true);
            uikit::Document* doc = app_.OpenDocumentFile(file);
            if (!doc) return false;   // the open reported it
            if (area) area->setUpdatesEnabled(false);
            out = TraceOf(doc);
            if (!out.Valid()) {
                fail("Can not compare, the file '" + file + "' is not an analyzer trace file!");
                return false;
            }
            RestoreChildOf(doc);
            return true;
        }
        out = TraceOf(CurrentTrace(*this));
        if (!out.Valid()) {
            fail("Can not compare, no current trace available!");
            return false;
        }
        RestoreChildOf(out.Document());
        return true;
    };
    ComparedTrace compare, reference;
    if (!side(dialog.compareType, dialog.compareFile, "Can not compare, no compare file specified!", compare)) return;
    if (!side(dialog.referenceType, dialog.referenceFile, "Can not compare, no reference file specified!", reference))
        return;

    // 6. Tiled.
    if (area) {
        area->tileSubWindows();
        area->setUpdatesEnabled(true);
    }

    // 7. The same bus and sampling mode (and the same kind of trace).
    const auto [refBus, refMode] = reference.BusAndMode();
    const auto [cmpBus, cmpMode] = compare.BusAndMode();
    if (refBus != cmpBus || !reference.trace != !compare.trace) {
        fail("Can not compare tracefiles for different busses!");
        return;
    }
    if (refMode != cmpMode) {
        fail("Can not compare tracefiles with different sampling modes!");
        return;
    }

    // 8. Both views bound, each with its own point first, then registered
    // (a view that ends an earlier binding of its own clears the marks).
    if (reference.trace) {
        reference.view->SynchronizeTo(dialog.referenceSync, dialog.referenceLine, compare.trace, dialog.compareSync,
                                      dialog.compareLine);
        compare.view->SynchronizeTo(dialog.compareSync, dialog.compareLine, reference.trace, dialog.referenceSync,
                                    dialog.referenceLine);
        RegisterComparedViews(reference.view, compare.view);
    } else {
        CSerialTraceView::CompareViews(dialog, *reference.serialView, *compare.serialView);
        RegisterComparedSerialViews(reference.serialView, compare.serialView);
    }
    // 9. A compare step every 500 ms, the first one 500 ms from now.
    StartTimer(res::kTimerTraceCompare, kRefreshMs, compareTimer_);
}

void CMainFrame::OnCompareTimer() {
    // The reference view compares again while it is still bound to the
    // compare trace; once nothing is compared the timer stops.
    CTraceView* reference = comparedViews_[0];
    if (reference && comparedViews_[1] && reference->GetCompareDocument()) {
        reference->CompareTrace(0, true);
        return;
    }
    CSerialTraceView* serialReference = comparedSerialViews_[0];
    if (serialReference && comparedSerialViews_[1] && serialReference->GetCompareDocument()) {
        serialReference->CompareWithReference(0, true);
        return;
    }
    KillTimer(compareTimer_);
}
