#pragma once
// Line chart: one polyline per data set.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Line2D : public cf_eng_CartXYZ {
public:
    cf_eng_Line2D();
    void BuildScene(cf_ChartData& data) override;
};
