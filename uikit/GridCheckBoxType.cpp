/*
 * Draws a cell as a small box with a caption beside it and flips the cell's number between 0 and
 * 1. Painting and clicking share BoxRect, so the area that reacts is the square that is drawn.
 */
#include "uikit/GridCheckBoxType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QPainter>

namespace uikit {

QRect GridCheckBoxType::BoxRect(const QRect& cell)
{
    // Three pixels stay free above and below, up to a side of 12: a cell 16 high gets a box of 10,
    // one 30 high a box of 12.
    const int side = std::min(cell.height() - 6, 12);
    return QRect(cell.left() + 3, cell.top() + (cell.height() - side) / 2, side, side);
}

void GridCheckBoxType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    const QRect box = BoxRect(rect);
    GridCell caption = *cell;
    caption.SetText(cell->GetLabelText());
    DrawPlain(painter, rect, &caption, selected, rect.adjusted(box.width() + 6, 0, 0, 0));
    if (box.width() < 6)
        return;
    painter->setPen(QColor(0, 0, 0));
    painter->setBrush(cell->GetReadOnly() ? QColor(224, 224, 224) : QColor(255, 255, 255));
    painter->drawRect(box);
    if (cell->GetNumber() > 0) {
        painter->drawLine(box.topLeft() + QPoint(2, 2), box.bottomRight() - QPoint(2, 2));
        painter->drawLine(QPoint(box.left() + 2, box.bottom() - 2), QPoint(box.right() - 2, box.top() + 2));
    }
}

void GridCheckBoxType::Toggle(int col, std::int32_t row)
{
    GridCell cell;
    Grid()->GetCell(col, row, &cell);
    if (cell.GetReadOnly())
        return;
    GridCell value;
    const int next = cell.GetNumber() > 0 ? 0 : 1;
    value.SetNumber(next);
    // The value is stored before the grid is told, so a handler that reads the cell finds the new
    // state.
    Grid()->SetCell(col, row, value);
    NotifyGrid(col, row, kNotifyChanged, next);
    Grid()->RedrawCell(col, row);
}

bool GridCheckBoxType::OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point)
{
    if (!down || !BoxRect(rect).contains(point))
        return false;
    Toggle(col, row);
    return true;
}

bool GridCheckBoxType::OnCharDown(int col, std::int32_t row, QChar* character)
{
    if (*character != QLatin1Char(' '))
        return false;
    Toggle(col, row);
    return true;
}

} // namespace uikit
