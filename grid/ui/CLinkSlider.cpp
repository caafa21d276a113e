#include "grid/ui/CLinkSlider.h"

#include "grid/ui/CSmartEdit.h"

namespace grid {

CLinkSlider::CLinkSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    connect(this, &QAbstractSlider::actionTriggered, this, &CLinkSlider::OnAction);
}

void CLinkSlider::SetPos(int position)
{
    const QSignalBlocker block(this);
    setValue(position);
}

void CLinkSlider::SetRange(int minimum, int maximum) { setRange(minimum, maximum); }

void CLinkSlider::OnAction(int action)
{
    if (!edit_ || action == QAbstractSlider::SliderNoAction) return;
    // The position the action leads to (the value follows it afterwards).
    edit_->SliderMoved(sliderPosition());
}

} // namespace grid
