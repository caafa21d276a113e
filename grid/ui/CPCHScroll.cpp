#include "grid/ui/CPCHScroll.h"

#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"

#include <algorithm>

namespace grid {

CPCHScroll::CPCHScroll(CPacketCtrl* ctrl) : QScrollBar(Qt::Horizontal, ctrl), ctrl_(ctrl)
{
    connect(this, &QAbstractSlider::actionTriggered, this, &CPCHScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        ctrl_->SetFirstColumn(static_cast<int>(sliderPosition() * toGrid_));
        UpdateHorizontalBar();
    });
}

void CPCHScroll::OnAction(int action)
{
    if (updating_)
        return;
    CPCGridInfo& in = *ctrl_->Info();
    if (!ctrl_->GridWindow()->hasFocus())
        ctrl_->GridWindow()->setFocus();
    in.moveKind = CPacketCtrl::kMoveScrollBar;
    switch (action) {
    case SliderSingleStepSub: ctrl_->ScrollColumns(0); break;
    case SliderSingleStepAdd: ctrl_->ScrollColumns(1); break;
    case SliderPageStepSub: ctrl_->ScrollColumns(2); break;
    case SliderPageStepAdd: ctrl_->ScrollColumns(3); break;
    case SliderToMinimum: ctrl_->ScrollColumns(4); break;
    case SliderToMaximum: ctrl_->ScrollColumns(5); break;
    case SliderMove:
        if (in.horizontalTracking == 1)
            ctrl_->SetFirstColumn(static_cast<int>(sliderPosition() * toGrid_));
        in.moveKind = CPacketCtrl::kMoveKey;
        return;
    default: break;
    }
    in.moveKind = CPacketCtrl::kMoveKey;
    setSliderPosition(static_cast<int>(in.firstCol * toBar_));
}

void CPCHScroll::UpdateHorizontalBar()
{
    CPCGridInfo& in = *ctrl_->Info();
    updating_ = true;
    if (in.maxFirstCol != lastMax_) {
        lastMax_ = in.maxFirstCol;
        if (in.maxFirstCol > 1000) {
            setRange(0, 1000);
            setPageStep(1);
            toBar_ = 1000.0 / in.maxFirstCol;
            toGrid_ = in.maxFirstCol / 1000.0;
        } else {
            const int page = in.areaWidth / std::max(1, in.defaultColumnWidth);
            setRange(0, std::max(0, page + in.maxFirstCol - 1));
            setPageStep(std::max(1, page));
            toBar_ = toGrid_ = 1.0;
        }
    }
    if (!isSliderDown())
        setValue(static_cast<int>(in.firstCol * toBar_));
    updating_ = false;
}

} // namespace grid
