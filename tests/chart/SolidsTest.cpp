// Solids, solid series and surfaces: box facets, depth sorts, distance
// keys, pie wedges and surfaces drawn without edges.
#include "RecordingDisplay.h"

#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DRadialHedra.h"
#include "chart/cf_3DSurface.h"
#include "chart/cf_ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Angles (0, 0) look straight at the front, so depths are easy to predict; (20, -45) turns a box
// so that three of its sides show.
cf_ViewGeometry View(double ax, double ay)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(ax, ay);
    g.SetViewportRect({0, 0, 400, 300});
    return g;
}

// The reference point is the centre of the base: x and z halfway, y at the bottom. Facets are
// checked before any Project, because projecting may sort them and change their indexes.
TEST(Solids, ColumnFacetsAndReferencePoint)
{
    cf_3DColumnHedra col(0, 1, 0, 2, 0, 1);
    EXPECT_EQ(col.Reference().wx, 0.5);
    EXPECT_EQ(col.Reference().wy, 0);
    EXPECT_EQ(col.Reference().wz, 0.5);
    ASSERT_EQ(col.GetCount(), 6);
    // First corner of bottom, back, left, right, front, top.
    const double first[6][3] = {{0, 0, 1}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {1, 2, 0}};
    for (int i = 0; i < 6; ++i) {
        cf_3DPoint* p = col.GetFacet(i + 1)->GetPoint(1);
        EXPECT_EQ(p->wx, first[i][0]) << i;
        EXPECT_EQ(p->wy, first[i][1]) << i;
        EXPECT_EQ(p->wz, first[i][2]) << i;
    }
    EXPECT_EQ(col.GetModelYMax(), 2);
    EXPECT_EQ(col.GetFacetOption2(), 1);
    EXPECT_EQ(col.GetFacet(1)->GetBackFaceCulling(), 1);
    EXPECT_EQ(col.GetFacet(1)->GetNoPen(), 1);   // no attributes: the solid's tools
}

// With option 2 on, Project reorders the facets by rising minimum depth; with it off they keep the
// order in which they were built.
TEST(Solids, FacetSortFollowsOptionTwo)
{
    cf_ViewGeometry g = View(20, -45);
    cf_3DColumnHedra sorted(0, 10, 0, 20, 0, 10);
    sorted.Project(g);
    for (int i = 2; i <= 6; ++i)
        EXPECT_LE(sorted.GetFacet(i - 1)->GetDepthMin(), sorted.GetFacet(i)->GetDepthMin());
    cf_3DColumnHedra kept(0, 10, 0, 20, 0, 10);
    cf_3DFacet* firstBefore = kept.GetFacet(1);
    // Must be set before Project, which is where the sort happens.
    kept.SetFacetOption2(0);
    kept.Project(g);
    EXPECT_EQ(kept.GetFacet(1), firstBefore);
    // Culled facets are not drawn: a box seen from one side shows three.
    kept.Map(g);
    RecordingDisplay d;
    kept.Draw3D(d);
    EXPECT_EQ(d.OfKind(RecordedOp::Polygon).size(), 3u);
}

// Both columns have the same z range and the view is straight on, so their depths tie and the
// distance key decides. The column at x = 40 has the larger key and moves to the front although it
// was added second. Pointers from AddColumn stay usable after the sort; indexes do not.
TEST(Solids, EqualDepthsDrawTheLargerDistanceKeyFirst)
{
    cf_ViewGeometry g = View(0, 0);
    cf_3DPhedraSeries series;
    cf_3DPolyHedra* nearCentre = series.AddColumn(0, 1, 0, 5, 0, 1);
    cf_3DPolyHedra* farOut = series.AddColumn(40, 41, 0, 5, 0, 1);
    series.Project(g);
    EXPECT_EQ(nearCentre->Reference().depth, farOut->Reference().depth);
    EXPECT_GT(farOut->GetDistanceKey(), nearCentre->GetDistanceKey());
    EXPECT_EQ(series.GetSolid(1), farOut);
    EXPECT_EQ(series.GetSolid(2), nearCentre);
    // The blocks share the series' own attributes and leave the tools to them.
    EXPECT_EQ(farOut->GetAttributesRef(), series.GetAttributesRef());
    EXPECT_EQ(farOut->GetNoPen(), 1);
}

// Clear must drop solids and extents together, and the series must be usable again afterwards.
TEST(Solids, SeriesClearAndRefill)
{
    cf_3DPhedraSeries series;
    series.AddBar(0, 5, 0, 1, 0, 1);
    series.AddStack(0, 1, 0, 1, 0, 1);
    EXPECT_EQ(series.GetCount(), 2);
    series.Clear();
    EXPECT_EQ(series.GetCount(), 0);
    EXPECT_EQ(series.GetWorldXMax(), 0);
    series.AddColumn(2, 3, 0, 4, 0, 1);
    EXPECT_EQ(series.GetCount(), 1);
    // Comes from the new column alone.
    EXPECT_EQ(series.GetWorldYMax(), 4);
    cf_ViewGeometry g = View(20, -45);
    series.Project(g);
    series.Map(g);
    RecordingDisplay d;
    series.Draw3D(d);
    // Three visible sides of one box; solids left over from before Clear would add more.
    EXPECT_EQ(d.OfKind(RecordedOp::Polygon).size(), 3u);
    EXPECT_EQ(d.PenDepth(), 0u);
}

// Compares a plain wedge with one pulled out of the pie. The pulled-out wedge shifts its apex
// along the middle angle by a percentage of the radius, and its radius grows by the same amount.
TEST(Solids, WedgeApexAndRadius)
{
    const double pi = 3.1415926535;
    cf_3DPoint floor(0, -10, 0), top(0, 10, 0);
    const double a0 = 0, a1 = pi / 2, m = pi / 4, r = 20;
    cf_3DRadialHedra plain(floor, top, r, a0, a1, 100, 0, 1);
    EXPECT_EQ(plain.ApexBottom().wx, 0);
    EXPECT_EQ(plain.ApexBottom().wz, 0);
    EXPECT_EQ(plain.GetRadius(), r);
    // Angle 0 points along positive x, so the first rim point lies at x = 20.
    EXPECT_DOUBLE_EQ(plain.RimBottom(0).wx, 20);
    EXPECT_EQ(plain.ApexTop().wy, 10);
    cf_3DRadialHedra exploded(floor, top, r, a0, a1, 50, 10, 2);
    EXPECT_NEAR(exploded.ApexBottom().wx, 2 * std::cos(m), 1e-12);
    // 10 % of radius 20 is a shift of 2. z is negative because growing angles turn toward negative
    // z.
    EXPECT_NEAR(exploded.ApexBottom().wz, -2 * std::sin(m), 1e-12);
    EXPECT_NEAR(exploded.GetRadius(), 22, 1e-12);
    // 50 % of the height from -10 to 10 is 10, which puts the top at -10 + 10 = 0.
    EXPECT_EQ(exploded.ApexTop().wy, 0);   // half height
    EXPECT_EQ(exploded.GetFacetOption1(), 1);
    EXPECT_EQ(exploded.GetBackFaceCulling(), 1);
    // The reference is the middle rim point, unlike a column's, which is the centre of its base.
    EXPECT_EQ(exploded.Reference().wx, exploded.RimBottom(1).wx);
    EXPECT_EQ(exploded.GetCount(), 4);
}

// The two sectors are drawn as pies and the other facets as polygons. The pie ends must be the
// mapped rim points, or the curved edges would not meet the side facets.
TEST(Solids, WedgeDrawsSectorsAsPies)
{
    const double pi = 3.1415926535;
    cf_ViewGeometry g = View(20, 0);
    g.SetPerspective(0.5);
    cf_3DPhedraSeries series;
    auto attr = std::make_shared<cf_DrawAttr>();
    attr->SetFillColor(BF_RGB(255, 0, 0));
    cf_3DRadialHedra* w = series.AddWedge(cf_3DPoint(0, -10, 0), cf_3DPoint(0, 10, 0), 40, pi, 1.5 * pi, 100, 10,
                                          1, attr);
    EXPECT_EQ(w->GetFacetOption2(), 0);
    series.Project(g);
    series.Map(g);
    RecordingDisplay d;
    series.Draw3D(d);
    auto pies = d.OfKind(RecordedOp::Pie);
    ASSERT_EQ(pies.size(), 2u);   // bottom and top sector
    EXPECT_EQ(pies[0].rect, w->BottomEllipse());
    // A pie runs from rim point 0 to rim point 2; rim point 1 is the middle of the arc.
    EXPECT_EQ(pies[0].points[0], w->RimBottom(0).pixel);
    EXPECT_EQ(pies[1].points[1], w->RimTop(2).pixel);
    // The ellipse rectangle spans the slice radius on screen.
    EXPECT_NEAR(w->BottomEllipse().Width(), 2 * 44 * g.GetViewportTransform()[0], 4);
    // The tilt of 20 degrees flattens the circle.
    EXPECT_LT(w->BottomEllipse().Height(), w->BottomEllipse().Width());
    for (const auto& op : d.OfKind(RecordedOp::Polygon))
        EXPECT_EQ(op.pen.Color(), BF_RGB(255, 0, 0));   // facets without outlines
    // The pen took the fill colour while drawing, but the shared attributes must keep their black
    // line colour.
    EXPECT_EQ(attr->GetLineColor(), BF_RGB(0, 0, 0));
    EXPECT_EQ(d.PenDepth(), 0u);
    EXPECT_EQ(d.BrushDepth(), 0u);
}

// A surface neither culls nor sorts its facets, so indexes stay as added: the panel is facet 1 and
// the box supplies the other six.
TEST(Solids, SurfacePanelsAndEdgelessTwoD)
{
    auto attr = std::make_shared<cf_DrawAttr>();
    attr->SetFillColor(BF_RGB(0, 128, 0));
    cf_3DSurface surface(attr);
    EXPECT_EQ(surface.GetFacetOption1(), 1);
    EXPECT_EQ(surface.GetFacetOption2(), 0);
    surface.AddPanel(0, 10, 0, 5, 0, 4);
    surface.AddBox(20, 30, 0, 10, 0, 4);
    ASSERT_EQ(surface.GetCount(), 7);
    cf_3DPoint* p = surface.GetFacet(1)->GetPoint(2);
    EXPECT_EQ(p->wx, 10);
    EXPECT_EQ(p->wy, 5);
    EXPECT_EQ(p->wz, 4);
    cf_ViewGeometry g = View(20, -45);
    surface.Project(g);
    surface.Map(g);
    RecordingDisplay d3;
    surface.Draw3D(d3);
    EXPECT_EQ(d3.OfKind(RecordedOp::Polygon).size(), 7u);   // no culling
    EXPECT_EQ(d3.OfKind(RecordedOp::Polygon)[0].pen.Color(), BF_RGB(0, 0, 0));
    // With the flag off, Draw2D draws the edges in the fill colour so that they disappear into the
    // faces.
    surface.SetSurfaceFlag(0);
    // A second surface keeps the black-edged 3D polygons out of this check.
    RecordingDisplay d2;
    surface.Draw2D(d2);
    for (const auto& op : d2.OfKind(RecordedOp::Polygon)) {
        EXPECT_EQ(op.pen.Color(), BF_RGB(0, 128, 0));
        EXPECT_EQ(op.brush.Color(), BF_RGB(0, 128, 0));
    }
    // attr is shared with the surface, so a line colour left changed would show up here.
    EXPECT_EQ(attr->GetLineColor(), BF_RGB(0, 0, 0));
}

} // namespace
