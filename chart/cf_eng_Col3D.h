#pragma once
// Column chart in 3-D: one solid series per data set.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Col3D : public cf_eng_CartXYZ {
public:
    cf_eng_Col3D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
};
