#pragma once
// The window of the chart library: it owns one chart view and forwards a
// small set of operations to it (type, display mode, data, labels, titles,
// annotations, axes, geometry). It paints through an off-screen image of
// its size (at least 1 x 1) copied to the window at once, and draws on any
// painter for printing. A drawing failure is reported once per window in a
// message box; later ones go to the log.
//
// A control whose overlay says what it depends on (KeepsRenders) keeps its last
// image: a render draws the chart on a log first (the scene is built and
// laid out as always, nothing is painted) and paints the image from the
// log; a render whose log, overlay, size and background are those of the
// last one returns that image instead of painting it again.

#include "chart/bf_DrawLog.h"
#include "chart/bf_Types.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class bf_Display;
class cf_ChartData;
class cf_ChartEngine;
class cf_ChartView;
class cf_DrawAttr;
class cf_TextStyle;
class QPainter;

class CChartCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CChartCtrl(QWidget* parent = nullptr);
    ~CChartCtrl() override;

    // The owned chart view; 1.
    int CreateChartView(int chartType, int displayMode, int dataKind);
    bool HasChartView() const { return chart_ != nullptr; }
    cf_ChartView* GetChartView() const { return chart_.get(); }
    cf_ChartEngine* GetEngine() const;
    cf_ChartData* GetChartData() const;
    int GetDisplayMode() const;

    // The chart as the window paints it, at a size (at least 1 x 1).
    QImage Render(const QSize& size);
    // Draws the chart and the overlay with a painter the caller began (a
    // printer page): area is the drawing area, dpi the device's resolution.
    void DrawOn(QPainter& painter, const QRect& area, int dpi);
    // The part of the image the last render painted: all of it, less where
    // a kept chart changed in part, nothing when it came out the same.
    QRect GetLastPaintedBox() const { return lastPainted_; }
    // How many drawing failures were caught, and whether the box was shown.
    int GetFailureCount() const { return failures_; }

    // Run at the start of every render (the owner fills the chart there).
    void SetPrepareHook(std::function<void()> hook) { prepare_ = std::move(hook); }
    // A control whose owner has nothing to show paints its background only.
    void SetChartShown(bool shown) { shown_ = shown; }
    bool IsChartShown() const { return shown_; }

    void SetBackgroundColor(const QColor& color) { background_ = color; update(); }
    QColor GetBackgroundColor() const { return background_; }

    int SetChartType(int type);
    int SetDisplayMode(int mode);
    int SetDataKind(int kind);
    void SetMatchProportions(int flag);
    void SetMargins(double top, double bottom, double left, double right);
    void SetPerspective(double perspective);
    void SetProportions(double heightWidth, double depthWidth);
    void SetViewAngles(double x, double y);

    void AddValue(int dataSet, double value);
    void AddAnnotation(const std::string& text, double x, double y, double z);
    void AddAxisLabel(const std::string& text, int kind, double position);
    void AddTitle(const std::string& text, int place);
    void AddTitleAt(const std::string& text, int place, double x, double y, double z);
    void ClearData(int update);
    void ClearAnnotations(int update);
    int SetDomainRange(double minimum, double maximum);
    int SetRangeLimits(double minimum, double maximum);

    cf_TextStyle* GetAnnotationStyle(int n);
    cf_TextStyle* GetAxisLabelTextStyle(int n);
    cf_DrawAttr* GetAxisLabelAttributes(int n);
    cf_TextStyle* GetAxisTitleStyle(int n);
    cf_DrawAttr* GetDataSetAttributes(int n);
    cf_TextStyle* GetDataSetStyle(int n);
    cf_TextStyle* GetCaptionStyle(int n);

    // Axis numbers 1-7; any other number means axis 2.
    static int AxisNumber(int axis) { return axis >= 1 && axis <= 7 ? axis : 2; }
    void SetAxisLabelMode(int axis, int mode);
    void SetAxisGridInterval(int axis, int n, int flags);
    void SetAxisLabelInterval(int axis, int n, int flags);
    void ShowAxis(int axis, int on);
    // Whether an axis's series is enabled.
    bool IsAxisShown(int axis) const;

protected:
    // Drawn after the chart, on the same painter; nothing here.
    virtual void DrawOverlay(QPainter& painter, const QRect& area);
    // Whether OverlayKey tells everything the overlay depends on; false
    // here: the renders of such a control are painted every time.
    virtual bool KeepsRenders() const;
    // Everything the overlay of this render depends on apart from the size,
    // written into key. Called after the chart is drawn, where the overlay
    // would be, and asking the chart what the overlay asks it, in the same
    // order (a render that returns the last image draws no overlay).
    virtual void OverlayKey(std::string& key);
    void paintEvent(QPaintEvent* event) override;

private:
    void ReportFailure(const char* what);
    // The chart drawn on the log for an image of the area; when drawing
    // fails, the image is what was drawn before the failure.
    void LogChart(const QSize& area, QImage& image);
    // Where the image of the last render must be painted again for this
    // one (log_ against lastLog_, for an image of the area): none when all
    // of it, an empty box when none of it.
    std::optional<QRect> ChangedBox(const QSize& area);
    // The box of the image filled with the background.
    void FillBox(QImage& image, const QRect& box) const;

    std::unique_ptr<cf_ChartView> chart_;
    // The log of this render and of the last, what the last one's overlay
    // showed and its image (null when there is none to return).
    bf_DrawLog log_, lastLog_;
    std::string lastOverlay_;
    QColor lastBackground_;
    QImage last_;
    QRect lastPainted_;
    QImage measureImage_;   // under the painter of the surface that answers the log
    std::function<void()> prepare_;
    bool shown_ = true;
    QColor background_;
    int failures_ = 0;
};
