/*
 * Builds polylines through BuildLines, with the base class's ticks.
 */
#include "chart/cf_eng_Line2D.h"

cf_eng_Line2D::cf_eng_Line2D() : cf_eng_CartXYZ(4, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}
void cf_eng_Line2D::BuildScene(cf_ChartData& data) { BuildLines(data, false); }
