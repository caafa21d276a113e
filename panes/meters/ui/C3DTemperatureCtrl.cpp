/*
 * Paints a thermometer from a cached static layer and a per-paint column and value text.
 * DrawBackground lays out the tube, scale, units and value box, and leaves behind the tube
 * rectangle, value font and text position that Column and DrawValue read, so it has to run first.
 * SetValue just repaints; the setters for range, decimals, units, colour and activity call Redraw,
 * which empties the cached size and makes the next paintEvent rebuild the layer. Label and units
 * fonts are shrunk until they fit the space around the tube.
 */
#include "panes/meters/ui/C3DTemperatureCtrl.h"

#include "panes/meters/ui/C3DMeterCtrl.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

std::string Fixed(int decimals, double v) {
    char text[64];
    // Output beyond 63 characters is cut, with the terminator kept.
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

QFont ArialFont(int pixels) {
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    // QFont accepts only sizes above zero, and the heights passed in can round down to 0 on a tiny
    // control.
    font.setPixelSize(std::max(1, pixels));
    return font;
}

} // namespace

C3DTemperatureCtrl::C3DTemperatureCtrl(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void C3DTemperatureCtrl::SetValue(double celsius) {
    // The column is clamped to the range when drawn, but the value is stored as given, so the text
    // shows the real reading.
    value_ = celsius;
    update();
}

void C3DTemperatureCtrl::SetRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    Redraw();
}

void C3DTemperatureCtrl::SetScaleDecimals(int decimals) {
    scaleDecimals_ = decimals;
    Redraw();
}

void C3DTemperatureCtrl::SetValueDecimals(int decimals) {
    valueDecimals_ = decimals;
    Redraw();
}

void C3DTemperatureCtrl::SetUnits(const std::string& units) {
    units_ = units;
    Redraw();
}

void C3DTemperatureCtrl::SetColumnColor(std::uint32_t color) {
    columnColor_ = color;
    Redraw();
}

void C3DTemperatureCtrl::SetInactive(bool inactive) {
    inactive_ = inactive;
    Redraw();
}

void C3DTemperatureCtrl::Redraw() {
    cachedSize_ = QSize();
    update();
}

void C3DTemperatureCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->size() != cachedSize_) Redraw();
}

QColor C3DTemperatureCtrl::TextColour() const {
    return inactive_ ? palette().color(QPalette::Disabled, QPalette::WindowText) : palette().color(QPalette::ButtonText);
}

std::string C3DTemperatureCtrl::ValueText() const {
    // Zero is still a reading. With three decimals 25 gives "77.000 / 25.000", Fahrenheit first. A
    // negative value means there is no reading, and only then is the status source asked for the
    // reason.
    if (value_ >= 0)
        return Fixed(valueDecimals_, CelsiusToFahrenheit(value_)) + " / " + Fixed(valueDecimals_, value_);
    if (status_ && !status_().Connected()) return "Not Connected";
    return "No Probe";
}

QRect C3DTemperatureCtrl::Column() const {
    // std::clamp requires minimum_ to be no greater than maximum_.
    const double v = std::clamp(value_, minimum_, maximum_);
    // A quarter of the tube's width stays free on each side of the column.
    QRect inner = tube_.adjusted(tw_ / 4, tw_ / 4, -(tw_ / 4), -(tw_ / 4));
    const double span = maximum_ - minimum_;
    // The height is the value's share of the inner tube, cut to whole pixels: 30 on a 0 to 100
    // scale in 80 pixels gives 24. An empty range gives 0 instead of dividing by zero.
    const int height = span > 0 ? static_cast<int>(std::trunc((inner.bottom() + 1 - inner.top()) * (v - minimum_) / span)) : 0;
    // The bottom stays fixed and the top moves. At height 0 the top lands one below the bottom,
    // which QRect counts as height 0 and DrawColumn skips.
    inner.setTop(inner.bottom() + 1 - height);
    return inner;
}

void C3DTemperatureCtrl::paintEvent(QPaintEvent*) {
    ++paints_;
    const QRect r = rect();
    // The size test catches resizes and Redraw alike; the null test covers a pixmap that was never
    // made.
    if (cachedSize_ != r.size() || background_.isNull()) {
        background_ = QPixmap(r.size().expandedTo(QSize(1, 1)));
        QPainter bp(&background_);
        DrawBackground(bp, r);
        cachedSize_ = r.size();
        ++builds_;
    }
    // A copy, so the column and text of one paint do not remain in the background for the next.
    QPixmap frame(background_);
    {
        QPainter fp(&frame);
        DrawColumn(fp);
        DrawValue(fp);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, frame);
}

void C3DTemperatureCtrl::DrawBackground(QPainter& p, const QRect& rc) {
    const int L = rc.left(), T = rc.top(), R = rc.left() + rc.width(), B = rc.top() + rc.height();
    const int W = R - L, H = B - T;
    // The tube is about a tenth of the control's width and centred. At 100 by 200 it spans x 45 to
    // 55 and y 5 to 148.
    const int tubeLeft = (L + R) / 2 - W / 20, tubeRight = W / 20 + (L + R) / 2;
    const int tubeTop = T + W / 20, tubeBottom = B - W / 40 - H / 4;
    // QRect includes both corner points, so one is taken off to make the width equal tw_.
    tube_ = QRect(QPoint(tubeLeft, tubeTop), QPoint(tubeRight - 1, tubeBottom - 1));
    tw_ = tubeRight - tubeLeft;
    const int boxLeft = L + W / 20, boxRight = R - W / 20, boxBottom = B - W / 20, boxTop = tubeBottom + W / 20;

    const QPalette pal = palette();
    const QColor face = pal.color(QPalette::Button), shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Light), text = TextColour();

    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(rc, face);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rc.adjusted(0, 0, -1, -1));

    p.setPen(QPen(highlight, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(tube_, 5, 5);

    const int tl = tw_ / 10;
    // The lowest mark sits half a tube width above the tube's bottom, and the four steps leave
    // about the same at the top. In the 100 by 200 example y0 is 143, step 33 and y4 11.
    const int y0 = tubeBottom - tw_ / 2;
    const int step = (y0 - tw_ / 2 - tubeTop) / 4;
    const int y4 = y0 - 4 * step;
    // The lists outlive this call, so without clearing them a rebuild would append five more
    // labels.
    celsiusLabels_.clear();
    fahrenheitLabels_.clear();
    for (int k = 0; k < 5; ++k) {
        // Marks fall at quarters of the range: 0 to 100 gives 0, 25, 50, 75, 100 and 32, 77, 122,
        // 167, 212.
        const double value = minimum_ + (maximum_ - minimum_) * 0.25 * k;
        celsiusLabels_.push_back(Fixed(scaleDecimals_, value));
        fahrenheitLabels_.push_back(Fixed(scaleDecimals_, CelsiusToFahrenheit(value)));
    }
    // The units read upward beside the tube, below the top row of labels.
    const int boxHeight = (boxBottom - boxTop) * 85 / 100;
    QFont unitsFont = ArialFont(boxHeight);
    const QString units = QString::fromStdString(units_);
    // The room ends half a step below the top mark, which keeps the units clear of the headings
    // and labels in that row.
    const int unitsRoom = std::max(1, tubeBottom - y4 - step / 2);
    while (unitsFont.pixelSize() > 1 && QFontMetrics(unitsFont).horizontalAdvance(units) > unitsRoom)
        unitsFont.setPixelSize(unitsFont.pixelSize() - 1);
    const int unitsX = tubeLeft - W / 4;

    // The scale's labels keep clear of the units and of the control's edges.
    QFont scaleFont = ArialFont((tubeBottom - tubeTop) * 10 / 62);
    // Fahrenheit labels end here and Celsius labels start here, each three pixels past the end of
    // its tick.
    const int fRight = tubeLeft - tl - 3, cLeft = tubeRight + tl + 3;
    auto widest = [](const QFontMetrics& fm, const std::vector<std::string>& labels) {
        int w = 0;
        for (const std::string& l : labels) w = std::max(w, fm.horizontalAdvance(QString::fromStdString(l)));
        return w;
    };
    while (scaleFont.pixelSize() > 1) {
        const QFontMetrics fm(scaleFont);
        // Three things must hold: Fahrenheit labels stay two pixels clear of the units, Celsius
        // labels stop three pixels before the right edge, and a line is no taller than a step, so
        // rows do not overlap. At one pixel the loop gives up, fitting or not.
        const bool fits = fRight - widest(fm, fahrenheitLabels_) >= unitsX + 2 &&
                          cLeft + widest(fm, celsiusLabels_) <= R - 3 && fm.height() <= std::max(1, step);
        if (fits) break;
        scaleFont.setPixelSize(scaleFont.pixelSize() - 1);
    }
    const QFontMetrics sfm(scaleFont);
    const int th = sfm.height();
    p.setFont(scaleFont);
    p.setPen(QPen(text, 1));
    for (int k = 0; k < 5; ++k) {
        const int y = y0 - k * step;
        p.drawLine(tubeRight, y, tubeRight + tl, y);
        p.drawLine(tubeLeft, y, tubeLeft - tl, y);
        // Dropping the baseline by a quarter of the line height roughly centres the label on its
        // tick.
        p.drawText(cLeft, y + th / 4, QString::fromStdString(celsiusLabels_[k]));
        const QString fs = QString::fromStdString(fahrenheitLabels_[k]);
        p.drawText(fRight - sfm.horizontalAdvance(fs), y + th / 4, fs);
    }
    // The headings beside the top row, beyond its labels.
    const int cHeading = std::max(tubeRight + W / 5, cLeft + widest(sfm, celsiusLabels_) + 3);
    const int fHeading = std::min(tubeLeft - W / 5, fRight - widest(sfm, fahrenheitLabels_) - 3);
    p.drawText(cHeading, y4 + 2, QStringLiteral("C"));
    p.drawText(fHeading - sfm.horizontalAdvance(QStringLiteral("F")), y4 + 2, QStringLiteral("F"));

    p.setPen(QPen(shadow, 1));
    p.drawLine(boxLeft, boxBottom, boxLeft, boxTop);
    p.drawLine(boxLeft, boxTop, boxRight, boxTop);
    p.setPen(QPen(highlight, 1));
    p.drawLine(boxRight, boxTop, boxRight, boxBottom);
    p.drawLine(boxRight, boxBottom, boxLeft, boxBottom);

    p.save();
    p.setFont(unitsFont);
    p.setPen(text);
    // The origin moves to the tube's bottom before the turn, so text drawn at (0, 0) runs upwards
    // from there. The restore afterwards undoes both, along with the font.
    p.translate(unitsX, tubeBottom);
    p.rotate(-90);
    p.drawText(0, 0, units);
    p.restore();

    valueFont_ = ArialFont(boxHeight);
    valueBaseline_ = boxBottom - QFontMetrics(valueFont_).height() / 4;
    boxCentreX_ = boxLeft + (boxRight - boxLeft) / 2;
}

void C3DTemperatureCtrl::DrawColumn(QPainter& p) const {
    const QColor colour = C3DMeterCtrl::FromColorRef(columnColor_);
    p.setPen(QPen(colour, 1));
    p.setBrush(colour);
    const QRect column = Column();
    // An empty column is skipped, since the outline pen could still leave a mark.
    if (column.height() > 0) p.drawRoundedRect(column, 5, 5);
}

void C3DTemperatureCtrl::DrawValue(QPainter& p) const {
    const QString s = QString::fromStdString(ValueText());
    // The room is the box's width less four pixels, worked out afresh from the control's width: 86
    // for a width of 100.
    const QFont font = C3DMeterCtrl::FittedFont(valueFont_, s, std::max(1, width() - width() / 10 - 4));
    p.setFont(font);
    p.setPen(TextColour());
    p.drawText(boxCentreX_ - QFontMetrics(font).horizontalAdvance(s) / 2, valueBaseline_, s);
}
