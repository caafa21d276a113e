#pragma once
// Column chart in 2-D: one flat column per value, the sets of one category side by side.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Col2D : public cf_eng_CartXYZ {
public:
    cf_eng_Col2D();
    void BuildScene(cf_ChartData& data) override;
};
