#pragma once
// Stacked chart in 3-D: one solid series of stack blocks per category.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Stack3D : public cf_eng_CartXYZ {
public:
    cf_eng_Stack3D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
    void SetupTickSeries() override;
};
