#include "grid/ui/CPacketDragCtrl.h"

#include "grid/ui/CPCCellDropTarget.h"
#include "grid/ui/CPCGrid.h"
#include "grid/ui/CQbPCMaskedEdit.h"

namespace grid {

CPacketDragCtrl::CPacketDragCtrl(QWidget* parent) : CPacketCtrl(parent)
{
    maskedEdit_ = new CQbPCMaskedEdit(GridWindow());
    maskedEdit_->SetControl(this);
    maskedEdit_->setGeometry(-1, -1, 0, 0);
    maskedEdit_->hide();
    SetReplacementMaskedEdit(maskedEdit_);
}

void CPacketDragCtrl::EnableDropTarget(bool enable)
{
    QWidget* window = GridWindow();
    if (!window)
        return;
    if (enable && !dropTarget_) {
        dropTarget_ = new CPCCellDropTarget(this);
        window->installEventFilter(dropTarget_);
    } else if (!enable && dropTarget_) {
        window->removeEventFilter(dropTarget_);
        delete dropTarget_;
        dropTarget_ = nullptr;
    }
    window->setAcceptDrops(dropTarget_ != nullptr);
}

} // namespace grid
