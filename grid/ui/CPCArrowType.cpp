#include "grid/ui/CPCArrowType.h"

#include "grid/CPCCell.h"
#include "grid/ui/PCSystem.h"

#include <QPainter>

namespace grid {

void CPCArrowType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, CPCCell* cell, int selected, int current)
{
    QRect label, value;
    DrawBorder(painter, rect, &label, &value, cell);
    DrawLabel(painter, label, 0, cell, selected, current);
    const std::uint32_t style = cell->GetCellTypeEx();
    const bool buttons = !(style & 0x40000) && (!(style & 0x200) || current);
    const QRect band = buttons ? value.adjusted(0, 0, -ButtonWidth() - 1, 0) : value;
    painter->fillRect(band, ToQColor(selected ? cell->GetHBackColor() : cell->GetBackColor()));
    if (band.width() > 3) {
        painter->setPen(QPen(ToQColor(cell->GetTextColor()), 1));
        const QPoint c = band.center();
        auto head = [&](int x, int dir) { // dir 1 right, -1 left
            painter->drawLine(x, c.y() - 3, x + 3 * dir, c.y());
            painter->drawLine(x + 3 * dir, c.y(), x, c.y() + 3);
        };
        auto vhead = [&](int y, int dir) { // dir 1 down, -1 up
            painter->drawLine(c.x() - 3, y, c.x(), y + 3 * dir);
            painter->drawLine(c.x(), y + 3 * dir, c.x() + 3, y);
        };
        if (style & 0x20) {
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            head(c.x(), -1);
        } else if (style & 0x40) {
            head(c.x() - 3, 1);
            head(c.x() + 1, 1);
        } else if (style & 0x80) {
            head(c.x() + 3, -1);
            head(c.x() - 1, -1);
        } else if (style & 0x20000) {
            vhead(c.y() - 2, 1);
            painter->drawLine(c.x() - 3, c.y() + 2, c.x() + 3, c.y() + 2);
        } else if (style & 0x100) {
            vhead(c.y() + 2, -1);
            painter->drawLine(c.x() - 3, c.y() - 2, c.x() + 3, c.y() - 2);
        } else if (style & 0x800) {
            vhead(c.y() - 5, 1);
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            vhead(c.y() + 1, 1);
        } else if (style & 0x400) {
            vhead(c.y() + 5, -1);
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            vhead(c.y() - 1, -1);
        } else if (style & 0x2000) {
            painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
            vhead(c.y(), 1);
        } else if (style & 0x1000) {
            painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
            vhead(c.y(), -1);
        } else if (style & 0x10000) {
            painter->drawLine(c.x() - 3, c.y() - 3, c.x() - 3, c.y() + 3);
            painter->drawLine(c.x() + 3, c.y() - 3, c.x() + 3, c.y() + 3);
        } else if (style & 0x8000) {
            painter->drawLine(c.x() - 3, c.y() - 3, c.x() - 3, c.y() + 3);
        } else if (style & 0x4000) {
            painter->drawLine(c.x() + 3, c.y() - 3, c.x() + 3, c.y() + 3);
        } else {
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            head(c.x(), 1);
        }
    }
    if (buttons)
        DrawButtons(painter, value, current);
}

} // namespace grid
