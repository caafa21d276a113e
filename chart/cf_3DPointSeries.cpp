/*
 * Keeps points in the order they were added and moves, projects, maps and draws them as one
 * object. Both ways of adding end in AddPointRef, which replaces a point's own marker settings
 * with those of the template. Map also gathers the pixel bounds, so these are current only after
 * it has run.
 */
#include "chart/cf_3DPointSeries.h"

#include "chart/bf_Display.h"

#include <algorithm>

cf_3DPointSeries::cf_3DPointSeries() = default;

cf_3DPointSeries::~cf_3DPointSeries() = default;

cf_3DPoint* cf_3DPointSeries::AddPoint(const cf_3DPoint& point)
{
    auto copy = std::make_unique<cf_3DPoint>();
    // The copy brings along the source's marker style and radius, but AddPointRef then overwrites
    // both.
    copy->Copy(point);
    return AddPointRef(std::move(copy));
}

cf_3DPoint* cf_3DPointSeries::AddPointRef(std::unique_ptr<cf_3DPoint> point)
{
    point->SetMarkerStyle(template_.markerStyle);
    point->SetNoPen(1);
    point->SetNoBrush(1);
    point->SetRelativeSize(0);   // turning it off resets the radius
    point->SetRadius(template_.radius);
    state_.TakeExtents(*point, points_.empty());
    // Reserves only when there is no room yet, so an earlier Reserve(4) is left as it is.
    if (points_.capacity() == 0)
        points_.reserve(25);
    points_.push_back(std::move(point));
    return points_.back().get();
}

void cf_3DPointSeries::Clear()
{
    points_.clear();
    state_.Reset();
    // Needed here because Map leaves the bounds alone when there are no points.
    pixMin_[0] = pixMin_[1] = pixMax_[0] = pixMax_[1] = 0;
}

cf_3DPoint* cf_3DPointSeries::GetPoint(int index) const
{
    return cf_At(points_, index);
}

void cf_3DPointSeries::Layout(const cf_ViewGeometry& geometry)
{
    // Only the template is resized. The points keep their own radius, and DrawMarkers passes the
    // template's instead.
    template_.radius = cf_3DPoint::RelativeRadius(geometry, template_.sizePercent);
    cf_Virt3DObj::Layout(geometry);
}

void cf_3DPointSeries::Project(const cf_ViewGeometry& geometry)
{
    cf_ForAll(points_, &cf_Virt3DObj::Project, geometry);
    state_.ProjectedFrom(points_);
}

void cf_3DPointSeries::Map(const cf_ViewGeometry& geometry)
{
    bool first = true;
    for (auto& p : points_) {
        p->Map(geometry);
        const double x = p->pixel.x, y = p->pixel.y;
        // The first point starts the bounds; starting from 0 would keep the minimum at 0. Pixels
        // at x 40, 25 and 60 give 40 to 40, then 25 to 40, then 25 to 60.
        if (first) {
            pixMin_[0] = pixMax_[0] = x;
            pixMin_[1] = pixMax_[1] = y;
            first = false;
        } else {
            pixMin_[0] = std::min(pixMin_[0], x); pixMax_[0] = std::max(pixMax_[0], x);
            pixMin_[1] = std::min(pixMin_[1], y); pixMax_[1] = std::max(pixMax_[1], y);
        }
    }
    cf_Virt3DObj::Map(geometry);
}

void cf_3DPointSeries::Scale(double sx, double sy, double sz)
{
    cf_ScaleParts(state_, points_, sx, sy, sz);
}

void cf_3DPointSeries::Translate(double dx, double dy, double dz)
{
    cf_TranslateParts(state_, points_, dx, dy, dz);
}

void cf_3DPointSeries::DrawMarkers(bf_Display& display)
{
    DrawWithPenAndBrush(display, [&] {
        for (auto& p : points_)
            p->DrawMarker(display, template_.radius);
    });
}

std::vector<bf_Point> cf_3DPointSeries::Pixels(bool closed) const
{
    std::vector<bf_Point> pts;
    pts.reserve(points_.size() + 1);
    for (const auto& p : points_)
        pts.push_back(p->pixel);
    // Closing three points gives four entries, the last equal to the first. An empty series stays
    // empty, as front() needs an element.
    if (closed && !pts.empty())
        pts.push_back(pts.front());
    return pts;
}
