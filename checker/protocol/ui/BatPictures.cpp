/*
 * Draws the checker's state pictures with QPainter instead of loading bitmaps, so a picture number
 * here merely selects colours and shape. StatePairPicture is the entry for grid cells: it has the
 * states turned into a number and passes that to the lamp or the arrow drawing. Each picture
 * starts transparent, so the cell's background shows around the shape. Nothing is cached; each
 * call paints a new pixmap.
 */
#include "checker/protocol/ui/BatPictures.h"

#include "checker/protocol/BatCheckStates.h"

#include <QPainter>
#include <QPainterPath>

namespace pchk {

namespace {

// The dark lamp is an unlit one: dim and flat, so that a check switched off
// stands apart from a lit one at a glance.
const QColor kDark(26, 60, 26);
const QColor kGreen(0, 224, 0);
const QColor kRed(232, 0, 0);
const QColor kOlive(128, 128, 0);
const QColor kYellow(240, 224, 0);

// Traces a block arrow in a box 12 wide and 12 high whose left edge is at left: a shaft 4 wide,
// from x + 4 to x + 8, and a head across nearly the full width. The two branches are mirror
// images, and closeSubpath draws the last edge back to the start.
void DrawArrow(QPainter& p, int left, bool down, const QColor& color)
{
    QPainterPath path;
    const qreal x = left, w = 12, h = 12;
    if (down) {
        path.moveTo(x + 4, 0.5);
        path.lineTo(x + 8, 0.5);
        path.lineTo(x + 8, 6);
        path.lineTo(x + w - 0.5, 6);
        path.lineTo(x + w / 2, h);
        path.lineTo(x + 0.5, 6);
        path.lineTo(x + 4, 6);
    } else {
        path.moveTo(x + 4, h);
        path.lineTo(x + 8, h);
        path.lineTo(x + 8, 6.5);
        path.lineTo(x + w - 0.5, 6.5);
        path.lineTo(x + w / 2, 0.5);
        path.lineTo(x + 0.5, 6.5);
        path.lineTo(x + 4, 6.5);
    }
    path.closeSubpath();
    p.setPen(QPen(color.darker(170), 1));
    p.setBrush(color);
    p.drawPath(path);
}

} // namespace

// Number 229 has no case of its own; it gets olive through the default.
QColor LampColor(unsigned bitmapId)
{
    switch (bitmapId) {
    case 225: return kDark;
    case 226: return kGreen;
    case 228: return kRed;
    case 230: return kYellow;
    default: return kOlive;
    }
}

QPixmap LampPicture(unsigned bitmapId)
{
    QPixmap pm(kLampSize, kLampSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = LampColor(bitmapId);
    // The half-pixel inset keeps the one-pixel outline inside the pixmap: centred on 0.5 and 12.5,
    // it covers 0 to 13.
    const QRectF body(0.5, 0.5, kLampSize - 1, kLampSize - 1);
    if (bitmapId == 225) {
        // Unlit: no glow and no highlight, a grey rim.
        p.setPen(QPen(QColor(96, 96, 96), 1));
        p.setBrush(c);
        p.drawEllipse(body);
        return pm;
    }
    // The gradient's centre lies up and left of the lamp's middle at 6.5, so the light seems to
    // fall from that side.
    QRadialGradient glow(QPointF(4.5, 4.5), 7);
    glow.setColorAt(0, c.lighter(160));
    glow.setColorAt(1, c);
    p.setPen(QPen(c.darker(180), 1));
    p.setBrush(glow);
    p.drawEllipse(body);
    // A lit lamp's highlight.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QRectF(3, 2.5, 3.5, 2.5));
    return pm;
}

// Either pointer may be null when the caller wants one colour only.
void ArrowColors(unsigned bitmapId, QColor* first, QColor* second)
{
    // Bitmaps 414-429 as (first arrow, second arrow).
    static const struct {
        char a, b;
    } kPairs[16] = {{'d', 'd'}, {'g', 'g'}, {'g', 'd'}, {'d', 'g'}, {'d', 'r'}, {'g', 'r'}, {'r', 'd'}, {'r', 'g'},
                    {'d', 'y'}, {'g', 'y'}, {'y', 'd'}, {'y', 'g'}, {'r', 'y'}, {'y', 'r'}, {'y', 'y'}, {'r', 'r'}};
    const auto color = [](char k) {
        switch (k) {
        case 'g': return kGreen;
        case 'r': return kRed;
        case 'y': return kYellow;
        default: return kDark;
        }
    };
    // The table is indexed from 414: number 420 is entry 6, a red first arrow and a dark second
    // one. A number outside the range falls back to entry 0, both dark.
    const unsigned i = bitmapId >= 414 && bitmapId <= 429 ? bitmapId - 414 : 0;
    if (first) *first = color(kPairs[i].a);
    if (second) *second = color(kPairs[i].b);
}

QPixmap ArrowPairPicture(unsigned bitmapId)
{
    QPixmap pm(kArrowPairWidth, kLampSize);
    pm.fill(Qt::transparent);
    QColor first, second;
    ArrowColors(bitmapId, &first, &second);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    DrawArrow(p, 0, true, first);
    // The second arrow starts at 13, one pixel past the first one's box, and ends at 25 within the
    // width of 26.
    DrawArrow(p, 13, false, second);
    return pm;
}

QPixmap StatePairPicture(bool pciExpress, int state0, int state1)
{
    // A lamp shows state0 alone; state1 matters just for arrows.
    return pciExpress ? ArrowPairPicture(PcieArrowBitmap(state0, state1)) : LampPicture(LampBitmap(state0));
}

} // namespace pchk
