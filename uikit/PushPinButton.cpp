/*
 * Draws a checkable button as a pin, using the checked state as the pinned state. Each toggle, by
 * click or by SetPinned, updates the tooltip, repaints and then emits PinChanged.
 */
#include "uikit/PushPinButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>

namespace uikit {

PushPinButton::PushPinButton(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    // Checked before the connection is made, so construction emits no PinChanged.
    setChecked(true);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Pin"));
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        setToolTip(on ? QStringLiteral("Pin") : QStringLiteral("Unpin"));
        update();
        emit PinChanged(on);
    });
}

void PushPinButton::SetEdgeStyle(bool edge)
{
    edge_ = edge;
    update();
}

QSize PushPinButton::sizeHint() const { return {22, 22}; }

void PushPinButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the antialiased outline inside the widget. At the 22 by 22 size hint it
    // leaves a 19 by 19 area.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const QPalette& pal = palette();
    if (edge_) {
        p.setPen(QPen(isDown() ? pal.color(QPalette::Dark) : pal.color(QPalette::Light), 1));
        p.setBrush(pal.color(QPalette::Button));
        p.drawRect(r);
    }
    const QColor ink = isEnabled() ? pal.color(QPalette::ButtonText) : pal.color(QPalette::Mid);
    const QColor head = isEnabled() ? QColor(200, 40, 40) : pal.color(QPalette::Mid);
    // All parts scale with the shorter side, so the pin keeps its proportions: with s at 19 the
    // round head has a radius of 5.32.
    const qreal s = std::min(r.width(), r.height());
    const QPointF c = r.center();
    p.setPen(QPen(ink, 1.2));
    if (isChecked()) {
        // Seen from above: the head pressed into the board, the needle out of sight.
        p.setBrush(head);
        p.drawEllipse(c, s * 0.28, s * 0.28);
        p.setBrush(pal.color(QPalette::Base));
        p.drawEllipse(c, s * 0.10, s * 0.10);
    } else {
        // Seen from the side: lying loose, needle pointing left.
        const qreal y = c.y();
        p.drawLine(QPointF(r.left() + s * 0.05, y), QPointF(c.x() - s * 0.10, y));
        p.setBrush(head);
        QPainterPath body;
        body.addRect(QRectF(c.x() - s * 0.10, y - s * 0.16, s * 0.30, s * 0.32));
        p.drawPath(body);
        // The crossbar is taller than the body, 0.60 of s against 0.32, and starts at the body's
        // right edge.
        p.drawRect(QRectF(c.x() + s * 0.20, y - s * 0.30, s * 0.12, s * 0.60));
    }
}

} // namespace uikit
