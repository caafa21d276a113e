/*
 * Turns each non-empty data set into one polygon at the depth SetDepth gives. Missing and empty
 * sets are skipped, so gaps in the set numbers do no harm.
 */
#include "chart/cf_eng_Area2D.h"
#include "chart/cf_3DPolygon.h"
#include "chart/cf_ChartData.h"

cf_eng_Area2D::cf_eng_Area2D() : cf_eng_CartXYZ(1, 1)
{
    SetDisplayMode(1);
    SetupTickSeries();
}

void cf_eng_Area2D::BuildScene(cf_ChartData& data)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        if (!set || set->GetCount() == 0)
            continue;
        auto area = std::make_unique<cf_3DPolygon>();
        area->SetAttributes(set->GetAttributes());
        const double z = SetDepth(kind, n, *set);
        // The outline starts and ends at y = 0; without these two points it would close straight
        // from the last value to the first.
        area->AddPoint(FirstX(kind, *set), 0, z);
        for (int i = 1; i <= set->GetCount(); ++i) {
            const cf_DataPoint& p = *set->GetPoint(i);
            area->AddPoint(IndexPosition(kind, i, p), p.y, z);
        }
        area->AddPoint(LastX(kind, *set), 0, z);
        AddObject(std::move(area));
    }
    EndBuild(data);
}
