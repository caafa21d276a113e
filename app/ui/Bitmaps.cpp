#include "app/ui/Bitmaps.h"

#include "app/AppVersion.h"

#include <QLinearGradient>
#include <QPainter>

namespace bitmaps {

namespace {

QPixmap Led(QColor colour) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(1.5, 1.5, 11, 11));
    return pixmap;
}

QPixmap Splash() {
    QPixmap pixmap(520, 320);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, QColor(18, 52, 96));
    g.setColorAt(1, QColor(6, 20, 40));
    p.fillRect(pixmap.rect(), g);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 160, 220), 2));
    for (int i = 0; i < 8; ++i) {
        const int y = 190 + i * 12;
        p.drawLine(30, y, 490, y);
        for (int x = 40 + i * 13; x < 490; x += 104) p.drawLine(x, y - 5, x + 24, y + 5);
    }
    QFont title("Sans", 34, QFont::Bold);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(30, 40, 460, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorbit5"));
    QFont sub("Sans", 13);
    p.setFont(sub);
    p.setPen(QColor(190, 215, 240));
    p.drawText(QRect(32, 100, 460, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Halvarex bus analyzer and exerciser"));
    return pixmap;
}

// A blue tile with a trace line and a white ring: the instrument's probe.
QPixmap Program(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, QColor(40, 110, 190));
    g.setColorAt(1, QColor(12, 44, 92));
    p.setPen(QPen(QColor(8, 30, 64), s));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5 * s, 0.5 * s, 31 * s, 31 * s), 6 * s, 6 * s);
    p.setPen(QPen(QColor(120, 220, 255), 2 * s));
    const QPointF wave[] = {{3 * s, 24 * s}, {9 * s, 24 * s}, {11 * s, 18 * s}, {15 * s, 18 * s},
                            {17 * s, 24 * s}, {23 * s, 24 * s}, {25 * s, 18 * s}, {29 * s, 18 * s}};
    p.drawPolyline(wave, 8);
    p.setPen(QPen(Qt::white, 3 * s));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16 * s, 11 * s), 6 * s, 6 * s);
    p.drawLine(QPointF(20 * s, 15 * s), QPointF(24 * s, 19 * s));
    return pixmap;
}

} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(Program(size));
    return icon;
}

QPixmap Load(unsigned id) {
    switch (id) {
    case kProgramIcon: return Program(32);
    case kSplash: return Splash();
    case kLedOff: return Led(QColor(0, 90, 0));
    case kLedOn: return Led(QColor(60, 230, 60));
    case kLedRed: return Led(QColor(230, 30, 30));
    case kLedOlive: return Led(QColor(128, 128, 0));
    case kLedYellow: return Led(QColor(240, 220, 0));
    default: return {};
    }
}

} // namespace bitmaps
