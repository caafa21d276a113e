#include "uikit/GridArrowType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

namespace uikit {

namespace {

// A filled head whose tip is at (x, y), pointing right (dx 1), left (-1),
// down (dy 1) or up (-1); 3 pixels long and 7 wide.
void Head(QPainter* painter, int x, int y, int dx, int dy)
{
    QPolygon head;
    if (dx != 0)
        head << QPoint(x, y) << QPoint(x - 3 * dx, y - 3) << QPoint(x - 3 * dx, y + 3);
    else
        head << QPoint(x, y) << QPoint(x - 3, y - 3 * dy) << QPoint(x + 3, y - 3 * dy);
    painter->drawPolygon(head);
}

// A vertical arrow at column x from the centre's height - 4 to + 4, its
// head at the end it points to.
void Vertical(QPainter* painter, int x, int y, int dy)
{
    painter->drawLine(x, y - 4, x, y + 4);
    Head(painter, x, y + 4 * dy, 0, dy);
}

} // namespace

void DrawArrowGlyph(QPainter* painter, const QPoint& centre, std::uint32_t style)
{
    const int x = centre.x(), y = centre.y();
    painter->save();
    painter->setBrush(painter->pen().color());
    if (style & 0x20) {
        painter->drawLine(x - 3, y, x + 3, y);
        Head(painter, x - 3, y, -1, 0);
    } else if (style & 0x40) {
        Head(painter, x, y, 1, 0);
        Head(painter, x + 4, y, 1, 0);
    } else if (style & 0x80) {
        Head(painter, x, y, -1, 0);
        Head(painter, x - 4, y, -1, 0);
    } else if (style & 0x20000) {
        Head(painter, x, y + 1, 0, 1);
        painter->drawLine(x - 3, y + 3, x + 3, y + 3);
    } else if (style & 0x100) {
        Head(painter, x, y - 1, 0, -1);
        painter->drawLine(x - 3, y - 3, x + 3, y - 3);
    } else if (style & 0x800) {
        Head(painter, x, y - 1, 0, 1);
        painter->drawLine(x - 3, y, x + 3, y);
        Head(painter, x, y + 4, 0, 1);
    } else if (style & 0x400) {
        Head(painter, x, y + 1, 0, -1);
        painter->drawLine(x - 3, y, x + 3, y);
        Head(painter, x, y - 4, 0, -1);
    } else if (style & 0x2000) {
        Vertical(painter, x, y, 1);
    } else if (style & 0x1000) {
        Vertical(painter, x, y, -1);
    } else if (style & 0x10000) {
        Vertical(painter, x - 3, y, 1);
        Vertical(painter, x + 3, y, -1);
    } else if (style & 0x8000) {
        Vertical(painter, x - 3, y, 1);
    } else if (style & 0x4000) {
        Vertical(painter, x + 3, y, -1);
    } else {
        painter->drawLine(x - 3, y, x + 3, y);
        Head(painter, x + 3, y, 1, 0);
    }
    painter->restore();
}

void GridArrowType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected,
                           bool current)
{
    // The plain cell without its text: background and grid lines.
    GridCell blank = *cell;
    blank.SetText(QString());
    DrawPlain(painter, rect, &blank, selected, rect);
    if (rect.width() <= 3)
        return;
    painter->setPen(QPen(selected ? cell->GetHTextColor() : cell->GetTextColor(), 1));
    DrawArrowGlyph(painter, rect.center(), cell->GetCellTypeEx());
}

QSize GridArrowType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    const QFontMetrics own = cell->GetFont() ? QFontMetrics(*cell->GetFont()) : metrics;
    // Both glyphs of 0x10000 stand 3 pixels either side of the centre.
    return QSize(kArrowGlyphWidth + 6 + 2 * GridCtrl::kCellMargin, std::max(own.height(), kArrowGlyphHeight) + 2);
}

} // namespace uikit
