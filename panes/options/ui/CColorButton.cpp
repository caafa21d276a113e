/*
 * Shows a colour as a label's background and lets a click replace it. Both the user's choice and a
 * colour set by code end in SetColor, which keeps the stored value, caption colour and palette in
 * step; only a choice also emits colorChosen.
 */
#include "panes/options/ui/CColorButton.h"

#include "panes/options/ViewOptionsStore.h"
#include "uikit/ColorRef.h"

#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPalette>

namespace {

// One responder is shared by all buttons; it is created on first use and stays empty until set.
CColorButton::ColorDialogResponder& ColourResponder()
{
    static CColorButton::ColorDialogResponder responder;
    return responder;
}

} // namespace

CColorButton::CColorButton(const QString& caption, QWidget* parent)
    : QLabel(caption, parent), color_(uikit::ColorToRef(QApplication::palette().color(QPalette::Base)))
{
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    setMinimumSize(48, 24);
    setCursor(Qt::PointingHandCursor);
    SetColor(color_);
}

void CColorButton::SetColorDialogResponder(ColorDialogResponder responder)
{
    ColourResponder() = std::move(responder);
}

void CColorButton::SetColor(std::uint32_t color)
{
    // The top byte is dropped, so GetColor gives 24 bits at most.
    color_ = color & 0xFFFFFF;
    whiteText_ = options::SwatchTextIsWhite(color_);
    QPalette p = palette();
    p.setColor(QPalette::Window, uikit::ColorFromRef(color_));
    // Read from the application's palette, because the label's own may still hold white from an
    // earlier dark colour.
    const QColor normalText = QApplication::palette().color(QPalette::WindowText);
    p.setColor(QPalette::WindowText, whiteText_ ? QColor(Qt::white) : normalText);
    setPalette(p);
    update();
}

void CColorButton::ChooseColor()
{
    std::optional<std::uint32_t> chosen;
    if (ColourResponder()) {
        chosen = ColourResponder()(*this);
    } else {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (c.isValid())
            chosen = uikit::ColorToRef(c);
    }
    // A cancelled dialog leaves the colour alone and sends no signal.
    if (!chosen)
        return;
    SetColor(*chosen);
    emit colorChosen();
}

void CColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the label abandons the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChooseColor();
    QLabel::mouseReleaseEvent(event);
}
