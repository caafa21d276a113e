#pragma once
// The window of one chart of a statistics chart document: it keeps its
// view record (chart type, display mode, legend, chart index, axes and view
// angles) so that files round-trip, and paints its chart through the chart
// library into an image of its size: the record's chart type and display
// mode with the visible samples up to the document's play position.
#include "chart/doc/ChartViewRecord.h"
#include "chart/doc/StatisticsChartFill.h"
#include "uikit/View.h"

#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class cf_ChartView;
class QFontMetrics;
class QImage;

class CStatisticsDoc;

class CStatisticsView : public uikit::View {
    Q_OBJECT
public:
    explicit CStatisticsView(uikit::Document* document);
    ~CStatisticsView() override;

    CStatisticsDoc* GetStatisticsDoc() const;
    const chartdoc::ChartViewRecord& GetRecord() const { return record_; }
    void SetRecord(const chartdoc::ChartViewRecord& record) { record_ = record; }
    void OnInitialUpdate() override;
    // The window names its chart: the document's title and the chart's name.
    void OnUpdate() override;
    std::string FrameTitle() const override;
    // The chart as the window paints it, at the given size.
    QImage RenderChart(const QSize& size);
    cf_ChartView& GetChart() { return *chart_; }
    // The smallest character height of the chart's texts, in pixels.
    static constexpr int kMinChartTextPixels = 11;

    // One entry of the legend column as the window lays it out for a chart
    // width: a legend line (with the box in its data set's colour) or a
    // detail line, and the rectangle its text wraps in (lines of it).
    struct LegendRow {
        int colour = -1;   // data set index from 0; -1 for a detail line
        int box = 0;       // left edge of the colour box
        QRect text;        // left edge and width of the text
        QString content;
        int lines = 1;
    };
    static std::vector<LegendRow> LayoutLegend(const chartdoc::ChartOverlay& overlay, const QFontMetrics& metrics,
                                               int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The tick labels and axis titles in the chart font.
    void ApplyChartFont();
    // The title at the top and the legend column over the chart.
    void PaintOverlay(QImage& image, const chartdoc::ChartOverlay& overlay);

    chartdoc::ChartViewRecord record_;
    std::unique_ptr<cf_ChartView> chart_;
};
