#pragma once
// Stacked chart in 2-D: the sets of one category stacked, positive values upward, negative ones downward.

#include "chart/cf_eng_CartXYZ.h"

class cf_eng_Stack2D : public cf_eng_CartXYZ {
public:
    cf_eng_Stack2D();
    void BuildScene(cf_ChartData& data) override;
    void SetupTickSeries() override;
};
