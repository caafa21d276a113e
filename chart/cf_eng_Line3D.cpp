/*
 * Keeps the 2-D line build and sets display mode 2.
 */
#include "chart/cf_eng_Line3D.h"

cf_eng_Line3D::cf_eng_Line3D() : cf_eng_Line2D()
{
    chartType_ = 4;
    SetDisplayMode(2);
}
