#pragma once
// Bar chart in 2-D: flat bars along x, categories along y.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Bar2D : public cf_eng_CartXYZ {
public:
    cf_eng_Bar2D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
    void SetupTickSeries() override;
};
