#include "grid/ui/CPacketDragCtrl.h"

#include "grid/ui/CPCCellDropTarget.h"
#include "grid/ui/CPCGrid.h"

namespace grid {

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
