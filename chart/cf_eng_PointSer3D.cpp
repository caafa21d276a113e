/*
 * Inherits the 2-D build and tick setup, then selects display mode 2.
 */
#include "chart/cf_eng_PointSer3D.h"

cf_eng_PointSer3D::cf_eng_PointSer3D() : cf_eng_PointSer2D()
{
    chartType_ = 6;
    SetDisplayMode(2);
}
