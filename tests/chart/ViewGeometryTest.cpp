// View geometry: the geometry matrix against hand-worked tables, the
// projection divisions, the plot rectangle, the viewport fit, the mapping
// to pixels and the wall sizes.
#include "chart/cf_Kernel.h"
#include "chart/cf_ViewGeometry.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

// Checks cf_ViewGeometry against numbers worked out by hand, from the rotation matrix through
// projection to pixels. A test first sets angles, perspective, stretch or margins, then calls
// SetViewportRect, and then reads the viewport transform, mapped points and wall sizes, because a
// later setter such as SetStretch makes the projection stale again. Many tests use a 100 x 100 x
// 100 box seen from the front, so that the projection drops out and just the scale and the centre
// are left to check.
struct MatrixCase {
    // The angles are the input, dmax and r the expected results. In these rows dmax is 50 times
    // the sum of the absolute depth factors m[2], m[6] and m[10], and r is perspective / (10 *
    // dmax): 0.5 / (10 * 50) = 0.001.
    double ax, ay, dmax, r;
    // Laid out for row vectors: x' = x*m[0] + y*m[4] + z*m[8]. The fourth column is -r times the
    // third, which is how w comes to depend on the depth.
    double m[16];
};

// Worked out from the formulas with the degree factor 0.017453292, box
// 100 x 100 x 100, perspective 0.5 (note that 90 degrees is not exactly a
// right angle with that factor).
const MatrixCase kMatrices[] = {
    {0, 0, 50, 0.001, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -0.001, 0, 0, 0, 1}},
    {20, -45, 83.547309368055124, 0.00059846331830666752,
     {0.70710679773104168, -0.24184475007976308, 0.66446301135684638, -0.0003976567386686592, 0,
      0.93969262434252998, 0.34202013355393113, -0.00020468650405437521, -0.70710676464205291,
      -0.24184476139686345, 0.66446304245032506, -0.00039765675727696561, 0, 0, 0, 1}},
    {90, 0, 50.000002339744775, 0.00099999995320510676,
     {1, 0, 0, 0, 0, 4.6794896685523805e-08, 0.99999999999999889, -0.00099999995320510567, 0,
      -0.99999999999999889, 4.6794896685523805e-08, -4.6794894495761609e-11, 0, 0, 0, 1}},
    {20, -30, 81.283206239481899, 0.00061513321525096746,
     {0.86602541158358803, -0.17101006215677866, 0.46984629947740536, -0.00028901806487130531, 0,
      0.93969262434252998, 0.34202013355393113, -0.00021038794443359495, -0.49999998649147681,
      -0.29619812693091696, 0.81379769175830152, -0.00050059399069509976, 0, 0, 0, 1}},
};

TEST(ViewGeometry, MatrixMatchesHandWorkedTables)
{
    for (const auto& c : kMatrices) {
        cf_ViewGeometry g(100, 100, 100);
        g.SetViewAngles(c.ax, c.ay);
        g.SetPerspective(0.5);
        SCOPED_TRACE(testing::Message() << c.ax << ", " << c.ay);
        EXPECT_NEAR(g.GetDMax(), c.dmax, 1e-9);
        // A tighter tolerance than for the matrix, since r itself is only about 0.001 and an
        // absolute 1e-9 would hide more of an error.
        EXPECT_NEAR(g.GetR(), c.r, 1e-12);
        const auto& m = g.GetGeometryMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(m[i], c.m[i], 1e-9) << "entry " << i;
    }
}

TEST(ViewGeometry, DefaultsAndClamps)
{
    cf_ViewGeometry g;
    EXPECT_EQ(g.GetAngleX(), 20);
    EXPECT_EQ(g.GetAngleY(), -45);
    EXPECT_EQ(g.GetPerspective(), 0);
    // A new geometry already has its rotation matrix for the default angles, but no projection, as
    // that needs a viewport rectangle.
    EXPECT_TRUE(g.IsGeomMatrixCurrent());
    EXPECT_FALSE(g.IsProjMatrixCurrent());
    // Both angles are outside their range: 120 is cut to the upper limit 90 for X, and 10 to the
    // upper limit 0 for Y.
    g.SetViewAngles(120, 10);
    EXPECT_EQ(g.GetAngleX(), 90);
    EXPECT_EQ(g.GetAngleY(), 0);
    g.SetPerspective(250);
    EXPECT_EQ(g.GetPerspective(), 100);
    EXPECT_TRUE(g.IsChanged());
    // The setters above left the change flag set; PrepareGeometry is the step that clears it.
    g.PrepareGeometry();
    EXPECT_FALSE(g.IsChanged());
    double x, y, z;
    g.GetOrigin(x, y, z);
    EXPECT_EQ(x, -50);
    EXPECT_EQ(y, -50);
    EXPECT_EQ(z, -50);
}

TEST(ViewGeometry, CornersDivideByAbsoluteWAndPointsByW)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetPerspective(0.5);   // R = 0.001, w = 1 - 0.001 z
    double x[1] = {10}, y[1] = {20}, z[1] = {5000};   // w = -4
    double px[1], py[1], d[1];
    // The array version divides by |w| = 4, so a point behind the eye keeps its signs: 10 / 4 =
    // 2.5 and 20 / 4 = 5.
    g.ProjectPoints(x, y, z, px, py, d, 1);
    EXPECT_NEAR(px[0], 2.5, 1e-9);
    EXPECT_NEAR(py[0], 5, 1e-9);
    EXPECT_NEAR(d[0], 5000, 1e-9);   // depth never divided
    double qx, qy, qd;
    // The single-point version divides the same point by w = -4 with its sign, so it comes out
    // mirrored.
    g.ProjectPoint(10, 20, 5000, qx, qy, qd, false);
    EXPECT_NEAR(qx, -2.5, 1e-9);
    EXPECT_NEAR(qy, -5, 1e-9);
    // |w| <= 0.001 leaves the numerators undivided.
    g.ProjectPoint(10, 20, 1000, qx, qy, qd, false);
    EXPECT_NEAR(qx, 10, 1e-9);
    EXPECT_NEAR(qy, 20, 1e-9);
    g.ProjectPoint(10, 20, 999.5, qx, qy, qd, false);   // w = 0.0005
    EXPECT_NEAR(qx, 10, 1e-9);
    // Just above the limit the division takes place again: 10 / 0.002 = 5000.
    g.ProjectPoint(10, 20, 998, qx, qy, qd, false);   // w = 0.002
    EXPECT_NEAR(qx, 5000, 1e-6);
    // The nearest corner is enlarged: w = 1 - 0.001 * 50.
    EXPECT_NEAR(g.ProjectedCornerX(0), -50 / 0.95, 1e-9);
}

TEST(ViewGeometry, FrontViewFillsThePlotKeepingAspect)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetViewportRect({0, 0, 400, 300});
    // The margins take 10% of the width left and right, 15% of the height at the top and 10% at
    // the bottom: 40, 400 - 40, 45 and 300 - 30.
    EXPECT_EQ(g.GetPlotRect(), (bf_Rect{40, 45, 360, 270}));
    const auto& vp = g.GetViewportTransform();
    // The plot is 320 x 225 for a box face of 100 x 100, which allows 3.2 across and 2.25 down;
    // the smaller one serves both axes. The y scale is negative because pixels count downwards,
    // and the offsets are the middle of the plot.
    EXPECT_DOUBLE_EQ(vp[0], 2.25);
    EXPECT_DOUBLE_EQ(vp[3], -2.25);
    EXPECT_DOUBLE_EQ(vp[6], 200);
    EXPECT_DOUBLE_EQ(vp[7], 157.5);
    double px, py, d;
    g.ProjectPoint(-50, -50, 50, px, py, d, false);
    EXPECT_NEAR(px, -50, 1e-12);
    EXPECT_NEAR(py, -50, 1e-12);
    // x is -50 * 2.25 + 200 = 87.5, cut to 87; y is 50 * 2.25 + 157.5 = 270, the bottom of the
    // plot.
    EXPECT_EQ(g.MapPoint(px, py), (bf_Point{87, 270}));
    // Walls: only the back wall has both sides.
    EXPECT_EQ(g.GetBackWallSize(), (bf_Rect{0, 0, 225, 225}));
    // Seen straight from the front, the left wall and the floor lie edge-on, so one of their sides
    // shrinks to 0.
    EXPECT_EQ(g.GetLeftWallSize(), (bf_Rect{0, 0, 0, 225}));
    EXPECT_EQ(g.GetFloorSize(), (bf_Rect{0, 0, 225, 0}));

    // With stretch on, each axis keeps its own scale. The change makes the projection stale, hence
    // the second SetViewportRect before reading.
    g.SetStretch(1);
    EXPECT_FALSE(g.IsProjMatrixCurrent());
    g.SetViewportRect({0, 0, 400, 300});
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[0], 3.2);
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[3], -2.25);
    EXPECT_EQ(g.GetBackWallSize(), (bf_Rect{0, 0, 320, 225}));
}

TEST(ViewGeometry, NarrowPlotTakesTheXScale)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetViewportRect({0, 0, 200, 600});   // plot 160 x 450
    // 160 / 100 = 1.6 is less than 450 / 100 = 4.5, so here the width decides.
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[0], 1.6);
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[3], -1.6);
}

TEST(ViewGeometry, OddSizedClientTruncatesMargins)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetViewportRect({0, 0, 401, 301});
    // 40.1, 45.15 and 30.1 are cut to 40, 45 and 30 before being taken off, which makes the plot
    // 321 x 226 and puts its centre at 200.5 and 158.
    EXPECT_EQ(g.GetPlotRect(), (bf_Rect{40, 45, 361, 271}));
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[6], 200.5);
    EXPECT_DOUBLE_EQ(g.GetViewportTransform()[7], 158);
    // Client rectangles not at the origin: left and top are absolute.
    g.SetViewportRect({100, 50, 501, 351});
    EXPECT_EQ(g.GetPlotRect(), (bf_Rect{40, 45, 461, 321}));
}

TEST(ViewGeometry, MappingTruncatesTowardZero)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    g.SetViewportRect({0, 0, 400, 300});
    // -0.7 pixels becomes 0, not -1; 1.9 becomes 1.
    EXPECT_EQ(g.MapPoint((-0.7 - 200) / 2.25, (157.5 - 1.9) / 2.25), (bf_Point{0, 1}));
    // Rounding down would give -2 here.
    EXPECT_EQ(g.MapPoint((-1.2 - 200) / 2.25, 0).x, -1);
}

TEST(ViewGeometry, TopViewTurnsCounterClockwise)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(90, 0);
    for (int deg = 0; deg < 360; deg += 30) {
        const double t = deg * 3.1415926535 / 180;
        double px, py, d;
        // Points on a circle in the plane y = 0, with z negated: seen from above, a growing angle
        // must turn counter-clockwise with y pointing up.
        g.ProjectPoint(std::cos(t), 0, -std::sin(t), px, py, d, false);
        EXPECT_NEAR(px, std::cos(t), 1e-6) << deg;
        EXPECT_NEAR(py, std::sin(t), 1e-6) << deg;
    }
}

TEST(ViewGeometry, HugeWallsAndFlatBoxesStayDefined)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(0, 0);
    // Sum of squares 46000^2 fits the int range; 47000^2 does not and gives 0.
    g.SetMarginLeft(0); g.SetMarginRight(0); g.SetMarginTop(0); g.SetMarginBottom(0);
    // Without margins the plot is the whole viewport, so the wall is as wide as the rectangle.
    // 46000 squared is 2116000000, below INT_MAX (2147483647); 47000 squared is 2209000000, above
    // it.
    g.SetViewportRect({0, 0, 46000, 46000});
    EXPECT_EQ(g.GetBackWallSize().Width(), 46000);
    g.SetViewportRect({0, 0, 47000, 47000});
    EXPECT_EQ(g.GetBackWallSize(), (bf_Rect{0, 0, 0, 0}));
    g.SetViewportRect({0, 0, INT_MAX, INT_MAX});
    EXPECT_EQ(g.GetBackWallSize().Width(), 0);
    // Pixels beyond the int range are held, not converted undefined.
    bf_Point far = g.MapPoint(1e300, -1e300);
    // The negative y scale turns -1e300 into a large positive pixel, so both coordinates must stay
    // above 0.
    EXPECT_GT(far.x, 0);
    EXPECT_GT(far.y, 0);

    // A box flat along x: its x scale is 0, not infinite.
    cf_ViewGeometry flat(0, 100, 100);
    flat.SetViewAngles(0, 0);
    flat.SetStretch(1);
    flat.SetViewportRect({0, 0, 400, 300});
    EXPECT_EQ(flat.GetViewportTransform()[0], 0);
    EXPECT_DOUBLE_EQ(flat.GetViewportTransform()[3], -2.25);
    flat.SetStretch(0);
    flat.SetViewportRect({0, 0, 400, 300});
    // Without stretch the flat axis has no say in the common scale; otherwise its 0 would win as
    // the smaller value and flatten y too.
    EXPECT_DOUBLE_EQ(flat.GetViewportTransform()[0], 2.25);
}

TEST(ViewGeometry, StaleViewportReadIsCheckedOnceAndGoesOn)
{
    cf_ViewGeometry g;
    int lines = 0;
    plat::LogSink old = plat::SetLogSink([&](plat::LogLevel, const std::string& text) {
        lines += text.find("bIsProjMatrixCurrent_ == TRUE") != std::string::npos;
    });
    // The failure count may already hold failures from before this test, so only the difference is
    // compared.
    const int before = cf_DebugCheckFailures();
    g.GetViewportTransform();
    g.GetViewportTransform();
    // The sink refers to the local variable lines, so it must be replaced before this test
    // returns.
    plat::SetLogSink(old);
    EXPECT_EQ(cf_DebugCheckFailures(), before + 2);
    // Both reads count as failures, but the message may appear once or, if this place has already
    // logged, not at all.
    EXPECT_LE(lines, 1);   // once per place
}

} // namespace
