// Scene objects on the recording surface: the object base's tools and
// shared attributes, points, point series, polylines, polygons and facets.
#include "RecordingDisplay.h"

#include "chart/cf_3DFacet.h"
#include "chart/cf_3DPoint.h"
#include "chart/cf_3DPointSeries.h"
#include "chart/cf_3DPolyLine.h"
#include "chart/cf_3DPolygon.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ViewGeometry.h"

#include <gtest/gtest.h>

namespace {

// Front view of a 100-box in a 400 x 300 window: scale 2.25, centre (200, 157.5).
cf_ViewGeometry FrontView()
{
    // With both angles 0, projected x and y equal world x and y, so pixels follow by hand: x is
    // 200 + 2.25 * wx and y is 157.5 - 2.25 * wy, cut to whole numbers.
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetViewportRect({0, 0, 400, 300});
    return g;
}

// A point with no attributes must still draw, using a black pen of width 1 and a white brush. The
// order is Project, then Map, then draw, because each stage reads what the one before it stored.
TEST(SceneObjects, ObjectWithoutAttributesDrawsBlackOnWhite)
{
    cf_ViewGeometry g = FrontView();
    cf_3DPoint p(0, 0, 0);
    p.Project(g);
    p.Map(g);
    RecordingDisplay d;
    p.Draw2D(d);
    auto ellipses = d.OfKind(RecordedOp::Ellipse);
    ASSERT_EQ(ellipses.size(), 1u);
    EXPECT_EQ(ellipses[0].pen.Color(), BF_RGB(0, 0, 0));
    EXPECT_EQ(ellipses[0].pen.Width(), 1);
    EXPECT_EQ(ellipses[0].brush.Color(), BF_RGB(255, 255, 255));
    // Radius 5 around pixel (200, 157); the centre's 157.5 is truncated.
    EXPECT_EQ(ellipses[0].rect, (bf_Rect{195, 152, 205, 162}));
    auto pixels = d.OfKind(RecordedOp::Pixel);
    ASSERT_EQ(pixels.size(), 1u);
    EXPECT_EQ(pixels[0].color, BF_RGB(0, 0, 0));
    // Depth 0 shows that drawing took its pen and brush off the stacks again.
    EXPECT_EQ(d.PenDepth(), 0u);
    EXPECT_EQ(d.BrushDepth(), 0u);
    p.SetVisible(0);
    // The ops of the first drawing must go, or the check for an empty list would see them.
    d.ops.clear();
    p.Draw3D(d);
    EXPECT_TRUE(d.ops.empty());
}

// The polygon holds a counted reference to the data set's attributes, so it does not own them, yet
// they stay alive when the data is destroyed.
TEST(SceneObjects, SharedAttributesOutliveTheirSource)
{
    cf_3DPolygon poly;
    auto data = std::make_unique<cf_ChartData>(nullptr, 1);
    data->AddValue(3);
    poly.SetAttributes(data->GetDataSet(1)->GetAttributes());
    poly.SetAttributes(data->GetDataSet(1)->GetAttributes());   // twice: nothing deleted
    EXPECT_FALSE(poly.OwnsAttributes());
    data->ClearData();   // the set is gone, the object still holds its attributes
    data.reset();
    ASSERT_TRUE(poly.HasAttributes());
    EXPECT_EQ(poly.GetAttributes()->GetFillColor(), BF_RGB(255, 0, 0));
    // Null drops the shared reference; only after that does the polygon make attributes of its
    // own.
    poly.SetAttributes(nullptr);
    EXPECT_FALSE(poly.HasAttributes());
    poly.CreateOwnAttributes();
    EXPECT_TRUE(poly.OwnsAttributes());
}

// Copy follows the source: owned attributes and text styles are duplicated, shared attributes stay
// shared, and a source without attributes leaves the target without them.
TEST(SceneObjects, CopyRulesForAttributesAndStyles)
{
    cf_3DPoint owner;
    owner.CreateOwnAttributes()->SetFillColor(BF_RGB(1, 2, 3));
    owner.CreateOwnTextStyle();
    owner.GetTextStyle()->SetNumberFormat("%.1f");
    cf_3DPoint copy;
    copy.Copy(owner);
    EXPECT_TRUE(copy.OwnsAttributes());
    // Different pointers with equal values: a later change to the owner must not show in the copy.
    EXPECT_NE(copy.GetAttributes(), owner.GetAttributes());
    EXPECT_EQ(copy.GetAttributes()->GetFillColor(), BF_RGB(1, 2, 3));
    EXPECT_EQ(copy.GetTextStyle()->GetNumberFormat(), "%.1f");
    EXPECT_NE(copy.GetTextStyle(), owner.GetTextStyle());

    auto shared = std::make_shared<cf_DrawAttr>();
    cf_3DPoint sharer;
    sharer.SetAttributes(shared);
    sharer.SetNoBrush(1);
    // The target owned attributes from the first copy; they are replaced by the shared reference,
    // and the no-brush flag comes along.
    copy.Copy(sharer);
    EXPECT_EQ(copy.GetAttributesRef(), shared);
    EXPECT_EQ(copy.GetNoBrush(), 1);
    cf_3DPoint none;
    copy.Copy(none);
    EXPECT_FALSE(copy.HasAttributes());
}

// Covers the three cases of the perspective divide: negative w, zero w, and no projection at all.
TEST(SceneObjects, PointProjectionDividesByW)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    cf_3DPoint origin(0, 0, 0);
    origin.Project(g);
    EXPECT_EQ(origin.px, 0);
    EXPECT_EQ(origin.py, 0);
    EXPECT_EQ(origin.depth, 0);
    g.SetPerspective(0.5);   // w = 1 - 0.001 z
    cf_3DPoint behind(10, 20, 5000);
    behind.Project(g);
    // z = 5000 gives w = 1 - 5 = -4, and 10 / -4 = -2.5; the sign of w is kept.
    EXPECT_NEAR(behind.px, -2.5, 1e-9);   // w = -4, not |w|
    cf_3DPoint flat(10, 20, 1000);
    flat.Project(g);
    // z = 1000 makes w zero, so x is left undivided instead of becoming infinite.
    EXPECT_NEAR(flat.px, 10, 1e-9);
    cf_3DPoint raw(7, 8, 9);
    // Without projection the translated world values are passed through: (7, 8, 9) moves to (8, 9,
    // 10), giving px 8 and depth 10.
    raw.SetNoProjection(1);
    raw.Translate(1, 1, 1);
    raw.Project(g);
    EXPECT_EQ(raw.px, 8);
    EXPECT_EQ(raw.depth, 10);
}

// A relative marker takes its radius from the back wall, with the percentage counting as the
// diameter. Layout has to run after a change of the percentage for the radius to follow.
TEST(SceneObjects, RelativeMarkerSizeFromTheBackWall)
{
    cf_ViewGeometry g(150, 100, 100);
    g.SetViewAngles(0, 0);
    // With no margins the 150 x 100 box fills the 300 x 200 viewport exactly, which makes the wall
    // size known.
    g.SetMarginLeft(0); g.SetMarginRight(0); g.SetMarginTop(0); g.SetMarginBottom(0);
    g.SetViewportRect({0, 0, 300, 200});
    ASSERT_EQ(g.GetBackWallSize(), (bf_Rect{0, 0, 300, 200}));
    cf_3DPoint p;
    p.SetRelativeSize(1);
    p.Layout(g);
    EXPECT_EQ(p.GetRadius(), 5);   // 200 * 5 / 200
    p.SetMarkerSizePercent(10);
    p.Layout(g);
    EXPECT_EQ(p.GetRadius(), 10);
    p.SetRelativeSize(0);
    // The fixed radius is back at once, without another Layout.
    EXPECT_EQ(p.GetRadius(), 5);
}

// Model extents take in the scale but not the translation, while world extents take in both. Point
// indexes start at 1.
TEST(SceneObjects, SeriesExtentsScaleAboutTheAnchorAndClear)
{
    cf_3DPointSeries s;
    s.AddPoint(2, 3, 4);
    EXPECT_EQ(s.GetModelXMin(), 2);
    EXPECT_EQ(s.GetModelXMax(), 2);
    s.AddPoint(6, -1, 4);
    // A translation moves the anchor along with the points, so a later Scale keeps x = 10 in place
    // instead of x = 0.
    s.Translate(10, 0, 0);   // anchor (10, 0, 0)
    EXPECT_EQ(s.GetWorldXMin(), 12);
    s.Scale(2, 2, 2);
    EXPECT_EQ(s.GetPoint(1)->wx, 14);   // 10 + 2 * 2
    EXPECT_EQ(s.GetPoint(2)->wx, 22);
    EXPECT_EQ(s.GetWorldXMax(), 22);
    // Model x of the second point is 6 * 2 = 12; the anchor's 10 is added only in world x, giving
    // 22.
    EXPECT_EQ(s.GetModelXMax(), 12);
    EXPECT_EQ(s.GetPoint(1)->GetNoPen(), 1);
    cf_3DPoint mine(1, 1, 1);
    s.AddPoint(mine);   // copied; the caller keeps its own
    EXPECT_NE(s.GetPoint(3), &mine);
    s.Clear();
    EXPECT_EQ(s.GetCount(), 0);
    // Extents return to 0, so a refilled series does not inherit the old range.
    EXPECT_EQ(s.GetWorldXMax(), 0);
    EXPECT_EQ(s.GetModelYMin(), 0);
}

TEST(SceneObjects, SeriesProjectsAndMapsExtents)
{
    cf_ViewGeometry g = FrontView();
    cf_3DPointSeries s;
    s.AddPoint(-10, 0, 0);
    s.AddPoint(30, 20, 5);
    s.Project(g);
    EXPECT_EQ(s.GetProjXMin(), -10);
    EXPECT_EQ(s.GetProjXMax(), 30);
    // Middle of the projected x range: (-10 + 30) / 2 = 10.
    EXPECT_EQ(s.State().proj[0].Centre(), 10);
    s.Map(g);
    EXPECT_EQ(s.PixelXMin(), 177);   // 200 - 22.5
    // Pixel y grows downward, so the smallest pixel y belongs to the highest point, y = 20.
    EXPECT_EQ(s.PixelYMin(), 112);   // 157.5 - 45
    RecordingDisplay d;
    s.Draw3D(d);
    EXPECT_EQ(d.OfKind(RecordedOp::Ellipse).size(), 2u);
}

// The line is drawn in the fill colour, its markers in the line colour. Swapping colours and width
// for this must not leave a trace in the attributes, which other objects may share.
TEST(SceneObjects, PolylineColoursAndMarkers)
{
    cf_ViewGeometry g = FrontView();
    // marker works in Draw2D and marker2 in Draw3D: marker = 1 gives three ellipses in 2D but none
    // in 3D. ellipses and pen are the expected results.
    struct Case { bool attributes; int marker, marker2; bool threeD; size_t ellipses; bf_Color pen; };
    const Case cases[] = {
        {false, 0, 0, false, 0, BF_RGB(0, 0, 0)},
        {true, 0, 0, false, 0, BF_RGB(0, 0, 255)},
        {true, 1, 0, false, 3, BF_RGB(0, 0, 255)},
        {true, 1, 0, true, 0, BF_RGB(0, 0, 255)},
        {true, 0, 1, true, 3, BF_RGB(0, 0, 255)},
    };
    for (const auto& c : cases) {
        cf_3DPolyLine line;
        for (int i = 0; i < 3; ++i)
            line.AddPoint(i * 10, i * 5, 0);
        if (c.attributes) {
            cf_DrawAttr* a = line.CreateOwnAttributes();
            // Line and fill colours differ so that the checks can tell which one was used.
            a->SetLineColor(BF_RGB(255, 0, 0));
            a->SetFillColor(BF_RGB(0, 0, 255));
            a->SetLineWidth(3);
            a->SetMarker(c.marker);
            a->SetMarker2(c.marker2);
        }
        line.Project(g);
        line.Map(g);
        RecordingDisplay d;
        if (c.threeD)
            line.Draw3D(d);
        else
            line.Draw2D(d);
        auto lines = d.OfKind(RecordedOp::Polyline);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].points.size(), 3u);
        EXPECT_EQ(lines[0].pen.Color(), c.pen);
        auto markers = d.OfKind(RecordedOp::Ellipse);
        EXPECT_EQ(markers.size(), c.ellipses);
        if (!markers.empty()) {
            EXPECT_EQ(markers[0].pen.Width(), 1);   // width 1 for the markers
            EXPECT_EQ(markers[0].pen.Color(), BF_RGB(255, 0, 0));
        }
        if (c.attributes) {
            EXPECT_EQ(line.GetAttributes()->GetLineColor(), BF_RGB(255, 0, 0));   // put back
            EXPECT_EQ(line.GetAttributes()->GetLineWidth(), 3);
        }
    }
}

// Filling and outlining are separate calls: Draw3D records the filled polygon, DrawOutline a
// polyline.
TEST(SceneObjects, PolygonFillAndOutline)
{
    cf_ViewGeometry g = FrontView();
    cf_3DPolygon poly;
    poly.AddPoint(0, 0, 0);
    poly.AddPoint(10, 0, 0);
    poly.AddPoint(10, 10, 0);
    poly.CreateOwnAttributes()->SetFillColor(BF_RGB(0, 255, 0));
    poly.Project(g);
    poly.Map(g);
    RecordingDisplay d;
    poly.Draw3D(d);
    poly.DrawOutline(d);
    ASSERT_EQ(d.ops.size(), 2u);
    EXPECT_EQ(d.ops[0].kind, RecordedOp::Polygon);
    EXPECT_EQ(d.ops[0].brush.Color(), BF_RGB(0, 255, 0));
    EXPECT_EQ(d.ops[1].kind, RecordedOp::Polyline);
    // The outline repeats the first corner to close itself, so three corners give four points.
    EXPECT_EQ(d.ops[1].points.size(), 4u);
    EXPECT_EQ(d.ops[1].points[3], d.ops[1].points[0]);
}

// Facing comes from the order of the corners after projection, and culling uses it at drawing
// time.
TEST(SceneObjects, FacetFacingAndCulling)
{
    cf_ViewGeometry g = FrontView();
    // Both variants have the same three corners; seen from the front, (0,0), (1,0), (1,1) runs
    // counterclockwise, and the reversed list runs clockwise.
    auto make = [](bool reversed) {
        auto f = std::make_unique<cf_3DFacet>();
        if (reversed) {
            f->AddPoint(1, 1, 0); f->AddPoint(1, 0, 0); f->AddPoint(0, 0, 0);
        } else {
            f->AddPoint(0, 0, 0); f->AddPoint(1, 0, 0); f->AddPoint(1, 1, 0);
        }
        return f;
    };
    auto front = make(false);
    front->SetBackFaceCulling(1);
    front->Project(g);
    EXPECT_EQ(front->Orientation(), 1);
    EXPECT_EQ(front->IsFrontFacing(), 1);
    auto back = make(true);
    back->SetBackFaceCulling(1);
    back->Project(g);
    EXPECT_EQ(back->Orientation(), -1);
    EXPECT_EQ(back->IsFrontFacing(), 0);
    back->Map(g);
    RecordingDisplay d;
    back->Draw3D(d);
    EXPECT_TRUE(d.ops.empty());
    // Takes effect without a new Project or Map: the facet still faces away but is now drawn.
    back->SetBackFaceCulling(0);
    back->Draw3D(d);
    EXPECT_EQ(d.ops.size(), 1u);
}

} // namespace
