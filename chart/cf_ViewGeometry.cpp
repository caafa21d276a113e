/*
 * Takes box corners and points from world coordinates to pixels in two steps. The box, angle and
 * perspective setters rebuild the geometry matrix at once and project the eight corners with it.
 * SetViewportRect then insets the plot rectangle and fits the projected corners into it, so it has
 * to run after the geometry is set, and again when that changes. Points go through ProjectPoint
 * first and MapPoint second.
 */
#include "chart/cf_ViewGeometry.h"

#include "chart/bf_Display.h"
#include "chart/cf_Kernel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

cf_ViewGeometry::cf_ViewGeometry(double w, double h, double d)
{
    SetBox(w, h, d);
    SetViewAngles(20, -45);
    SetPerspective(0);
    ComputeGeometryMatrix();
}

void cf_ViewGeometry::SetBox(double w, double h, double d)
{
    const double a = w / 2, b = h / 2, c = d / 2;
    xMin_ = -a; xMax_ = a;
    yMin_ = -b; yMax_ = b;
    zMin_ = -c; zMax_ = c;
    // Corners 0 to 3 run round the bottom and 4 to 7 lie above them in the same order. kBackWall,
    // kFloor and kLeftWall index into this order, so they must change together with it.
    const double xs[8] = {-a, a, a, -a, -a, a, a, -a};
    const double ys[8] = {-b, -b, -b, -b, b, b, b, b};
    const double zs[8] = {c, c, -c, -c, c, c, -c, -c};
    for (int i = 0; i < 8; ++i) {
        cx_[i] = xs[i];
        cy_[i] = ys[i];
        cz_[i] = zs[i];
    }
    origin_[0] = -a; origin_[1] = -b; origin_[2] = -c;
    changed_ = 1;
    geomCurrent_ = 0;
    ComputeGeometryMatrix();
}

void cf_ViewGeometry::SetViewAngles(double x, double y)
{
    // Within these limits the back wall, left wall and floor stay on the far side of the box.
    // Angles (120, 30) become (90, 0).
    angleX_ = std::clamp(x, 0.0, 90.0);
    angleY_ = std::clamp(y, -90.0, 0.0);
    angleZ_ = 0;
    changed_ = 1;
    ComputeGeometryMatrix();
}

void cf_ViewGeometry::SetPerspective(double p)
{
    perspective_ = std::min(p, 100.0);
    changed_ = 1;
    ComputeGeometryMatrix();
}

void cf_ViewGeometry::PrepareGeometry()
{
    if (!geomCurrent_)
        ComputeGeometryMatrix();
    // The setters have already recomputed the matrix; changed_ only tells callers of IsChanged
    // that something was set since the last call here.
    changed_ = 0;
}

void cf_ViewGeometry::ComputeGeometryMatrix()
{
    const double ax = angleX_ * CF_DEG_TO_RAD, ay = angleY_ * CF_DEG_TO_RAD, az = angleZ_ * CF_DEG_TO_RAD;
    const double cx = std::cos(ax), sx = std::sin(ax);
    const double cy = std::cos(ay), sy = std::sin(ay);
    const double cz = std::cos(az), sz = std::sin(az);
    double dmax = 0;
    for (int i = 0; i < 8; ++i) {
        const double d = cy_[i] * sx - cx_[i] * sy * cx + cz_[i] * cy * cx;
        dmax = i == 0 ? d : std::max(dmax, d);
    }
    dmax_ = dmax;
    // A box of no depth toward the viewer has no perspective to speak of.
    r_ = std::fabs(dmax) > 0 ? perspective_ / (10 * std::fabs(dmax)) : 0;
    // The fourth column makes w = 1 - R * depth. With perspective 5 the nearest corner has R *
    // depth = 0.5, so w is 0.5 and it is drawn at twice the size; perspective 0 gives w = 1, a
    // parallel view.
    const double R = r_;
    m_ = {cy * cz - sx * sy * sz, sx * sy * cz + cy * sz, -cx * sy, R * cx * sy,
          -cx * sz, cx * cz, sx, -R * sx,
          sx * cy * sz + sy * cz, sy * sz - sx * cy * cz, cx * cy, -R * cx * cy,
          0, 0, 0, 1};
    for (int i = 0; i < 8; ++i)
        ProjectPoint(cx_[i], cy_[i], cz_[i], px_[i], py_[i], pd_[i], true);
    geomCurrent_ = 1;
}

// Only reports; the caller goes on with the old matrix. Source and line are fixed here, so each
// kind is logged once however many callers meet it.
void cf_ViewGeometry::ReportStale(Matrix matrix)
{
    if (matrix == kGeometryMatrix)
        cf_DebugCheck(false, "bIsGeomMatrixCurrent_ == TRUE", "C1_kernl", 1063);
    else
        cf_DebugCheck(false, "bIsProjMatrixCurrent_ == TRUE", "C1_kernl", 1073);
}

void cf_ViewGeometry::ProjectPoint(double x, double y, double z, double& px, double& py, double& depth,
                                   bool absW) const
{
    const auto& m = m_;
    px = m[0] * x + m[4] * y + m[8] * z;
    py = m[1] * x + m[5] * y + m[9] * z;
    depth = m[2] * x + m[6] * y + m[10] * z;
    double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // Dividing by a w this close to zero would blow the point up, so it stays undivided. With absW
    // a point of negative w keeps its side instead of being mirrored through the centre.
    if (std::fabs(w) > CF_NUM_ZERO_IF_LT) {
        if (absW)
            w = std::fabs(w);
        px /= w;
        py /= w;
    }
}

void cf_ViewGeometry::ProjectPoints(const double* x, const double* y, const double* z, double* px, double* py,
                                    double* depth, int n) const
{
    for (int i = 0; i < n; ++i)
        ProjectPoint(x[i], y[i], z[i], px[i], py[i], depth[i], true);
}

void cf_ViewGeometry::MapPoints(const double* x, const double* y, bf_Point* points, int n) const
{
    for (int i = 0; i < n; ++i)
        points[i] = MapPoint(x[i], y[i]);
}

void cf_ViewGeometry::SetViewport(const bf_Display& display)
{
    SetViewportRect(display.GetDrawingArea());
}

void cf_ViewGeometry::SetViewportRect(const bf_Rect& client)
{
    client_ = client;
    const int w = client_.Width(), h = client_.Height();
    plot_.left = static_cast<int>(w * marginLeft_ / 100);
    plot_.top = static_cast<int>(h * marginTop_ / 100);
    plot_.right = client_.right - static_cast<int>(w * marginRight_ / 100);
    plot_.bottom = client_.bottom - static_cast<int>(h * marginBottom_ / 100);
    // MeasureWall maps through vp_, so the fit has to come first.
    FitViewport();
    backWallSize_ = MeasureWall(kBackWall);
    leftWallSize_ = MeasureWall(kLeftWall);
    floorSize_ = MeasureWall(kFloor);
    projCurrent_ = 1;
}

void cf_ViewGeometry::FitViewport()
{
    double minX = px_[0], maxX = px_[0], minY = py_[0], maxY = py_[0];
    for (int i = 1; i < 8; ++i) {
        minX = std::min(minX, px_[i]); maxX = std::max(maxX, px_[i]);
        minY = std::min(minY, py_[i]); maxY = std::max(maxY, py_[i]);
    }
    const double xRange = std::fabs(maxX - minX), yRange = std::fabs(maxY - minY);
    const double pw = std::max(0, plot_.Width()), ph = std::max(0, plot_.Height());
    // A flat box along one screen axis gets scale 0 on that axis rather
    // than an infinite one.
    double sx = xRange > 0 ? pw / xRange : 0;
    double sy = yRange > 0 ? ph / yRange : 0;
    if (!stretch_) {
        // The smaller scale keeps the proportions and fits both axes: 4 and 3 give 3. When one
        // extent is zero its scale is 0, so the larger scale is taken instead.
        const double s = xRange > 0 && yRange > 0 ? std::min(sx, sy) : std::max(sx, sy);
        sx = sy = s;
    }
    // The y scale is negative because pixel rows grow downwards. The offsets put the box centre,
    // which is the world origin, at the middle of the plot rectangle.
    vp_ = {sx, 0, 0, -sy, 0, 0, plot_.left + plot_.Width() / 2.0, plot_.top + plot_.Height() / 2.0};
}

bf_Rect cf_ViewGeometry::MeasureWall(const int corners[4]) const
{
    bf_Point p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = MapPoint(cx_[corners[i]], cy_[corners[i]]);
    auto length = [](bf_Point a, bf_Point b) {
        const std::int64_t dx = std::int64_t(a.x) - b.x, dy = std::int64_t(a.y) - b.y;
        const std::int64_t sum = dx * dx + dy * dy;   // at most 2^63 with clamped pixels
        // The limit is reached at a side of about 46340 pixels, the square root of INT_MAX.
        if (sum > std::int64_t(INT_MAX))
            return 0;   // a wall beyond the int range has no usable size
        return static_cast<int>(std::sqrt(static_cast<double>(sum)));
    };
    const int width = std::max(length(p[0], p[1]), length(p[2], p[3]));
    const int height = std::max(length(p[0], p[3]), length(p[1], p[2]));
    return {0, 0, width, height};
}

void cf_ViewGeometry::Corners(const int idx[4], double x[4], double y[4], double z[4]) const
{
    for (int i = 0; i < 4; ++i) {
        x[i] = cx_[idx[i]];
        y[i] = cy_[idx[i]];
        z[i] = cz_[idx[i]];
    }
}
