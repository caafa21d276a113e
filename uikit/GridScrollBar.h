#pragma once
// The kit grid's scroll bars. A grid of millions of rows moves its bar's
// value on every page while the thumb stays on the same pixels for
// thousands of pages; a value that leaves the bar's picture as it was
// painted (the thumb's rectangle and whether the value stands at an end)
// does not repaint it. Every other change repaints as in any scroll bar.

#include <QRect>
#include <QScrollBar>

namespace uikit {

class GridScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };
    Look CurrentLook() const;

    Look painted_;
    bool hasPainted_ = false;
};

} // namespace uikit
