#pragma once
// "Statistics Options" of a statistics chart window: chart type, geometry,
// maximum scale, axes and grids, legend and visible samples. The window
// fills the pages, runs the sheet and takes the values back after OK.
#include "uikit/PropertySheet.h"

class CChartCtrl;
class CChartOptionsAxisGridPropPg;
class CChartOptionsMaximumScalePropPg;
class CChartOptionsMiscPropPg;
class CStatisticsOptionChartTypePropPg;
class CStatisticsOptionGeometryPropPg;

class CStatisticsOptionsPropSheet : public uikit::PropertySheet {
    Q_OBJECT
public:
    CStatisticsOptionsPropSheet(CChartCtrl* chart, QWidget* parent = nullptr);
    ~CStatisticsOptionsPropSheet() override;

    CStatisticsOptionChartTypePropPg& TypePage() const { return *type_; }
    CStatisticsOptionGeometryPropPg& GeometryPage() const { return *geometry_; }
    CChartOptionsMaximumScalePropPg& ScalePage() const { return *scale_; }
    CChartOptionsAxisGridPropPg& AxisPage() const { return *axis_; }
    CChartOptionsMiscPropPg& MiscPage() const { return *misc_; }
    // The pages from their values (before the sheet runs).
    void Initialize();
    // The pages' controls into their values; false when one refuses.
    bool ReadPages();
    void accept() override;

private:
    CStatisticsOptionChartTypePropPg* type_;
    CStatisticsOptionGeometryPropPg* geometry_;
    CChartOptionsMaximumScalePropPg* scale_;
    CChartOptionsAxisGridPropPg* axis_;
    CChartOptionsMiscPropPg* misc_;
};
