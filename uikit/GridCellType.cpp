#include "uikit/GridCellType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QPainter>

namespace uikit {

void GridCellType::DrawPlain(QPainter* painter, const QRect& rect, GridCell* cell, bool selected, const QRect& textRect)
{
    painter->fillRect(rect, selected ? cell->GetHBackColor() : cell->GetBackColor());
    if (const QFont* font = cell->GetFont())
        painter->setFont(*font);
    painter->setPen(selected ? cell->GetHTextColor() : cell->GetTextColor());
    const QRect inner = textRect.adjusted(GridCtrl::kCellMargin, 0, -GridCtrl::kCellMargin, 0);
    painter->drawText(inner, cell->GetAlignment() | Qt::TextSingleLine, cell->GetText());
    const int border = cell->GetBorder();
    if (border) {
        painter->setPen(QColor(192, 192, 192));
        if (border & 1)
            painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        if (border & 2)
            painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
}

void GridCellType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    DrawPlain(painter, rect, cell, selected, rect);
}

QSize GridCellType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    const QFontMetrics own = cell->GetFont() ? QFontMetrics(*cell->GetFont()) : metrics;
    return QSize(own.horizontalAdvance(cell->GetText()) + 2 * GridCtrl::kCellMargin, own.height() + 2);
}

int GridCellType::ButtonWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int GridCellType::NotifyGrid(int col, std::int32_t row, int code, long long param)
{
    return grid_ ? grid_->OnCellTypeNotify(index_, col, row, code, param) : 0;
}

} // namespace uikit
