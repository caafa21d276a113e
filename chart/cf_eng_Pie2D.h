#pragma once
// Pie chart in 2-D: one flat wedge per data set, sized by the sum of the
// absolute values of its points. The point list holds one boundary point
// per slice, where the slice ends.

#include "chart/cf_Kernel.h"
#include "chart/cf_eng_Polar.h"

class cf_eng_Pie2D : public cf_eng_Polar {
public:
    cf_eng_Pie2D();

    void BuildScene(cf_ChartData& data) override;
    void ResizeWalls() override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    virtual void SetWedgeOutlines(int radials, int arc);
    virtual void DrawWedge(const bf_Rect& rect, int from, int to, bf_Display& display);

    double GetDataSum() const { return dataSum_; }
    // No slice to show: no data set, or sizes that sum to zero.
    bool IsEmptyPie() const { return points_.empty() || dataSum_ < CF_NUM_ZERO_IF_LT; }
    cf_3DPoint* Boundary(int k) const;   // from 1

protected:
    explicit cf_eng_Pie2D(int chartType);
    // The boundary angles (radians) of the sets first..last, in order.
    std::vector<double> SliceAngles(cf_ChartData& data) const;
    // Steps 1 to 3 of the drawing: floor, then the flat wedges.
    void DrawFlatPie(bf_Display& display);
    // Moves the points of a list vertically so the first lies at y.
    static void LevelRing(const ObjectList& list, double y);

    int radials_ = 0;
    int arc_ = 0;
    double dataSum_ = 0;
};
