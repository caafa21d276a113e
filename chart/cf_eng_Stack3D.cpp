/*
 * Prepares a stacked chart in 3-D, with axis ranges taken from the stack totals and a depth of 0
 * to 1.
 */
#include "chart/cf_eng_Stack3D.h"
#include "chart/cf_ChartData.h"

cf_eng_Stack3D::cf_eng_Stack3D() : cf_eng_CartXYZ(8, 2)
{
    SetDisplayMode(2);
    SetupTickSeries();
}

void cf_eng_Stack3D::BuildScene(cf_ChartData& data) { BuildStacks(data, true); }

void cf_eng_Stack3D::SetupTickSeries()
{
    SetTicks(kBottomFaceX, 5, 1);
    SetTicks(kLeftFaceY, 7, 2);
}

void cf_eng_Stack3D::ComputeDataRanges(cf_ChartData& data)
{
    if (data.GetDataKind() == 3) {
        // Half a spacing is added at each end: a domain of 10 to 20 with spacing 2 gives 9 to 21.
        const double g = data.GetMinSpacing();
        SetRange(0, data.GetDomainMin() - g / 2, data.GetDomainMax() + g / 2);
    } else {
        SetRange(0, 0, data.GetDomainMax() + 1);
    }
    SetRange(1, data.GetStackMin(), data.GetStackMax());
    SetRange(2, 0, 1);
}
