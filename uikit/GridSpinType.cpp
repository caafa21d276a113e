#include "uikit/GridSpinType.h"

#include "uikit/GridCell.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

namespace uikit {

void GridSpinType::OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current)
{
    // Style 512: the arrows show on the current cell only, the others show
    // their value alone.
    if (!current && (cell->GetCellTypeEx() & kButtonOnCurrentOnly)) {
        DrawPlain(painter, rect, cell, selected, rect);
        return;
    }
    DrawPlain(painter, rect, cell, selected, rect.adjusted(0, 0, -ButtonWidth(), 0));
    const int left = rect.right() - ButtonWidth() + 1;
    const int middle = rect.top() + rect.height() / 2;
    const QRect up(left, rect.top(), ButtonWidth() - 1, middle - rect.top());
    const QRect down(left, middle, ButtonWidth() - 1, rect.bottom() - middle);
    for (const QRect& b : {up, down}) {
        painter->fillRect(b, QApplication::palette().color(QPalette::Button));
        painter->setPen(QApplication::palette().color(QPalette::Dark));
        painter->drawRect(b.adjusted(0, 0, -1, -1));
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0));
    const QPoint u = up.center(), d = down.center();
    painter->drawPolygon(QPolygon({QPoint(u.x() - 2, u.y() + 1), QPoint(u.x() + 2, u.y() + 1), QPoint(u.x(), u.y() - 1)}));
    painter->drawPolygon(QPolygon({QPoint(d.x() - 2, d.y() - 1), QPoint(d.x() + 2, d.y() - 1), QPoint(d.x(), d.y() + 1)}));
}

QSize GridSpinType::GetBestSize(const QFontMetrics& metrics, GridCell* cell)
{
    QSize size = GridCellType::GetBestSize(metrics, cell);
    size.rwidth() += ButtonWidth();
    return size;
}

bool GridSpinType::OnLClicked(int col, std::int32_t row, bool down, const QRect& rect, const QPoint& point)
{
    if (!down || point.x() < rect.right() - ButtonWidth())
        return false;
    NotifyGrid(col, row, point.y() < rect.top() + rect.height() / 2 ? kNotifyUp : kNotifyDown);
    return true;
}

bool GridSpinType::OnKeyDown(int col, std::int32_t row, int* key, Qt::KeyboardModifiers modifiers)
{
    if (!(modifiers & Qt::ControlModifier) || (*key != Qt::Key_Up && *key != Qt::Key_Down))
        return false;
    NotifyGrid(col, row, *key == Qt::Key_Up ? kNotifyUp : kNotifyDown);
    return true;
}

} // namespace uikit
