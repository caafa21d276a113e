/*
 * Offers colours through a popup menu and shows the current one as the button's icon. Default,
 * palette and custom choices all meet in ChooseColor, which updates the button before sending its
 * signal. SetColor alone stays silent, so a page can load a colour without appearing to make a
 * choice.
 */
#include "panes/options/ui/CColorPickerButton.h"

#include "uikit/ColorRef.h"

#include <QColorDialog>
#include <QMenu>
#include <QPixmap>

namespace {

// Four rows of ten.
constexpr std::uint32_t kPalette[40] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};

QIcon Swatch(std::uint32_t color)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(uikit::ColorFromRef(color));
    return QIcon(pixmap);
}

} // namespace

CColorPickerButton::CColorPickerButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    menu->addAction(tr("Default"), this, [this] { ChooseDefault(); });
    // c is captured by value, since each action needs its own colour after the loop has ended.
    for (std::uint32_t c : kPalette)
        menu->addAction(Swatch(c), QString(), this, [this, c] { ChooseColor(c); });
    menu->addAction(tr("Custom..."), this, [this] { ChooseCustom(); });
    setMenu(menu);
    SetColor(0);
}

void CColorPickerButton::SetColor(std::uint32_t color)
{
    // Only the low 24 bits are kept, for the icon as well as for GetColor.
    color_ = color & 0xFFFFFF;
    setIcon(Swatch(color_));
}

void CColorPickerButton::ChooseColor(std::uint32_t color)
{
    SetColor(color);
    emit colourChosen();
}

void CColorPickerButton::ChooseCustom()
{
    // The dialog opens on the current colour and returns an invalid one when cancelled, which
    // changes nothing.
    const QColor chosen = QColorDialog::getColor(uikit::ColorFromRef(color_), this);
    if (chosen.isValid())
        ChooseColor(uikit::ColorToRef(chosen));
}
