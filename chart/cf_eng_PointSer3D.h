#pragma once
// Point-series chart in 3-D: the 2-D build, seen in three dimensions.

#include "chart/cf_eng_PointSer2D.h"

class cf_eng_PointSer3D : public cf_eng_PointSer2D {
public:
    cf_eng_PointSer3D();
};
