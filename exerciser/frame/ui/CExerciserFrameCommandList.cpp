// The exerciser frame's command list executer and target dialogs: "Command
// &Executer..." shows the executer (created once, kept while the window
// lives), "&Target..." opens the target dialog of the exerciser's mode and
// turns what it returns into "bar" and "target" lines. After every status
// change the executer's Execute and Quit follow the exerciser, and a
// configuration change lays an open target dialog out again.

#include "exerciser/commandlist/TargetRules.h"
#include "exerciser/commandlist/ui/CCommandExecuterDlg.h"
#include "exerciser/commandlist/ui/CTargetDlg.h"
#include "exerciser/commandlist/ui/CTargetE2Dlg.h"
#include "exerciser/commandlist/ui/CTargetHostExerDlg.h"
#include "exerciser/frame/ExerciserCommandIds.h"
#include "exerciser/frame/ui/CExerciserFrame.h"
#include "exerciser/ui/CExerciserDocument.h"
#include "uikit/ModalDialog.h"

#include <array>

#include <QCheckBox>
#include <QPointer>
#include <QComboBox>
#include <QLineEdit>

using namespace exer;

namespace {

std::uint32_t StateU32(const ExerciserStatus_T& s, std::size_t at) { return Le32At(s.state, at); }
std::uint64_t StateU64(const ExerciserStatus_T& s, std::size_t at) { return Le64At(s.state, at); }
QString HexOf(std::uint64_t v) { return QString::fromStdString(cmdlist::BarHex(v)); }
std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

} // namespace

CCommandExecuterDlg* CExerciserFrame::CommandExecuter() const { return executer_; }
CTargetDlg* CExerciserFrame::OpenTargetDialog() const { return targetDlg_; }
CTargetE2Dlg* CExerciserFrame::OpenTargetE2Dialog() const { return targetE2Dlg_; }
CTargetHostExerDlg* CExerciserFrame::OpenTargetHostDialog() const { return targetHostDlg_; }

void CExerciserFrame::CloseTargetDialogs() {
    // An open target dialog runs modally inside OnTarget and lives on its
    // stack: cancel it and take it off this frame, so that the frame going
    // does not delete it; OnTarget then returns without touching the frame.
    const std::array<QDialog*, 3> open{targetDlg_.data(), targetE2Dlg_.data(), targetHostDlg_.data()};
    for (QDialog* dialog : open)
        if (dialog) {
            dialog->reject();
            dialog->setParent(nullptr);
        }
    targetDlg_ = nullptr;
    targetE2Dlg_ = nullptr;
    targetHostDlg_ = nullptr;
}

void CExerciserFrame::SetupCommandListCommands() {
    OnCommand(cmd::kTarget, [this] { OnTarget(); });
    OnCommand(cmd::kCommandExecuter, [this] { OnCommandExecuter(); });
}

void CExerciserFrame::CreateCommandExecuter(bool show) {
    CExerciserDocument* doc = Doc();
    executer_ = new CCommandExecuterDlg(doc ? &doc->Core() : nullptr, this);
    executer_->setWindowFlag(Qt::Tool, true);
    if (show) executer_->show();
}

void CExerciserFrame::DestroyCommandExecuter() {
    delete executer_.data();
    executer_ = nullptr;
}

void CExerciserFrame::OnCommandExecuter() {
    if (!executer_) CreateCommandExecuter(true);
    else if (!executer_->isVisible()) executer_->show();
    else return;
    executer_->raise();
    if (CExerciserDocument* doc = Doc()) doc->Core().PostCommandDone();
}

void CExerciserFrame::UpdateCommandListWindows(const ExerciserPaneStatus& status) {
    if (executer_) {
        if (status.refresh && executer_->Bus() != CCommandExecuterDlg::CurrentBus()) {
            // A new bus changes the columns and choices: the executer starts
            // again with one default row where the old one stood. A
            // configuration change that leaves the list's bus as it was
            // (the slot's bus width, say) keeps the rows.
            const QRect rect = executer_->geometry();
            const bool visible = executer_->isVisible();
            DestroyCommandExecuter();
            CreateCommandExecuter(false);
            executer_->setGeometry(rect);
            if (visible) executer_->show();
        }
        const bool list = status.currentCommand == 551 || status.currentCommand == 552;
        executer_->EnableRunButtons(status.ready, list && status.quit);
    }
    if (status.refresh) {
        if (targetDlg_) targetDlg_->Relayout(Mode().busType);
        if (targetE2Dlg_) targetE2Dlg_->reject();
    }
}

void CExerciserFrame::OnTarget() {
    ExerciserStatus_T s;
    GetExerciserStatus(s);
    const ExerciserMode mode = Mode();
    const QPointer<CExerciserFrame> alive(this);   // the frame may go while a dialog is open
    const std::size_t mem = kExerStateMemTarget, io = kExerStateIoTarget;
    if (mode.IsE2()) {
        std::array<cmdlist::BarEntry, 6> bars{};
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const std::size_t at = kExerStateBars + 20 * i;
            bars[i] = {StateU32(s, at), StateU64(s, at + 4), StateU64(s, at + 12)};
        }
        // A kind off the table ends the list as kind 0 does.
        for (std::size_t i = 0; i < bars.size(); ++i)
            if (bars[i].kind > 5) {
                for (std::size_t k = i; k < bars.size(); ++k) bars[k].kind = 0;
                break;
            }
        CTargetE2Dlg dialog(DialogParent());
        targetE2Dlg_ = &dialog;
        dialog.MemoryEnable()->setChecked(StateU32(s, mem) != 0);
        dialog.IoEnable()->setChecked(StateU32(s, io) != 0);
        dialog.SetBars(bars);
        const int result = uikit::RunModal(dialog);
        if (!alive) return;
        targetE2Dlg_ = nullptr;
        if (result != QDialog::Accepted) return;
        for (const std::string& line :
             cmdlist::BarLines(dialog.Bars(), dialog.MemoryEnable()->isChecked(), dialog.IoEnable()->isChecked()))
            ExecuteCommandLine(line);
        return;
    }
    if (mode.host) {
        CTargetHostExerDlg dialog(DialogParent());
        targetHostDlg_ = &dialog;
        dialog.SetData(StateU32(s, mem) != 0, cmdlist::HostSizeIndex(StateU32(s, mem + 12)));
        const int result = uikit::RunModal(dialog);
        if (!alive) return;
        targetHostDlg_ = nullptr;
        if (result != QDialog::Accepted) return;
        ExecuteCommandLine(
            cmdlist::HostTargetLine(dialog.MemoryEnable()->isChecked(), dialog.SizeList()->currentIndex()));
        return;
    }
    CTargetDlg dialog(mode.busType, mode.variant, DialogParent());
    targetDlg_ = &dialog;
    if (mode.busType == 2) {
        const std::size_t v = kExerStateVmeTarget;
        dialog.MemoryEnable()->setChecked(StateU32(s, v) != 0);
        dialog.MemoryStart()->setText(HexOf(StateU64(s, v + 4)));
        dialog.SizeList()->setCurrentIndex(cmdlist::VmeSizeIndex(StateU32(s, v + 12)));
        for (int i = 0; i < 4; ++i) dialog.Space(i)->setChecked(StateU32(s, v + 16 + 4 * static_cast<std::size_t>(i)) != 0);
    } else {
        dialog.MemoryEnable()->setChecked(StateU32(s, mem) != 0);
        dialog.IoEnable()->setChecked(StateU32(s, io) != 0);
        dialog.MemoryStart()->setText(HexOf(StateU64(s, mem + 4)));
        dialog.IoStart()->setText(HexOf(StateU64(s, io + 4)));
        dialog.ShadowStart()->setText(HexOf(StateU64(s, io + 20)));
    }
    dialog.ApplyRules();
    const int result = uikit::RunModal(dialog);
    if (!alive) return;
    targetDlg_ = nullptr;
    if (result != QDialog::Accepted) return;
    if (mode.busType == 2) {
        ExecuteCommandLine(cmdlist::VmeTargetLine(dialog.MemoryEnable()->isChecked(), Text(dialog.MemoryStart()),
                                                  Text(dialog.MemoryEnd()), dialog.Spaces()));
        return;
    }
    for (const std::string& line :
         cmdlist::PciTargetLines(mode.busType, dialog.MemoryEnable()->isChecked(), Text(dialog.MemoryStart()),
                                 Text(dialog.ShadowStart()), dialog.IoEnable()->isChecked(), Text(dialog.IoStart())))
        ExecuteCommandLine(line);
}
