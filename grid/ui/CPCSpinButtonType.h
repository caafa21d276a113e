#pragma once
// Up and down buttons at the right of the value band. They report 16 (up)
// and 17 (down); Ctrl+Up and Ctrl+Down do the same. With style bit 0x200
// the buttons show only on the current cell.

#include "grid/ui/CPCCellType.h"

namespace grid {

class CPCSpinButtonType : public CPCCellType {
public:
    QString GetName() const override { return QStringLiteral("Spin Button"); }
    int GetBestWidth(QPainter* painter, CPCCell* cell) override;
    bool GetEditArea(QRect* rect) override;
    int OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) override;
    int OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons) override;
    int OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current) override;

    int PressedButton() const { return pressed_; }

protected:
    // Draws the two buttons in the strip at the value band's right.
    void DrawButtons(QPainter* painter, const QRect& value, int current);
    static QRect Strip(const QRect& value);

private:
    int pressed_ = 0; // 0 none, 1 up, 2 down
    bool showPressed_ = false;
    QRect buttonRect_;
    int col_ = -1;
    std::int32_t row_ = -1;
};

} // namespace grid
