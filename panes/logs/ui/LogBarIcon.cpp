/*
 * Paints the two log icons from vector shapes instead of loading images. Coordinates are laid out
 * on a 16-unit grid and scaled by the requested size, so one routine serves both resolutions. An
 * unknown id is turned away before any drawing.
 */
#include "panes/logs/ui/LogBarIcon.h"

#include <QPainter>
#include <QPixmap>

namespace logs {

namespace {

QPixmap Draw(unsigned id, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const qreal u = size / 16.0;
    // The page.
    p.setPen(QPen(QColor(64, 64, 64), u));
    p.setBrush(Qt::white);
    const QRectF page(2.5 * u, 1.5 * u, 11 * u, 13 * u);
    p.drawRect(page);
    // Its lines, coloured as the log's kinds.
    const QColor lines[] = {QColor(0, 0, 255), QColor(0, 0, 0), QColor(255, 0, 0), QColor(0, 0, 0)};
    const qreal top = id == kIpmiLogIcon ? 8 * u : 4 * u;
    for (int i = 0; i < 4; ++i) {
        const qreal y = top + i * 2 * u;
        // The page ends at 14.5 units, so a line may start no lower than 13.5. The status icon
        // fits four lines, at 4, 6, 8 and 10; the IPMI icon fits three, at 8, 10 and 12.
        if (y > page.bottom() - u)
            break;
        p.fillRect(QRectF(4.5 * u, y, (i % 2 ? 5 : 7) * u, u), lines[i]);
    }
    if (id == kIpmiLogIcon) {
        // The bus: clock and data wires with a pulse.
        p.setPen(QPen(QColor(0, 0, 168), u));
        p.drawPolyline(QPolygonF({QPointF(4 * u, 5.5 * u), QPointF(6 * u, 5.5 * u), QPointF(6 * u, 3.5 * u),
                                  QPointF(9 * u, 3.5 * u), QPointF(9 * u, 5.5 * u), QPointF(12 * u, 5.5 * u)}));
    }
    return pixmap;
}

} // namespace

QIcon LogBarIcon(unsigned id)
{
    if (id != kStatusLogIcon && id != kIpmiLogIcon)
        return {};
    QIcon icon;
    for (int size : {16, 32})
        icon.addPixmap(Draw(id, size));
    return icon;
}

} // namespace logs
