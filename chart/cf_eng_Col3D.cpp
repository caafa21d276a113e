/*
 * Builds solid columns through BuildSolidBlocks, with categories on axis 0 and values on axis 1.
 * Setting solidsInRows_ makes Draw3D batch their facets.
 */
#include "chart/cf_eng_Col3D.h"
#include "chart/cf_ChartData.h"

cf_eng_Col3D::cf_eng_Col3D() : cf_eng_CartXYZ(3, 2)
{
    SetDisplayMode(2);
    SetupTickSeries();
    solidsInRows_ = true;
}

void cf_eng_Col3D::BuildScene(cf_ChartData& data) { BuildSolidBlocks(data, false); }

void cf_eng_Col3D::ComputeDataRanges(cf_ChartData& data)
{
    BlockDomainRange(data, 0);
    SetRange(1, data.GetValueMin(), data.GetValueMax());
    BlockZRange(data, true);
}
