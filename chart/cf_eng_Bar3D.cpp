/*
 * Builds solid bars with values along x and categories along y, ranges and ticks placed to match.
 * Setting solidsInRows_ makes Draw3D batch their facets.
 */
#include "chart/cf_eng_Bar3D.h"
#include "chart/cf_ChartData.h"

cf_eng_Bar3D::cf_eng_Bar3D() : cf_eng_CartXYZ(2, 2)
{
    SetDisplayMode(2);
    SetupTickSeries();
    solidsInRows_ = true;
}

void cf_eng_Bar3D::BuildScene(cf_ChartData& data) { BuildSolidBlocks(data, true); }

void cf_eng_Bar3D::SetupTickSeries()
{
    SetTicks(kLeftFaceY, 5, 1);
    SetTicks(kBottomFaceX, 6, 2);
}

void cf_eng_Bar3D::ComputeDataRanges(cf_ChartData& data)
{
    SetRange(0, data.GetValueMin(), data.GetValueMax());
    BlockDomainRange(data, 1);
    BlockZRange(data, true);
}
