/*
 * Links a vertical slider with the first visible row of the packet grid, in both directions.
 * OnAction and the release handler turn slider actions into ScrollRows or SetFirstRow calls,
 * scaled by toGrid_. UpdateVerticalBar goes the other way and places the thumb from firstRow,
 * scaled by toBar_. Range and factors are recomputed when the layout flag, maxFirstRow or the
 * tracking mode has changed.
 */
#include "grid/ui/CPCVScroll.h"

#include "grid/ui/CPCGrid.h"
#include "grid/ui/CPacketCtrl.h"

#include <algorithm>

namespace grid {

CPCVScroll::CPCVScroll(CPacketCtrl* ctrl) : QScrollBar(Qt::Vertical, ctrl), ctrl_(ctrl)
{
    connect(this, &QAbstractSlider::actionTriggered, this, &CPCVScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        CPCGridInfo& in = *ctrl_->Info();
        if (in.verticalTracking == 2)
            return;
        // ApplyMove has no case for this kind, so scrolling by the bar leaves the selection alone;
        // kMoveKey is put back for the next move.
        in.moveKind = CPacketCtrl::kMoveScrollBar;
        ctrl_->SetFirstRow(static_cast<std::int32_t>(sliderPosition() * toGrid_));
        in.moveKind = CPacketCtrl::kMoveKey;
        UpdateVerticalBar();
    });
}

void CPCVScroll::OnAction(int action)
{
    if (updating_)
        return;
    CPCGridInfo& in = *ctrl_->Info();
    if (!ctrl_->GridWindow()->hasFocus())
        ctrl_->GridWindow()->setFocus();
    in.moveKind = CPacketCtrl::kMoveScrollBar;
    switch (action) {
    case SliderSingleStepSub: ctrl_->ScrollRows(0); break;
    case SliderSingleStepAdd: ctrl_->ScrollRows(1); break;
    case SliderPageStepSub: ctrl_->ScrollRows(2); break;
    case SliderPageStepAdd: ctrl_->ScrollRows(3); break;
    case SliderToMinimum: ctrl_->ScrollRows(4); break;
    case SliderToMaximum: ctrl_->ScrollRows(5); break;
    case SliderMove:
        trackPosition_ = static_cast<int>(sliderPosition() * toGrid_);
        if (in.verticalTracking == 1)
            ctrl_->SetFirstRow(trackPosition_);
        in.moveKind = CPacketCtrl::kMoveKey;
        return;
    default: break;
    }
    in.moveKind = CPacketCtrl::kMoveKey;
    // The bar shows where the grid went, not where the slider would step.
    const int position = in.verticalTracking == 2 ? 1 : static_cast<int>(in.firstRow * toBar_);
    setSliderPosition(position);
}

void CPCVScroll::UpdateVerticalBar()
{
    CPCGridInfo& in = *ctrl_->Info();
    updating_ = true;
    if (in.layoutChanged || in.maxFirstRow != lastMax_ || in.verticalTracking != lastTracking_) {
        in.layoutChanged = 0;
        lastMax_ = in.maxFirstRow;
        lastTracking_ = in.verticalTracking;
        if (in.verticalTracking == 2) {
            setRange(0, 2);
            setPageStep(1);
            toBar_ = toGrid_ = 1.0;
        } else if (in.maxFirstRow > 1000) {
            setRange(0, 1000);
            setPageStep(1);
            // With maxFirstRow 5000, toBar_ is 0.2 and toGrid_ is 5: row 1503 shows at 300, and a
            // thumb dropped at 300 gives row 1500.
            toBar_ = 1000.0 / in.maxFirstRow;
            toGrid_ = in.maxFirstRow / 1000.0;
        } else {
            // The height divides the area below, so zero is replaced first, and in the shared
            // info.
            if (in.DefaultLineHeight() <= 0)
                in.SetDefaultLineHeight(1);
            setRange(0, in.maxFirstRow);
            setPageStep(std::min<int>(in.maxFirstRow, in.areaHeight / in.DefaultLineHeight()));
            toBar_ = toGrid_ = 1.0;
        }
    }
    // A thumb held by the user is left where it is.
    if (!isSliderDown())
        setValue(in.verticalTracking == 2 ? 1 : static_cast<int>(in.firstRow * toBar_));
    updating_ = false;
}

} // namespace grid
