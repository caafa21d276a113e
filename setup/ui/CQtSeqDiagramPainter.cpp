/*
 * Draws circles, polygons, filled rectangles, text, smooth curves and arrows on a QPainter it
 * holds by reference, which must therefore outlive this object. The closed shapes go through one
 * shared step that sets pen and brush for a fill kind; text, curves and arrows set their own pen.
 * Pen and brush stay changed on the painter afterwards, so a drawing method sets what it needs
 * before it draws, and calls may come in any order. The clip of a text is undone before the call
 * returns.
 */
#include "setup/ui/CQtSeqDiagramPainter.h"

#include <QBrush>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <cmath>

namespace {
const QColor kDiagramInk(255, 0, 0);

QPointF DiagramPointF(SeqPoint p) { return QPointF(p.x, p.y); }

// Makes a one-pixel checkerboard: pixels whose x + y is even take a, the others b, so (0,0) is a
// and (1,0) is b. Qt repeats the 8 by 8 image over the filled area; swapping a and b shifts the
// pattern by one pixel.
QBrush DiagramPatternBrush(QColor a, QColor b)
{
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixelColor(x, y, ((x + y) & 1) ? b : a);
    return QBrush(image);
}

// Text without a centre flag goes to the left or the top, and text not marked single-line is
// wrapped at the box's width.
int DiagramTextAlignment(std::uint32_t format)
{
    int flags = 0;
    flags |= (format & kSeqTextCentre) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & kSeqTextVCentre) ? Qt::AlignVCenter : Qt::AlignTop;
    if (!(format & kSeqTextSingleLine))
        flags |= Qt::TextWordWrap;
    return flags;
}
} // namespace

CQtSeqDiagramPainter::CQtSeqDiagramPainter(QPainter& painter, QColor highlight) : painter_(painter), highlight_(highlight)
{
}

// The switch has no default: a fill value without a case would keep the brush of the previous
// call.
void CQtSeqDiagramPainter::SetFill(Fill fill)
{
    painter_.setPen(QPen(kDiagramInk, 1));
    switch (fill) {
    case Fill::StatePattern:
        painter_.setBrush(DiagramPatternBrush(Qt::white, QColor(255, 255, 0)));
        break;
    case Fill::StartPattern:
        painter_.setBrush(DiagramPatternBrush(QColor(255, 255, 0), Qt::white));
        break;
    case Fill::Halt:
        painter_.setBrush(QColor(200, 0, 0));
        break;
    case Fill::End:
        painter_.setBrush(QColor(0, 200, 0));
        break;
    case Fill::Highlight:
        painter_.setBrush(highlight_);
        break;
    }
}

void CQtSeqDiagramPainter::Circle(SeqPoint centre, int radius, Fill fill)
{
    SetFill(fill);
    painter_.drawEllipse(DiagramPointF(centre), radius, radius);
}

void CQtSeqDiagramPainter::Polygon(const std::vector<SeqPoint>& vertices, Fill fill)
{
    SetFill(fill);
    QPolygon polygon;
    for (const SeqPoint& v : vertices)
        polygon << QPoint(v.x, v.y);
    painter_.drawPolygon(polygon);
}

void CQtSeqDiagramPainter::FillRect(const SeqRect& rect, Fill fill)
{
    SetFill(fill);
    // A QRect made from two points includes both corners, while right and bottom of the SeqRect
    // lie just outside, hence the - 1: left 10 and right 20 fill columns 10 to 19. fillRect draws
    // no outline, so just the brush set above counts.
    painter_.fillRect(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)), painter_.brush());
}

void CQtSeqDiagramPainter::Text(const std::string& text, const SeqRect& box, std::uint32_t format, Ink ink)
{
    // A highlighted text stands on the highlight fill: white, as the selection draws it.
    painter_.setPen(ink == Ink::Highlighted ? QColor(Qt::white) : QColor(Qt::black));
    const QRect r(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
    painter_.save();
    // The clip is set after save() so that restore() removes it again, and it is intersected so
    // that a clip the caller has set still holds.
    if (!(format & kSeqTextNoClip))
        painter_.setClipRect(r, Qt::IntersectClip);
    painter_.drawText(r, DiagramTextAlignment(format) | ((format & kSeqTextNoClip) ? Qt::TextDontClip : 0),
                      QString::fromStdString(text));
    painter_.restore();
}

// Measures in the painter's current font, which must be the one used for drawing. No wrap flag is
// passed, so lines end at line breaks alone and the 10000 square is mere room.
SeqSize CQtSeqDiagramPainter::MeasureText(const std::string& text, std::uint32_t format)
{
    const QFontMetrics metrics(painter_.font());
    const int flags = (format & kSeqTextSingleLine) ? Qt::TextSingleLine : 0;
    const QRect r = metrics.boundingRect(QRect(0, 0, 10000, 10000), flags, QString::fromStdString(text));
    return {r.width(), r.height()};
}

void CQtSeqDiagramPainter::CardinalSpline(const std::vector<SeqPoint>& points, double penWidth)
{
    if (points.size() < 2)
        return;
    painter_.setPen(QPen(kDiagramInk, penWidth));
    painter_.setBrush(Qt::NoBrush);
    QPainterPath path(DiagramPointF(points[0]));
    const std::size_t n = points.size();
    // With tension 0.5, k is 1/6. For the points (0,0), (6,0), (12,6) the first segment gets the
    // control points (1,0) and (4,-1), the second (8,1) and (11,5). Both sides of (6,0) thus have
    // the direction (2,1), and the curve passes it without a corner.
    const double k = kTension / 3.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The first and last points stand in for the neighbours they lack, so two points give a
        // straight line.
        const QPointF p0 = DiagramPointF(points[i == 0 ? 0 : i - 1]);
        const QPointF p1 = DiagramPointF(points[i]);
        const QPointF p2 = DiagramPointF(points[i + 1]);
        const QPointF p3 = DiagramPointF(points[i + 2 < n ? i + 2 : n - 1]);
        path.cubicTo(p1 + (p2 - p0) * k, p2 - (p3 - p1) * k, p2);
    }
    painter_.drawPath(path);
}

void CQtSeqDiagramPainter::ArrowLine(SeqPoint from, SeqPoint to, double penWidth)
{
    painter_.setPen(QPen(kDiagramInk, penWidth));
    const QPointF a = DiagramPointF(from);
    const QPointF b = DiagramPointF(to);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // The head grows with the pen but is at least 6 units long: width 1 gives 6, width 2 gives 8.
    const double size = std::max(6.0, 4.0 * penWidth);
    // Without a length there is no direction to divide out, so a dot is drawn and no head.
    if (length < 1e-9) {
        painter_.drawLine(a, b);
        return;
    }
    const QPointF u = d / length;
    const QPointF normal(-u.y(), u.x());
    // The shaft ends at the base of the head, so a thick pen does not show beside the tip. From
    // (0,0) to (100,0) at width 1 the base is (94,0) and its corners are (94,3) and (94,-3).
    const QPointF base = b - u * size;
    painter_.drawLine(a, base);
    painter_.setBrush(kDiagramInk);
    painter_.setPen(QPen(kDiagramInk, 1));
    const QPointF triangle[3] = {b, base + normal * (size / 2), base - normal * (size / 2)};
    painter_.drawPolygon(triangle, 3);
}
