#pragma once
// Point-series chart: the markers of each data set.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_PointSer2D : public cf_eng_CartXYZ {
public:
    cf_eng_PointSer2D();
    void BuildScene(cf_ChartData& data) override;
};
