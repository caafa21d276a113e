/*
 * Draws values along x and categories along y, so the value range goes to axis 0, the domain to
 * axis 1, and the base tick settings change places.
 */
#include "chart/cf_eng_Bar2D.h"
#include "chart/cf_ChartData.h"

cf_eng_Bar2D::cf_eng_Bar2D() : cf_eng_CartXYZ(2, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}

void cf_eng_Bar2D::BuildScene(cf_ChartData& data) { BuildFlatBlocks(data, true); }

void cf_eng_Bar2D::SetupTickSeries()
{
    SetTicks(kLeftFaceY, 5, 1);
    SetTicks(kBottomFaceX, 6, 2);
}

void cf_eng_Bar2D::ComputeDataRanges(cf_ChartData& data)
{
    SetRange(0, data.GetValueMin(), data.GetValueMax());
    BlockDomainRange(data, 1);
    BlockZRange(data, false);
}
