#pragma once
// The exerciser window's command windows: the master and local push-pin
// frames, the VME interrupt push-pin frame or the PCI interrupt dialog, and
// the retrain dialog. They take their lines and answers through the frame,
// hide when closed and live as long as the frame.

#include "exerciser/pages/PageModel.h"
#include "exerciser/ui/ExerciserPaneOwner.h"

#include <QPointer>

#include <string>

class CExerciserFrame;
namespace exer::pages {
class CInterruptDlg;
class CPushPinFrame;
class CRetrainDlg;
}

class CExerciserFramePages : public exer::pages::IPageSink {
public:
    explicit CExerciserFramePages(CExerciserFrame& frame);
    ~CExerciserFramePages() override;

    void ShowMaster();
    void ShowMasterDma(int channel);
    void ShowLocal();
    void ShowInterrupts();
    void OnRetrain();
    void SetStatus(const ExerciserPaneStatus& status);

    exer::pages::CPushPinFrame* Master() const { return master_; }
    exer::pages::CPushPinFrame* Local() const { return local_; }
    exer::pages::CPushPinFrame* VmeInterrupts() const { return vmeInterrupts_; }
    exer::pages::CInterruptDlg* PciInterrupts() const { return pciInterrupts_; }

    // IPageSink
    void ExecuteCommandLine(const std::string& line) override;
    void SendStepCommand(std::uint32_t code, const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption, unsigned type) override;

private:
    exer::pages::CPushPinFrame* CreateMaster();
    exer::pages::CPushPinFrame* CreateLocal();
    void Shown();
    bool SmallMemory() const;

    CExerciserFrame& frame_;
    QPointer<exer::pages::CPushPinFrame> master_;
    QPointer<exer::pages::CPushPinFrame> local_;
    QPointer<exer::pages::CPushPinFrame> vmeInterrupts_;
    QPointer<exer::pages::CInterruptDlg> pciInterrupts_;
    QPointer<exer::pages::CRetrainDlg> retrain_;   // while open
    bool* gone_ = nullptr;                         // set when these windows go under an open dialog
    std::string retrainBus_ = "0", retrainDevice_ = "0", retrainFunction_ = "0";
    bool retrainSync_ = false;
};
