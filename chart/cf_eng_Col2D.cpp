/*
 * Builds upright flat columns through BuildFlatBlocks, with the base class's ticks.
 */
#include "chart/cf_eng_Col2D.h"

cf_eng_Col2D::cf_eng_Col2D() : cf_eng_CartXYZ(3, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}
void cf_eng_Col2D::BuildScene(cf_ChartData& data) { BuildFlatBlocks(data, false); }
