#pragma once
// A font button with a sample label: a click opens a font dialog restricted
// to fixed-pitch fonts (or scalable ones) of 7 to 20 points unless the size
// is unlimited; the sample shows the chosen font.

#include "appbase/FrameServices.h"

#include <QPushButton>

#include <functional>
#include <optional>

class QLabel;

class CFontPickerButton : public QPushButton {
    Q_OBJECT
public:
    CFontPickerButton(const QString& text, QWidget* parent = nullptr);

    void SetBuddy(QLabel* sample) { buddy_ = sample; }
    QLabel* Buddy() const { return buddy_; }
    void SetFixedPitchOnly(bool on) { fixedPitch_ = on; }
    void SetUnlimitedSize(bool on) { unlimitedSize_ = on; }
    // The button's font: the buddy shows "%d pt, %s" and takes the font.
    void SetFontInfo(const appbase::FontInfo& font);
    const appbase::FontInfo& GetFontInfo() const { return font_; }
    // The sample "%d pt, %s" with fixed pitch, else the face alone; false without a buddy.
    bool SetSampleFont(const appbase::FontInfo& font);
    void ShowFontDialog();
    // Gives the button the font and writes the sample by the fixed-pitch rule.
    void SetFontWithSample(const appbase::FontInfo& font)
    {
        font_ = font;
        SetSampleFont(font);
    }
    bool IsFixedPitchOnly() const { return fixedPitch_; }
    bool IsUnlimitedSize() const { return unlimitedSize_; }
    // The point sizes the dialog offers: 7 to 20 unless unlimited.
    QList<int> OfferedSizes() const;

    // Tests answer the font dialog: given the button and the font it starts
    // from, the chosen font or none (cancelled). Empty: the real dialog.
    using FontDialogResponder = std::function<std::optional<QFont>(CFontPickerButton&, const QFont&)>;
    static void SetFontDialogResponder(FontDialogResponder responder);

    static QFont ToQFont(const appbase::FontInfo& font);

signals:
    void fontChosen();

private:
    QLabel* buddy_ = nullptr;
    bool fixedPitch_ = false;
    bool unlimitedSize_ = false;
    appbase::FontInfo font_;
};
