#pragma once
// A needle meter: a bevelled scale band of 60 degrees, a sunken value box and
// a units label. Everything static is drawn once into a pixmap of the
// control's size and reused until the size or a setting changes; a new
// value only repaints the needle and the value text over it.

#include "panes/meters/MeterStatus.h"

#include <QFont>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

#include <cstdint>
#include <string>

class C3DMeterCtrl : public QWidget {
    Q_OBJECT
public:
    explicit C3DMeterCtrl(QWidget* parent = nullptr);

    // Where the value text learns of the connection and the link; without
    // one the meter counts as connected to a parallel bus.
    void SetStatusSource(meters::MeterStatusSource source) { status_ = std::move(source); }

    void SetValue(double value);
    void SetRange(double minimum, double maximum);
    void SetScaleDecimals(int decimals);
    void SetValueDecimals(int decimals);
    void SetUnits(const std::string& units);
    // Redraws only when the colour (a COLORREF) differs.
    void SetNeedleColor(std::uint32_t color);
    void SetDirection(int direction);   // 0 none, 1 up, 2 down
    void SetInactive(bool inactive);
    // Forgets the background: the next paint draws it again.
    void Redraw();

    double GetValue() const { return value_; }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    int GetValueDecimals() const { return valueDecimals_; }
    int GetScaleDecimals() const { return scaleDecimals_; }
    // The connection as the status source tells it (connected without one).
    bool Connected() const { return !status_ || status_().Connected(); }
    const std::string& GetUnits() const { return units_; }
    std::uint32_t GetNeedleColor() const { return needleColor_; }
    int GetDirection() const { return direction_; }
    bool IsInactive() const { return inactive_; }
    // The needle's angle in degrees and the value text with its colour, as
    // the next paint draws them.
    double NeedleAngle() const;
    virtual std::string ValueText() const;
    QColor ValueTextColor() const;
    // Paints and background drawings so far.
    int PaintCount() const { return paints_; }
    int BackgroundBuilds() const { return builds_; }
    // The centre and radii of the last background drawing.
    QPoint Centre() const { return {cx_, cy_}; }
    int OuterRadius() const { return ro_; }
    int InnerRadius() const { return ri_; }

    // The room of the value box and the width of the value text the last
    // paint drew in it.
    int ValueRoom() const { return valueRoom_; }
    int ShownValueWidth() const { return shownValueWidth_; }

    static QColor FromColorRef(std::uint32_t color);
    // font, made smaller until text fits room pixels (at least 1 pixel high).
    static QFont FittedFont(QFont font, const QString& text, int room);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawBackground(QPainter& p, const QRect& r);
    void DrawNeedle(QPainter& p) const;
    void DrawValue(QPainter& p) const;
    QPoint PointAt(double degrees, double radius) const;
    QColor TextColour() const;

    double value_ = 0.0, minimum_ = -5.0, maximum_ = 5.0;
    int scaleDecimals_ = 1, valueDecimals_ = 3;
    std::string units_ = "Volts";
    std::uint32_t needleColor_ = 0x00A80000;
    int direction_ = 0;
    bool inactive_ = false;
    meters::MeterStatusSource status_;

    QSize cachedSize_;   // empty: no valid background
    QPixmap background_;
    QPolygon scaleBand_;
    QFont valueFont_;
    int cx_ = 0, cy_ = 0, ro_ = 0, ri_ = 0;
    int valueBaseline_ = 0, boxCentreX_ = 0, valueRoom_ = 1;
    mutable int shownValueWidth_ = 0;
    int paints_ = 0, builds_ = 0;
};
