#pragma once
// Line chart in 3-D: the 2-D build, seen in three dimensions.

#include "chart/cf_eng_Line2D.h"

class cf_eng_Line3D : public cf_eng_Line2D {
public:
    cf_eng_Line3D();
};
