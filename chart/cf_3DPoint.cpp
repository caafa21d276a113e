/*
 * Takes a point from its world position to projected coordinates and then to a pixel, where its
 * marker is drawn. Each stage reads what the one before it stored, so after a move Project, Map
 * and drawing must run in that order.
 */
#include "chart/cf_3DPoint.h"

#include "chart/bf_Display.h"
#include "chart/cf_Kernel.h"
#include "chart/cf_ViewGeometry.h"

#include <algorithm>
#include <cmath>

cf_3DPoint::cf_3DPoint(double x, double y, double z) { SetPosition(x, y, z); }

// Sets all three coordinate sets at once, dropping any earlier scaling or move; the pixel keeps
// its old value until Map.
void cf_3DPoint::SetPosition(double x, double y, double z)
{
    mx = wx = px = x;
    my = wy = py = y;
    mz = wz = depth = z;
}

void cf_3DPoint::SetRelativeSize(int flag)
{
    relativeSize_ = flag;
    if (!flag)
        radius_ = 5;
}

void cf_3DPoint::Copy(const cf_3DPoint& o)
{
    CopyFrom(o);
    mx = o.mx; my = o.my; mz = o.mz;
    wx = o.wx; wy = o.wy; wz = o.wz;
    px = o.px; py = o.py; depth = o.depth;
    pixel = o.pixel;
    noProjection_ = o.noProjection_;
    markerStyle_ = o.markerStyle_;
    radius_ = o.radius_;
    sizePercent_ = o.sizePercent_;
    relativeSize_ = o.relativeSize_;
}

int cf_3DPoint::RelativeRadius(const cf_ViewGeometry& geometry, double sizePercent)
{
    const bf_Rect& wall = geometry.GetBackWallSize();
    // Dividing by 200 takes the percentage and halves the diameter. A 400 by 300 wall at 5 percent
    // gives 300 * 5 / 200 = 7.5, cut to 7.
    return static_cast<int>(std::min(wall.Width(), wall.Height()) * sizePercent / 200);
}

void cf_3DPoint::Layout(const cf_ViewGeometry& geometry)
{
    if (relativeSize_ == 1)
        radius_ = RelativeRadius(geometry, sizePercent_);
    cf_Virt3DObj::Layout(geometry);
}

void cf_3DPoint::Project(const cf_ViewGeometry& geometry)
{
    // World coordinates pass through as they are, with no matrix and no division.
    if (noProjection_ == 1) {
        px = wx;
        py = wy;
        depth = wz;
        return;
    }
    const auto& m = geometry.GetGeometryMatrix();
    const double w = m[3] * wx + m[7] * wy + m[11] * wz + m[15];
    px = m[0] * wx + m[4] * wy + m[8] * wz;
    py = m[1] * wx + m[5] * wy + m[9] * wz;
    depth = m[2] * wx + m[6] * wy + m[10] * wz;
    // A w close to zero would blow up the division, so the sums then stay undivided. Depth is not
    // divided in either case.
    if (std::fabs(w) > CF_NUM_ZERO_IF_LT) {
        px /= w;
        py /= w;
    }
}

void cf_3DPoint::Map(const cf_ViewGeometry& geometry)
{
    geometry.GetViewportTransform();
    pixel = geometry.MapPoint(px, py);
    cf_Virt3DObj::Map(geometry);
}

void cf_3DPoint::DrawMarker(bf_Display& display, int radius)
{
    if (!visible_)
        return;
    DrawWithPenAndBrush(display, [&] {
        display.Ellipse({pixel.x - radius, pixel.y - radius, pixel.x + radius, pixel.y + radius});
        // The centre pixel shows even at radius 0; without attributes it is black.
        display.SetPixel(pixel.x, pixel.y, attr_ ? attr_->GetLineColor() : BF_RGB(0, 0, 0));
    });
}
