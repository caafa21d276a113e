/*
 * Prepares a flat stacked chart with its own ticks and leaves the stacking to BuildStacks.
 */
#include "chart/cf_eng_Stack2D.h"

cf_eng_Stack2D::cf_eng_Stack2D() : cf_eng_CartXYZ(8, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}

void cf_eng_Stack2D::BuildScene(cf_ChartData& data) { BuildStacks(data, false); }

void cf_eng_Stack2D::SetupTickSeries()
{
    SetTicks(kBottomFaceX, 5, 1);
    SetTicks(kLeftFaceY, 7, 2);
}
