// The Cartesian and pie engines on recorded vertices: the objects each
// build makes (in data coordinates), the data ranges, the world extents,
// and the pie slices and rims drawn on the recording surface.
#include "RecordingDisplay.h"

#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DPolygon.h"
#include "chart/cf_3DSurface.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_eng_Area3D.h"
#include "chart/cf_eng_Line2D.h"
#include "chart/cf_eng_Pie3D.h"
#include "chart/cf_eng_XPie2D3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Sets = std::vector<std::vector<double>>;

// Makes chart data from plain lists, one inner list per set, numbered from 1. An empty outer list
// leaves the data without values, which the no-data tests rely on.
std::unique_ptr<cf_ChartData> Values(const Sets& sets, int kind = 1)
{
    auto data = std::make_unique<cf_ChartData>(nullptr, kind);
    for (std::size_t n = 0; n < sets.size(); ++n) {
        // The result is dropped on purpose: asking for set n + 1 makes it the one that the
        // following AddValue calls fill. Without this line the values of different lists would not
        // be kept apart.
        data->GetDataSet(static_cast<int>(n) + 1);
        for (double v : sets[n])
            data->AddValue(v);
    }
    return data;
}

// Runs the full chain of build, rescale, projection, mapping and layout through the data's
// listener, as in real use.
void Build(cf_ChartEngine& engine, cf_ChartData& data)
{
    data.SetListener(&engine);
    data.Notify(1, 1, 1, 1, 1);
    // Detaching matters because the tests declare the data before the engine: the engine is
    // destroyed first, and the data must not keep a pointer to it.
    data.SetListener(nullptr);
}

// Model (build) coordinates of a point series' vertices.
std::vector<std::array<double, 3>> Vertices(const cf_3DPointSeries& s)
{
    // The m coordinates are read because the rescale changes the world ones; expected values can
    // then be written in data units. The point order is kept, so the tests also fix the direction
    // in which an outline runs.
    std::vector<std::array<double, 3>> out;
    for (int i = 1; i <= s.GetCount(); ++i)
        out.push_back({s.GetPoint(i)->mx, s.GetPoint(i)->my, s.GetPoint(i)->mz});
    return out;
}

// Fetches an object by its zero-based place in the list and checks its class. An index past the
// end makes at() throw, which fails the test. EXPECT is used since the ASSERT macros of GoogleTest
// need a function that returns void.
template <typename T>
T* Object(const cf_ChartEngine& engine, std::size_t index)
{
    auto* obj = dynamic_cast<T*>(engine.ObjectsList().at(index).get());
    EXPECT_NE(obj, nullptr) << "object " << index;
    return obj;
}

using V = std::array<double, 3>;

void ExpectVertices(const std::vector<V>& actual, const std::vector<V>& expected)
{
    // The size check must be fatal so that the loop does not index past the shorter list. It
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[i][static_cast<std::size_t>(c)], expected[i][static_cast<std::size_t>(c)], 1e-9)
                << "vertex " << i << " coordinate " << c;
}

// Flat columns and bars: one polygon per value, interleaved by category.
TEST(CartesianEngines, FlatColumnsAndBars)
{
    // The index is the polygon's place in the object list. With two sets, category 1 gives indexes
    // 0 and 1 and category 2 gives 2 and 3, so index 3 is the second value of set 2.
    struct Case {
        int type;
        Sets sets;
        std::size_t index;
        std::vector<V> vertices;
    };
    // The expected half widths fit 0.5 / (sets + 1): 0.25 for one set and 1 / 6 for two. Set 2 at
    // category 2 is centred on 2 + 1/6 and so spans 2 to 2 + 2/6.
    const double s6 = 1.0 / 6;
    const std::vector<Case> cases = {
        // One set of kind 1: centres 1, 2, 3, half width 0.25; the second runs down to -3.
        {3, {{5, -3, 2}}, 0, {{0.75, 0, 0}, {0.75, 5, 0}, {1.25, 5, 0}, {1.25, 0, 0}}},
        {3, {{5, -3, 2}}, 1, {{1.75, 0, 0}, {1.75, -3, 0}, {2.25, -3, 0}, {2.25, 0, 0}}},
        {3, {{5, -3, 2}}, 2, {{2.75, 0, 0}, {2.75, 2, 0}, {3.25, 2, 0}, {3.25, 0, 0}}},
        // Two sets: centres p - 1/6 and p + 1/6, half width 1/6.
        {3, {{5, 7}, {4, 6}}, 0, {{1 - 2 * s6, 0, 0}, {1 - 2 * s6, 5, 0}, {1, 5, 0}, {1, 0, 0}}},
        {3, {{5, 7}, {4, 6}}, 3, {{2, 0, 0}, {2, 6, 0}, {2 + 2 * s6, 6, 0}, {2 + 2 * s6, 0, 0}}},
        // Bar 2-D: bars along x, categories along y.
        {2, {{5, -3, 2}}, 1, {{0, 1.75, 0}, {-3, 1.75, 0}, {-3, 2.25, 0}, {0, 2.25, 0}}},
        // A shorter set repeats its last value for the missing categories.
        {2, {{5, 7, 9}, {4}}, 5, {{0, 3, 0}, {4, 3, 0}, {4, 3 + 2 * s6, 0}, {0, 3 + 2 * s6, 0}}},
    };
    for (const Case& c : cases) {
        // Data and engine are made afresh for each case, so no scale or list from an earlier case
        // can leak into the next.
        auto data = Values(c.sets);
        auto engine = cf_ChartView::CreateEngine(c.type, 1);
        Build(*engine, *data);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " object " << c.index);
        ExpectVertices(Vertices(*Object<cf_3DPolygon>(*engine, c.index)), c.vertices);
    }
}

TEST(CartesianEngines, StackSegmentsAndHiddenPoint)
{
    // One category with two sets: 4 is stacked upwards from 0 and -1 downwards from 0, so the two
    // segments meet at 0 and do not overlap.
    auto data = Values({{4}, {-1}});
    auto engine = cf_ChartView::CreateEngine(8, 1);
    Build(*engine, *data);
    ASSERT_EQ(engine->ObjectsList().size(), 2u);
    ExpectVertices(Vertices(*Object<cf_3DPolygon>(*engine, 0)), {{0.5, 0, 0}, {0.5, 4, 0}, {1.5, 4, 0}, {1.5, 0, 0}});
    // The outline starts at the lower edge, -1, and goes up to 0. The flat columns differ here:
    // they start at 0 and go to the value, even for a negative one.
    ExpectVertices(Vertices(*Object<cf_3DPolygon>(*engine, 1)), {{0.5, -1, 0}, {0.5, 0, 0}, {1.5, 0, 0}, {1.5, -1, 0}});
    // Point list: the hidden point at (f + 1, 0, 0), then the two range markers.
    ASSERT_EQ(engine->PointList().size(), 3u);
    const auto* hidden = dynamic_cast<const cf_3DPoint*>(engine->PointList()[0].get());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->IsVisible(), 0);
    // There is one category, so f + 1 = 2.
    EXPECT_DOUBLE_EQ(hidden->mx, 2);
    EXPECT_DOUBLE_EQ(hidden->my, 0);
}

TEST(CartesianEngines, AreaClosesDownToZero)
{
    struct Case {
        int kind;
        std::vector<V> vertices;
    };
    // Three values give five vertices, the first and last being the points on zero that close the
    // area. Kind 1 counts categories from 1, kind 2 from 0, which shifts the whole outline one
    // unit to the left.
    const std::vector<Case> cases = {
        {1, {{1, 0, 0}, {1, 3, 0}, {2, 5, 0}, {3, 4, 0}, {3, 0, 0}}},
        {2, {{0, 0, 0}, {0, 3, 0}, {1, 5, 0}, {2, 4, 0}, {2, 0, 0}}},
    };
    for (const Case& c : cases) {
        auto data = Values({{3, 5, 4}}, c.kind);
        auto engine = cf_ChartView::CreateEngine(1, 1);
        Build(*engine, *data);
        SCOPED_TRACE(c.kind);
        ExpectVertices(Vertices(*Object<cf_3DPolygon>(*engine, 0)), c.vertices);
    }
}

// Corners of facet i of a surface: (x0, y0, z1), (x1, y1, z1), (x1, y1, z0), (x0, y0, z0) for panels.
std::vector<V> Facet(const cf_3DSurface& s, int i) { return Vertices(*s.GetFacet(i)); }

TEST(CartesianEngines, AreaThreeDPanelsAndFloorCrossing)
{
    // The line from 2 at x = 1 to -2 at x = 2 crosses zero at 1 + 2 / (2 + 2) = 1.5.
    auto data = Values({{2, -2}});
    auto engine = cf_ChartView::CreateEngine(1, 2);
    Build(*engine, *data);
    auto* surface = Object<cf_3DSurface>(*engine, 0);
    // Set 1: depth centre 2n - 1.5 = 0.5, half depth 0.5.
    ASSERT_EQ(surface->GetCount(), 5);
    ExpectVertices(Facet(*surface, 1), {{1, 0, 1}, {1, 2, 1}, {1, 2, 0}, {1, 0, 0}});        // left end
    // The top panel is not split at the crossing: a single facet runs from 2 down to -2.
    ExpectVertices(Facet(*surface, 2), {{1, 2, 1}, {2, -2, 1}, {2, -2, 0}, {1, 2, 0}});      // top
    ExpectVertices(Facet(*surface, 3), {{1.5, 0, 1}, {2, 0, 1}, {2, 0, 0}, {1.5, 0, 0}});    // floor from x* = 1.5
    // At the right end the value is below zero, so the panel starts at -2 and goes up to the
    // floor, the reverse of the left end.
    ExpectVertices(Facet(*surface, 4), {{2, -2, 1}, {2, 0, 1}, {2, 0, 0}, {2, -2, 0}});      // right end
    // The front face has all its corners at depth 1, the near edge of the set, and is added after
    // the panels.
    ExpectVertices(Facet(*surface, 5), {{2, 0, 1}, {2, -2, 1}, {1, 2, 1}, {1, 0, 1}});       // front face
}

TEST(CartesianEngines, RibbonPanelsAndSolidDepthCentres)
{
    auto data = Values({{1, 4, 2}, {3, 5}});
    auto ribbon = cf_ChartView::CreateEngine(7, 2);
    Build(*ribbon, *data);
    ASSERT_EQ(ribbon->ObjectsList().size(), 2u);
    auto* second = Object<cf_3DSurface>(*ribbon, 1);
    ASSERT_EQ(second->GetCount(), 1);
    // Set 2 is centred at depth 2 * 2 - 1.5 = 2.5 and reaches from 2 to 3. A ribbon has one panel
    // between two neighbouring values, hence one here and two for the three values of set 1.
    ExpectVertices(Facet(*second, 1), {{1, 3, 3}, {2, 5, 3}, {2, 5, 2}, {1, 3, 2}});
    EXPECT_EQ(Object<cf_3DSurface>(*ribbon, 0)->GetCount(), 2);

    for (int type : {2, 3}) {
        // Built only: a rescale scales the solids' stored extents too.
        auto solids = cf_ChartView::CreateEngine(type, 2);
        // BuildScene is called directly, without a listener, so the model extents read below are
        // still in data units.
        solids->BuildScene(*data);
        SCOPED_TRACE(type);
        ASSERT_EQ(solids->ObjectsList().size(), 2u);
        auto* series = Object<cf_3DPhedraSeries>(*solids, 1);
        ASSERT_EQ(series->GetCount(), 2);
        const cf_3DPolyHedra& block = *series->GetSolid(2);
        // Set 2, point 2: depth centre 2.5; value 5 from 0; category 2.
        EXPECT_DOUBLE_EQ(block.GetModelZMin(), 2);
        EXPECT_DOUBLE_EQ(block.GetModelZMax(), 3);
        // Type 2 lays values along x and categories along y, type 3 the other way round; picking
        // the axes here lets both share the same expectations.
        const double vlo = type == 2 ? block.GetModelXMin() : block.GetModelYMin();
        const double vhi = type == 2 ? block.GetModelXMax() : block.GetModelYMax();
        const double clo = type == 2 ? block.GetModelYMin() : block.GetModelXMin();
        EXPECT_DOUBLE_EQ(vlo, 0);
        EXPECT_DOUBLE_EQ(vhi, 5);
        // Category 2 minus the half width 0.5 gives 1.5.
        EXPECT_DOUBLE_EQ(clo, 1.5);
    }
}

TEST(CartesianEngines, DataRanges)
{
    // The ranges are given per axis as x, y, z. For type 2 the value range is expected on x and
    // the category range on y.
    struct Case {
        int type, mode, kind;
        V lo, hi;
    };
    // For kind 1 the three categories give 0 to 3 + 1 = 4. Depth for two sets ends at 3 for solids
    // and 4 for ribbons and 3-D areas. The stack reaches 5 + 4 = 9 in category 1, while its
    // minimum stays -3 and not -3 + 1 = -2, as values of different sign are stacked apart.
    const std::vector<Case> cases = {
        {3, 1, 1, {0, -3, 0}, {4, 5, 3}},   {2, 1, 1, {-3, 0, 0}, {5, 4, 3}},
        {2, 2, 1, {-3, 0, 0}, {5, 4, 3}},   {3, 2, 1, {0, -3, 0}, {4, 5, 3}},
        {7, 2, 1, {0, -3, 0}, {4, 5, 4}},   {7, 1, 1, {0, -3, 0}, {4, 5, 4}},
        {1, 2, 1, {0, -3, 0}, {4, 5, 4}},   {1, 1, 1, {0, -3, 0}, {4, 5, 2}},
        {4, 1, 1, {0, -3, 0}, {4, 5, 2}},   {8, 1, 1, {0, -3, 0}, {4, 9, 1}},
        {8, 2, 1, {0, -3, 0}, {4, 9, 1}},   {7, 2, 2, {0, -3, 0}, {2, 5, 3}},
        {2, 2, 3, {0, 0.75, 0.75}, {4, 1.75, 1.25}}, {3, 2, 3, {0.75, 0, 0.75}, {1.75, 4, 1.25}},
        {7, 2, 3, {1, 0, 0.75}, {1.5, 4, 1.25}},     {8, 2, 3, {0.75, 0, 0}, {1.75, 4, 1}},
        {2, 1, 3, {0, 0.75, 0}, {4, 1.75, 1}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<cf_ChartData> data;
        if (c.kind == 3) {
            data = std::make_unique<cf_ChartData>(nullptr, 3);
            // Kind 3 needs points with their own x and z. They are 0.5 apart in x, and blocks add
            // 0.25 on each side, giving 0.75 to 1.75; the ribbon adds no margin and keeps 1 to
            // 1.5.
            cf_DataSet* set = data->GetDataSet(1);
            set->AddPoint(1, 2, 1);
            set->AddPoint(1.5, 4, 1);
        } else {
            data = Values({{5, -3, 2}, {4, 1}}, c.kind);
        }
        auto engine = cf_ChartView::CreateEngine(c.type, c.mode);
        Build(*engine, *data);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode << " kind " << c.kind);
        EXPECT_DOUBLE_EQ(engine->GetDataXMin(), c.lo[0]);
        EXPECT_DOUBLE_EQ(engine->GetDataYMin(), c.lo[1]);
        EXPECT_DOUBLE_EQ(engine->GetDataZMin(), c.lo[2]);
        EXPECT_DOUBLE_EQ(engine->GetDataXMax(), c.hi[0]);
        EXPECT_DOUBLE_EQ(engine->GetDataYMax(), c.hi[1]);
        EXPECT_DOUBLE_EQ(engine->GetDataZMax(), c.hi[2]);
    }
}

// Without range markers the objects alone give the world extents; a data
// range that starts or ends at exactly 0 still reaches the origin.
class NoMarkerLine : public cf_eng_Line2D {
public:
    // Dropping the markers matters because they mark the data range themselves and would hide
    // whether the extents reach the origin on their own.
    void AddRangeMarkers() override {}
};

TEST(CartesianEngines, WorldExtentsReachTheOriginForAZeroRangeEnd)
{
    struct Case {
        std::vector<double> values;
        // The line through 1 and 7 comes no lower than 1, but the data range starts at 0, so the
        // world minimum has to be pulled down to the origin. For 3 and 5 neither end is 0 and
        // nothing is pulled.
        double dataLo, dataHi, worldLo, worldHi;   // world y relative to the origin
    };
    const std::vector<Case> cases = {
        {{1, 7}, 0, 7, 0, 7},      // value min 0 (zero base): world min lowered to the origin
        {{-7, -1}, -7, 0, -7, 0},  // value max 0: world max raised to the origin
        {{3, 5}, 3, 5, 3, 5},      // no zero end: the objects' extents
    };
    for (const Case& c : cases) {
        auto data = Values({c.values});
        NoMarkerLine engine;
        engine.BuildScene(*data);
        // The two steps are called by hand so that no rescale follows; the extents stay in data
        // units plus the origin, and subtracting the origin below gives plain values.
        engine.ComputeWorldExtents();
        SCOPED_TRACE(c.values.front());
        EXPECT_DOUBLE_EQ(engine.GetDataYMin(), c.dataLo);
        EXPECT_DOUBLE_EQ(engine.GetDataYMax(), c.dataHi);
        EXPECT_DOUBLE_EQ(engine.GetWorldMin(1) - engine.GetOriginY(), c.worldLo);
        EXPECT_DOUBLE_EQ(engine.GetWorldMax(1) - engine.GetOriginY(), c.worldHi);
    }
}

TEST(CartesianEngines, NoDataLeavesOnlyTheRangeMarkers)
{
    // The pie types 5 and 9 are left out, as their engines fill the lists by other rules and have
    // tests of their own.
    for (int type : {1, 2, 3, 4, 6, 7, 8}) {
        for (int mode : {1, 2}) {
            auto data = Values({});
            auto engine = cf_ChartView::CreateEngine(type, mode);
            Build(*engine, *data);
            SCOPED_TRACE(testing::Message() << "type " << type << " mode " << mode);
            EXPECT_TRUE(engine->ObjectsList().empty());
            // The stack's hidden point (at f + 1 = 1) comes before the two range markers.
            ASSERT_EQ(engine->PointList().size(), type == 8 ? 3u : 2u);
            // The points serve to hold the ranges open and must not show up in the drawing.
            for (const auto& p : engine->PointList())
                EXPECT_EQ(p->IsVisible(), 0);
            EXPECT_EQ(engine->TickList().size(), 7u);
        }
    }
}

// ---- Pies ----

constexpr double kR = 49.9;   // box x max - 0.1

// A set's share is the sum of the absolute values of its points. For 3 against -1 and 1 the total
// is 3 + 1 + 1 = 5, so the first boundary is at 3 / 5 * 360 = 216 degrees; the plain sum of set 2
// would have been 0.
TEST(PieEngines, BoundaryPointsAtTheCumulativeShares)
{
    struct Case {
        Sets sets;
        std::vector<double> degrees;
    };
    const std::vector<Case> cases = {
        {{{3}, {-1, 1}}, {216, 360}},
        {{{0}, {0, 0}}, {0, 0}},          // zero sum: every boundary at angle 0
        {{{1}, {1}, {2}}, {90, 180, 360}},
    };
    for (const Case& c : cases) {
        auto data = Values(c.sets);
        auto engine = cf_ChartView::CreateEngine(5, 1);
        Build(*engine, *data);
        ASSERT_EQ(engine->PointList().size(), c.degrees.size());
        for (std::size_t k = 0; k < c.degrees.size(); ++k) {
            // The cast is to a reference, so an object of another class throws and fails the test
            // at once.
            const auto& p = dynamic_cast<const cf_3DPoint&>(*engine->PointList()[k]);
            const double theta = c.degrees[k] * 3.141592653 / 180;
            EXPECT_NEAR(p.mx, std::cos(theta) * kR, 1e-6) << k;
            // The sine is negated: angles from 0 to 180 lie at negative z, behind the centre, and
            // 180 to 360 in front. The rounded value of pi shifts a point by less than 1e-7, well
            // within the tolerance.
            EXPECT_NEAR(p.mz, -std::sin(theta) * kR, 1e-6) << k;
            EXPECT_DOUBLE_EQ(p.my, 0);
        }
    }
}

struct PieDraw {
    std::vector<RecordedOp> ellipses, pies;
};

// Builds the pie and draws it once on a fresh recorder. The engine and data end here, so just the
// recorded operations are returned.
PieDraw DrawPie(int type, int mode, const Sets& sets)
{
    auto data = Values(sets);
    auto engine = cf_ChartView::CreateEngine(type, mode);
    Build(*engine, *data);
    RecordingDisplay display;
    engine->Draw(display);
    return {display.OfKind(RecordedOp::Ellipse), display.OfKind(RecordedOp::Pie)};
}

// A full circle has the same start and end point, so it is expected as an ellipse and not as a pie
// slice. White stands for no data or a zero sum; a lone set has red, its own fill, however many
// values it holds.
TEST(PieEngines, EmptyAndSingleSlicePiesDrawFullEllipses)
{
    struct Case {
        int mode;
        Sets sets;
        bf_Color brush;
    };
    const bf_Color white = BF_RGB(255, 255, 255), red = BF_RGB(255, 0, 0);
    const std::vector<Case> cases = {
        {1, {}, white}, {1, {{0}, {0}}, white}, {1, {{4, 2}}, red},
        {2, {}, white}, {2, {{0}, {0}}, white}, {2, {{4, 2}}, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " sets " << c.sets.size());
        const PieDraw d = DrawPie(5, c.mode, c.sets);
        EXPECT_TRUE(d.pies.empty());
        // The floor ellipse with the display's tools, then the disk (and in
        // 3-D the top ellipse).
        ASSERT_EQ(d.ellipses.size(), c.mode == 1 ? 2u : 3u);
        // Index 0 is skipped because the floor ellipse does not use the chart's brush.
        for (std::size_t i = 1; i < d.ellipses.size(); ++i)
            EXPECT_EQ(d.ellipses[i].brush.Color(), c.brush) << i;
    }
}

// The shares are 3, 2 and 2 of 7, with the -1 counted as 1, so the boundaries fall at about 154,
// 257 and 360 degrees.
TEST(PieEngines, SlicesPaintInOrderFromTheLastBoundary)
{
    const PieDraw d = DrawPie(5, 1, {{3}, {-1, 1}, {2}});
    ASSERT_EQ(d.pies.size(), 3u);
    const bf_Color fills[3] = {BF_RGB(255, 0, 0), BF_RGB(0, 255, 0), BF_RGB(0, 0, 255)};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(d.pies[i].brush.Color(), fills[i]) << i;
    // Slice 1 runs from boundary 3 (angle 0, right of the centre) to boundary 1.
    EXPECT_GT(d.pies[0].points[0].x, d.pies[0].rect.right - 2);
    // Neighbouring slices share the same boundary pixel, and the last ends exactly where the first
    // began, so the pie closes without a gap.
    EXPECT_EQ(d.pies[0].points[1], d.pies[1].points[0]);
    EXPECT_EQ(d.pies[2].points[1], d.pies[0].points[0]);
}

TEST(PieEngines, ExplodedPieNeedsThreeSets)
{
    struct Case {
        Sets sets;
        std::size_t objects;
        int wedges;
    };
    // With two sets the engine makes no object at all; with three it makes one series that holds a
    // wedge per set.
    const std::vector<Case> cases = {{{{3}, {2}}, 0, 0}, {{{3}, {2}, {1}}, 1, 3}, {{}, 0, 0}};
    for (const Case& c : cases) {
        auto data = Values(c.sets);
        auto engine = cf_ChartView::CreateEngine(9, 2);
        Build(*engine, *data);
        SCOPED_TRACE(c.sets.size());
        ASSERT_EQ(engine->ObjectsList().size(), c.objects);
        if (c.objects) {
            EXPECT_EQ(Object<cf_3DPhedraSeries>(*engine, 0)->GetCount(), c.wedges);
        }
        RecordingDisplay display;
        engine->Draw(display);
        // The drawing must agree with the build: pie slices are recorded exactly when there are
        // wedges.
        EXPECT_EQ(display.OfKind(RecordedOp::Pie).empty(), c.wedges == 0);
    }
}

// The five rim cases of a 3-D wedge. Boundaries at 60, 150, 240, 300 and
// 360 degrees; from the default view (30, 0) the front half is 180 to 360.
TEST(PieEngines, ThreeDRimCases)
{
    // The values add up to 360, so each one is its own angle in degrees and the running sums are
    // the boundaries named above.
    auto data = Values({{60}, {90}, {90}, {60}, {60}});
    cf_eng_Pie3D engine;
    Build(engine, *data);
    RecordingDisplay first;
    // Pixel positions exist only once a draw has supplied a viewport, so this draw has to come
    // before the pixels are read below.
    engine.Draw(first);
    // The rim meets the outline of the disk at its right and left ends, at 360 and 180 degrees.
    // Each end has a floor pixel and a top pixel, which serve as corners of the expected rims.
    const bf_Point bRight = engine.FloorCopy(cf_eng_Polar::kRight).pixel;
    const bf_Point tRight = engine.TopCopy(cf_eng_Polar::kRight).pixel;
    const bf_Point bLeft = engine.FloorCopy(cf_eng_Polar::kLeft).pixel;
    const bf_Point tLeft = engine.TopCopy(cf_eng_Polar::kLeft).pixel;
    auto b = [&](int k) { return engine.Boundary(k)->pixel; };
    auto t = [&](int k) { return engine.TopBoundary(k)->pixel; };
    struct Case {
        const char* what;
        int from, to;
        std::vector<std::vector<bf_Point>> rims;
    };
    // A wedge from 240 to 60 degrees leaves the front half at the right end, so its rim stops
    // there. One from 300 round to 240 covers the whole back and shows in front twice, once at the
    // right and once at the left.
    const std::vector<Case> cases = {
        {"front to back", 3, 1, {{b(3), t(3), tRight, bRight}}},
        {"back to front", 1, 3, {{bLeft, tLeft, t(3), b(3)}}},
        {"both in front", 3, 4, {{b(3), t(3), t(4), b(4)}}},
        {"wrapping round the back", 4, 3, {{b(4), t(4), tRight, bRight}, {bLeft, tLeft, t(3), b(3)}}},
        {"both behind", 1, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDisplay display;
        // The wedge is drawn alone with the positions left by the first draw, so the recorder
        // holds the operations of this one case.
        engine.DrawWedge(engine.TopRect(), c.from, c.to, display);
        const auto polygons = display.OfKind(RecordedOp::Polygon);
        ASSERT_EQ(polygons.size(), c.rims.size());
        for (std::size_t i = 0; i < polygons.size(); ++i)
            EXPECT_EQ(polygons[i].points, c.rims[i]) << i;
        // Two polylines are expected for each rim polygon, but a single arc for the wedge, even
        // when it has two rims.
        EXPECT_EQ(display.OfKind(RecordedOp::Polyline).size(), 2 * c.rims.size());
        const auto arcs = display.OfKind(RecordedOp::Arc);
        ASSERT_EQ(arcs.size(), c.rims.empty() ? 0u : 1u);
        if (!arcs.empty()) {
            // Rim corners run floor, top, top, floor, so corners 0 and 3 of the last rim are its
            // two floor points, between which the arc must run.
            EXPECT_EQ(arcs[0].points[0], c.rims.back()[0]);
            EXPECT_EQ(arcs[0].points[1], c.rims.back()[3]);
        }
        // Always the top wedge last, from Ta to Tb; a rim hides its outline.
        ASSERT_FALSE(display.ops.empty());
        const RecordedOp& last = display.ops.back();
        EXPECT_EQ(last.kind, RecordedOp::Pie);
        // The points compared are the top boundaries and not the floor ones, which shows that the
        // last slice is the lid.
        EXPECT_EQ(last.points, (std::vector<bf_Point>{t(c.from), t(c.to)}));
        EXPECT_EQ(last.pen.Color(), c.rims.empty() ? BF_RGB(0, 0, 0) : last.brush.Color());
    }
    // The slice's own line colour is back afterwards.
    EXPECT_EQ(data->GetDataSet(3)->GetAttributes()->GetLineColor(), BF_RGB(0, 0, 0));
}

} // namespace
