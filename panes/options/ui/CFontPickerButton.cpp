/*
 * Keeps one font, shows it on an optional label and lets a click replace it. ShowFontDialog gets a
 * font from the dialog or from a responder shared by all buttons, fits it to the button's limits,
 * and passes it to SetFontInfo before it emits fontChosen.
 */
#include "panes/options/ui/CFontPickerButton.h"

#include "appbase/ui/OptionFont.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

CFontPickerButton::CFontPickerButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, [this] { ShowFontDialog(); });
}

QFont CFontPickerButton::ToQFont(const appbase::FontInfo& font)
{
    return appbase::ToQFont(font);
}

// Stores the font even without a label. Size 10 and face Courier give "10 pt, Courier".
void CFontPickerButton::SetFontInfo(const appbase::FontInfo& font)
{
    font_ = font;
    if (buddy_) {
        buddy_->setText(QStringLiteral("%1 pt, %2").arg(font.pointSize).arg(QString::fromStdString(font.face)));
        buddy_->setFont(ToQFont(font));
    }
}

// Changes the label only; font_ stays as it was.
bool CFontPickerButton::SetSampleFont(const appbase::FontInfo& font)
{
    if (!buddy_)
        return false;
    buddy_->setText(fixedPitch_ ? QStringLiteral("%1 pt, %2").arg(font.pointSize).arg(QString::fromStdString(font.face))
                                : QString::fromStdString(font.face));
    buddy_->setFont(ToQFont(font));
    return true;
}

namespace {

// A static inside the function is built at first use, so it is ready however early a responder is
// set.
CFontPickerButton::FontDialogResponder& FontResponder()
{
    static CFontPickerButton::FontDialogResponder responder;
    return responder;
}

} // namespace

void CFontPickerButton::SetFontDialogResponder(FontDialogResponder responder)
{
    FontResponder() = std::move(responder);
}

// Keeps the standard sizes from 7 to 20, the same bounds to which ShowFontDialog clamps.
QList<int> CFontPickerButton::OfferedSizes() const
{
    QList<int> sizes = QFontDatabase::standardSizes();
    if (!unlimitedSize_)
        sizes.removeIf([](int size) { return size < 7 || size > 20; });
    return sizes;
}

void CFontPickerButton::ShowFontDialog()
{
    std::optional<QFont> picked;
    if (FontResponder()) {
        picked = FontResponder()(*this, ToQFont(font_));
    } else {
        // Fixed-pitch fonts only, else scalable fonts only; no effects.
        QFontDialog dialog(this);
        // The search for group boxes below needs Qt's own dialog, as a native one has no such
        // child widgets.
        dialog.setOption(QFontDialog::DontUseNativeDialog, true);
        dialog.setOption(QFontDialog::MonospacedFonts, fixedPitch_);
        dialog.setOption(QFontDialog::ScalableFonts, !fixedPitch_);
        dialog.setCurrentFont(ToQFont(font_));   // after the options: the list follows them
        for (QGroupBox* group : dialog.findChildren<QGroupBox*>())
            if (!group->findChildren<QCheckBox*>().isEmpty())
                group->hide();   // strike-out and underline
        if (dialog.exec() == QDialog::Accepted)
            picked = dialog.selectedFont();
    }
    // A cancelled dialog changes nothing and emits nothing; without a label even an accepted font
    // is dropped.
    if (!picked || !buddy_)
        return;
    const QFont chosen = *picked;
    appbase::FontInfo font;
    font.face = chosen.family().toStdString();
    // pointSize is -1 for a font sized in pixels, which becomes 10. With the limit on, 36 then
    // becomes 20 and 5 becomes 7.
    int points = chosen.pointSize() > 0 ? chosen.pointSize() : 10;
    if (!unlimitedSize_)
        points = std::clamp(points, 7, 20);
    font.pointSize = points;
    // Only two weights are kept, so a semi-bold font is stored as 700.
    font.weight = chosen.bold() ? 700 : 400;
    font.italic = chosen.italic();
    font.fixedPitch = fixedPitch_;
    SetFontInfo(font);
    // Sent after font_ is set, so a slot can read the new font through GetFontInfo.
    emit fontChosen();
}
