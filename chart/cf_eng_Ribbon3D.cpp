/*
 * Builds one surface per data set between BeginBuild and EndBuild, joining neighbouring points
 * with panels at a fixed depth.
 */
#include "chart/cf_eng_Ribbon3D.h"
#include "chart/cf_3DSurface.h"
#include "chart/cf_ChartData.h"

cf_eng_Ribbon3D::cf_eng_Ribbon3D() : cf_eng_CartXYZ(7, 2)
{
    SetDisplayMode(2);
    SetupTickSeries();
}

void cf_eng_Ribbon3D::ComputeDataRanges(cf_ChartData& data) { RibbonDataRanges(data); }

void cf_eng_Ribbon3D::BuildScene(cf_ChartData& data)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    // Half the ribbon's width, laid off on both sides of its centre depth zc.
    const double e = barWidth_ * data.GetMinSpacing() * 0.5;
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        if (!set || set->GetCount() < 2)
            continue;
        auto surface = std::make_unique<cf_3DSurface>(set->GetAttributes());
        surface->SetSurfaceFlag(0);
        surface->SetBackFaceCulling(0);
        // Kind 3 takes the depth from the set's first point; otherwise sets 1 and 2 lie at 0.5 and
        // 2.5.
        const double zc = kind == 3 ? set->GetPoint(1)->z : 2.0 * n - 1.5;
        // Points count from 1, so four points give three panels.
        for (int i = 1; i < set->GetCount(); ++i) {
            const cf_DataPoint& a = *set->GetPoint(i);
            const cf_DataPoint& b = *set->GetPoint(i + 1);
            surface->AddPanel(IndexPosition(kind, i, a), IndexPosition(kind, i + 1, b), a.y, b.y, zc - e, zc + e);
        }
        AddObject(std::move(surface));
    }
    EndBuild(data);
}
