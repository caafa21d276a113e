#pragma once
// Area chart in 2-D: one polygon per data set, closed down to the zero line.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Area2D : public cf_eng_CartXYZ {
public:
    cf_eng_Area2D();
    void BuildScene(cf_ChartData& data) override;
};
