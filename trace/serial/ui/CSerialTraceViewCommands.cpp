// The serial trace view's commands on the trace as a whole: the verification.
#include "trace/serial/ui/CSerialTraceView.h"

#include "appbase/FrameServices.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCheckSource.h"
#include "trace/serial/SerialPacketChecker.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "uikit/MdiFrame.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>

void CSerialTraceView::RegisterTraceCommands()
{
    OnCommand(kVerifyTraceCommand, [this] { Verify(0, -1, true, true); });
    uikit::CommandTarget::OnUpdate(kVerifyTraceCommand, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(kTraceVerificationCommand, [this] { OpenTraceCheckDialog(); });
    uikit::CommandTarget::OnUpdate(kTraceVerificationCommand, [this](uikit::CmdUI& ui) { ui.Enable(traceReady_); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (auto* frame = dynamic_cast<uikit::MdiFrame*>(window()))
            frame->ExecuteCommand(kVerifyTraceCommand);
        else
            OnCmdMsg(kVerifyTraceCommand);
    });
}

bool CSerialTraceView::IsStoreQualified() const
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return false;
    CSerialTrace& trace = doc->GetTrace();
    std::uint32_t subSetup = 0, sequencer = 0, events = 0;
    bool qualified = false;
    trace.Lock();
    if (CSetup* setup = trace.GetRunInfo(subSetup, sequencer, events))
        qualified = setup->IsSequencerStoreQualified(static_cast<int>(subSetup), static_cast<int>(sequencer));
    trace.Unlock();
    return qualified;
}

bool CSerialTraceView::Verify(std::int64_t first, std::int64_t last, bool checkCrc, bool checkSequence)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || verifyRunning_)
        return false;
    StopVerify();
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    SerialPacketChecker::Range range;
    range.first = first;
    range.last = last;
    range.trigger = info.triggerIndex;
    range.count = info.packetCount;
    range.checkCrc = checkCrc;
    range.checkSequence = checkSequence;
    range.storeQualified = IsStoreQualified();
    verifyRunning_ = true;
    verifyStop_.store(false);
    verifyThread_ = std::thread([this, &trace, range] {
        CSerialTraceCheckSource source(trace);
        SerialPacketChecker(SerialPacketChecker::Style::View)
            .Run(
                source, range,
                [this](int colour, const std::string& text) {
                    QMetaObject::invokeMethod(
                        this, [colour, text] { appbase::FrameServices().AddStatusLog(colour, text); },
                        Qt::QueuedConnection);
                },
                [this](int percent) {
                    QMetaObject::invokeMethod(
                        this,
                        [percent] {
                            appbase::FrameServices().ShowStatusProgress(
                                percent, plat::Format("Trace Verification: %d%%", percent));
                        },
                        Qt::QueuedConnection);
                },
                &verifyStop_);
        QMetaObject::invokeMethod(
            this,
            [this] {
                appbase::FrameServices().HideStatusProgress();
                verifyRunning_ = false;
            },
            Qt::QueuedConnection);
    });
    return true;
}

void CSerialTraceView::OpenTraceCheckDialog()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || checkDlg_)
        return;
    CSerialTrace& trace = doc->GetTrace();
    if (verifyLast_ < verifyFirst_) {
        const SerialTraceInfo_T info = trace.GetTraceInfo();
        verifyFirst_ = SerialPacketChecker::FirstLine(info.triggerIndex);
        verifyLast_ = SerialPacketChecker::LastLine(info.triggerIndex, info.packetCount);
    }
    CTraceCheckDlg dlg(trace, this);
    dlg.SetRange(int(verifyFirst_), int(verifyLast_));
    dlg.SetMode(verifyOption_);
    dlg.SetCrcOnly(IsStoreQualified());
    checkDlg_ = &dlg;
    dlg.exec();
    checkDlg_ = nullptr;
}

void CSerialTraceView::StopVerify()
{
    verifyStop_.store(true);
    if (verifyThread_.joinable())
        verifyThread_.join();
}
