/*
 * Sets up a flat point chart and leaves its scene to BuildLines.
 */
#include "chart/cf_eng_PointSer2D.h"

cf_eng_PointSer2D::cf_eng_PointSer2D() : cf_eng_CartXYZ(6, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}
void cf_eng_PointSer2D::BuildScene(cf_ChartData& data) { BuildLines(data, true); }
