// The engine core through a small column engine: construction, view
// settings, scene build and rescale, label modes and the draw passes.
#include "RecordingDisplay.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DTextMarkerSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

#include <gtest/gtest.h>

namespace {

// Columns of one set side by side; the world extents are the data ranges
// moved by the origin, so the rescale makes the data fill the box.
class TestEngine : public cf_ChartEngine {
public:
    // The defaults, type 3 in mode 2, give a 3-D column chart, so a plain TestEngine e runs the
    // 3-D draw pass.
    explicit TestEngine(int type = 3, int mode = 2) : cf_ChartEngine(type, mode) {}
    void BuildScene(cf_ChartData& data) override
    {
        // The base build goes first, and the count rises before the early return, so builds also
        // counts scenes made without columns.
        cf_ChartEngine::BuildScene(data);
        ++builds;
        // Returning here also skips the range markers and the tick labels; a test that wants the
        // markers without columns has to call AddRangeMarkers itself.
        if (!addColumns)
            return;
        for (int n = data.GetFirstSet(); n <= data.GetLastSet(); ++n) {
            cf_DataSet* set = data.GetDataSet(n);
            if (set->GetCount() == 0)
                continue;
            auto series = std::make_unique<cf_3DPhedraSeries>(set->GetAttributes());
            for (int i = 1; i <= set->GetCount(); ++i) {
                const cf_DataPoint* p = set->GetPoint(i);
                // A column is 0.8 wide around its x and runs from 0 to its value. Set 1 takes
                // depth 0 to 1 and set 2 takes 2 to 3, so a gap of one unit stays between
                // neighbouring sets.
                series->AddColumn(p->x - 0.4, p->x + 0.4, 0, p->y, 2 * n - 2, 2 * n - 1);
            }
            // The engine takes ownership and columns is a plain observer. With several non-empty
            // sets it ends up on the last one, and it stays null if no set had points.
            columns = static_cast<cf_3DPhedraSeries*>(AddObject(std::move(series)));
        }
        AddRangeMarkers();
        LabelTickSeries(data);
    }
    // Gives the rescale the data ranges instead of the extents of the objects. With x data in [0,
    // 6] and the origin at -50 the world range is [-50, -44]; stretching those 6 units over a box
    // 100 wide gives the scale 100 / 6 that DataFillsTheBox expects.
    void ComputeWorldExtents() override
    {
        for (int i = 0; i < 3; ++i) {
            const double o = i == 0 ? GetOriginX() : i == 1 ? GetOriginY() : GetOriginZ();
            worldMin_[i] = (i == 0 ? GetDataXMin() : i == 1 ? GetDataYMin() : GetDataZMin()) + o;
            worldMax_[i] = (i == 0 ? GetDataXMax() : i == 1 ? GetDataYMax() : GetDataZMax()) + o;
        }
    }
    // The three step counters rise before the base call, so they count requests and not successes:
    // a MapScene that returns 0 for want of a viewport still adds one to maps.
    void ProjectScene() override { ++projects; cf_ChartEngine::ProjectScene(); }
    int MapScene() override { ++maps; return cf_ChartEngine::MapScene(); }
    void LayoutScene() override { ++layouts; cf_ChartEngine::LayoutScene(); }
    void Draw3D(bf_Display& display) override
    {
        // The base pass comes first and the lists follow, so ticks, points, objects and markers
        // are painted over whatever the base draws.
        cf_ChartEngine::Draw3D(display);
        DrawList(TickList(), display, true);
        DrawList(PointList(), display, true);
        DrawList(ObjectsList(), display, true);
        DrawList(MarkerList(), display, true);
        ++draws3D;
    }
    void Draw2D(bf_Display& display) override { cf_ChartEngine::Draw2D(display); ++draws2D; }
    bool addColumns = true;
    cf_3DPhedraSeries* columns = nullptr;
    int builds = 0, projects = 0, maps = 0, layouts = 0, draws3D = 0, draws2D = 0;
};

TEST(ChartEngine, ConstructionDefaults)
{
    TestEngine e;
    EXPECT_EQ(e.TickList().size(), 7u);
    for (int axis = 1; axis <= 7; ++axis) {
        ASSERT_NE(e.GetTickSeries(axis), nullptr);
        EXPECT_EQ(e.GetTickSeries(axis)->GetAxisId(), axis);
        EXPECT_FALSE(e.GetTickSeries(axis)->IsEnabled());
    }
    // The box is 100 wide and centred on zero, so its lower corner, which serves as the origin, is
    // at -50; the back wall lies at the same value on z.
    EXPECT_EQ(e.GetOriginX(), -50);
    EXPECT_EQ(e.BackWall().GetAttributes()->GetFillColor(), BF_RGB(192, 192, 192));
    EXPECT_EQ(e.Floor().GetAttributes()->GetFillColor(), BF_RGB(128, 128, 128));
    EXPECT_EQ(e.BackWall().GetCount(), 4);
    EXPECT_EQ(e.BackWall().GetPoint(1)->wz, -50);
    EXPECT_TRUE(e.NeedsProjection());
    EXPECT_EQ(e.GetBarWidthFactor(), 1.0);
    EXPECT_TRUE(e.IsBlockChart());
    EXPECT_FALSE(e.IsPieChart());
}

TEST(ChartEngine, LabelModesByChartType)
{
    // One expected mode per direction. Each direction has two tick series on different faces, and
    // both must get the same mode; the polar series is a seventh on its own.
    struct Case { int type; int x, y, z, polar; };
    // Type 2 swaps the x and y modes of type 3 because its values run along x. Types 5 and 9 turn
    // the six straight series off with mode 0 and use the polar one.
    const Case cases[] = {{2, 6, 5, 4, 0}, {8, 5, 7, 4, 0}, {5, 0, 0, 0, 4}, {9, 0, 0, 0, 4},
                          {1, 5, 6, 4, 0}, {3, 5, 6, 4, 0}, {4, 5, 6, 4, 0}};
    for (const auto& c : cases) {
        TestEngine e(c.type);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kBackFaceX)->GetLabelMode(), c.x);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kBottomFaceX)->GetLabelMode(), c.x);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kLeftFaceY)->GetLabelMode(), c.y);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kBackFaceY)->GetLabelMode(), c.y);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kLeftFaceZ)->GetLabelMode(), c.z);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kBottomFaceZ)->GetLabelMode(), c.z);
        EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kPolarFloor)->GetLabelMode(), c.polar);
    }
}

TEST(ChartEngine, ViewAnglesAndPerspectiveClamp)
{
    TestEngine e;
    // A return of 0 means that a value was out of range, not that the call was ignored: 95 is
    // stored as 90 and -100 as -90. SetPerspective follows the same rule, storing 0 for -5.
    EXPECT_EQ(e.SetViewAngles(95, -100), 0);
    EXPECT_EQ(e.Geometry().GetAngleX(), 90);
    EXPECT_EQ(e.Geometry().GetAngleY(), -90);
    EXPECT_EQ(e.SetViewAngles(30, -10), 1);
    EXPECT_EQ(e.SetPerspective(-5), 0);
    EXPECT_EQ(e.Geometry().GetPerspective(), 0);
    EXPECT_EQ(e.SetPerspectiveHalf(), 1);
    EXPECT_EQ(e.Geometry().GetPerspective(), 0.5);
    // 3-D to 2-D and back restores angles and perspective exactly.
    EXPECT_EQ(e.SetDisplayMode(1), 1);
    // The 2-D mode shows the scene with zero angles and no perspective, so the 3-D view has to be
    // kept elsewhere until the switch back.
    EXPECT_EQ(e.Geometry().GetAngleX(), 0);
    EXPECT_EQ(e.Geometry().GetPerspective(), 0);
    EXPECT_EQ(e.SetDisplayMode(1), 1);   // twice in 2-D keeps the saved view
    EXPECT_EQ(e.SetDisplayMode(2), 1);
    EXPECT_EQ(e.Geometry().GetAngleX(), 30);
    EXPECT_EQ(e.Geometry().GetAngleY(), -10);
    EXPECT_EQ(e.Geometry().GetPerspective(), 0.5);
    // Modes other than 1 and 2 are refused with 0.
    EXPECT_EQ(e.SetDisplayMode(3), 0);
    EXPECT_EQ(e.SetDimensionMode(7), 0);
}

TEST(ChartEngine, EmptyBuildLeavesWallsTicksManagersAndRangeMarkers)
{
    TestEngine e(4);
    e.addColumns = false;
    cf_ChartData data(nullptr, 1);
    // The build is called directly and no listener is set, so no rescale or projection follows and
    // the lists hold just what the build and the next call put there.
    e.BuildScene(data);
    e.AddRangeMarkers();
    EXPECT_EQ(e.TickList().size(), 7u);
    EXPECT_EQ(e.MarkerList().size(), 3u);
    EXPECT_EQ(e.PointList().size(), 2u);
    EXPECT_FALSE(e.PointList()[0]->IsVisible());
    EXPECT_TRUE(e.ObjectsList().empty());
}

TEST(ChartEngine, DataFillsTheBox)
{
    TestEngine e;
    cf_ChartData data(nullptr, 1);
    // The engine is declared before the data and so is destroyed after it; the listener pointer
    // held by the data stays valid for the data's whole life.
    data.SetListener(&e);
    for (double v : {33.0, 22.0, 10.0, 3.0, 15.0})
        data.AddValue(v);
    // The first flag alone asks for a build, and the rescale, projection, mapping and layout
    // follow from it.
    data.Notify(1, 0, 0, 0, 0);
    // Column chart, kind 1: x in [0, 6], y in [0, 33], z in [0, 1].
    EXPECT_EQ(e.GetDataXMin(), 0);
    // Five values stand at categories 1 to 5, and one unit of margin on each side makes the range
    // 0 to 6.
    EXPECT_EQ(e.GetDataXMax(), 6);
    EXPECT_EQ(e.GetDataYMax(), 33);
    EXPECT_EQ(e.GetDataZMax(), 1);
    ASSERT_NE(e.columns, nullptr);
    EXPECT_DOUBLE_EQ(e.GetScale(0), 100.0 / 6);
    // Solids count from 1. The first column starts at 1 - 0.4 = 0.6, which lands at -50 + 0.6 *
    // 100 / 6 = -40.
    cf_3DPolyHedra* first = e.columns->GetSolid(1);
    // origin + (v - min) * scale
    EXPECT_NEAR(first->GetWorldXMin(), -50 + 0.6 * 100 / 6, 1e-9);
    EXPECT_NEAR(first->GetWorldYMax(), 50, 1e-9);   // the tallest column reaches the top
    EXPECT_NEAR(first->GetWorldYMin(), -50, 1e-9);
    // The fourth value is 3 on a range of 33, so its top is at about -50 + 9.09 = -40.91.
    EXPECT_NEAR(e.columns->GetSolid(4)->GetWorldYMax(), -50 + 3 * 100.0 / 33, 1e-9);
    EXPECT_NEAR(first->GetWorldZMax(), 50, 1e-9);
    EXPECT_FALSE(data.IsDirty());

    // An object added after the rescale stays unscaled until the next one.
    auto late = std::make_unique<cf_3DPhedraSeries>();
    // With the scale still missing, x = 1 is just moved by the origin to -50 + 1 = -49; the scaled
    // place would be about -33.3.
    late->AddColumn(0, 1, 0, 1, 0, 1);
    cf_Virt3DObj* added = e.AddObject(std::move(late));
    EXPECT_DOUBLE_EQ(added->GetWorldXMax(), -49);
    EXPECT_TRUE(e.NeedsProjection());
}

TEST(ChartEngine, BuildLabelsTheEnabledSeries)
{
    TestEngine e(3, 1);
    // Tick series start disabled and the build labels enabled ones, so Enable has to come before
    // Notify.
    e.GetTickSeries(cf_ChartEngine::kLeftFaceY)->Enable();
    e.GetTickSeries(cf_ChartEngine::kLeftFaceZ)->Enable();
    cf_ChartData data(nullptr, 1);
    data.SetListener(&e);
    for (double v : {-25.0, 75.0})
        data.AddValue(v);
    data.Notify(1, 1, 1, 1, 1);
    EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kLeftFaceY)->GetCount(), 12);
    EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kLeftFaceZ)->GetCount(), 0);   // Z only in 3-D
    EXPECT_EQ(e.GetTickSeries(cf_ChartEngine::kBottomFaceX)->GetCount(), 0);   // not enabled
}

TEST(ChartEngine, DrawRunsOnlyFlaggedPasses)
{
    TestEngine e;
    cf_ChartData data(nullptr, 1);
    data.SetListener(&e);
    data.AddValue(5);
    data.Notify(1, 0, 0, 0, 0);
    // One Notify with the build flag has already run each step once, which is the baseline for the
    // counts below.
    EXPECT_EQ(e.builds, 1);
    EXPECT_EQ(e.projects, 1);
    EXPECT_EQ(e.maps, 1);   // no viewport yet: a no-op returning 0
    EXPECT_TRUE(e.NeedsMapping());
    RecordingDisplay d;
    e.Draw(d);   // first draw after a build: project, map, layout once
    EXPECT_EQ(e.projects, 2);
    EXPECT_EQ(e.maps, 2);
    EXPECT_EQ(e.layouts, 2);
    EXPECT_EQ(e.draws3D, 1);
    e.Draw(d);   // nothing flagged
    EXPECT_EQ(e.projects, 2);
    EXPECT_EQ(e.maps, 2);
    // New angles invalidate the projected positions, and the pixels derived from them, but not the
    // scene: projection, mapping and layout each rise by one while builds stays at 1.
    e.SetViewAngles(30, -30);   // projection, then mapping
    e.Draw(d);
    EXPECT_EQ(e.projects, 3);
    EXPECT_EQ(e.maps, 3);
    EXPECT_EQ(e.layouts, 3);
    e.Geometry().SetMarginLeft(20);   // viewport stale: mapping only
    e.Draw(d);
    EXPECT_EQ(e.projects, 3);
    EXPECT_EQ(e.maps, 4);
    data.Notify(0, 0, 0, 1, 0);   // a requested step alone
    EXPECT_EQ(e.builds, 1);
    // The mapping ran inside Notify itself, without a draw, which takes maps from 4 to 5.
    EXPECT_EQ(e.maps, 5);
    e.SetDisplayMode(1);
    e.Draw(d);
    EXPECT_EQ(e.draws2D, 1);
    // Zero depths after several draws show that each pen, brush and font pushed on the display was
    // popped again.
    EXPECT_EQ(d.PenDepth(), 0u);
    EXPECT_EQ(d.BrushDepth(), 0u);
    EXPECT_EQ(d.FontDepth(), 0u);
}

TEST(ChartEngine, DrawAfterClearingTheDataReadsNothingFreed)
{
    TestEngine e;
    cf_ChartData data(nullptr, 1);
    data.SetListener(&e);
    for (double v : {4.0, 8.0})
        data.AddValue(v);
    // The name, the annotation and the axis title must exist before the Notify, since the build is
    // what brings them into the scene.
    data.GetLegendEntry(1)->SetName("first");
    data.AddAnnotation("note", 10, 10, 0);
    data.SetAxisTitle("Count", 4, 0, 50, 0);
    data.Notify(1, 1, 1, 1, 1);
    // The scene still holds the sets' attributes, the legend's and the
    // annotation's texts and styles; clearing the data must not free them.
    data.ClearData();
    data.ClearAnnotations();
    RecordingDisplay d;
    // No build is requested after the clearing, so the draw, layout and mapping below work on the
    // old scene, whose objects must keep their attributes and texts alive by themselves.
    e.Draw(d);
    e.LayoutScene();
    e.MapScene();
    bool noteDrawn = false;
    for (const auto& op : d.OfKind(RecordedOp::Text))
        noteDrawn = noteDrawn || op.text == "note";
    EXPECT_TRUE(noteDrawn);
    // The set is gone, yet the series still reports red, the fill of set 1, through the attributes
    // it was given in BuildScene.
    EXPECT_EQ(e.columns->GetAttributes()->GetFillColor(), BF_RGB(255, 0, 0));
}

TEST(ChartEngine, WallsDrawInOrderWhenShown)
{
    TestEngine e;
    // Without columns the first polygons recorded are the walls, so they can be checked by index.
    e.addColumns = false;
    cf_ChartData data(nullptr, 1);
    data.SetListener(&e);
    data.Notify(1, 1, 1, 1, 1);
    e.SetBackWallColor(BF_RGB(1, 1, 1));
    e.SetLeftWallColor(BF_RGB(2, 2, 2));
    e.SetFloorColor(BF_RGB(3, 3, 3));
    // With the left wall hidden, the second polygon must be the floor with colour 3, 3, 3; a
    // recorded 2, 2, 2 would mean that the flag was ignored.
    e.ShowLeftWall(0);
    RecordingDisplay d;
    e.Draw(d);
    auto polys = d.OfKind(RecordedOp::Polygon);
    ASSERT_GE(polys.size(), 2u);
    EXPECT_EQ(polys[0].brush.Color(), BF_RGB(1, 1, 1));
    EXPECT_EQ(polys[1].brush.Color(), BF_RGB(3, 3, 3));
    EXPECT_EQ(polys[0].pen.Color(), BF_RGB(0, 0, 0));
}

TEST(ChartEngine, ProportionsAndTextBackground)
{
    TestEngine e;
    EXPECT_EQ(e.SetProportions(50, 25), 1);
    EXPECT_EQ(e.Geometry().GetHeight(), 50);
    EXPECT_EQ(e.Geometry().GetDepth(), 25);
    // The box stays centred when its height changes: 50 high gives -50 / 2 = -25 for the origin
    // and 25 for the top edge of the walls.
    EXPECT_EQ(e.GetOriginY(), -25);
    EXPECT_DOUBLE_EQ(e.BackWall().GetPoint(3)->wy, 25);   // walls resized with the box
    e.SetTextBackground(BF_RGB(9, 9, 9));
    EXPECT_EQ(e.GetTextBackground(), BF_RGB(9, 9, 9));
    // The colour must reach the text styles that already exist, both of the series and of its
    // title marker, not just those made later.
    EXPECT_EQ(e.GetTickSeries(1)->GetTextStyle()->GetBackgroundColor(), BF_RGB(9, 9, 9));
    EXPECT_EQ(e.GetTickSeries(1)->GetTitleMarker()->GetTextStyle()->GetBackgroundColor(), BF_RGB(9, 9, 9));
    cf_3DPoint p;
    // A null point is refused with 0 instead of being dereferenced.
    EXPECT_EQ(e.PlacePoint(nullptr, 0, 0, 0, 0), 0);
    EXPECT_EQ(e.PlacePoint(&p, 100, 100, 0, 1), 1);
    EXPECT_EQ(p.wx, 100);   // 50 shifted by minus the origin
    // On y the box is now 50 high, so 100 stands for 25, and 25 shifted by minus the origin gives
    // 25 + 25 = 50.
    EXPECT_EQ(p.wy, 50);
}

} // namespace
