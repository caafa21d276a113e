#include "uikit/GridEllipsisType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace uikit {

QRect GridEllipsisType::ButtonRect(const QRect& cell)
{
    const int width = std::min(ButtonWidth(), std::max(cell.width() - 1, 0));
    return QRect(cell.right() - width + 1, cell.top(), width, cell.height());
}

void GridEllipsisType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    const QRect button = ButtonRect(rect);
    DrawPlain(painter, rect, cell, selected, rect.adjusted(0, 0, -button.width(), 0));
    const QRect face = button.adjusted(0, 0, -1, -1);
    const bool pressed = col == col_ && row == row_;
    painter->fillRect(face, QApplication::palette().color(pressed ? QPalette::Mid : QPalette::Button));
    painter->setPen(QApplication::palette().color(QPalette::Dark));
    painter->drawRect(face.adjusted(0, 0, -1, -1));
    const int y = face.top() + face.height() * 3 / 4 - 1;
    const int x = face.center().x();
    for (int dx : {-3, 0, 3})
        painter->fillRect(QRect(x + dx, y, 2, 2), QColor(0, 0, 0));
}

QSize GridEllipsisType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    QSize size = GridCellType::GetBestSize(metrics, cell);
    size.rwidth() += ButtonWidth();
    return size;
}

bool GridEllipsisType::OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point)
{
    const bool onButton = ButtonRect(rect).contains(point);
    if (down) {
        if (!onButton) {
            col_ = -1;
            row_ = -1;
            return false;
        }
        col_ = col;
        row_ = row;
        if (Grid())
            Grid()->RedrawCell(col, row);
        return true;
    }
    if (col_ < 0)
        return false;
    const int pressedCol = col_;
    const std::int32_t pressedRow = row_;
    col_ = -1;
    row_ = -1;
    if (Grid())
        Grid()->RedrawCell(pressedCol, pressedRow);
    // Released off the button pressed: nothing.
    if (col != pressedCol || row != pressedRow || !onButton)
        return false;
    NotifyGrid(col, row, kNotifyButton);
    return true;
}

bool GridEllipsisType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (*key != Qt::Key_Return && *key != Qt::Key_Enter)
        return false;
    NotifyGrid(col, row, kNotifyButton);
    return true;
}

} // namespace uikit
