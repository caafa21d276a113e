#pragma once
// The packet grid's drawing window: lays out each row as lines of fields,
// draws the tree glyphs, bookmark and markers in the row margin, has the
// cell types draw the cells and turns keys, clicks and the wheel into moves
// of the control. Redraw hints become the window's pending update region;
// a paint draws only the cells that region touches. Qt's backing store does
// the double buffering.

#include <QRegion>
#include <QWidget>

#include <cstdint>

namespace grid {

class CPacketCtrl;

class CPCGrid : public QWidget {
    Q_OBJECT
public:
    explicit CPCGrid(CPacketCtrl* ctrl);

    void AddHint(int col1, std::int32_t row1, int col2, std::int32_t row2);
    void AddCellHint(int col, std::int32_t row) { AddHint(col, row, col, row); }
    bool IsHinted(int col, std::int32_t row) const;
    void ClearHints() { pending_ = QRegion(); }
    void UpdateAfterMove();
    // One paint pass over the cells that the region touches.
    void PaintCells(QPainter* painter, const QRegion& region);
    // Kept for callers; Qt double-buffers every window already.
    int SetDoubleBuffering(int mode)
    {
        doubleBuffering_ = mode;
        return 0;
    }
    int KeyRepeatCount() const { return keyRepeats_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void DrawGlyphs(QPainter* painter, std::int32_t row, int top, int lineHeight);
    void DrawContinuation(QPainter* painter, std::int32_t row, int top, int lineHeight);
    QRect RowRect(std::int32_t row) const;

    CPacketCtrl* ctrl_;
    QRegion pending_;
    QRect currentRect_;
    int doubleBuffering_ = 0;
    int keyRepeats_ = 0;
    bool buttonDown_ = false;
    bool cellCapture_ = false;
    bool focus_ = false;
};

} // namespace grid
