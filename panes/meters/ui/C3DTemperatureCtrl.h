#pragma once
// A thermometer: a filled column in a tube, a two-sided scale (Celsius on the
// right, Fahrenheit on the left) and a value box. The static parts are drawn
// once into a pixmap of the control's size; a new value only repaints the
// column and the value text over it.

#include "panes/meters/MeterStatus.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class C3DTemperatureCtrl : public QWidget {
    Q_OBJECT
public:
    explicit C3DTemperatureCtrl(QWidget* parent = nullptr);

    // Where the value text learns of the connection; without one the
    // thermometer counts as connected.
    void SetStatusSource(meters::MeterStatusSource source) { status_ = std::move(source); }

    void SetValue(double celsius);   // negative: no probe fitted
    void SetRange(double minimum, double maximum);
    void SetScaleDecimals(int decimals);
    void SetValueDecimals(int decimals);
    void SetUnits(const std::string& units);
    void SetColumnColor(std::uint32_t color);   // a COLORREF; always redraws
    void SetInactive(bool inactive);
    void Redraw();

    double GetValue() const { return value_; }
    double GetMinimum() const { return minimum_; }
    double GetMaximum() const { return maximum_; }
    const std::string& GetUnits() const { return units_; }
    std::uint32_t GetColumnColor() const { return columnColor_; }
    bool IsInactive() const { return inactive_; }

    static double CelsiusToFahrenheit(double celsius) { return celsius * 9 / 5 + 32; }
    std::string ValueText() const;
    // The five scale labels, bottom to top, of the last background drawing.
    const std::vector<std::string>& CelsiusLabels() const { return celsiusLabels_; }
    const std::vector<std::string>& FahrenheitLabels() const { return fahrenheitLabels_; }
    // The tube and the column the next paint draws.
    QRect Tube() const { return tube_; }
    QRect Column() const;
    int PaintCount() const { return paints_; }
    int BackgroundBuilds() const { return builds_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawBackground(QPainter& p, const QRect& r);
    void DrawColumn(QPainter& p) const;
    void DrawValue(QPainter& p) const;
    QColor TextColour() const;

    double value_ = 30.0, minimum_ = 0.0, maximum_ = 100.0;
    int scaleDecimals_ = 0, valueDecimals_ = 3;
    std::string units_ = "C";
    std::uint32_t columnColor_ = 0x00A80000;
    bool inactive_ = false;
    meters::MeterStatusSource status_;

    QSize cachedSize_;
    QPixmap background_;
    QFont valueFont_;
    QRect tube_;
    int tw_ = 0, valueBaseline_ = 0, boxCentreX_ = 0;
    std::vector<std::string> celsiusLabels_, fahrenheitLabels_;
    int paints_ = 0, builds_ = 0;
};
