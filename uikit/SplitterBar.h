#pragma once
// A draggable bar between two sibling windows (left and right, or upper
// and lower). The owner places it from its own layout code with SetPanes;
// a drag moves the bar within its limits, the panes follow, and every
// completed drag emits dragFinished once.

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace uikit {

class CSplitterBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBorder = 1;   // B
    static constexpr int kFrame = 4;    // F

    // horizontal: a bar between an upper and a lower pane.
    CSplitterBar(QWidget* parent, bool horizontal);

    void SetPanes(QWidget* first, QWidget* second);
    int LowerLimit() const { return lower_; }
    int UpperLimit() const { return upper_; }
    bool IsDragging() const { return dragging_; }
    bool IsHorizontal() const { return horizontal_; }

signals:
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RecalcPanes();
    int AxisPos(const QPoint& parentPos) const { return horizontal_ ? parentPos.y() : parentPos.x(); }

    bool horizontal_;
    bool dragging_ = false;
    int lower_ = 0, upper_ = 0;
    QRect dragRect_;
    QPointer<QWidget> first_, second_;
};

} // namespace uikit
