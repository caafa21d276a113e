/*
 * Reuses the 3-D ribbon build with its own chart type and display mode.
 */
#include "chart/cf_eng_Ribbon2D.h"

cf_eng_Ribbon2D::cf_eng_Ribbon2D() : cf_eng_Ribbon3D()
{
    chartType_ = 7;
    SetDisplayMode(1);
}
