#include "grid/ui/CPacketDetailsHistoryCtrl.h"

namespace grid {

CPacketDetailsHistoryCtrl::CPacketDetailsHistoryCtrl(QWidget* parent, int maxLines) : CHistoryCtrl(parent, maxLines) {}

void CPacketDetailsHistoryCtrl::resizeEvent(QResizeEvent* event)
{
    CHistoryCtrl::resizeEvent(event);
    emit resized();
}

} // namespace grid
