#pragma once
// Area chart in 3-D: one closed surface per data set, with floor panels under the parts below zero.

#include "chart/cf_eng_Area2D.h"

class cf_eng_Area3D : public cf_eng_Area2D {
public:
    cf_eng_Area3D();
    void BuildScene(cf_ChartData& data) override;
    void ComputeDataRanges(cf_ChartData& data) override;
};
