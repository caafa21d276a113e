/*
 * Builds one solid ribbon per data set. AddPanel lays the left side, the strips over the values,
 * floor strips where values lie below zero, and the right side; a front facet at z1 then closes
 * the shape. The data ranges come from RibbonDataRanges.
 */
#include "chart/cf_eng_Area3D.h"
#include "chart/cf_3DSurface.h"
#include "chart/cf_ChartData.h"

cf_eng_Area3D::cf_eng_Area3D() : cf_eng_Area2D()
{
    chartType_ = 1;
    SetDisplayMode(2);
    SetupTickSeries();
}

void cf_eng_Area3D::ComputeDataRanges(cf_ChartData& data) { RibbonDataRanges(data); }

void cf_eng_Area3D::BuildScene(cf_ChartData& data)
{
    BeginBuild(data);
    const int kind = data.GetDataKind();
    const double e = barWidth_ * data.GetMinSpacing() * 0.5;
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        // A strip needs two neighbouring points, so a single value builds nothing.
        if (!set || set->GetCount() < 2)
            continue;
        const int count = set->GetCount();
        auto surface = std::make_unique<cf_3DSurface>(set->GetAttributes());
        surface->SetSurfaceFlag(1);
        surface->SetFacetOption1(1);
        surface->SetBackFaceCulling(0);
        // Sets stand 2 apart in depth: set 1 is centred at 0.5, set 2 at 2.5. Kind 3 takes the
        // first point's z for the whole set.
        const double zc = kind == 3 ? set->GetPoint(1)->z : 2.0 * n - 1.5;
        const double z0 = zc - e, z1 = zc + e;
        const double x0 = FirstX(kind, *set), xn = LastX(kind, *set);
        surface->AddPanel(x0, x0, 0, set->GetPoint(1)->y, z0, z1);
        for (int i = 1; i < count; ++i) {
            const cf_DataPoint& a = *set->GetPoint(i);
            const cf_DataPoint& b = *set->GetPoint(i + 1);
            const double xa = IndexPosition(kind, i, a), xb = IndexPosition(kind, i + 1, b);
            surface->AddPanel(xa, xb, a.y, b.y, z0, z1);
            if ((a.y > 0 && b.y < 0) || (a.y < 0 && b.y > 0)) {
                const double m = xb - xa > CF_NUM_ZERO_IF_LT ? (b.y - a.y) / (xb - xa) : 1.0;
                // Solves the line for y = 0: from (1, 2) to (2, -2), m = -4 and cross = (-4 - 2) /
                // -4 = 1.5. A falling line is below zero after cross, so its floor strip runs from
                // there to xb.
                const double cross = (m * xa - a.y) / m;
                if (m > 0)
                    surface->AddPanel(xa, cross, 0, 0, z0, z1);
                else
                    surface->AddPanel(cross, xb, 0, 0, z0, z1);
            } else if (a.y <= 0 && b.y <= 0) {
                surface->AddPanel(xa, xb, 0, 0, z0, z1);
            }
        }
        surface->AddPanel(xn, xn, set->GetPoint(count)->y, 0, z0, z1);
        auto front = std::make_unique<cf_3DFacet>();
        front->SetAttributes(set->GetAttributes());
        front->AddPoint(xn, 0, z1);
        for (int i = count; i >= 1; --i) {
            const cf_DataPoint& p = *set->GetPoint(i);
            front->AddPoint(IndexPosition(kind, i, p), p.y, z1);
        }
        front->AddPoint(x0, 0, z1);
        surface->AddFacet(std::move(front));
        AddObject(std::move(surface));
    }
    EndBuild(data);
}
