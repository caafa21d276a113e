/*
 * Keeps a square box, four reference points on its floor circle and the floor centre in step
 * through resizing, projection and mapping. Each of these stages runs the base engine first and
 * then handles the points. They must run in that order before the floor rectangle can be read from
 * the points' pixels.
 */
#include "chart/cf_eng_Polar.h"

#include "chart/bf_Display.h"

#include <algorithm>

cf_eng_Polar::cf_eng_Polar(int chartType, int displayMode) : cf_ChartEngine(chartType, displayMode)
{
    SetViewAngles(30, 0);
    SetPerspectiveNone();
    SetProportions(5, 100);
    UpdateOrigin();
}

void cf_eng_Polar::UpdateOrigin()
{
    origin_[0] = 0;
    origin_[1] = geometry_->GetYMin();
    origin_[2] = 0;
}

void cf_eng_Polar::ComputeWorldExtents()
{
    // Pies are built at their true size around the floor centre: the
    // rescale neither stretches nor moves them.
    const double size[3] = {geometry_->GetWidth(), geometry_->GetHeight(), geometry_->GetDepth()};
    for (int i = 0; i < 3; ++i) {
        worldMin_[i] = origin_[i];
        worldMax_[i] = origin_[i] + size[i];
    }
}

// The box width is the diameter along x: width 80 puts right at 40 and left at -40. Points and
// copies start equal and part only in ProjectCircle.
void cf_eng_Polar::PlaceCircle(cf_3DPoint points[4], cf_3DPoint copies[4], double y) const
{
    const double w = geometry_->GetWidth(), d = geometry_->GetDepth();
    points[kRight].SetPosition(w / 2, y, 0);
    points[kLeft].SetPosition(-w / 2, y, 0);
    points[kFront].SetPosition(0, y, d / 2);
    points[kBack].SetPosition(0, y, -d / 2);
    for (int i = 0; i < 4; ++i)
        copies[i].Copy(points[i]);
}

void cf_eng_Polar::ResizeWalls()
{
    cf_ChartEngine::ResizeWalls();
    // A round floor needs equal width and depth, so the width wins and the walls are resized again
    // for the squared box.
    if (geometry_->GetDepth() != geometry_->GetWidth()) {
        const double w = geometry_->GetWidth();
        geometry_->SetBox(w, geometry_->GetHeight(), w);
        cf_ChartEngine::ResizeWalls();
    }
    PlaceCircle(floor_, floorCopy_, origin_[1]);
    centre_.SetPosition(0, origin_[1], 0);
}

void cf_eng_Polar::ProjectCircle(cf_3DPoint points[4], cf_3DPoint copies[4]) const
{
    // The second angle is zeroed in a local copy, so the shared geometry keeps its rotation for
    // the rest of the scene.
    cf_ViewGeometry flat(*geometry_);
    flat.SetViewAngles(geometry_->GetAngleX(), 0);
    for (int i = 0; i < 4; ++i) {
        points[i].Project(*geometry_);
        copies[i].Project(flat);
    }
}

void cf_eng_Polar::MapCircle(cf_3DPoint points[4], cf_3DPoint copies[4], const cf_ViewGeometry& g)
{
    for (int i = 0; i < 4; ++i) {
        copies[i].Map(g);
        points[i].Map(g);
    }
}

void cf_eng_Polar::ProjectScene()
{
    cf_ChartEngine::ProjectScene();
    centre_.Project(*geometry_);
    ProjectCircle(floor_, floorCopy_);
}

int cf_eng_Polar::MapScene()
{
    if (!cf_ChartEngine::MapScene())
        return 0;
    MapCircle(floor_, floorCopy_, *geometry_);
    centre_.Map(*geometry_);
    return 1;
}

// Flat, a polar chart is seen from above.
int cf_eng_Polar::SetDimensionMode(int mode) { return ApplyDimensionMode(mode, 90); }

bf_Rect cf_eng_Polar::EllipseRect(const cf_3DPoint points[4], const cf_3DPoint copies[4])
{
    // Starting from a real copy, not from zero, keeps the rectangle from stretching to the
    // screen's origin.
    bf_Rect r{copies[0].pixel.x, copies[0].pixel.y, copies[0].pixel.x, copies[0].pixel.y};
    auto widen = [&r](const bf_Point& p, bool low) {
        if (low) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
        }
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    };
    for (int i = 0; i < 4; ++i)
        widen(copies[i].pixel, true);
    widen(points[kRight].pixel, false);
    widen(points[kFront].pixel, false);
    return r;
}

void cf_eng_Polar::DrawFloor(bf_Display& display)
{
    // The call must name the base class: a virtual Draw2D would come back here and recurse without
    // end.
    cf_ChartEngine::Draw2D(display);
    display.Ellipse(FloorRect());
    DrawList(ticks_, display, true);
}
