#include "grid/ui/CPCArrowType.h"

#include "grid/CPCCell.h"
#include "grid/ui/PCSystem.h"
#include "uikit/GridArrowType.h"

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
        uikit::DrawArrowGlyph(painter, band.center(), style);
    }
    if (buttons)
        DrawButtons(painter, value, current);
}

} // namespace grid
