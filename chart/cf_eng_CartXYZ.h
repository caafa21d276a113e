#pragma once
// Base of the Cartesian chart engines (area, bar, column, line, point
// series, ribbon and stack). It draws the walls and then its four scene
// lists in order, sets up the Cartesian tick series and takes the world
// extents from the objects it built.

#include "chart/cf_ChartEngine.h"

class cf_DataPoint;
class cf_DataSet;

class cf_eng_CartXYZ : public cf_ChartEngine {
public:
    cf_eng_CartXYZ(int chartType, int displayMode);

    void BuildScene(cf_ChartData& data) override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    void SetupTickSeries() override;
    void ComputeWorldExtents() override;

protected:
    // The first and last steps of every concrete build.
    void BeginBuild(cf_ChartData& data) { cf_ChartEngine::BuildScene(data); }
    void EndBuild(cf_ChartData& data);
    // Enables one tick series with a label mode and its label and grid
    // intervals.
    void SetTicks(int axis, int labelMode, int interval);
    // Point i of a set: its position along the categories (i, i - 1 or x).
    static double IndexPosition(int kind, int i, const cf_DataPoint& point);
    // The set's depth (n - 1, or its smallest z for explicit points).
    static double SetDepth(int kind, int n, const cf_DataSet& set);
    // The smallest and largest x a set's areas close down at.
    static double FirstX(int kind, const cf_DataSet& set);
    static double LastX(int kind, const cf_DataSet& set);
    void SetRange(int axis, double lo, double hi) { dataMin_[axis] = lo; dataMax_[axis] = hi; }
    // The data ranges of ribbons and 3-D areas.
    void RibbonDataRanges(cf_ChartData& data);
    // Z of bar and column charts: [0, 2 z max - 1], or the z range widened
    // by half the spacing for explicit points when widen is set.
    void BlockZRange(cf_ChartData& data, bool widen);
    // X (bar: Y) of bar 2-D and 3-D and column 3-D: the domain, widened by
    // half the spacing for explicit points, else [0, domain max + 1].
    void BlockDomainRange(cf_ChartData& data, int axis);

    // Shared builds: one polyline (or point series) per set; flat column
    // or bar polygons; solid column or bar series; stack segments.
    void BuildLines(cf_ChartData& data, bool markersOnly);
    void BuildFlatBlocks(cf_ChartData& data, bool bar);
    void BuildSolidBlocks(cf_ChartData& data, bool bar);
    void BuildStacks(cf_ChartData& data, bool solid);
    // Whether the solids stand in rows one behind the other (the bar and
    // column charts): their facets are drawn as a batch (see bf_Display).
    bool solidsInRows_ = false;
};
