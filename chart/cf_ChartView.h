#pragma once
// The public face of the chart library: owns the chart data and the engine
// that fits the chart type and display mode, replaces the engine when
// either changes, and forwards settings to the data, the engine, its
// geometry and its grid-and-tick series.

#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

#include <memory>

class bf_Display;
class cf_3DGridTickSeries;

class cf_ChartView {
public:
    cf_ChartView(int chartType, int displayMode, int dataKind);
    virtual ~cf_ChartView();
    cf_ChartView(const cf_ChartView&) = delete;
    cf_ChartView& operator=(const cf_ChartView&) = delete;

    // The engine of the table for a type and mode (2-D point series for
    // anything outside it).
    static std::unique_ptr<cf_ChartEngine> CreateEngine(int chartType, int displayMode);

    int SetChartType(int chartType, int displayMode, int deleteOld);
    int ChangeChartType(int chartType);
    int SetDisplayMode(int mode);
    void SetViewport(bf_Display& display);
    void Refresh(bf_Display& display);
    int Draw(bf_Display& display);
    // Lays out, rebuilds and draws the chart as its window paints it, its
    // texts on the background colour.
    void Paint(bf_Display& display, bf_Color textBackground);
    bool IsReady() const { return ready_ != 0; }
    cf_ChartEngine* GetEngine() const { return engine_.get(); }
    cf_ChartData& GetData() { return *data_; }

    int SetDataKind(int kind);
    cf_DataPoint* AddValue(int n, double y);
    void ClearData(int update);
    void ClearAnnotations(int update);
    void AddAnnotation(const char* text, double x, double y, double z);
    // The label point added, or null for an axis without labels.
    cf_DataPoint* AddAxisLabel(const char* text, int axis, double position);
    void AddTitle(const char* text, int place);
    void AddTitleAt(const char* text, int place, double x, double y, double z);
    // The preset position of a title place (percent of the half extents).
    static void TitlePlace(int place, double& x, double& y, double& z);

    cf_DrawAttr* GetDataSetAttributes(int n);
    cf_TextStyle* GetDataSetStyle(int n);
    cf_DrawAttr* GetAxisLabelAttributes(int n);
    cf_TextStyle* GetAxisLabelTextStyle(int n);
    cf_TextStyle* GetAxisTitleStyle(int n);
    cf_TextStyle* GetCaptionStyle(int n);
    cf_TextStyle* GetAnnotationStyle(int n);

    int SetDomainLimits(double min, double max);
    int SetZeroBaseRatio(double r);
    int SetValueLimits(double min, double max);

    // Axis ids 1 to 7; any other id is 2 (bottom face X).
    static int AxisId(int axis) { return axis >= 1 && axis <= 7 ? axis : 2; }
    cf_3DGridTickSeries* GetTickSeries(int axis) const;
    void SetTickLabelMode(int axis, int mode);
    void SetGridInterval(int axis, int n, int flags);
    void SetLabelInterval(int axis, int n, int flags);

    int SetViewAngles(double x, double y);
    int SetPerspective(double p);
    int SetProportions(double hw, double dw);
    double GetViewAngleX() const;
    double GetViewAngleY() const;
    double GetHeightRatio() const { return engine_->GetHeightRatio() * 100; }
    double GetDepthRatio() const { return engine_->GetDepthRatio() * 100; }
    int SetMargins(double top, double bottom, double left, double right);
    void SetStretch(int flag);
    void SetTextBackground(bf_Color color);

private:
    std::unique_ptr<cf_ChartData> data_;
    std::unique_ptr<cf_ChartEngine> engine_;
    int ready_ = 0;
};
