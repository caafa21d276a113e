/*
 * Paints a needle gauge in two layers. The first paint, or one after a size or setting change,
 * draws the static layer into a pixmap and stores the geometry it worked out: centre, radii, scale
 * band, value font and baseline. Each paint then copies that pixmap and adds the needle and value
 * text, which read the stored geometry, so the background has to be drawn before them. A new value
 * just schedules a paint, while changes to range, units or look go through Redraw, which empties
 * the cached size and so forces the static layer to be rebuilt.
 */
#include "panes/meters/ui/C3DMeterCtrl.h"

#include "panes/meters/MeterLayout.h"

#include <QPainter>
#include <QResizeEvent>
#include <QPalette>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Radians in one degree, because std::cos and std::sin take radians.
constexpr double kDegree = 3.14159265358979323846 / 180.0;
} // namespace

C3DMeterCtrl::C3DMeterCtrl(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the widget before an opaque paint, so paintEvent has to cover the whole
    // area; the full-size frame it copies does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// A COLORREF holds red in its lowest byte, then green, then blue. The default needle colour
// 0x00A80000 therefore becomes red 0, green 0, blue 168.
QColor C3DMeterCtrl::FromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void C3DMeterCtrl::SetValue(double value) {
    value_ = value;
    // The value is not part of the background, so a plain repaint is enough and the cached pixmap
    // stays valid.
    update();
}

void C3DMeterCtrl::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Redraw();
}

void C3DMeterCtrl::SetScaleDecimals(int decimals) {
    scaleDecimals_ = decimals;
    Redraw();
}

void C3DMeterCtrl::SetValueDecimals(int decimals) {
    valueDecimals_ = decimals;
    Redraw();
}

void C3DMeterCtrl::SetUnits(const std::string& units) {
    units_ = units;
    Redraw();
}

void C3DMeterCtrl::SetNeedleColor(std::uint32_t color) {
    if (color == needleColor_) return;
    needleColor_ = color;
    Redraw();
}

void C3DMeterCtrl::SetDirection(int direction) {
    // The direction arrow and the units it pushes aside belong to the background, so a change
    // needs a rebuild.
    direction_ = direction;
    Redraw();
}

void C3DMeterCtrl::SetInactive(bool inactive) {
    inactive_ = inactive;
    Redraw();
}

void C3DMeterCtrl::Redraw() {
    // A default QSize is -1 by -1, which no widget size equals, so the next paintEvent is sure to
    // rebuild.
    cachedSize_ = QSize();
    update();
}

void C3DMeterCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize to the size already drawn (the widget's pending resize on a
    // grab) keeps the background.
    if (event->size() != cachedSize_) Redraw();
}

double C3DMeterCtrl::NeedleAngle() const { return meters::NeedleAngleDegrees(value_, minimum_, maximum_); }

QPoint C3DMeterCtrl::PointAt(double degrees, double radius) const {
    const double a = degrees * kDegree;
    // Degrees run counter-clockwise from the right. The sine is subtracted because y grows
    // downwards in Qt: 90 degrees lies straight above the centre, at cy_ - radius.
    return {meters::RoundCoordinate(cx_ + radius * std::cos(a)), meters::RoundCoordinate(cy_ - radius * std::sin(a))};
}

QColor C3DMeterCtrl::TextColour() const {
    return inactive_ ? palette().color(QPalette::Disabled, QPalette::WindowText) : palette().color(QPalette::ButtonText);
}

std::string C3DMeterCtrl::ValueText() const {
    const meters::MeterStatus status = status_ ? status_() : meters::MeterStatus{1, 0, 0, false};
    // The connection is tested before the link, so a disconnected meter never reads "Link Down".
    // The number is formatted last, when neither message applies.
    if (status.connectionState == 0) return "Not Connected";
    if (status.IsLink() && status.linkWidth == 0) return "Link Down";
    char text[64];
    // snprintf cuts longer output to 63 characters and still terminates it.
    std::snprintf(text, sizeof text, "%.*f", valueDecimals_, value_);
    return text;
}

QColor C3DMeterCtrl::ValueTextColor() const {
    // The decision rests on the text itself, and ValueText is virtual, so a derived class's
    // wording also decides the colour. 0x000000FF is pure red as a COLORREF; an inactive meter
    // keeps its disabled colour.
    if (ValueText() == "Link Down" && !inactive_) return FromColorRef(0x000000FF);
    return TextColour();
}

void C3DMeterCtrl::paintEvent(QPaintEvent*) {
    ++paints_;
    const QRect r = rect();
    if (cachedSize_ != r.size() || background_.isNull()) {
        // At least one pixel each way, because a zero-sized pixmap is null and cannot be painted
        // on.
        background_ = QPixmap(r.size().expandedTo(QSize(1, 1)));
        QPainter bp(&background_);
        DrawBackground(bp, r);
        // The widget's size is stored, not the enlarged pixmap size, so that the test above and
        // the one in resizeEvent compare like with like.
        cachedSize_ = r.size();
        ++builds_;
    }
    // The frame is composed off-screen and shown in one step.
    QPixmap frame(background_);
    {
        // Painting on the copy detaches it from background_, which stays free of needle and text.
        // The inner scope ends this painter before the frame is drawn to the widget.
        QPainter fp(&frame);
        fp.setRenderHint(QPainter::Antialiasing, false);
        DrawNeedle(fp);
        DrawValue(fp);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, frame);
}

void C3DMeterCtrl::DrawBackground(QPainter& p, const QRect& rc) {
    // R and B lie one past the last pixel, unlike QRect::right() and bottom(), so that R - L is
    // the full width.
    const int L = rc.left(), T = rc.top(), R = rc.left() + rc.width(), B = rc.top() + rc.height();
    const int W = R - L, H = B - T;
    // A 160 by 160 control gets its centre at (80, 150), an outer radius of 120 and an inner
    // radius of 60.
    cx_ = (L + R) / 2;
    cy_ = B - H / 16;
    ro_ = H * 6 / 8;
    ri_ = ro_ / 2;

    // Points 0 to 12 follow the outer arc from right (60 degrees) to left (120), and 13 to 25
    // return along the inner arc, so the outline closes without crossing itself. Index 6 is the
    // top of the outer arc; 0 and 12 are its right and left ends. Code below relies on these
    // indices.
    QPolygon band(26);
    for (int k = 0; k <= 12; ++k) band[k] = PointAt(60 + 5 * k, ro_);
    for (int k = 0; k <= 12; ++k) band[13 + k] = PointAt(120 - 5 * k, ri_);
    QPolygon bevel = band;
    // The bevel is the band grown by a pixel: the outer arc moves up and the inner one down.
    for (int k = 0; k <= 12; ++k) bevel[k].ry() -= 1;
    for (int k = 13; k <= 25; ++k) bevel[k].ry() += 1;
    bevel[0].rx() += 1;
    bevel[13].rx() -= 1;
    bevel[25].rx() += 1;
    scaleBand_ = band;

    const int boxLeft = L + W / 20, boxRight = R - W / 20, boxBottom = B - W / 20;
    // The box top lies 60 percent of the way up from the bottom edge to the bevel's inner right
    // corner. With B at 160 and that corner at 99, it is 160 - 36 = 124.
    const int boxTop = B + (bevel[25].y() - B) * 60 / 100;

    const QPalette pal = palette();
    const QColor window = pal.color(QPalette::Base), face = pal.color(QPalette::Button);
    const QColor shadow = pal.color(QPalette::Dark), highlight = pal.color(QPalette::Light);
    const QColor text = TextColour();

    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rc, face);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rc.adjusted(0, 0, -1, -1));

    p.setPen(QPen(shadow, 1));
    // The first 14 points cover the outer arc and the left end in shadow; the inner arc and right
    // end follow in highlight, which makes the band look sunken.
    p.drawPolyline(bevel.constData(), 14);
    p.setPen(QPen(highlight, 1));
    p.drawPolyline(bevel.constData() + 13, 13);
    p.drawLine(bevel[25], bevel[0]);

    p.setPen(QPen(text, 1));
    p.setBrush(window);
    p.drawPolygon(band, Qt::OddEvenFill);
    // Ticks at the middle and quarter points of the 60 degree scale reach inwards by a tenth of
    // the band's depth.
    for (int degrees : {90, 75, 105}) p.drawLine(PointAt(degrees, ro_), PointAt(degrees, ro_ - (ro_ - ri_) * 0.1));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(shadow, 1));
    p.drawLine(boxLeft, boxBottom, boxLeft, boxTop);
    p.drawLine(boxLeft, boxTop, boxRight, boxTop);
    p.setPen(QPen(highlight, 1));
    p.drawLine(boxRight, boxTop, boxRight, boxBottom);
    p.drawLine(boxRight, boxBottom, boxLeft, boxBottom);

    valueFont_ = QFont("Arial");
    valueFont_.setStyleHint(QFont::SansSerif);
    valueFont_.setWeight(QFont::Normal);
    valueFont_.setPixelSize(std::max(1, (boxBottom - boxTop) * 85 / 100));
    p.setFont(valueFont_);
    const int th = QFontMetrics(valueFont_).height();
    valueBaseline_ = boxBottom - th / 4;
    boxCentreX_ = boxLeft + (boxRight - boxLeft) / 2;
    // Four pixels less than the box keep the text off its side lines; DrawValue shrinks its font
    // to this room.
    valueRoom_ = std::max(1, boxRight - boxLeft - 4);

    p.setPen(QPen(Qt::black, 1));
    const int left = boxLeft, top = boxTop, bottom = boxBottom;
    // Both arrows stand at the left edge of the box with a shaft at left + 5; only the end that
    // carries the head differs.
    if (direction_ == 1) {
        const QPoint tip(left + 5, top - th + 2);
        p.drawLine(QPoint(left + 5, bottom - th - 10), tip);
        p.drawLine(tip, QPoint(left + 1, top - th + 6));
        p.drawLine(tip, QPoint(left + 9, top - th + 6));
        p.drawLine(QPoint(left + 5, top - th + 3), QPoint(left + 2, top - th + 6));
        p.drawLine(QPoint(left + 5, top - th + 3), QPoint(left + 8, top - th + 6));
    } else if (direction_ == 2) {
        const QPoint tip(left + 5, bottom - th - 10);
        p.drawLine(QPoint(left + 5, top - th + 2), tip);
        p.drawLine(tip, QPoint(left + 1, bottom - th - 14));
        p.drawLine(tip, QPoint(left + 9, bottom - th - 14));
        p.drawLine(QPoint(left + 5, bottom - th - 9), QPoint(left + 2, bottom - th - 14));
        p.drawLine(QPoint(left + 5, bottom - th - 9), QPoint(left + 8, bottom - th - 14));
    }

    // Labels are centred, left- or right-aligned on their baselines.
    const QFontMetrics fm(valueFont_);
    auto drawAt = [&](const QString& s, int x, int baseline, int align) {
        // align 0 centres the text on x, a negative value starts it there and a positive one ends
        // it there.
        const int width = fm.horizontalAdvance(s);
        const int x0 = align == 0 ? x - width / 2 : align < 0 ? x : x - width;
        p.drawText(x0, baseline, s);
    };
    p.setPen(text);
    const QString units = QString::fromStdString(units_);
    const int unitsShift = direction_ == 1 || direction_ == 2 ? 10 : 0;
    // The shift counts twice: centred text moved right by 10 must be 20 narrower to stay inside
    // the right edge.
    const int unitsRoom = std::max(1, boxRight - boxLeft - 2 * unitsShift);
    if (fm.horizontalAdvance(units) > unitsRoom) {
        // Wider than the meter ("Utilization(%)" on a narrow pane): the
        // units take a smaller font instead of losing their ends.
        QFont small = valueFont_;
        // Scaling by the width ratio gives a first size, for example 20 * 100 / 150 = 13 pixels.
        // Text width does not scale exactly with font size, so the loop below takes off what is
        // still too much.
        small.setPixelSize(std::max(1, valueFont_.pixelSize() * unitsRoom / fm.horizontalAdvance(units)));
        while (small.pixelSize() > 1 && QFontMetrics(small).horizontalAdvance(units) > unitsRoom)
            small.setPixelSize(small.pixelSize() - 1);
        p.setFont(small);
        const int width = QFontMetrics(small).horizontalAdvance(units);
        p.drawText(boxCentreX_ + unitsShift - width / 2, boxTop - th / 4, units);
        // The scale labels below are measured with valueFont_, so the painter must have it back.
        p.setFont(valueFont_);
    } else {
        drawAt(units, boxCentreX_ + unitsShift, boxTop - th / 4, 0);
    }
    char label[64];
    const int labelBaseline = band[6].y() - th * 25 / 100;
    std::snprintf(label, sizeof label, "%.*f", scaleDecimals_, minimum_);
    // The minimum starts midway between the control's left edge and the band's left end; the
    // maximum ends midway on the other side.
    drawAt(QString::fromLatin1(label), (L + band[12].x()) / 2, labelBaseline, -1);
    std::snprintf(label, sizeof label, "%.*f", scaleDecimals_, maximum_);
    drawAt(QString::fromLatin1(label), (R + band[0].x()) / 2, labelBaseline, 1);
}

void C3DMeterCtrl::DrawNeedle(QPainter& p) const {
    const double a = NeedleAngle();
    // A thin triangle from the centre to the outer arc.
    const QPolygon needle({QPoint(cx_ + ri_ / 20, cy_), QPoint(cx_ - ri_ / 20, cy_), PointAt(a, ro_)});
    const QColor colour = FromColorRef(needleColor_);
    p.save();
    // Only the part of the needle crossing the band shows. The save and restore around it lift the
    // clip again, since DrawValue uses the same painter and draws outside the band.
    p.setClipRegion(QRegion(scaleBand_, Qt::OddEvenFill));
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    p.drawPolygon(needle);
    p.restore();
}

QFont C3DMeterCtrl::FittedFont(QFont font, const QString& text, int room) {
    // The font is a copy, so the caller's stays as it was. A font sized in points reports a pixel
    // size of -1 and comes back unchanged.
    while (font.pixelSize() > 1 && QFontMetrics(font).horizontalAdvance(text) > room)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// The value in its box; a text wider than the box ("Not Connected") in a
// smaller font, so that it shows whole.
void C3DMeterCtrl::DrawValue(QPainter& p) const {
    const QString s = QString::fromStdString(ValueText());
    const QFont font = FittedFont(valueFont_, s, valueRoom_);
    p.setFont(font);
    p.setPen(ValueTextColor());
    const int width = QFontMetrics(font).horizontalAdvance(s);
    p.drawText(boxCentreX_ - width / 2, valueBaseline_, s);
    // Kept for ShownValueWidth; the field is mutable because drawing is const.
    shownValueWidth_ = width;
}
