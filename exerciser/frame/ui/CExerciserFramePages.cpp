/*
 * Creates the exerciser's command windows when they are first needed, shows them and keeps them in
 * step with the exerciser. Commands registered on the frame open the windows; their sheets get
 * this object as sink, so the lines and step commands they produce return through it to the frame.
 * In the other direction, SetStatus turns each pane status into a record for the visible push-pin
 * windows and rebuilds the master window on a refresh. The retrain dialog differs: it runs modally
 * on the stack, and only its accepted values outlive it.
 */
#include "exerciser/frame/ui/CExerciserFramePages.h"

#include "appbase/FrameServices.h"
#include "comm/HwInfo.h"
#include "exerciser/ExerciserCmdDocument.h"
#include "exerciser/ExerciserDoc.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ExerciserFrameRules.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/pages/MasterPage.h"
#include "exerciser/pages/ui/CCommandSheet.h"
#include "exerciser/pages/ui/CInterruptDlg.h"
#include "exerciser/pages/ui/CPushPinFrame.h"
#include "exerciser/pages/ui/CRetrainDlg.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "uikit/MessageBox.h"
#include "uikit/ModalDialog.h"

using namespace exer::pages;

namespace {

exer::pages::PushPinRecord Record(const ExerciserPaneStatus& s) {
    PushPinRecord r;
    r.lastCommand = s.currentCommand;
    r.prev = s.previous;
    r.same = s.same;
    r.next = s.next;
    r.quit = s.quit;
    r.ready = s.ready;
    r.dma1 = s.dma1;
    r.dma2 = s.dma2;
    r.addressPrompt = s.newAddress;
    r.valuePrompt = s.newValue;
    r.addressText = s.addressText;
    r.valueText = s.valueText;
    return r;
}

// A window shown for the first time opens over the exerciser window's
// top left corner.
void ShowWindow(QWidget* w, QWidget* frame) {
    // The mark is kept on the widget itself, so a window that was moved and then hidden comes back
    // where it was left.
    if (!w->property("placed").toBool()) {
        w->setProperty("placed", true);
        w->move(frame->mapToGlobal(QPoint(40, 40)));
    }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

CExerciserFramePages::CExerciserFramePages(CExerciserFrame& frame) : frame_(frame) {}

CExerciserFramePages::~CExerciserFramePages() {
    // An open retrain dialog runs modally in OnRetrain's scope: cancel it and
    // take it off the frame, and tell OnRetrain that these windows are gone.
    if (retrain_) {
        retrain_->reject();
        retrain_->setParent(nullptr);
    }
    // Points at a local of OnRetrain, which is still on the stack because its modal loop has not
    // returned; null when no retrain dialog is open.
    if (gone_) *gone_ = true;
    // The sheets and the interrupt dialog hold this object as their sink, so they must go before
    // it does. A QPointer does not delete its target, and deleting a null one does nothing.
    delete master_.data();
    delete local_.data();
    delete vmeInterrupts_.data();
    delete pciInterrupts_.data();
}

bool CExerciserFramePages::SmallMemory() const { return frame_.Mode().variant == 5; }

// Reached only when a window has really come up: the callers return earlier if it was already
// showing. Without a document nothing is posted.
void CExerciserFramePages::Shown() {
    if (CExerciserDocument* d = frame_.Doc()) d->Core().PostCommandDone();
}

// The bus type, data width and memory choice enter the sheet here, so SetStatus calls this again
// on a refresh to bring them up to date.
CPushPinFrame* CExerciserFramePages::CreateMaster() {
    const exer::ExerciserMode mode = frame_.Mode();
    ExerciserStatus_T status;
    frame_.GetExerciserStatus(status);
    MasterSheetMode m;
    m.busType = mode.busType;
    m.host = mode.host;
    const HwInfo_T hw = appbase::FrameServices().GetHwInfo();
    m.allow8 = AllowEightByteData(exer::Le32At(status.state, kExerStateBusWidth), (hw.capabilityFlags & kHwCapBus64) != 0);
    m.smallMemory = mode.variant == 5;
    // Unlike the values in m, which are read once, this asks for the hardware info on each call.
    // It captures nothing, so the sheet can keep it after this method returns.
    const auto bus = [] {
        const HwInfo_T r = appbase::FrameServices().GetHwInfo();
        return MasterBus{r.busType, (r.capabilityFlags & kHwCapHostExerciser) != 0};
    };
    const std::string folder = appbase::FrameServices().GetDocumentsFolder(true);
    auto sheet = mode.IsVme() ? MakeVmeMasterSheet(folder) : MakeMasterSheet(m, bus, folder);
    // Must come before the move below, which gives the sheet away to the window.
    sheet->SetSink(this);
    auto* w = new CPushPinFrame(std::move(sheet), QStringLiteral("Exerciser Master Commands"), &frame_);
    return w;
}

CPushPinFrame* CExerciserFramePages::CreateLocal() {
    auto sheet = MakeLocalSheet(SmallMemory(), appbase::FrameServices().GetDocumentsFolder(true));
    sheet->SetSink(this);
    return new CPushPinFrame(std::move(sheet), QStringLiteral("Exerciser Local Commands"), &frame_);
}

// Leaves a window that is already visible as it is, without raising it; ShowMasterDma relies on
// knowing this.
void CExerciserFramePages::ShowMaster() {
    if (!master_) master_ = CreateMaster();
    if (master_->isVisible()) return;
    ShowWindow(master_, &frame_);
    Shown();
}

void CExerciserFramePages::ShowMasterDma(int channel) {
    // Noted before ShowMaster, which would make the window visible and hide the difference.
    // Afterwards master_ is set in either case, so the page and channel calls need no null check.
    const bool wasVisible = master_ && master_->isVisible();
    ShowMaster();
    master_->SetActivePage(4);
    master_->SelectDmaChannel(channel);
    if (wasVisible) master_->raise();
}

void CExerciserFramePages::ShowLocal() {
    if (!local_) {
        local_ = CreateLocal();
    } else {
        if (local_->isVisible()) return;
        // A new window gets this from CreateLocal; a kept one may date from another mode and is
        // told again.
        local_->SetBoardMemory(SmallMemory());
    }
    // In host mode the size comes from the memory target state: the first word enables it and the
    // word 12 bytes on holds the size. With enable 1 and size 0x100000 the window gets 0x100000;
    // with enable 0 it gets 0, whatever the size word says.
    if (frame_.Mode().host) {
        ExerciserStatus_T s;
        frame_.GetExerciserStatus(s);
        const bool on = exer::Le32At(s.state, kExerStateMemTarget) != 0;
        local_->SetMemorySize(on ? exer::Le32At(s.state, kExerStateMemTarget + 12) : 0);
    }
    if (local_->isVisible()) return;
    ShowWindow(local_, &frame_);
    Shown();
}

void CExerciserFramePages::ShowInterrupts() {
    if (frame_.Mode().IsVme()) {
        if (!vmeInterrupts_) {
            auto sheet = MakeInterruptVmeSheet();
            sheet->SetSink(this);
            vmeInterrupts_ =
                new CPushPinFrame(std::move(sheet), QStringLiteral("Exerciser Interrupt Commands"), &frame_);
        }
        if (vmeInterrupts_->isVisible()) return;
        ShowWindow(vmeInterrupts_, &frame_);
        Shown();
        return;
    }
    if (pciInterrupts_) return;   // one dialog while it exists
    pciInterrupts_ = new CInterruptDlg(
        this,
        [this] {
            // Reads the frame's status anew on every call, so the dialog is not tied to the state
            // at its opening.
            ExerciserStatus_T s;
            frame_.GetExerciserStatus(s);
            return s;
        },
        &frame_);
    ShowWindow(pciInterrupts_, &frame_);
    Shown();
}

void CExerciserFramePages::OnRetrain() {
    CRetrainDlg dialog(frame_.DialogParent());
    dialog.SetValues(QString::fromStdString(retrainBus_), QString::fromStdString(retrainDevice_),
                     QString::fromStdString(retrainFunction_), retrainSync_);
    // The modal loop keeps handling events, so the frame and this object can be destroyed before
    // RunModal returns. The destructor reports that through gone_; the flag is a local so that it
    // can still be tested when no member may be touched.
    bool gone = false;
    gone_ = &gone;
    retrain_ = &dialog;
    const int result = uikit::RunModal(dialog);
    if (gone) return;
    gone_ = nullptr;
    retrain_ = nullptr;
    if (result != QDialog::Accepted) return;
    // Stored only on OK, so a cancelled dialog leaves the earlier values for the next opening.
    retrainBus_ = dialog.Bus().toStdString();
    retrainDevice_ = dialog.Device().toStdString();
    retrainFunction_ = dialog.Function().toStdString();
    retrainSync_ = dialog.ExtendedSync();
    ExecuteCommandLine(exer::RetrainLine(retrainBus_, retrainDevice_, retrainFunction_, retrainSync_));
}

void CExerciserFramePages::SetStatus(const ExerciserPaneStatus& status) {
    const PushPinRecord record = Record(status);
    const bool host = frame_.Mode().host;
    if (master_ && status.refresh) {
        // Page, geometry and visibility must be read before the delete, because the replacement is
        // a new widget that knows none of them.
        const int active = master_->GetActiveIndex();
        const QRect rect = master_->geometry();
        const bool visible = master_->isVisible();
        delete master_.data();
        master_ = CreateMaster();
        master_->SetActivePage(active);
        // Without the mark, the next ShowWindow would take the new window for an unplaced one and
        // move it to the corner.
        master_->setProperty("placed", true);
        master_->setGeometry(rect);
        if (visible) master_->show();
    }
    // A hidden window is passed over and takes the first status that arrives after it is shown.
    if (master_ && master_->isVisible()) master_->SetStatus(record, host);
    if (local_) {
        if (status.refresh) local_->SetBoardMemory(SmallMemory());
        if (host) {
            // The host exerciser's local memory is the window the target command allocated.
            ExerciserStatus_T s;
            frame_.GetExerciserStatus(s);
            const bool on = exer::Le32At(s.state, kExerStateMemTarget) != 0;
            local_->SetMemorySize(on ? exer::Le32At(s.state, kExerStateMemTarget + 12) : 0);
        }
        if (local_->isVisible()) local_->SetStatus(record, host);
    }
    if (vmeInterrupts_ && vmeInterrupts_->isVisible()) vmeInterrupts_->SetStatus(record, host);
    if (pciInterrupts_) pciInterrupts_->EnableExecute(status.ready);
}

void CExerciserFramePages::ExecuteCommandLine(const std::string& line) { frame_.ExecuteCommandLine(line); }

void CExerciserFramePages::SendStepCommand(std::uint32_t code, const std::string& text) {
    frame_.SendStepCommand(code, text);
}

void CExerciserFramePages::ShowMessage(const std::string& text, const std::string& caption, unsigned type) {
    uikit::MessageBox(text, caption, type, &frame_);
}

// ---- The frame's commands that open the windows

void CExerciserFrame::SetupPageCommands() {
    // Comes before the handlers, which all go through pages_ when they run.
    pages_ = std::make_unique<CExerciserFramePages>(*this);
    OnCommand(exer::cmd::kMaster, [this] { pages_->ShowMaster(); });
    OnCommand(exer::cmd::kLocal, [this] { pages_->ShowLocal(); });
    OnCommand(exer::cmd::kInterrupts, [this] { pages_->ShowInterrupts(); });
    OnCommand(exer::cmd::kRetrain, [this] {
        // Outside host mode the command opens no dialog and runs no line.
        if (Mode().host) pages_->OnRetrain();
    });
}
