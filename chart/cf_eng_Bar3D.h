#pragma once
// Bar chart in 3-D: one solid series per data set, bars along x.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Bar3D : public cf_eng_CartXYZ {
public:
    cf_eng_Bar3D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
    void SetupTickSeries() override;
};
