/*
 * Draws a pie from boundary points on a circle. BuildScene sums the sizes of the sets, SliceAngles
 * turns their running totals into angles, and one point per set marks where its slice ends.
 * ResizeWalls moves those points to the floor level; the drawing reads their pixels, so the scene
 * must be projected and mapped first. A slice runs from the previous boundary to its own and is
 * filled with the tools of its own.
 */
#include "chart/cf_eng_Pie2D.h"

#include "chart/bf_Display.h"
#include "chart/cf_ChartData.h"

#include <cmath>

cf_eng_Pie2D::cf_eng_Pie2D() : cf_eng_Pie2D(5) {}

cf_eng_Pie2D::cf_eng_Pie2D(int chartType) : cf_eng_Polar(chartType, 1)
{
    ShowBackWall(0);
    ShowLeftWall(0);
    ShowFloor(0);
    SetDisplayMode(1);
}

void cf_eng_Pie2D::SetWedgeOutlines(int radials, int arc)
{
    radials_ = radials;
    arc_ = arc;
}

cf_3DPoint* cf_eng_Pie2D::Boundary(int k) const
{
    // k counts from 1; a number out of range gives null, which DrawWedge takes as nothing to draw.
    if (k < 1 || k > static_cast<int>(points_.size()))
        return nullptr;
    return static_cast<cf_3DPoint*>(points_[static_cast<std::size_t>(k - 1)].get());
}

std::vector<double> cf_eng_Pie2D::SliceAngles(cf_ChartData& data) const
{
    std::vector<double> angles;
    double c = 0;
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n) {
        const cf_DataSet* set = data.FindDataSet(n);
        const double size = set ? set->SumAbs() : 0;
        // Running percentage of the whole: sizes 1 and 3 give 25 and 100, so the angles are pi / 2
        // and 2 pi. A sum near zero gives 0 and avoids the division. A missing set repeats the
        // previous angle, which keeps one angle per set number.
        c = std::fabs(dataSum_) < CF_NUM_ZERO_IF_LT ? 0 : c + size * 100 / dataSum_;
        angles.push_back(2 * c * CF_PIE_PI / 100);
    }
    return angles;
}

void cf_eng_Pie2D::BuildScene(cf_ChartData& data)
{
    cf_ChartEngine::BuildScene(data);
    dataSum_ = 0;
    bool anyPoint = false;
    for (int n = data.GetFirstSet(); n >= 1 && n <= data.GetLastSet(); ++n)
        if (const cf_DataSet* set = data.FindDataSet(n)) {
            dataSum_ += set->SumAbs();
            anyPoint = anyPoint || set->GetCount() > 0;
        }
    // Chart data always holds set 1: without any point there is no slice.
    if (!anyPoint)
        return;
    const double r = geometry_->GetXMax() - 0.1;
    const std::vector<double> angles = SliceAngles(data);
    int n = data.GetFirstSet();
    for (double theta : angles) {
        auto point = std::make_unique<cf_3DPoint>(std::cos(theta) * r, 0, -std::sin(theta) * r);
        point->SetAttributes(data.FindDataSet(n++)->GetAttributes());
        AddPointObject(std::move(point));
    }
}

void cf_eng_Pie2D::LevelRing(const ObjectList& list, double y)
{
    if (list.size() < 2)
        return;
    // One shift, measured on the first point, serves the whole list, so the points keep their
    // heights relative to each other.
    const double dy = y - list.front()->GetWorldYMin();
    for (const auto& obj : list)
        obj->Translate(0, dy, 0);
}

void cf_eng_Pie2D::ResizeWalls()
{
    cf_eng_Polar::ResizeWalls();
    LevelRing(points_, geometry_->GetYMin());
}

void cf_eng_Pie2D::DrawWedge(const bf_Rect& rect, int from, int to, bf_Display& display)
{
    cf_3DPoint* a = Boundary(from);
    cf_3DPoint* b = Boundary(to);
    if (!a || !b)
        return;
    b->GetAttributes();
    b->SelectPen(display);
    b->SelectBrush(display);
    display.Pie(rect, a->pixel, b->pixel);
    b->RestoreBrush(display);
    b->RestorePen(display);
    // The outlines are black whatever the set's pen, and come after the fill so that it cannot
    // cover them.
    display.SelectPenColor(BF_RGB(0, 0, 0));
    if (arc_)
        display.Arc(rect, a->pixel, b->pixel);
    if (radials_) {
        const bf_Point l1[2] = {centre_.pixel, a->pixel};
        const bf_Point l2[2] = {centre_.pixel, b->pixel};
        display.Polyline(l1, 2);
        display.Polyline(l2, 2);
    }
    display.RestorePen();
}

void cf_eng_Pie2D::DrawFlatPie(bf_Display& display)
{
    DrawFloor(display);
    const bf_Rect rect = FloorRect();
    const int n = static_cast<int>(points_.size());
    if (IsEmptyPie()) {
        display.SelectPenColor(BF_RGB(0, 0, 0));
        display.SelectBrushColor(BF_RGB(255, 255, 255));
        display.Ellipse(rect);
        display.RestoreBrush();
        display.RestorePen();
    } else if (n == 1) {
        // A lone slice starts and ends at the same point, so it is drawn as a full ellipse.
        cf_3DPoint* only = Boundary(1);
        only->GetAttributes();
        only->SelectPen(display);
        only->SelectBrush(display);
        display.Ellipse(rect);
        only->RestoreBrush(display);
        only->RestorePen(display);
    } else {
        // The last boundary lies at 2 pi, where the first slice starts, so that slice runs from n
        // to 1. The qualified calls bypass overrides: a derived pie still gets flat wedges on its
        // floor.
        cf_eng_Pie2D::DrawWedge(rect, n, 1, display);
        for (int k = 1; k < n; ++k)
            cf_eng_Pie2D::DrawWedge(rect, k, k + 1, display);
    }
}

void cf_eng_Pie2D::Draw2D(bf_Display& display)
{
    DrawFlatPie(display);
    DrawList(markers_, display, false);
}

void cf_eng_Pie2D::Draw3D(bf_Display& display)
{
    DrawFlatPie(display);
    DrawList(markers_, display, true);
}
