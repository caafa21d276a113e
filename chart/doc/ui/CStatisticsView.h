#pragma once
// The window of one chart of a statistics chart document: a statistics
// chart control that fills it, showing its chart definition of the running
// sub-setup with the record's chart type and display mode, the visible
// samples up to the document's play position, the title and the legend.
// It keeps its view record (chart type, display mode, legend, chart index,
// axes and view angles) so that files round-trip, and its display settings
// per chart definition in the profile.
#include "chart/doc/ChartViewRecord.h"
#include "appbase/OptionSettings.h"
#include "chart/bf_Types.h"
#include "chart/doc/StatisticsChartFill.h"
#include "uikit/View.h"

#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class cf_ChartView;
class CStatisticsChartCtrl;
class QFontMetrics;
class QImage;
class QPagedPaintDevice;
class QPrinter;

class CStatisticsDoc;

class CStatisticsView : public uikit::View {
    Q_OBJECT
public:
    static constexpr unsigned kCmdStatisticsChart = 34027;
    static constexpr unsigned kCmdOptions = 34079;
    static constexpr unsigned kCmdCustomize = 34163;
    static constexpr unsigned kCmdChartPlay = 34168;

    explicit CStatisticsView(uikit::Document* document);
    ~CStatisticsView() override;

    CStatisticsDoc* GetStatisticsDoc() const;
    const chartdoc::ChartViewRecord& GetRecord() const { return record_; }
    void SetRecord(const chartdoc::ChartViewRecord& record) { record_ = record; }
    void OnInitialUpdate() override;
    // The chart again from the document; the frame names it.
    void OnUpdate() override;
    std::string FrameTitle() const override;
    // ": " and the shown chart's name, or empty; a non-empty title hands
    // the document to the play control.
    std::string GetChartTitle() const;
    // The title's note while the PCI Express simulator replays its
    // recorded counters into a live chart.
    static constexpr const char* kRecordedNote = " (recorded counters replayed by the simulator)";
    bool ShowsRecordedCounters() const;

    // Binds the window to a chart and reads its profile settings.
    void LoadChartSettings(int chartIndex);
    void SaveChartSettings() const;
    // The chart font and the 20 chart colours of the options: data set i
    // and palette entry i take colour (i - 1) mod 16, the left wall colour
    // 16, the floor 17, the back wall 18, the axes 19; the font goes to the
    // tick labels, the axis titles and the caption. Repaint shows them at once.
    void ApplyChartColors(bool repaint);
    // The chart font as last applied (annotations and data-group labels use it).
    const bf_FontDesc& GetChartFont() const { return chartFont_; }
    // The profile section of the shown chart ("Chart" without one).
    std::string ProfileSection() const;

    // The chart as the window paints it, at the given size.
    QImage RenderChart(const QSize& size);
    cf_ChartView& GetChart();
    CStatisticsChartCtrl* GetChartCtrl() const { return ctrl_; }
    // The smallest character height of the chart's texts, in pixels.
    static constexpr int kMinChartTextPixels = 11;
    // The status bar's text while the pointer is over a 3-D chart.
    static constexpr const char* kTurnHint = "Double-click the chart and drag to turn it";

    // "Statistics Chart...": another chart of the sub-setup; true when changed.
    bool OnStatisticsChart();
    // "Options...": the options sheet on the shown chart; true after OK.
    bool OnOptions();
    // Type and display mode at once.
    void SetChartTypeAndMode(int type, int mode);
    // "Chart Play Control...": the play control on this document.
    void OnChartPlayControl();
    // Prints the window's chart onto device, headed with the document's
    // path (or title); the pages printed.
    int Print(QPagedPaintDevice& device);
    void OnFilePrint();
    // The window's popup menu (tests: the hook receives it in place of its run).
    using MenuHook = std::function<void(class QMenu& menu)>;
    static void SetMenuHook(MenuHook hook);
    void ShowPopupMenu(const QPoint& point);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The chart, title and legend from the document, before every paint.
    void Refill();
    // The tick labels, axis titles and caption in the chart font: the
    // window's font while the options keep their default font.
    void ApplyChartFont(const appbase::FontInfo& font);

    chartdoc::ChartViewRecord record_;
    bf_FontDesc chartFont_;
    CStatisticsChartCtrl* ctrl_;
    bool hintShown_ = false;
};
