#include "uikit/GridCellType.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace uikit {

void GridCellType::DrawPlain(QPainter* painter, const QRect& rect, GridCell* cell, bool selected, const QRect& textRect)
{
    painter->fillRect(rect, selected ? cell->GetHBackColor() : cell->GetBackColor());
    if (const QFont* font = cell->GetFont())
        painter->setFont(*font);
    painter->setPen(selected ? cell->GetHTextColor() : cell->GetTextColor());
    QRect inner = textRect.adjusted(GridCtrl::kCellMargin, 0, -GridCtrl::kCellMargin, 0);
    if (const QPixmap* bitmap = cell->GetBitmap()) {
        painter->drawPixmap(inner.left(), inner.top() + (inner.height() - bitmap->height()) / 2, *bitmap);
        inner.setLeft(inner.left() + bitmap->width() + 2);
    }
    painter->drawText(inner, cell->GetAlignment() | Qt::TextSingleLine, cell->GetText());
    const int border = cell->GetBorder();
    if (border)
        DrawGridLines(painter, rect, border & 1, border & 2);
}

void GridCellType::DrawGridLines(QPainter* painter, const QRect& rect, bool right, bool bottom)
{
    static const QColor kLine(192, 192, 192);
    if (PixelLines(painter, rect)) {
        if (right)
            painter->fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), kLine);
        if (bottom)
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), kLine);
        return;
    }
    painter->setPen(kLine);
    if (right)
        painter->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    if (bottom)
        painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}

bool GridCellType::PixelLines(const QPainter* painter, const QRect& rect)
{
    // On a raster, a one pixel line on whole pixels covers the pixels a one
    // pixel wide rectangle fills. Scaled, smoothed, on paper or shorter than
    // two pixels it is drawn as a line.
    if (rect.width() < 2 || rect.height() < 2 || painter->testRenderHint(QPainter::Antialiasing))
        return false;
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = painter->combinedTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::floor(t.dx()) && t.dy() == std::floor(t.dy());
}

void GridCellType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    DrawPlain(painter, rect, cell, selected, rect);
}

QSize GridCellType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    const QFontMetrics own = cell->GetFont() ? QFontMetrics(*cell->GetFont()) : metrics;
    const int bitmap = cell->GetBitmap() ? cell->GetBitmap()->width() + 2 : 0;
    // The font of the measure: the cell's own, else the grid's (whose
    // metrics the grid passes), else the metrics' rounded advance.
    const QFont* font = cell->GetFont() ? cell->GetFont() : Grid() ? &Grid()->font() : nullptr;
    const int text = font ? TextWidth(*font, cell->GetText()) : own.horizontalAdvance(cell->GetText());
    return QSize(text + bitmap + 2 * GridCtrl::kCellMargin, own.height() + 2);
}

int GridCellType::TextWidth(const QFont& font, const QString& text)
{
    // The whole pixels the text covers: the rounded advance can be a
    // fraction short of what the painter lays out (and then cuts).
    return static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

int GridCellType::ButtonWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

int GridCellType::NotifyGrid(int col, std::int32_t row, int code, const CellTypeParam& param)
{
    return grid_ ? grid_->OnCellTypeNotify(index_, col, row, code, param) : 0;
}

} // namespace uikit
