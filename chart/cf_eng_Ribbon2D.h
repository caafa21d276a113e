#pragma once
// Ribbon chart in 2-D: the 3-D build, seen straight on.

#include "chart/cf_eng_Ribbon3D.h"

class cf_eng_Ribbon2D : public cf_eng_Ribbon3D {
public:
    cf_eng_Ribbon2D();
};
