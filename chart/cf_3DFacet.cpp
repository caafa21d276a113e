/*
 * Works out from the projected corners whether a polygon faces the viewer, and skips drawing it
 * when culling is on and it does not.
 */
#include "chart/cf_3DFacet.h"

double cf_3DFacet::Orientation() const
{
    if (points_.size() < 3)
        return 0;
    const cf_3DPoint &a = *points_[0], &b = *points_[1], &c = *points_[2];
    return (c.py - b.py) * (b.px - a.px) - (c.px - b.px) * (b.py - a.py);
}

void cf_3DFacet::Project(const cf_ViewGeometry& geometry)
{
    cf_3DPolygon::Project(geometry);
    // Fewer than three points, or a facet seen edge-on, gives 0 and counts as turned away.
    if (culling_)
        frontFacing_ = Orientation() > 0 ? 1 : 0;
}

void cf_3DFacet::Draw2D(bf_Display& display)
{
    if (culling_ && !frontFacing_)
        return;
    DrawFilled(display);
}

void cf_3DFacet::Draw3D(bf_Display& display)
{
    if (culling_ && !frontFacing_)
        return;
    DrawFilled(display);
}
