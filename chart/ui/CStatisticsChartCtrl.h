#pragma once
// The chart control of a statistics chart window: over the chart it draws
// a title centred at the top and a legend column (a box in the data set's
// colour, the line, its detail line); a left double-click starts turning a
// 3-D chart with the mouse until the button is released; printing scales
// the chart to the printer's resolution.

#include "chart/ui/CChartCtrl.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class QFontMetrics;

class CStatisticsChartCtrl : public CChartCtrl {
    Q_OBJECT
public:
    explicit CStatisticsChartCtrl(QWidget* parent = nullptr);

    void SetTitle(const std::string& title) { title_ = title; }
    const std::string& GetTitle() const { return title_; }
    void AddLegendLine(const std::string& text) { legend_.push_back(text); }
    void AddLegendDetail(const std::string& text) { details_.push_back(text); }
    void ClearLegend();
    const std::vector<std::string>& GetLegendLines() const { return legend_; }
    const std::vector<std::string>& GetLegendDetails() const { return details_; }
    bool IsDragging() const { return dragging_; }

signals:
    // The mouse turned the 3-D chart: its view angles are new.
    void viewAnglesTurned();

public:

    // One entry of the legend column as laid out for a width: a legend line
    // (with the box in its data set's colour) or a detail line, and the
    // rectangle its text wraps in.
    struct LegendRow {
        int colour = -1;   // data set index from 0; -1 for a detail line
        int box = 0;       // left edge of the colour box
        QRect text;        // left edge and width of the text
        QString content;
        int lines = 1;
    };
    static std::vector<LegendRow> LayoutLegend(const std::vector<std::string>& legend,
                                               const std::vector<std::string>& details, const QFontMetrics& metrics,
                                               int width);

    // The print scale for a printer's horizontal resolution (dots per inch
    // divided by 300, at least 1), then the chart drawn on its page.
    void PreparePrinting(int printerDpi);
    int GetPrintScale() const { return printScale_; }
    void PrintChart(QPainter& painter, const QRect& page, int printerDpi);

protected:
    void DrawOverlay(QPainter& painter, const QRect& area) override;
    bool KeepsRenders() const override { return true; }
    // The painter's font and text colour, the title, legend and detail
    // lines and the colours of the legend's boxes.
    void OverlayKey(std::string& key) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The legend column of the last paint and what it was laid out for: a
    // repaint with the same lines, font, width and resolution reuses it.
    const std::vector<LegendRow>& CachedLegend(const QFontMetrics& metrics, const QFont& font, int width, int dpiX,
                                               int dpiY);
    struct LegendLayout {
        std::vector<std::string> legend, details;
        QFont font;
        int width = -1, dpiX = 0, dpiY = 0;
        std::vector<LegendRow> rows;
    };
    LegendLayout legendLayout_;

    bool dragging_ = false;
    std::string title_;
    std::vector<std::string> legend_;
    std::vector<std::string> details_;
    int printScale_ = 7;
};
