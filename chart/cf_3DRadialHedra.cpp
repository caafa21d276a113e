/*
 * Builds, transforms and draws one pie slice as a solid between a bottom and a top sector. The
 * constructor places apex, rim and bounding square points and forms four wall quads from them.
 * Project and Map turn the squares into two pixel rectangles, and DrawSlice passes these to Pie
 * and Arc with the rim pixels as the ends of the curve. Project therefore has to run before Map,
 * and both before drawing. The loose points and edge lines are transformed here, the facets and
 * the reference by the base class.
 */
#include "chart/cf_3DRadialHedra.h"

#include "chart/bf_Display.h"

#include <algorithm>
#include <cmath>

cf_3DRadialHedra::cf_3DRadialHedra(const cf_3DPoint& floorCentre, const cf_3DPoint& topCentre, double r,
                                   double a0, double a1, double h, double e, int slice, cf_DrawAttrRef attributes)
    : cf_3DPolyHedra(std::move(attributes)), slice_(slice)
{
    const double yb = floorCentre.wy, yt = topCentre.wy;
    // The height h is a percentage of the way from floor to top: with yb 0, yt 200 and h 25 the
    // top sector lies at 50.
    const double y1 = yb + h / 100 * (yt - yb);
    const double m = a0 + (a1 - a0) / 2;
    // The slice moves out along its middle angle by e percent of r, and its radius grows by the
    // same amount: r 50 and e 20 give E = 10 and R = 60.
    const double E = e / 100 * r;
    const double cx = floorCentre.wx + E * std::cos(m), cz = floorCentre.wz - E * std::sin(m);
    const double R = r + E;
    radius_ = R;
    apexB_.SetPosition(cx, yb, cz);
    apexBCopy_.SetPosition(cx, yb, cz);
    apexT_.SetPosition(cx, y1, cz);
    apexTCopy_.SetPosition(cx, y1, cz);
    // Two opposite corners of the square around the full circle are enough, since Map builds an
    // upright rectangle from them.
    squareB_[0].SetPosition(cx - R, yb, cz - R);
    squareB_[1].SetPosition(cx + R, yb, cz + R);
    squareT_[0].SetPosition(cx - R, y1, cz - R);
    squareT_[1].SetPosition(cx + R, y1, cz + R);
    // Start, middle and end angle: two flat quads meeting at the middle stand in for the curved
    // wall. The sine is subtracted from z, so growing angles turn towards smaller z first.
    const double angles[3] = {a0, m, a1};
    for (int i = 0; i < 3; ++i) {
        rimB_[i].SetPosition(cx + R * std::cos(angles[i]), yb, cz - R * std::sin(angles[i]));
        rimT_[i].SetPosition(cx + R * std::cos(angles[i]), y1, cz - R * std::sin(angles[i]));
    }
    facetOption1_ = 1;
    culling_ = 1;
    auto quad = [this](const cf_3DPoint& a, const cf_3DPoint& b, const cf_3DPoint& c, const cf_3DPoint& d) {
        const double q[4][3] = {{a.wx, a.wy, a.wz}, {b.wx, b.wy, b.wz}, {c.wx, c.wy, c.wz}, {d.wx, d.wy, d.wz}};
        return AddQuad(q);
    };
    // The corner order decides which way a quad faces. The end side starts at the top apex, the
    // reverse of the start side, so with a1 above a0 and y1 above yb all four walls face out of
    // the slice.
    start_ = quad(apexB_, rimB_[0], rimT_[0], apexT_);
    rim1_ = quad(rimB_[0], rimB_[1], rimT_[1], rimT_[0]);
    rim2_ = quad(rimB_[1], rimB_[2], rimT_[2], rimT_[1]);
    end_ = quad(apexT_, rimT_[2], rimB_[2], apexB_);
    const cf_3DPoint* ends[7][2] = {{&apexB_, &rimB_[0]}, {&apexB_, &rimB_[2]}, {&apexB_, &apexT_},
                                    {&rimB_[0], &rimT_[0]}, {&rimB_[2], &rimT_[2]}, {&apexT_, &rimT_[0]},
                                    {&apexT_, &rimT_[2]}};
    // The edge lines hold coordinates of their own, so every transform has to treat them as well
    // as the points they were made from.
    for (int i = 0; i < 7; ++i) {
        edges_[i].AddPoint(ends[i][0]->wx, ends[i][0]->wy, ends[i][0]->wz);
        edges_[i].AddPoint(ends[i][1]->wx, ends[i][1]->wy, ends[i][1]->wz);
    }
    reference_.SetPosition(rimB_[1].wx, rimB_[1].wy, rimB_[1].wz);
}

// Visits the construction points of both sectors. A point left out here would stay behind when the
// slice is moved, scaled or projected; the reference and the facets are the base class's part.
template <typename F>
void cf_3DRadialHedra::ForEachPoint(F f)
{
    for (cf_3DPoint* p : {&apexB_, &apexBCopy_, &squareB_[0], &squareB_[1], &rimB_[0], &rimB_[1], &rimB_[2],
                          &apexT_, &apexTCopy_, &squareT_[0], &squareT_[1], &rimT_[0], &rimT_[1], &rimT_[2]})
        f(*p);
}

// Combines sideways position and depth and leaves the height on screen out: px 3 and depth 4 give
// 5.
double cf_3DRadialHedra::DistanceKey() const
{
    return std::sqrt(reference_.px * reference_.px + reference_.depth * reference_.depth);
}

void cf_3DRadialHedra::Project(const cf_ViewGeometry& geometry)
{
    cf_3DPolyHedra::Project(geometry);
    ForEachPoint([&](cf_3DPoint& p) { p.Project(geometry); });
    for (auto& e : edges_)
        e.Project(geometry);
    // Seen without the turn about the vertical axis, the bounding squares
    // project onto the bounding rectangles of the sector ellipses.
    flat_ = geometry;
    flat_.SetViewAngles(geometry.GetAngleX(), 0);
    // Has to come after the loop over all points, which gave these six the full view; here that
    // result is replaced by the flat one. The real apexes keep the full view, and Map needs the
    // difference.
    for (cf_3DPoint* p : {&squareB_[0], &squareB_[1], &squareT_[0], &squareT_[1], &apexBCopy_, &apexTCopy_})
        p->Project(flat_);
}

void cf_3DRadialHedra::Map(const cf_ViewGeometry& geometry)
{
    cf_3DPolyHedra::Map(geometry);
    ForEachPoint([&](cf_3DPoint& p) { p.Map(geometry); });
    for (auto& e : edges_)
        e.Map(geometry);
    // Sorting the corners gives a proper rectangle whichever corner lands left or on top. It is
    // then shifted from the flat apex to the real one: an apex at x 120 with its copy at 100 moves
    // it 20 pixels right.
    auto rect = [](const cf_3DPoint& a, const cf_3DPoint& b, const cf_3DPoint& apex, const cf_3DPoint& copy) {
        bf_Rect r{std::min(a.pixel.x, b.pixel.x), std::min(a.pixel.y, b.pixel.y), std::max(a.pixel.x, b.pixel.x),
                  std::max(a.pixel.y, b.pixel.y)};
        r.Offset(apex.pixel.x - copy.pixel.x, apex.pixel.y - copy.pixel.y);
        return r;
    };
    ellipseB_ = rect(squareB_[0], squareB_[1], apexB_, apexBCopy_);
    ellipseT_ = rect(squareT_[0], squareT_[1], apexT_, apexTCopy_);
}

void cf_3DRadialHedra::Scale(double sx, double sy, double sz)
{
    const double ax = state_.anchor[0], ay = state_.anchor[1], az = state_.anchor[2];
    auto scale = [&](cf_Virt3DObj& p) {
        p.Translate(-ax, -ay, -az);
        p.Scale(sx, sy, sz);
        p.Translate(ax, ay, az);
    };
    ForEachPoint(scale);
    for (auto& e : edges_)
        scale(e);
    cf_3DPolyHedra::Scale(sx, sy, sz);
}

void cf_3DRadialHedra::Translate(double dx, double dy, double dz)
{
    ForEachPoint([&](cf_3DPoint& p) { p.Translate(dx, dy, dz); });
    for (auto& e : edges_)
        e.Translate(dx, dy, dz);
    cf_3DPolyHedra::Translate(dx, dy, dz);
}

void cf_3DRadialHedra::Line(bf_Display& display, const cf_3DPoint& a, const cf_3DPoint& b)
{
    const bf_Point pts[2] = {a.pixel, b.pixel};
    display.Polyline(pts, 2);
}

void cf_3DRadialHedra::DrawSlice(bf_Display& display)
{
    SelectPen(display);
    SelectBrush(display);
    // Painting runs from the bottom up: bottom sector, walls, visible edges and finally the top
    // sector, which covers what reaches into it.
    display.Pie(ellipseB_, rimB_[0].pixel, rimB_[2].pixel);

    // Wall lines take the fill colour so that the seam between the two rim quads does not show;
    // the edges that should be seen are drawn afterwards in the real line colour.
    bf_Color line = 0;
    if (attr_) {
        line = attr_->GetLineColor();
        attr_->SetLineColor(attr_->GetFillColor());
    }
    for (cf_3DFacet* f : {start_, rim1_, rim2_, end_})
        f->Draw3D(display);
    if (attr_)
        attr_->SetLineColor(line);

    const bool rimFront = rim1_->IsFrontFacing() || rim2_->IsFrontFacing();
    if (rimFront)
        display.Arc(ellipseB_, rimB_[0].pixel, rimB_[2].pixel);
    if (start_->IsFrontFacing())
        Line(display, apexB_, rimB_[0]);
    if (end_->IsFrontFacing())
        Line(display, apexB_, rimB_[2]);

    bool silhouette = false;
    // If the depths of start rim, apex and end rim run strictly one way, the slice reaches round
    // the right or left end of the ellipse, where the curve bulges past the flat quads. A
    // rectangle in the fill colour closes that gap and a vertical line marks the outline. Depths
    // 5, 3, 1 take the right side, 1, 3, 5 the left, and 5, 3, 4 neither.
    const double ds = rimB_[0].depth, da = apexB_.depth, de = rimB_[2].depth;
    const bf_Color fill = attr_ ? attr_->GetFillColor() : BF_RGB(255, 255, 255);
    // Sorted because the top apex can come out below the bottom one on the screen, depending on
    // the view.
    const int top = std::min(apexT_.pixel.y, apexB_.pixel.y), bottom = std::max(apexT_.pixel.y, apexB_.pixel.y);
    if (ds > da && da > de) {
        display.SelectPenColor(fill);
        display.Rectangle({apexT_.pixel.x, top, ellipseB_.right, bottom});
        display.RestorePen();
        const bf_Point edge[2] = {{ellipseB_.right, apexT_.pixel.y}, {ellipseB_.right, apexB_.pixel.y}};
        display.Polyline(edge, 2);
        silhouette = true;
    } else if (ds < da && da < de) {
        display.SelectPenColor(fill);
        display.Rectangle({ellipseB_.left, top, apexB_.pixel.x, bottom});
        display.RestorePen();
        const bf_Point edge[2] = {{ellipseB_.left, apexT_.pixel.y}, {ellipseB_.left, apexB_.pixel.y}};
        display.Polyline(edge, 2);
        silhouette = true;
    }
    Line(display, apexB_, apexT_);
    display.Pie(ellipseT_, rimT_[0].pixel, rimT_[2].pixel);
    display.Arc(ellipseT_, rimT_[0].pixel, rimT_[2].pixel);
    // A visible side wall gets its outer vertical edge in any case. A visible rim alone gets it
    // only when no silhouette line was drawn, as that line already bounds the wall.
    if (start_->IsFrontFacing() || (rim1_->IsFrontFacing() && !silhouette))
        Line(display, rimB_[0], rimT_[0]);
    if (end_->IsFrontFacing() || (rim2_->IsFrontFacing() && !silhouette))
        Line(display, rimB_[2], rimT_[2]);
    RestoreBrush(display);
    RestorePen(display);
}
