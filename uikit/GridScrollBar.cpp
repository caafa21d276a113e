#include "uikit/GridScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace uikit {

GridScrollBar::GridScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

GridScrollBar::Look GridScrollBar::CurrentLook() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    look.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    look.atMinimum = value() == minimum();
    look.atMaximum = value() == maximum();
    return look;
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // A bar that fades in on changes (a transient style) is left to Qt, and
    // so is a thumb being dragged.
    if (change == SliderValueChange && hasPainted_ && !isSliderDown() &&
        !style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this) && CurrentLook() == painted_)
        return;
    QScrollBar::sliderChange(change);
}

void GridScrollBar::paintEvent(QPaintEvent* event)
{
    painted_ = CurrentLook();
    hasPainted_ = true;
    QScrollBar::paintEvent(event);
}

} // namespace uikit
