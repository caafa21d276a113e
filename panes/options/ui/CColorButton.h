#pragma once
// A colour swatch of the option pages: a label painted in its colour, the
// caption white on dark colours (bytes adding up to less than 144). A click
// opens the colour dialog (not preset) and takes the chosen colour.

#include <QLabel>

#include <cstdint>
#include <functional>
#include <optional>

class CColorButton : public QLabel {
    Q_OBJECT
public:
    explicit CColorButton(const QString& caption, QWidget* parent = nullptr);

    std::uint32_t GetColor() const { return color_; }
    void SetColor(std::uint32_t color);
    // Whether the caption is drawn in white.
    bool HasWhiteText() const { return whiteText_; }
    // What a click does.
    void ChooseColor();

    // Tests answer the colour dialog: the chosen colour (0x00BBGGRR) or none.
    using ColorDialogResponder = std::function<std::optional<std::uint32_t>(CColorButton&)>;
    static void SetColorDialogResponder(ColorDialogResponder responder);

signals:
    void colorChosen();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::uint32_t color_;
    bool whiteText_ = false;
};
