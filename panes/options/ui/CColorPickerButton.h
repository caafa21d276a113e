#pragma once
// A colour picker button: a swatch of the colour; its menu offers "Default"
// (the default colour), a palette of 40 colours and "Custom..." (the colour
// dialog). Colours are 0x00BBGGRR.

#include <QToolButton>

#include <cstdint>

class CColorPickerButton : public QToolButton {
    Q_OBJECT
public:
    explicit CColorPickerButton(QWidget* parent = nullptr);

    void SetDefaultColor(std::uint32_t color) { default_ = color; }
    std::uint32_t GetDefaultColor() const { return default_; }
    void SetColor(std::uint32_t color);
    std::uint32_t GetColor() const { return color_; }
    // What a choice in the menu does: the colour becomes the button's and
    // colourChosen is sent.
    void ChooseColor(std::uint32_t color);
    void ChooseDefault() { ChooseColor(default_); }

signals:
    void colourChosen();

private:
    void ChooseCustom();

    std::uint32_t default_ = 0;
    std::uint32_t color_ = 0;
};
