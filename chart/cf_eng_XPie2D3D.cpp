/*
 * Builds a pie from separate wedge solids, each taking a share of the circle in proportion to its
 * set's absolute sum. The top centre depends on the thickness, so it is placed again after each
 * resize, then projected and mapped after the inherited points.
 */
#include "chart/cf_eng_XPie2D3D.h"

#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_ChartData.h"

cf_eng_XPie2D3D::cf_eng_XPie2D3D()
{
    chartType_ = 9;
    ShowBackWall(0);
    ShowLeftWall(0);
    ShowFloor(1);
    topCentre_.SetPosition(0, origin_[1] + thickness_, 0);
    SetDisplayMode(2);
}

void cf_eng_XPie2D3D::BuildScene(cf_ChartData& data)
{
    BuildRings(data, false);
    const int first = data.GetFirstSet(), last = data.GetLastSet();
    // Fewer than three sets, or nothing to divide: no wedges.
    if (last - first < 2 || IsEmptyPie())
        return;
    auto series = std::make_unique<cf_3DPhedraSeries>(nullptr);
    series->SetFacetOption1(0);
    series->SetFacetOption2(1);
    series->SetBackFaceCulling(1);
    // Built around the data origin: adding the series moves it onto the
    // floor centre.
    const cf_3DPoint floorCentre(0, 0, 0), topCentre(0, thickness_, 0);
    // The radius stops 0.1 short of the largest x.
    const double r = geometry_->GetXMax() - 0.1;
    double before = 0;
    for (int n = first; n <= last; ++n) {
        cf_DataSet* set = data.FindDataSet(n);
        // Running percentages turn into angles: sums 1, 1 and 2 end at 25, 50 and 100, so the
        // second wedge spans a quarter to half of the circle. Each wedge starts where the last one
        // ended.
        const double after = before + set->SumAbs() * 100 / dataSum_;
        series->AddWedge(floorCentre, topCentre, r, 2 * before * CF_PIE_PI / 100, 2 * after * CF_PIE_PI / 100, 100.0, 10.0, 1,
                         set->GetAttributes());
        before = after;
    }
    AddObject(std::move(series));
}

void cf_eng_XPie2D3D::ResizeWalls()
{
    cf_eng_Pie2D::ResizeWalls();
    // ResizeTop has to come first, because it renews the thickness used for the centre's height.
    ResizeTop();
    topCentre_.SetPosition(0, origin_[1] + thickness_, 0);
}

void cf_eng_XPie2D3D::ProjectScene()
{
    cf_eng_Pie3D::ProjectScene();
    topCentre_.Project(*geometry_);
}

int cf_eng_XPie2D3D::MapScene()
{
    if (!cf_eng_Pie3D::MapScene())
        return 0;
    topCentre_.Map(*geometry_);
    return 1;
}

void cf_eng_XPie2D3D::DrawSolids(bf_Display& display, bool threeD)
{
    DrawList(objects_, display, threeD);
    DrawList(markers_, display, threeD);
}
