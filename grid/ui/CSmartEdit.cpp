#include "grid/ui/CSmartEdit.h"

#include "grid/ui/CLinkSlider.h"

#include <QKeyEvent>

namespace grid {

CSmartEdit::CSmartEdit(QWidget* parent) : QLineEdit(parent) {}

bool CSmartEdit::AttachSlider(QWidget* dialog, const QString& objectName)
{
    auto* slider = dialog ? dialog->findChild<CLinkSlider*>(objectName) : nullptr;
    if (!slider) return false;
    AttachSlider(slider);
    return true;
}

void CSmartEdit::AttachSlider(CLinkSlider* slider)
{
    slider_ = slider;
    if (slider) {
        slider->LinkEdit(this);
        ApplySliderRange();
    }
}

void CSmartEdit::ApplySliderRange()
{
    if (!slider_) return;
    slider_->SetRange(value_.SliderMinimum(), value_.SliderMaximum());
    slider_->setTickInterval(value_.TickFrequency());
    if (value_.TickFrequency() > 0) slider_->setTickPosition(QSlider::TicksBelow);
}

void CSmartEdit::SetRange(int minimum, int maximum, int ticks)
{
    value_.SetRange(minimum, maximum, ticks);
    ApplySliderRange();
}

void CSmartEdit::SetSliderRange(int minimum, int maximum, int ticks, int sliderMaximum)
{
    value_.SetSliderRange(minimum, maximum, ticks, sliderMaximum);
    ApplySliderRange();
}

bool CSmartEdit::SetValue(int value)
{
    std::string text;
    if (!value_.SetValue(value, &text)) return false;
    setText(QString::fromStdString(text));
    Commit();
    return true;
}

void CSmartEdit::SliderMoved(int position)
{
    std::string text;
    if (value_.SliderMoved(position, &text)) setText(QString::fromStdString(text));
}

void CSmartEdit::Commit()
{
    if (!slider_) return;
    std::string rewritten;
    bool bounded = false;
    const int position = value_.TextCommitted(text().toStdString(), &rewritten, &bounded);
    slider_->SetPos(position);
    if (bounded) setText(QString::fromStdString(rewritten));
}

void CSmartEdit::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    if (typed.size() == 1 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = typed.at(0);
        const char ch = c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '#';
        if (!value_.CharPasses(ch)) return;   // dropped without a sound
    }
    QLineEdit::keyPressEvent(event);
}

void CSmartEdit::focusOutEvent(QFocusEvent* event)
{
    Commit();
    QLineEdit::focusOutEvent(event);
}

} // namespace grid
