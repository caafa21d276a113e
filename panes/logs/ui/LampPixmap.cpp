/*
 * Draws a lamp as a shaded ball and keeps the finished pixmap for later calls. The id selects a
 * base colour; its lighter and darker shades make the highlight and the rim.
 */
#include "panes/logs/ui/LampPixmap.h"

#include "panes/logs/CurrentStatus.h"

#include <QHash>
#include <QPainter>
#include <QRadialGradient>

namespace logs {

namespace {

QColor LampColor(unsigned id)
{
    switch (id) {
    case kLampGreenOff: return QColor(0, 90, 0);
    case kLampGreenOn: return QColor(60, 230, 60);
    case kLampRedOff: return QColor(110, 0, 0);
    case kLampRedOn: return QColor(255, 40, 40);
    case kLampYellowOff: return QColor(120, 110, 0);
    case kLampYellowOn: return QColor(255, 230, 40);
    default: return {};
    }
}

} // namespace

QPixmap LampPixmap(unsigned id)
{
    // Drawn once per lamp (GUI thread only).
    static QHash<unsigned, QPixmap> cache;
    if (auto it = cache.constFind(id); it != cache.constEnd()) return *it;
    const QColor color = LampColor(id);
    // An unknown id leaves here before anything is cached.
    if (!color.isValid()) return {};
    QPixmap pixmap(kLampWidth, kLampHeight);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The one-pixel rim straddles this 12 by 12 circle, so it spans 0 to 13 across and stays
    // inside the pixmap.
    const QRectF ball(0.5, 1.0, kLampWidth - 1.0, kLampWidth - 1.0);
    QRadialGradient shade(ball.center() - QPointF(2, 2), ball.width() / 1.6);
    shade.setColorAt(0, color.lighter(160));
    shade.setColorAt(1, color);
    p.setPen(QPen(color.darker(180), 1));
    p.setBrush(shade);
    p.drawEllipse(ball);
    // Painting ends before the pixmap is copied into the cache.
    p.end();
    cache.insert(id, pixmap);
    return pixmap;
}

} // namespace logs
