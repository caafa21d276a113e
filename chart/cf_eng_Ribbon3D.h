#pragma once
// Ribbon chart: one surface of panels per data set.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Ribbon3D : public cf_eng_CartXYZ {
public:
    cf_eng_Ribbon3D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
};
