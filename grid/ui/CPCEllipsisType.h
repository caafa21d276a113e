#pragma once
// A button with three dots at the right of the value band: pressing and
// releasing it on the button reports 100; releasing outside reports nothing.
// Enter reports 100 too.

#include "grid/ui/CPCCellType.h"

namespace grid {

class CPCEllipsisType : public CPCCellType {
public:
    QString GetName() const override { return QStringLiteral("Ellipsis Text"); }
    int GetBestWidth(QPainter* painter, CPCCell* cell) override;
    bool GetEditArea(QRect* rect) override;
    int OnLClicked(int col, std::int32_t row, int down, const QRect& rect, const QPoint& point) override;
    int OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point) override { return 1; }
    int OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers) override;
    int OnMouseMove(int col, std::int32_t row, const QPoint& point, Qt::MouseButtons buttons) override;
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current) override;

    static QRect Button(const QRect& value);

private:
    bool pressed_ = false;
    QRect buttonRect_;
    int col_ = -1;
    std::int32_t row_ = -1;
};

} // namespace grid
