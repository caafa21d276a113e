/*
 * Adds a raised copy of the pie's circle and boundary ring, which makes a disk with thickness. The
 * floor ring sits in points_ and the top ring in objects_, paired by index, so both must come from
 * the same angles. ResizeWalls, ProjectScene and MapScene run the base step first and then treat
 * the top alike; the drawing needs the pixels and depths they leave. DrawDisk paints the floor pie
 * first, then the sides and the top.
 */
#include "chart/cf_eng_Pie3D.h"

#include "chart/bf_Display.h"
#include "chart/cf_ChartData.h"

#include <cmath>

cf_eng_Pie3D::cf_eng_Pie3D()
{
    thicknessRatio_ = 1.0;
    thickness_ = thicknessRatio_ * geometry_->GetHeight();
    ResizeTop();
    SetDisplayMode(2);
}

cf_3DPoint* cf_eng_Pie3D::TopBoundary(int k) const
{
    if (k < 1 || k > static_cast<int>(objects_.size()))
        return nullptr;
    return dynamic_cast<cf_3DPoint*>(objects_[static_cast<std::size_t>(k - 1)].get());
}

void cf_eng_Pie3D::BuildRings(cf_ChartData& data, bool top)
{
    cf_eng_Pie2D::BuildScene(data);
    if (!top || points_.empty())
        return;
    const double r = geometry_->GetXMax() - 0.1;
    // SliceAngles divides by dataSum_, which the base build has just set, so this must follow it.
    const std::vector<double> angles = SliceAngles(data);
    int n = data.GetFirstSet();
    for (double theta : angles) {
        auto point = std::make_unique<cf_3DPoint>(std::cos(theta) * r, thickness_, -std::sin(theta) * r);
        point->SetAttributes(data.FindDataSet(n++)->GetAttributes());
        AddObject(std::move(point));
    }
}

void cf_eng_Pie3D::BuildScene(cf_ChartData& data) { BuildRings(data, true); }

void cf_eng_Pie3D::ResizeTop()
{
    thickness_ = thicknessRatio_ * geometry_->GetHeight();
    PlaceCircle(top_, topCopy_, origin_[1] + thickness_);
}

void cf_eng_Pie3D::ResizeWalls()
{
    cf_eng_Pie2D::ResizeWalls();
    // Refreshes thickness_ from the current height, so it must come before the levelling that uses
    // it.
    ResizeTop();
    LevelRing(objects_, geometry_->GetYMin() + thickness_);
}

void cf_eng_Pie3D::ProjectScene()
{
    cf_eng_Pie2D::ProjectScene();
    ProjectCircle(top_, topCopy_);
}

int cf_eng_Pie3D::MapScene()
{
    if (!cf_eng_Pie2D::MapScene())
        return 0;
    MapCircle(top_, topCopy_, *geometry_);
    return 1;
}

void cf_eng_Pie3D::DrawRim(const bf_Point corners[4], bf_Display& display)
{
    display.Polygon(corners, 4);
    display.Polyline(corners, 2);
    display.Polyline(corners + 2, 2);
}

void cf_eng_Pie3D::DrawWedge(const bf_Rect& rect, int from, int to, bf_Display& display)
{
    cf_3DPoint* ba = Boundary(from);
    cf_3DPoint* bb = Boundary(to);
    cf_3DPoint* ta = TopBoundary(from);
    cf_3DPoint* tb = TopBoundary(to);
    if (!ba || !bb || !ta || !tb)
        return;
    cf_DrawAttr& attr = *tb->GetAttributes();
    const bf_Color line = attr.GetLineColor();
    const double i = ta->depth, l = tb->depth, j = topCopy_[kRight].depth;
    const bf_Point bRight = floorCopy_[kRight].pixel, tRight = topCopy_[kRight].pixel;
    const bf_Point bLeft = floorCopy_[kLeft].pixel, tLeft = topCopy_[kLeft].pixel;
    std::vector<std::array<bf_Point, 4>> rims;
    // Depths above j, that of the circle's right edge, count as the near half. With i = 8, j = 5
    // and l = 2 the slice starts near and ends far, so its rim runs from its start to the right
    // edge; the reverse case runs from the left edge to its end.
    if (i > j && j > l) {
        rims.push_back({ba->pixel, ta->pixel, tRight, bRight});
    } else if (i < j && j < l) {
        rims.push_back({bLeft, tLeft, tb->pixel, bb->pixel});
    } else if (i >= j && l >= j) {
        const bool same = ta->px == tb->px && ta->py == tb->py && ta->depth == tb->depth;
        // Both ends are near: if x rises from start to end the slice stays in front with one rim,
        // otherwise it goes round the back and shows a piece at both sides.
        if (same || ta->px < tb->px) {
            rims.push_back({ba->pixel, ta->pixel, tb->pixel, bb->pixel});
        } else {
            rims.push_back({ba->pixel, ta->pixel, tRight, bRight});
            rims.push_back({bLeft, tLeft, tb->pixel, bb->pixel});
        }
    }
    // The rim's outline takes the fill colour. The attributes may be shared with the data set, so
    // the saved line colour must be put back at the end.
    if (!rims.empty())
        attr.SetLineColor(attr.GetFillColor());
    tb->SelectPen(display);
    tb->SelectBrush(display);
    for (const auto& rim : rims)
        DrawRim(rim.data(), display);
    // Corners 0 and 3 are floor points, so the arc gives the last rim the curved lower edge that
    // its flat polygon lacks.
    if (!rims.empty())
        display.Arc(FloorRect(), rims.back()[0], rims.back()[3]);
    display.Pie(rect, ta->pixel, tb->pixel);
    tb->RestoreBrush(display);
    tb->RestorePen(display);
    attr.SetLineColor(line);
}

void cf_eng_Pie3D::DrawDisk(bf_Display& display, bool threeD)
{
    DrawFlatPie(display);
    const bf_Rect rect = TopRect();
    const int n = static_cast<int>(objects_.size());
    const bf_Point band[4] = {floorCopy_[kLeft].pixel, topCopy_[kLeft].pixel, topCopy_[kRight].pixel,
                              floorCopy_[kRight].pixel};
    if (IsEmptyPie() || n == 1) {
        bf_Color fill = BF_RGB(255, 255, 255), line = fill;
        cf_3DPoint* only = n == 1 && !IsEmptyPie() ? TopBoundary(1) : nullptr;
        if (only) {
            fill = only->GetAttributes()->GetFillColor();
            line = only->GetAttributes()->GetLineColor();
        }
        // The pen first matches the fill, so the band shows no outline; its upright sides are then
        // drawn in the line colour.
        display.SelectPenColor(fill);
        display.SelectBrushColor(fill);
        display.Polygon(band, 4);
        display.RestorePen();
        display.SelectPenColor(line);
        display.Polyline(band, 2);
        display.Polyline(band + 2, 2);
        display.RestorePen();
        if (only) {
            only->SelectPen(display);
            only->SelectBrush(display);
        } else {
            display.SelectPenColor(line);
            display.SelectBrushColor(fill);
        }
        display.Ellipse(rect);
        display.RestoreBrush();
        display.RestorePen();
        // Pairs with the band's brush, which stayed selected beneath the one used for the top.
        display.RestoreBrush();
    } else {
        DrawWedge(rect, n, 1, display);
        for (int k = 1; k < n; ++k)
            DrawWedge(rect, k, k + 1, display);
    }
    DrawList(markers_, display, threeD);
}
