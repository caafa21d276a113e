// The serial trace view's commands: the verification with the automatic
// CRC check and the test trace save, the jump by line or time, the
// trigger, marker, bookmark and split completion moves, zoom and absolute
// time zero, and the enabling of these commands.
#include "trace/serial/ui/CSerialTraceView.h"

#include "grid/CBookmarkList.h"
#include "trace/serial/SerialTraceFormat.h"
#include "trace/serial/SerialViewCommandRules.h"
#include "trace/serial/ui/CSerialTraceDataSource.h"
#include "trace/serial/ui/CSerialTraceGrid.h"
#include "trace/serial/ui/CTracePacketCtrl.h"
#include "trace/serial/ui/SerialWorkerProgress.h"
#include "trace/ui/CJumpLineTimeDlg.h"
#include "trace/ui/TraceViewKeys.h"
#include "uikit/MessageBox.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <cstring>
#include <ctime>
#include <set>
#include <utility>

#include "appbase/FrameServices.h"
#include "platform/Text.h"
#include "setup/analyzer/CSetup.h"
#include "trace/serial/CSerialTrace.h"
#include "trace/serial/CSerialTraceCheckSource.h"
#include "trace/serial/SerialPacketChecker.h"
#include "trace/serial/ui/CSerialTraceDoc.h"
#include "trace/serial/ui/CTraceCheckDlg.h"
#include "trace/parallel/ui/CTraceCountDlg.h"
#include "model/CModelDefinition.h"
#include "uikit/MdiFrame.h"

#include <QKeySequence>
#include <QMetaObject>
#include <QShortcut>

namespace {

// Runs a tool dialog made on the heap: the view, should the program close it
// meanwhile, takes the dialog with it while its loop turns. Whether the view
// is still there.
template <class Dialog, class Exec>
bool RunToolDialog(QObject* view, const QPointer<Dialog>& dlg, Exec exec)
{
    // The guard tells after the loop whether the view still exists; the raw pointer could not. The
    // caller may touch its members again only when this function returns true.
    QPointer<QObject> self(view);
    exec(*dlg);
    // If the view went during the loop, it deleted the dialog as its child and the QPointer is
    // null by now, so this deletes nothing. Otherwise the dialog goes here and does not pile up as
    // a child of the view.
    delete dlg.data();
    return !self.isNull();
}

// A close of the trace windows asked for while a tool dialog ran, once the
// dialog is gone: the close takes the view with it.
void CloseTraceWindowsLater()
{
    // Queued, so the close runs from the event loop after the calling view method has returned; a
    // direct call would delete the view under its own running method. The receiver is the
    // application, because a call bound to the view would be dropped with it.
    QMetaObject::invokeMethod(
        qApp, [] { appbase::FrameServices().CloseTraceWindows(); }, Qt::QueuedConnection);
}

} // namespace

void CSerialTraceView::RegisterTraceCommands()
{
    RegisterPositionCommands();
    // The trace window's keys; Ctrl+Shift+C verifies the whole trace.
    traceui::InstallTraceViewKeys(this);
    // The range 0 to -1 stands for the whole trace, with both the CRC and the sequence check on.
    OnCommand(kVerifyTraceCommand, [this] { Verify(0, -1, true, true); });
    // Enabled even without a trace: StartVerify then finds no document and returns false without
    // doing anything.
    uikit::CommandTarget::OnUpdate(kVerifyTraceCommand, [](uikit::CmdUI& ui) { ui.Enable(true); });
    OnCommand(kTraceVerificationCommand, [this] { OpenTraceCheckDialog(); });
    uikit::CommandTarget::OnUpdate(kTraceVerificationCommand, [this](uikit::CmdUI& ui) { ui.Enable(traceReady_); });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), this);
    // The key works while the focus is in this view or one of its children. With a window-wide
    // context, several open views would claim the same key and Qt would treat it as ambiguous.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // Inside the MDI frame the key goes through the frame's command handling; a view in another
    // window dispatches the command to itself. Both ways end at the handler registered above.
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (auto* frame = dynamic_cast<uikit::MdiFrame*>(window()))
            frame->ExecuteCommand(kVerifyTraceCommand);
        else
            OnCmdMsg(kVerifyTraceCommand);
    });
}

// The result tells whether the check was started, not what it found; without a callback the
// findings appear in the status log alone.
bool CSerialTraceView::Verify(std::int64_t first, std::int64_t last, bool checkCrc, bool checkSequence)
{
    return StartVerify(first, last, checkCrc, checkSequence, nullptr);
}

// Runs the check on a worker thread and returns at once. False means that there is no document or
// that a check is still running, and done is then never called. Otherwise done is called later on
// the view's thread, with true if the check ran to its end and found errors.
bool CSerialTraceView::StartVerify(std::int64_t first, std::int64_t last, bool checkCrc, bool checkSequence,
                                   std::function<void(bool errors)> done)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || verifyRunning_)
        return false;
    // No check is running here, but the thread object of the last one may still be joinable, and
    // assigning a new thread to a joinable std::thread ends the program. StopVerify joins it.
    StopVerify();
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    // What the worker needs to know of the view is collected in this structure and copied into the
    // thread, so that the check does not read changing view members while it runs.
    SerialPacketChecker::Range range;
    range.first = first;
    range.last = last;
    range.trigger = info.triggerIndex;
    range.count = info.packetCount;
    range.checkCrc = checkCrc;
    range.checkSequence = checkSequence;
    range.storeQualified = IsStoreQualified();
    verifyRunning_ = true;
    verifyDone_ = std::move(done);
    // StopVerify has just set the flag. It must be cleared before the thread starts, or the new
    // check would stop at once.
    verifyStop_.store(false);
    // The worker holds the view and the trace by reference, so StopVerify has to join it before
    // either of them goes.
    verifyThread_ = std::thread([this, &trace, range] {
        CSerialTraceCheckSource source(trace);
        const SerialPacketChecker::Result result = SerialPacketChecker(SerialPacketChecker::Style::View)
            .Run(
                source, range,
                [this](int colour, const std::string& text) {
                    // The worker must not touch the user interface, so log lines and progress are
                    // posted to the view's thread. The text is copied into the call because the
                    // reference need not outlive this callback. With the view as receiver, calls
                    // still waiting are dropped when it is destroyed.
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
        // A stopped check reports no errors, even if it had found some before the stop.
        const bool errors = result.errors && !result.stopped;
        // Posted last to the same receiver, so it runs after all log and progress calls of this
        // check, and no late percentage can bring the progress display back. The running flag and
        // the callback are thus changed on the view's thread, not by the worker.
        QMetaObject::invokeMethod(
            this,
            [this, errors] {
                appbase::FrameServices().HideStatusProgress();
                verifyRunning_ = false;
                // The callback is moved out and the member emptied before the call, and the
                // running flag is already down. So done may start another check with a callback of
                // its own without having it overwritten.
                if (auto done = std::move(verifyDone_)) {
                    verifyDone_ = nullptr;
                    done(errors);
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

// Opens the check dialog and stays here until it is closed. A checkDlg_ that is set means that it
// is already open, and a second one is refused.
void CSerialTraceView::OpenTraceCheckDialog()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || checkDlg_)
        return;
    CSerialTrace& trace = doc->GetTrace();
    // A last line before the first marks that no range has been set yet. The whole trace is then
    // taken, in lines counted from the trigger; a range already set is kept for the next opening.
    if (verifyLast_ < verifyFirst_) {
        const SerialTraceInfo_T info = trace.GetTraceInfo();
        verifyFirst_ = SerialPacketChecker::FirstLine(info.triggerIndex);
        verifyLast_ = SerialPacketChecker::LastLine(info.triggerIndex, info.packetCount);
    }
    // On the heap: the view, should the program close it meanwhile, takes
    // the dialog with it while its loop turns.
    QPointer<CTraceCheckDlg> dlg = new CTraceCheckDlg(trace, this);
    dlg->SetRange(int(verifyFirst_), int(verifyLast_));
    dlg->SetMode(verifyOption_);
    dlg->SetCrcOnly(IsStoreQualified());
    // Lets CloseTraceCheckDlg reach the dialog from outside while its loop turns.
    checkDlg_ = dlg.data();
    // False means the view was destroyed during the loop: no member may be touched any more, not
    // even to clear checkDlg_.
    if (!RunToolDialog(this, dlg, [](CTraceCheckDlg& d) { d.exec(); }))
        return;
    checkDlg_ = nullptr;
    // CloseTraceCheckDlg set the flag if a close of the windows was asked for meanwhile. Reading
    // and clearing it in one step carries out each request once.
    if (std::exchange(checkDlgClosed_, false))
        CloseTraceWindowsLater();
}

// Works like OpenTraceCheckDialog, but needs a ready trace and keeps no range: each opening starts
// with the whole trace, counted from the trigger.
void CSerialTraceView::OpenTraceCountDialog()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || countDlg_ || !traceReady_)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    // On the heap, as the check dialog: the view may go while its loop turns.
    QPointer<CTraceCountDlg> dlg = new CTraceCountDlg(nullptr, &trace, this);
    dlg->from = static_cast<std::int32_t>(SerialPacketChecker::FirstLine(info.triggerIndex));
    dlg->to = static_cast<std::int32_t>(SerialPacketChecker::LastLine(info.triggerIndex, info.packetCount));
    countDlg_ = dlg.data();
    if (!RunToolDialog(this, dlg, [](CTraceCountDlg& d) { d.DoModal(); }))
        return;
    countDlg_ = nullptr;
    if (std::exchange(countDlgClosed_, false))
        CloseTraceWindowsLater();
}

// True tells the caller that a dialog was open. It is cancelled here, and the close of the trace
// windows follows from OpenTraceCountDialog once its loop has ended. False means that nothing
// stands in the way of the close.
bool CSerialTraceView::CloseTraceCountDlg()
{
    countDlgClosed_ = false;
    if (countDlg_) {
        countDlg_->CancelFromOutside();
        countDlgClosed_ = true;
    }
    return countDlgClosed_;
}

bool CSerialTraceView::CloseTraceCheckDlg()
{
    checkDlgClosed_ = false;
    if (checkDlg_) {
        // This ends the dialog's loop, but OpenTraceCheckDialog goes on only after the present
        // call has returned, so it finds the flag that the next line sets.
        checkDlg_->reject();
        checkDlgClosed_ = true;
    }
    return checkDlgClosed_;
}

void CSerialTraceView::OnTraceLoaded()
{
    CSerialTraceDoc* doc = SerialDocument();
    // The whole trace is there: the packet distribution bar takes it.
    BindTimeBar();
    // The automatic check is for the current trace and needs its setting switched on; another
    // document's trace is loaded without it.
    if (doc && doc->IsCurrentTrace() && appbase::FrameServices().GetAutoSamplingCrcCheck())
        RunAutomaticCrcCheck();
}

// Checks the whole trace in the background. With errors the trace is saved for a later look;
// without them the analyzer is run again. If that run loads a new current trace, OnTraceLoaded
// leads back here, so the cycle goes on until a check finds errors. Outside an MDI frame it ends
// after one check.
bool CSerialTraceView::RunAutomaticCrcCheck()
{
    return StartVerify(0, -1, true, true, [this](bool errors) {
        if (errors) {
            SaveCrcTestTrace();
        } else if (auto* frame = dynamic_cast<uikit::MdiFrame*>(window())) {
            frame->ExecuteCommand(res::ID_RUN_ANALYZER);
        }
    });
}

// Saves all packets of the trace under a name with the current time. False means no document, an
// empty trace or a failed save.
bool CSerialTraceView::SaveCrcTestTrace()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return false;
    CSerialTrace& trace = doc->GetTrace();
    const SerialTraceInfo_T info = trace.GetTraceInfo();
    if (info.packetCount == 0)
        return false;
    // Has to come before SaveAs, so that the grid's present columns are in the trace when it is
    // written.
    grid_->StoreColumnsInTrace();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    // Underscores take the place of colons, which not every file system allows in names: 9 hours,
    // 5 minutes and 7 seconds end the stamp with "09_05_07". It resolves to one second, so two
    // saves within the same second get the same name.
    std::strftime(stamp, sizeof stamp, "%y_%m_%d %H_%M_%S", &local);
    // The folder and the name are joined without a separator, so the folder text has to end with
    // one.
    crcTestPath_ = plat::Format("%sCrcTest%s.str", appbase::FrameServices().GetDocumentsFolder(true).c_str(), stamp);
    // The last packet is inclusive, hence the minus one: with a first packet of 100 and a count of
    // 50 the range is 100 to 149. The test for an empty trace above keeps the end from falling
    // before the start.
    return trace.SaveAs(crcTestPath_, info.firstSavedPacket, info.firstSavedPacket + info.packetCount - 1, true, 1,
                        true, false, {}, false, {});
}

// Asks the worker to stop and waits until it has ended; without a thread it just sets the flag.
// The wait cannot lock up on the worker's messages, since these are queued and the worker does not
// wait for them. Its final call still arrives afterwards if the view lives on, and clears
// verifyRunning_ then.
void CSerialTraceView::StopVerify()
{
    verifyStop_.store(true);
    if (verifyThread_.joinable())
        verifyThread_.join();
}

// ---- Position and display commands -------------------------------------------------

namespace {

// The time stamp of a packet, or nothing if the index does not fit the trace's 32 bits or the
// packet cannot be read. The symbol count is written on success alone, so callers must not use it
// after an empty result.
std::optional<std::uint64_t> ReadPacketTime(CSerialTrace& trace, std::int64_t packet, std::uint32_t* symbols = nullptr)
{
    if (packet < 0 || packet > 0xFFFFFFFFLL)
        return std::nullopt;
    std::vector<std::uint8_t> buffer(serialfile::kMaxPacketRecord);
    CSerialTraceCache::PacketData data;
    if (!trace.GetPacketData(std::uint32_t(packet), CSerialTraceCache::kPacketIndex, buffer.data(), data))
        return std::nullopt;
    if (symbols)
        *symbols = data.symbolCount;
    std::uint32_t low = 0;
    std::uint16_t high = 0;
    // The record starts with a 48-bit time: the low 32 bits first, then the high 16. A low part of
    // 5 and a high part of 1 give 4294967296 + 5 = 4294967301. Copying by memcpy avoids unaligned
    // reads from the byte buffer.
    std::memcpy(&low, buffer.data(), 4);
    std::memcpy(&high, buffer.data() + 4, 2);
    return std::uint64_t(low) | (std::uint64_t(high) << 32);
}

// The active display for the jumps: the grid of the data or lane display,
// or the packet display through its calls.
class ViewJumpDisplay : public serialjump::ISerialJumpDisplay {
public:
    // The functions let one class serve the grid and the packet display. They and the trace
    // reference point back into the view and its document, so an object is meant for one jump and
    // not for keeping.
    ViewJumpDisplay(CSerialTrace& trace, bool lane, std::function<std::int64_t()> rows,
                    std::function<std::int64_t()> current, std::function<std::int64_t(std::int64_t)> toPacket,
                    std::function<std::int64_t(std::int64_t)> toRow)
        : trace_(trace), lane_(lane), rows_(std::move(rows)), current_(std::move(current)),
          toPacket_(std::move(toPacket)), toRow_(std::move(toRow))
    {
    }
    bool IsLaneDisplay() const override { return lane_; }
    std::int64_t RowCount() override { return rows_(); }
    std::int64_t CurrentRow() override { return current_(); }
    std::int64_t RowToPacket(std::int64_t row) override { return toPacket_(row); }
    std::int64_t PacketToRow(std::int64_t packet) override { return toRow_(packet); }
    std::optional<std::uint64_t> PacketTime(std::int64_t packet) override { return ReadPacketTime(trace_, packet); }

private:
    CSerialTrace& trace_;
    bool lane_;
    std::function<std::int64_t()> rows_, current_;
    std::function<std::int64_t(std::int64_t)> toPacket_, toRow_;
};

} // namespace

// The calls are std::function members that may be empty, and calling an empty one throws. The five
// tested here are those that row moves need; others, such as markerRow or redraw, have to be
// tested where they are used.
bool CSerialTraceView::PacketDisplayReachable() const
{
    return viewType_ == kPacketView && packetCalls_.rowCount && packetCalls_.currentRow && packetCalls_.goToRow &&
           packetCalls_.rowToPacket && packetCalls_.packetToRow;
}

// Null when there is no document or the packet display lacks its calls; each caller has to test
// for it.
std::unique_ptr<serialjump::ISerialJumpDisplay> CSerialTraceView::ActiveJumpDisplay()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc)
        return nullptr;
    if (viewType_ == kPacketView) {
        if (!PacketDisplayReachable())
            return nullptr;
        // Copied, so that the object keeps to the layer it was made for. The grid branch does the
        // same with the view type.
        const int layer = viewLayer_;
        return std::make_unique<ViewJumpDisplay>(
            doc->GetTrace(), false, packetCalls_.rowCount, packetCalls_.currentRow, packetCalls_.rowToPacket,
            [this, layer](std::int64_t packet) { return packetCalls_.packetToRow(layer, packet, 0); });
    }
    const int mode = viewType_;
    return std::make_unique<ViewJumpDisplay>(
        doc->GetTrace(), mode == kLaneView, [this] { return std::int64_t(grid_->GetNumberRows()); },
        [this] { return std::int64_t(std::max(grid_->GetCurrentRow(), 0)); },
        [this](std::int64_t row) { return gridSource_->RowToPacketIndex(row); },
        [this, mode](std::int64_t packet) { return gridSource_->PacketToRow(packet, false, mode); });
}

// A packet display without its calls counts as having no rows, which makes GoToRow, the bookmark
// toggle and the split search leave early.
std::int64_t CSerialTraceView::ActiveRowCount()
{
    if (viewType_ == kPacketView)
        return PacketDisplayReachable() ? packetCalls_.rowCount() : 0;
    return grid_->GetNumberRows();
}

std::int64_t CSerialTraceView::ActiveCurrentRow()
{
    if (viewType_ == kPacketView)
        return PacketDisplayReachable() ? packetCalls_.currentRow() : 0;
    // A negative value, when the grid has no current row, is taken as the first row.
    return std::max(grid_->GetCurrentRow(), 0);
}

// Without the packet display's calls the row itself is returned as the packet.
std::int64_t CSerialTraceView::ActiveRowToPacket(std::int64_t row)
{
    if (viewType_ == kPacketView)
        return PacketDisplayReachable() ? packetCalls_.rowToPacket(row) : row;
    return gridSource_->RowToPacketIndex(row);
}

// The common end of the jumps. The target need not lie within the rows, as it is clamped here:
// with 500 rows, 700 becomes 499 and -3 becomes 0.
void CSerialTraceView::GoToRow(std::int64_t row)
{
    const std::int64_t rows = ActiveRowCount();
    // Not just a shortcut: with no rows the upper bound below would be -1, and std::clamp is
    // undefined when the upper bound lies under the lower one.
    if (rows <= 0)
        return;
    row = std::clamp<std::int64_t>(row, 0, rows - 1);
    if (viewType_ == kPacketView)
        packetCalls_.goToRow(row, true);
    else
        grid_->JumpToCell(std::max(grid_->GetCurrentCol(), 0), static_cast<std::int32_t>(row));
}

// Clamps like GoToRow, but passes false to the packet display and uses the grid's plain row move,
// which leaves the column out.
void CSerialTraceView::GoToRowUncentered(std::int64_t row)
{
    const std::int64_t rows = ActiveRowCount();
    if (rows <= 0)
        return;
    row = std::clamp<std::int64_t>(row, 0, rows - 1);
    if (viewType_ == kPacketView)
        packetCalls_.goToRow(row, false);
    else
        grid_->GotoRow(static_cast<std::int32_t>(row));
}

void CSerialTraceView::OnJumpLineTime()
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!displaysReady_ || !doc)
        return;
    CJumpLineTimeDlg dlg;
    dlg.m_bPacketMode = 1;
    dlg.m_nJumpKind = jump_.kind;
    dlg.m_nAbsLine = jump_.absLine;
    dlg.m_nRelLine = jump_.relLine;
    dlg.m_dAbsTime = jump_.absTime;
    dlg.m_dRelTime = jump_.relTime;
    dlg.m_nAbsTimeUnit = jump_.absTimeUnit;
    dlg.m_nRelTimeUnit = jump_.relTimeUnit;
    // The dialog lives on the stack without a parent, so it outlasts a view that is destroyed
    // during its loop. After the loop this guard decides whether members may still be used.
    QPointer<CSerialTraceView> self(this);
    modalDlg_ = &dlg;
    const int result = dlg.DoModal();
    if (!self)
        return;
    // The member pointed at a local dialog and must not be left pointing there once this method
    // ends.
    modalDlg_ = nullptr;
    if (result != QDialog::Accepted)
        return;
    jump_.kind = dlg.m_nJumpKind;
    // Just the values of the chosen kind are taken over. What was typed into the fields of the
    // other kinds is dropped, and the dialog shows their earlier values next time.
    switch (jump_.kind) {
    case serialjump::kAbsLine: jump_.absLine = dlg.m_nAbsLine; break;
    case serialjump::kRelLine: jump_.relLine = dlg.m_nRelLine; break;
    case serialjump::kAbsTime:
        jump_.absTime = dlg.m_dAbsTime;
        jump_.absTimeUnit = dlg.m_nAbsTimeUnit;
        break;
    case serialjump::kRelTime:
        jump_.relTime = dlg.m_dRelTime;
        jump_.relTimeUnit = dlg.m_nRelTimeUnit;
        break;
    default: break;
    }
    // Made after the dialog has closed, so that the display that is active now decides about the
    // rows.
    std::unique_ptr<serialjump::ISerialJumpDisplay> display = ActiveJumpDisplay();
    if (!display)
        return;
    const SerialTraceInfo_T info = doc->GetTrace().GetTraceInfo();
    serialjump::JumpTrace trace;
    trace.triggerPacket = info.triggerIndex;
    trace.absTimeZero = absTimeZero_;
    trace.stampUnitPs = info.samplingPeriod;
    GoToRow(serialjump::JumpTargetRow(jump_, trace, *display));
}

void CSerialTraceView::GoToTime(std::int64_t offset, bool hit, std::int64_t packet)
{
    CSerialTraceDoc* doc = SerialDocument();
    std::unique_ptr<serialjump::ISerialJumpDisplay> display = ActiveJumpDisplay();
    if (!displaysReady_ || !doc || !display)
        return;
    std::int64_t symbolTimes = 0;
    // In the lane display a packet's symbols are spread over the lanes, so a clicked packet covers
    // its symbols divided by the link width, rounded up: 10 symbols on 4 lanes give (10 + 3) / 4 =
    // 3 symbol times. The width is at least 1 to avoid a division by zero. If the packet cannot be
    // read, the value stays 0.
    if (hit && viewType_ == kLaneView) {
        std::uint32_t symbols = 0;
        const int width = std::max(gridSource_->GetLinkWidth(), 1);
        if (ReadPacketTime(doc->GetTrace(), packet, &symbols))
            symbolTimes = (std::int64_t(symbols) + width - 1) / width;
    }
    GoToRow(serialjump::ClickedTimeRow(offset, hit, packet, symbolTimes, *display));
}

// Gives the time of the row in the middle of the visible part, counted from packet 0 and not from
// the absolute time zero the user has set. On false the offset is left unchanged.
bool CSerialTraceView::GetMiddleRowTime(std::int64_t& offset)
{
    std::unique_ptr<serialjump::ISerialJumpDisplay> display = ActiveJumpDisplay();
    if (!displaysReady_ || !display || display->RowCount() <= 0)
        return false;
    std::int64_t top = 0, bottom = 0;
    if (viewType_ == kPacketView) {
        top = packetCtrl_->Info()->firstRow;
        bottom = packetCtrl_->Info()->lastVisibleRow;
    } else {
        top = grid_->GetTopRow();
        bottom = grid_->GetBottomRow();
    }
    // Rows 10 to 31 give 41 / 2 = 20. The clamp keeps the row valid if the display reports a top
    // or bottom outside its rows; the count was found above zero before.
    const std::int64_t row = std::clamp<std::int64_t>((top + bottom) / 2, 0, display->RowCount() - 1);
    const std::optional<std::uint64_t> time = display->PacketTime(display->RowToPacket(row));
    const std::optional<std::uint64_t> first = display->PacketTime(0);
    if (!time || !first)
        return false;
    offset = std::int64_t(*time) - std::int64_t(*first);
    return true;
}

void CSerialTraceView::OnTriggerLine()
{
    CSerialTraceDoc* doc = SerialDocument();
    const SerialTraceInfo_T info = doc ? doc->GetTrace().GetTraceInfo() : SerialTraceInfo_T{};
    std::int64_t row = -1;
    // The row stays -1 when the displays are not ready, the trigger does not lie among the trace's
    // packets or the packet display cannot be reached. All these cases end in the same status text
    // instead of a jump.
    if (displaysReady_ && info.triggerIndex < info.packetCount) {
        if (viewType_ == kPacketView)
            row = PacketDisplayReachable() ? packetCalls_.packetToRow(viewLayer_, info.triggerIndex, 0) : -1;
        else
            row = gridSource_->GetTriggerRow();
    }
    if (row < 0) {
        appbase::FrameServices().SetStatusText(serialview::kTriggerOutsideText, true);
        return;
    }
    GoToRow(row);
}

void CSerialTraceView::OnJumpMarker(int marker)
{
    SetActiveMarker(marker);
    // The marker lists count the other way round: markers 0, 1 and 2 are in slots 4, 3 and 2.
    const int slot = 4 - marker;
    std::int64_t row = -1;
    if (viewType_ == kPacketView)
        row = packetCalls_.markerRow ? packetCalls_.markerRow(slot) : -1;
    else
        row = grid_->Markers().Get(slot).line;
    GoToRow(row);
}

void CSerialTraceView::OnZoom(bool in)
{
    // At the end of the zoom range nothing is changed, so the document is not marked as modified
    // either.
    if (!serialview::ZoomEnabled(zoom_, in))
        return;
    zoom_ = serialview::ZoomStep(zoom_, in);
    ApplyDisplayOptions(false);
    // The packet display gets the new zoom even while a grid is shown, so both agree after a
    // switch of the display.
    if (packetCalls_.setZoom)
        packetCalls_.setZoom(zoom_);
    SetModified();
    LayOut();
    update();
}

// The zero is kept in three places: here for jumps and command states, in the grid's source and in
// the packet display. They have to change together, or the displays and the jumps would count from
// different packets.
void CSerialTraceView::SetAbsTimeZero(std::int64_t packet)
{
    absTimeZero_ = packet;
    gridSource_->SetAbsTimeZero(packet);
    gridSource_->Refresh();
    if (packetCalls_.setAbsTimeZero)
        packetCalls_.setAbsTimeZero(packet);
    RedrawActive();
}

// ---- Bookmarks -----------------------------------------------------------------------

int CSerialTraceView::ActiveBookmarkSet() const { return serialview::BookmarkSetOf(viewType_, viewLayer_); }

// May be null in the packet display. The list belongs to the display, so it is fetched anew for
// each command and not kept.
grid::CBookmarkList* CSerialTraceView::ActiveBookmarks()
{
    if (viewType_ == kPacketView)
        return packetCalls_.bookmarks ? packetCalls_.bookmarks() : nullptr;
    return &grid_->Bookmarks();
}

void CSerialTraceView::RedrawActive()
{
    if (viewType_ == kPacketView) {
        if (packetCalls_.redraw)
            packetCalls_.redraw();
    } else {
        grid_->RedrawAll();
    }
}

void CSerialTraceView::LoadBookmarksFromTrace()
{
    CSerialTraceDoc* doc = SerialDocument();
    grid::CBookmarkList* marks = ActiveBookmarks();
    if (!doc || !marks)
        return;
    // The display's list is a copy of the trace's set for this display and is rebuilt as a whole.
    // It is cleared before the read, so if the trace gives no bookmarks none are left over.
    marks->Clear();
    std::vector<std::uint32_t> list;
    std::map<std::uint32_t, std::string> texts;
    if (!doc->GetTrace().GetBookmarks(std::uint32_t(ActiveBookmarkSet()), list, texts))
        return;
    for (std::uint32_t row : list) {
        const auto it = texts.find(row);
        // A bookmark without an entry in the text map gets no text at all, which is kept apart
        // from an empty text.
        marks->Add(std::int32_t(row), it == texts.end() ? std::optional<std::string>() : it->second);
    }
}

// Takes over changes that another view has made to the trace's bookmarks. It does not call
// UpdateOtherViews itself, otherwise two views would update each other without end.
void CSerialTraceView::OnUpdate()
{
    if (displaysReady_)
        LoadBookmarksFromTrace();
    RedrawActive();
    update();
}

void CSerialTraceView::UpdateOtherViews()
{
    if (uikit::Document* doc = GetDocument())
        for (uikit::View* v : doc->Views())
            if (v != this)
                v->OnUpdate();
}

namespace {

// The mirror rows of a packet in the five sets as this view's sources give them.
class ViewMirrorRows : public serialview::IBookmarkMirrorRows {
public:
    // Holds references alone and is made for a single toggle.
    ViewMirrorRows(CSerialTrace& trace, CSerialTraceDataSource& grid, const CSerialTraceView::PacketDisplayCalls& calls)
        : trace_(trace), grid_(grid), calls_(calls)
    {
    }
    std::optional<std::int64_t> MirrorRow(int set, std::int64_t packet, int n) override
    {
        switch (set) {
        case serialview::kPacketSet: return packet;
        case serialview::kDataSet: {
            const std::int64_t row = grid_.PacketToRow(packet, false, 3);
            // PacketToRow can give a row for a packet that has none of its own in the data
            // display, so the row is translated back. If packet 12 gives row 5 and row 5 belongs
            // to packet 11, there is no mirror row and no bookmark is set on the wrong packet.
            if (row < 0 || row > 0xFFFFFFFFLL || trace_.GetDataRowPacket(std::uint32_t(row)) != packet)
                return std::nullopt;
            return row;
        }
        case serialview::kLaneSet: return grid_.PacketToRow(packet, false, 4);
        case serialview::kLinkSet:
        case serialview::kSplitSet:
            // The layers' rows come from the packet display.
            if (!calls_.packetToRow)
                return std::nullopt;
            // The layer numbers are those of OnLayerCommand: 2 for the link layer, 1 for the split
            // layer. A negative row is passed on as it is; OnToggleBookmark skips it.
            return calls_.packetToRow(set == serialview::kLinkSet ? 2 : 1, packet, n);
        default: return std::nullopt;
        }
    }

private:
    CSerialTrace& trace_;
    CSerialTraceDataSource& grid_;
    const CSerialTraceView::PacketDisplayCalls& calls_;
};

} // namespace

// Toggles the bookmark of the current row in the display and in the trace, then sets or removes
// the matching bookmarks in the other sets, so that the same packet is marked in the other
// displays too.
void CSerialTraceView::OnToggleBookmark()
{
    CSerialTraceDoc* doc = SerialDocument();
    grid::CBookmarkList* marks = ActiveBookmarks();
    if (!doc || !marks || ActiveRowCount() <= 0)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const std::int64_t row = ActiveCurrentRow();
    const int set = ActiveBookmarkSet();
    // The result tells whether the row has a bookmark now. The trace must get the same change,
    // because LoadBookmarksFromTrace rebuilds the display's list from it.
    const bool added = marks->Toggle(std::int32_t(row), nullptr);
    if (added)
        trace.AddBookmark(std::uint32_t(set), std::uint32_t(row), nullptr);
    else
        trace.RemoveBookmark(std::uint32_t(set), std::uint32_t(row));
    // The kind of row is known to the packet display alone; the grids, or a packet display without
    // this call, use 0.
    const int kind = viewType_ == kPacketView && packetCalls_.rowKind ? packetCalls_.rowKind(row) : 0;
    ViewMirrorRows rows(trace, *gridSource_, packetCalls_);
    for (const serialview::BookmarkOp& op :
         serialview::ToggleMirrorOps(set, ActiveRowToPacket(row), kind, added, rows)) {
        // Rows that do not fit 32 bits are skipped before the cast: -1 would turn into row
        // 4294967295.
        if (op.row < 0 || op.row > 0xFFFFFFFFLL)
            continue;
        if (op.add)
            trace.AddBookmark(std::uint32_t(op.set), std::uint32_t(op.row), nullptr);
        else
            trace.RemoveBookmark(std::uint32_t(op.set), std::uint32_t(op.row));
    }
    RedrawActive();
    UpdateOtherViews();
}

void CSerialTraceView::OnClearBookmarks()
{
    // The list on screen is cleared directly, as this view does not reload it from the trace. The
    // loop below empties all sets of the trace, not just the one shown.
    if (grid::CBookmarkList* marks = ActiveBookmarks())
        marks->Clear();
    if (CSerialTraceDoc* doc = SerialDocument())
        for (int set = 0; set < serialview::kSetCount; ++set)
            doc->GetTrace().ClearBookmarks(std::uint32_t(set));
    RedrawActive();
    UpdateOtherViews();
}

void CSerialTraceView::OnStepBookmark(bool forward)
{
    grid::CBookmarkList* marks = ActiveBookmarks();
    if (!marks || marks->All().empty()) {
        appbase::FrameServices().SetStatusText(serialview::kNoBookmarksText, true);
        return;
    }
    std::vector<std::int64_t> rows;
    rows.reserve(marks->All().size());
    for (const auto& [row, text] : marks->All())
        rows.push_back(row);
    // Without a bookmark to go to there is no value, and the current row stays.
    if (const std::optional<std::int64_t> to = serialview::StepBookmark(rows, ActiveCurrentRow(), forward))
        GoToRow(*to);
}

void CSerialTraceView::OnGridCommand(int id)
{
    if (id != int(res::ID_TRACE_BOOKMARKS))
        OnCmdMsg(res::Id(id));
}

// ---- Split completions -------------------------------------------------------------

namespace {
CSerialTraceView::SplitReaderWrapper& SplitReaderWrapperSlot()
{
    // One wrapper for all views, made at the first use. As long as none is set it is empty and the
    // reader is used as it is.
    static CSerialTraceView::SplitReaderWrapper wrapper;
    return wrapper;
}
} // namespace

// Hands back the wrapper that was set before, so that a caller can restore it later.
CSerialTraceView::SplitReaderWrapper CSerialTraceView::SetSplitReaderWrapper(SplitReaderWrapper wrapper)
{
    return std::exchange(SplitReaderWrapperSlot(), std::move(wrapper));
}

void CSerialTraceView::OnSplitCompletion(bool forward)
{
    CSerialTraceDoc* doc = SerialDocument();
    if (!doc || ActiveRowCount() <= 0)
        return;
    CSerialTrace& trace = doc->GetTrace();
    const std::int64_t count = trace.GetTraceInfo().packetCount;
    const std::int64_t packet = ActiveRowToPacket(ActiveCurrentRow());
    serialview::SplitReader read = serialview::TraceSplitReader(trace);
    if (const SplitReaderWrapper& wrap = SplitReaderWrapperSlot())
        read = wrap(std::move(read));
    // The walk may read every packet of the trace: on a worker, with
    // progress; Escape or Cancel stops it and nothing moves.
    std::optional<std::int64_t> to;
    // The event loop turns while the progress is shown, so the view can be destroyed before the
    // call returns.
    QPointer<CSerialTraceView> self(this);
    // (The view is the dialog's parent: its close path stops the walk.)
    const bool complete = serialprogress::RunWithProgress(
        this,
        forward ? QStringLiteral("Searching for the next split completion...")
                : QStringLiteral("Searching for the previous split completion..."),
        serialview::SplitScanLength(packet, count, forward),
        [&](const std::atomic<bool>& stop, std::atomic<std::int64_t>& done) {
            // The walk writes its result through the captured reference; it is read after
            // RunWithProgress has returned. The stop flag ends the walk early, and done feeds the
            // progress, measured against the scan length given above.
            to = serialview::StepSplitCompletion(read, packet, count, forward, &stop, &done);
            return true;
        });
    // A stopped walk has to be told from one that found nothing: it leaves without a message,
    // whereas a complete walk without a result reports that below.
    if (!self || !complete)
        return;
    if (!to) {
        uikit::MessageBox(forward ? serialview::kNoNextSplitText : serialview::kNoPreviousSplitText, {}, uikit::MB_OK,
                          window());
        return;
    }
    // The packet display's call can be used without a test here, since the row count above zero at
    // the start required all its calls.
    if (viewType_ == kPacketView)
        GoToRow(packetCalls_.packetToRow(viewLayer_, *to, 0));
    else
        GoToRow(gridSource_->PacketToRow(*to, false, viewType_));
}

// ---- Layers and synchronised views -------------------------------------------------

void CSerialTraceView::OnLayerCommand(int layer)
{
    if (layer < 0 || layer > 2)
        return;
    if (viewType_ != kPacketView) {
        // The switch builds the rows of the layer and loads its bookmarks.
        viewLayer_ = layer;
        // viewLayer_ has to be set before this call, because the switch reads it.
        SwitchDisplay(kPacketView);
        return;
    }
    // Choosing the layer already shown leaves the class filter as it is.
    if (layer == viewLayer_)
        return;
    // All classes shown again; a filter search still running is dropped.
    const bool filtered = !showTlp_ || !showDllp_ || !showPlp_;
    ResetClassFilter();
    if (filtered)
        ApplyPacketClassFilter();
    SetViewLayer(layer);
}

// Passes the position on as a packet and not as a row, because the same packet can be on different
// rows in the other views' displays and layers.
void CSerialTraceView::MoveOtherViews(const CSerialTraceGrid* from, std::int64_t packet, bool rowChange)
{
    (void)from;
    uikit::Document* doc = GetDocument();
    if (!doc || packet < 0)
        return;
    for (uikit::View* v : doc->Views())
        if (auto* other = dynamic_cast<CSerialTraceView*>(v); other && other != this)
            other->MoveToPacket(packet, rowChange);
}

// With rowChange the current row moves to the packet; without it the view is scrolled so that the
// packet's row is at the top.
void CSerialTraceView::MoveToPacket(std::int64_t packet, bool rowChange)
{
    if (!displaysReady_ || packet < 0)
        return;
    if (viewType_ == kPacketView) {
        const auto row = static_cast<std::int32_t>(packetCtrl_->PacketIndexToRow(packet));
        // The flag brackets the move so that the control can tell it from a move by the user;
        // otherwise synchronised views could pass the same move back and forth. It has to be
        // cleared again after the move.
        packetCtrl_->SetSyncing(true);
        if (rowChange)
            packetCtrl_->MoveToRow(row);
        else
            packetCtrl_->SetFirstRow(row);
        packetCtrl_->SetSyncing(false);
    } else {
        const auto row = static_cast<std::int32_t>(gridSource_->PacketToRow(packet, false, 5));
        grid_->SetSyncSuppressed(true);
        if (rowChange)
            grid_->GotoRow(row);
        else
            grid_->SetTopRow(row);
        grid_->SetSyncSuppressed(false);
    }
}

void CSerialTraceView::OnSynchronizeViews()
{
    uikit::Document* doc = GetDocument();
    if (!doc)
        return;
    // This view's state decides, and all views of the document get the same value, so views that
    // differed before agree afterwards.
    const bool on = !synchronize_;
    std::vector<CSerialTraceView*> views;
    for (uikit::View* v : doc->Views())
        if (auto* view = dynamic_cast<CSerialTraceView*>(v)) {
            view->SetSynchronize(on);
            views.push_back(view);
        }
    if (!displaysReady_)
        return;
    // This view's top row, as the packet it shows (through the layer in
    // the packet display), becomes the top row of the others.
    const bool packetDisplay = viewType_ == kPacketView;
    const std::int64_t top = packetDisplay ? packetCtrl_->Info()->firstRow : grid_->GetTopRow();
    if (top < 0)
        return;
    const std::int64_t packet = packetDisplay ? packetCtrl_->RowToPacketIndex(top) : gridSource_->RowToPacketIndex(top);
    for (CSerialTraceView* other : views) {
        if (other == this || !other->displaysReady_)
            continue;
        if (other->viewType_ == kPacketView) {
            // A top row without a packet gives nothing to look up, so other packet displays stay
            // where they are. A grid of the same kind as this one can still follow, as it uses the
            // row and not the packet.
            if (packet < 0)
                continue;
            CTracePacketCtrl* ctrl = other->packetCtrl_;
            ctrl->SetSyncing(true);
            ctrl->SetFirstRow(static_cast<std::int32_t>(ctrl->PacketIndexToRow(packet)));
            ctrl->SetSyncing(false);
        } else {
            // A grid in the same display takes the row as it is.
            const std::int64_t row = !packetDisplay && other->viewType_ == viewType_
                                         ? top
                                         : other->gridSource_->PacketToRow(packet, false, other->viewType_);
            // The other display has no row for this packet, so it is left where it is.
            if (row < 0)
                continue;
            other->grid_->SetSyncSuppressed(true);
            other->grid_->SetTopRow(static_cast<std::int32_t>(row));
            other->grid_->SetSyncSuppressed(false);
        }
    }
}

// ---- Commands and their enabling ---------------------------------------------------

void CSerialTraceView::RegisterPositionCommands()
{
    // A function and not a stored value: each command and each update of the user interface reads
    // the state of that moment. The lambdas below keep copies of it, so it outlives this method.
    const auto state = [this] {
        serialview::ViewCommandState s;
        s.ready = traceReady_;
        s.viewType = viewType_;
        s.layer = viewLayer_;
        s.storeQualified = storeQualified_;
        s.zoom = zoom_;
        s.activeMarker = activeMarker_;
        s.wordWrap = packetCalls_.wordWrap && packetCalls_.wordWrap();
        s.absTimeZero = absTimeZero_;
        s.synchronize = synchronize_;
        if (CSerialTraceDoc* doc = SerialDocument()) {
            s.triggerPacket = doc->GetTrace().GetTraceInfo().triggerIndex;
            // The model may be missing, in which case trace counting is not offered.
            const CModelDefinition* model = doc->GetTrace().GetModelDefinition();
            s.countingOffered = model && model->SupportsTraceCounting() != 0;
        }
        return s;
    };
    // Registers the handler and the enabling of a command from one rule, ViewCommandUi, so that
    // the two cannot disagree.
    const auto add = [this, state](res::Id id, std::function<void()> run) {
        OnCommand(id, [id, state, run] {
            // Tested again at the call, because a command can arrive without its menu item having
            // been updated, for instance through a key.
            if (serialview::ViewCommandUi(unsigned(id), state()).enabled)
                run();
        });
        uikit::CommandTarget::OnUpdate(id, [id, state](uikit::CmdUI& ui) {
            const serialview::CommandUi u = serialview::ViewCommandUi(unsigned(id), state());
            ui.Enable(u.enabled, "the trace is not ready");
            static const std::set<res::Id> checkable = {34134, 34135, 34136, 34309, 34311, 34313, kWrapCommand,
                                                        kSynchronizeCommand, kPacketLayerCommand, kLinkLayerCommand,
                                                        kSplitLayerCommand};
            // Commands in the set have their check mark written in both states, so that it
            // disappears when the state is off. For the others it is touched only when it is on.
            if (u.checked || checkable.count(id))
                ui.SetCheck(u.checked);
        });
    };
    add(res::ID_TRACE_ZOOM_IN, [this] { OnZoom(true); });
    add(res::ID_TRACE_COUNT, [this] { OpenTraceCountDialog(); });
    add(res::ID_TRACE_ZOOM_OUT, [this] { OnZoom(false); });
    add(res::ID_TRACE_JUMP_FIRST, [this] { GoToRow(0); });
    // Without rows this asks for row -1, and GoToRow returns before using it.
    add(res::ID_TRACE_JUMP_LAST, [this] { GoToRow(ActiveRowCount() - 1); });
    add(res::ID_TRACE_JUMP_TRIGGER, [this] { OnTriggerLine(); });
    add(res::ID_TRACE_JUMP_LINE_TIME, [this] { OnJumpLineTime(); });
    const res::Id jumps[3] = {res::ID_TRACE_JUMP_MARKER_X, res::ID_TRACE_JUMP_MARKER_Y, res::ID_TRACE_JUMP_MARKER_Z};
    const res::Id actives[3] = {res::ID_TRACE_MARKER_X_ACTIVE, res::ID_TRACE_MARKER_Y_ACTIVE,
                                res::ID_TRACE_MARKER_Z_ACTIVE};
    // The index is captured by value, as the commands run long after the loop. 0, 1 and 2 are the
    // markers X, Y and Z, the numbers that OnJumpMarker turns into slots.
    for (int k = 0; k < 3; ++k) {
        add(jumps[k], [this, k] { OnJumpMarker(k); });
        add(actives[k], [this, k] { SetActiveMarker(k); });
    }
    add(res::ID_TRACE_TOGGLE_BOOKMARK, [this] { OnToggleBookmark(); });
    add(res::ID_TRACE_CLEAR_BOOKMARKS, [this] { OnClearBookmarks(); });
    add(res::ID_TRACE_NEXT_BOOKMARK, [this] { OnStepBookmark(true); });
    add(res::ID_TRACE_PREVIOUS_BOOKMARK, [this] { OnStepBookmark(false); });
    add(res::Id(kWrapCommand), [this] { OnWrap(); });
    add(res::ID_TRACE_NEXT_SPLIT, [this] { OnSplitCompletion(true); });
    add(res::Id(kPacketLayerCommand), [this] { OnLayerCommand(0); });
    add(res::Id(kSplitLayerCommand), [this] { OnLayerCommand(1); });
    add(res::Id(kLinkLayerCommand), [this] { OnLayerCommand(2); });
    add(res::Id(kSynchronizeCommand), [this] { OnSynchronizeViews(); });
    add(res::ID_TRACE_PREVIOUS_SPLIT, [this] { OnSplitCompletion(false); });
    // Never enabled; invoked nevertheless they say why.
    OnCommand(res::ID_TRACE_NEXT_EDGE, [this] {
        uikit::MessageBox("Search for next edge is only valid for paralell busses!", {}, uikit::MB_OK, window());
    });
    OnCommand(res::ID_TRACE_PREVIOUS_EDGE, [this] {
        uikit::MessageBox("Search for previous edge is only valid for paralell busses!", {}, uikit::MB_OK, window());
    });
    // These two do not go through add, so their handlers run although the commands are shown as
    // disabled.
    for (res::Id id : {res::ID_TRACE_NEXT_EDGE, res::ID_TRACE_PREVIOUS_EDGE})
        uikit::CommandTarget::OnUpdate(id, [](uikit::CmdUI& ui) { ui.Enable(false, "only for parallel buses"); });
    add(res::Id(34309), [this] { SetAbsTimeZero(0); });
    add(res::Id(34311), [this] {
        if (CSerialTraceDoc* doc = SerialDocument())
            SetAbsTimeZero(doc->GetTrace().GetTraceInfo().triggerIndex);
    });
    // The current row is turned into its packet first, because the zero is stored as a packet and
    // so keeps its meaning when the display or layer changes.
    add(res::Id(34312), [this] { SetAbsTimeZero(ActiveRowToPacket(ActiveCurrentRow())); });
    // Passes a special value instead of a packet; it goes the same way through the view, the
    // grid's source and the packet display.
    add(res::Id(34313), [this] { SetAbsTimeZero(serialview::kAbsTimeAsRecorded); });
}
