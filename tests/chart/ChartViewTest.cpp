// The chart view: its engine table, engine replacement, the engines'
// default views, titles, axis ids, limits and the builds a draw makes.
#include "RecordingDisplay.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartView.h"
#include "chart/cf_eng_Area3D.h"
#include "chart/cf_eng_Bar2D.h"
#include "chart/cf_eng_Bar3D.h"
#include "chart/cf_eng_Col2D.h"
#include "chart/cf_eng_Col3D.h"
#include "chart/cf_eng_Line3D.h"
#include "chart/cf_eng_PointSer3D.h"
#include "chart/cf_eng_Ribbon2D.h"
#include "chart/cf_eng_Stack2D.h"
#include "chart/cf_eng_Stack3D.h"
#include "chart/cf_eng_XPie2D3D.h"

#include <gtest/gtest.h>

#include <typeindex>

namespace {

TEST(ChartViewFactory, EngineTable)
{
    struct Case {
        // The requested type and mode stand next to those the engine reports, since the two differ
        // where the view falls back to another engine.
        int type, mode;
        std::type_index engine;
        int engineType, engineMode;
    };
    // Type 9 has one engine for both modes, and it reports mode 2 even when 1 was asked for. A bad
    // mode falls back just like a bad type: type 3 with mode 0 is not a column chart but the 2-D
    // point series.
    const std::vector<Case> cases = {
        {1, 1, typeid(cf_eng_Area2D), 1, 1},      {1, 2, typeid(cf_eng_Area3D), 1, 2},
        {2, 1, typeid(cf_eng_Bar2D), 2, 1},       {2, 2, typeid(cf_eng_Bar3D), 2, 2},
        {3, 1, typeid(cf_eng_Col2D), 3, 1},       {3, 2, typeid(cf_eng_Col3D), 3, 2},
        {4, 1, typeid(cf_eng_Line2D), 4, 1},      {4, 2, typeid(cf_eng_Line3D), 4, 2},
        {5, 1, typeid(cf_eng_Pie2D), 5, 1},       {5, 2, typeid(cf_eng_Pie3D), 5, 2},
        {6, 1, typeid(cf_eng_PointSer2D), 6, 1},  {6, 2, typeid(cf_eng_PointSer3D), 6, 2},
        {7, 1, typeid(cf_eng_Ribbon2D), 7, 1},    {7, 2, typeid(cf_eng_Ribbon3D), 7, 2},
        {8, 1, typeid(cf_eng_Stack2D), 8, 1},     {8, 2, typeid(cf_eng_Stack3D), 8, 2},
        {9, 1, typeid(cf_eng_XPie2D3D), 9, 2},    {9, 2, typeid(cf_eng_XPie2D3D), 9, 2},
        // Outside the table: the 2-D point series.
        {12, 2, typeid(cf_eng_PointSer2D), 6, 1}, {12, 3, typeid(cf_eng_PointSer2D), 6, 1},
        {3, 0, typeid(cf_eng_PointSer2D), 6, 1},  {0, 1, typeid(cf_eng_PointSer2D), 6, 1},
    };
    for (const Case& c : cases) {
        cf_ChartView view(c.type, c.mode, 1);
        // typeid gives the actual class only when applied to an object of a polymorphic type;
        // applied to the pointer it would name the declared pointer type.
        const cf_ChartEngine& engine = *view.GetEngine();
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        EXPECT_EQ(std::type_index(typeid(engine)), c.engine);
        EXPECT_EQ(engine.GetChartType(), c.engineType);
        EXPECT_EQ(engine.GetDisplayMode(), c.engineMode);
        EXPECT_EQ(view.GetData().GetListener(), &engine);
        // A new view has an engine but has drawn nothing yet; DrawBuildsOnceAfterNewData shows it
        // ready after Refresh.
        EXPECT_FALSE(view.IsReady());
    }
}

std::type_index EngineClass(const cf_ChartView& view)
{
    const cf_ChartEngine& engine = *view.GetEngine();
    return std::type_index(typeid(engine));
}

TEST(ChartViewFactory, ReplacingTheEngineKeepsTheData)
{
    cf_ChartView view(9, 2, 1);
    view.AddValue(1, 4);
    // Type 9 has no 2-D engine, so the request leaves both the class and mode 2 in place.
    view.SetDisplayMode(1);
    EXPECT_EQ(EngineClass(view), std::type_index(typeid(cf_eng_XPie2D3D)));
    EXPECT_EQ(view.GetEngine()->GetDisplayMode(), 2);
    view.ChangeChartType(3);
    // The new engine follows the mode in force, which is still 2; the earlier request for mode 1
    // was not remembered.
    EXPECT_EQ(EngineClass(view), std::type_index(typeid(cf_eng_Col3D)));
    view.SetDisplayMode(1);
    EXPECT_EQ(EngineClass(view), std::type_index(typeid(cf_eng_Col2D)));
    view.ChangeChartType(8);
    EXPECT_EQ(EngineClass(view), std::type_index(typeid(cf_eng_Stack2D)));
    // The data must point at the newest engine, otherwise its next notification would go to one
    // that was replaced.
    EXPECT_EQ(view.GetData().GetListener(), view.GetEngine());
    // The value was added before four changes of type or mode and is still there, because the view
    // owns the data and an engine only reads it.
    EXPECT_EQ(view.GetData().GetDataSet(1)->GetCount(), 1);
}

TEST(ChartViewFactory, EngineDefaults)
{
    struct Case {
        int type, mode;
        double angleX, angleY, w, h, d;   // the angles shown
        double heightRatio, depthRatio;
    };
    // Both pies are flat disks, 5 high and 100 deep. The 2-D pie looks straight down at 90
    // degrees, while the other 2-D charts look from the front at 0.
    const std::vector<Case> cases = {
        {3, 2, 20, -30, 100, 100, 50, 100, 50}, {3, 1, 0, 0, 100, 100, 50, 100, 50},
        {7, 1, 0, 0, 100, 100, 50, 100, 50},    {1, 2, 20, -30, 100, 100, 50, 100, 50},
        {5, 2, 30, 0, 100, 5, 100, 5, 100},     {5, 1, 90, 0, 100, 5, 100, 5, 100},
        {9, 2, 30, 0, 100, 5, 100, 5, 100},
    };
    for (const Case& c : cases) {
        cf_ChartView view(c.type, c.mode, 1);
        const cf_ViewGeometry& g = view.GetEngine()->Geometry();
        SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << c.mode);
        EXPECT_DOUBLE_EQ(view.GetViewAngleX(), c.angleX);
        EXPECT_DOUBLE_EQ(view.GetViewAngleY(), c.angleY);
        EXPECT_DOUBLE_EQ(g.GetPerspective(), 0);
        EXPECT_DOUBLE_EQ(g.GetWidth(), c.w);
        EXPECT_DOUBLE_EQ(g.GetHeight(), c.h);
        EXPECT_DOUBLE_EQ(g.GetDepth(), c.d);
        EXPECT_DOUBLE_EQ(view.GetHeightRatio(), c.heightRatio);
        EXPECT_DOUBLE_EQ(view.GetDepthRatio(), c.depthRatio);
    }
    // A 2-D engine keeps the 3-D view for the switch back.
    cf_eng_Col2D flat;
    // Changing the mode on the engine itself does not replace it, unlike the same call on the
    // view, so this shows the view stored by one and the same object.
    flat.SetDisplayMode(2);
    EXPECT_DOUBLE_EQ(flat.Geometry().GetAngleX(), 20);
    EXPECT_DOUBLE_EQ(flat.Geometry().GetAngleY(), -30);
}

TEST(ChartViewFactory, TickSetUps)
{
    struct Case {
        int type;
        int axisA, modeA, axisB, modeB;
    };
    // Axis A carries the categories with mode 5 and axis B the values with mode 6, or 7 for the
    // stack. For type 2 the roles of series 2 and 4 are swapped.
    const std::vector<Case> cases = {
        {3, 2, 5, 4, 6}, {2, 4, 5, 2, 6}, {8, 2, 5, 4, 7}, {6, 2, 5, 4, 6},
    };
    for (const Case& c : cases) {
        for (int mode : {1, 2}) {
            cf_ChartView view(c.type, mode, 1);
            SCOPED_TRACE(testing::Message() << "type " << c.type << " mode " << mode);
            EXPECT_TRUE(view.GetTickSeries(c.axisA)->IsEnabled());
            EXPECT_EQ(view.GetTickSeries(c.axisA)->GetLabelMode(), c.modeA);
            EXPECT_TRUE(view.GetTickSeries(c.axisB)->IsEnabled());
            EXPECT_EQ(view.GetTickSeries(c.axisB)->GetLabelMode(), c.modeB);
            // Together with series 2 and 4 this covers all seven, so an engine that enabled one
            // too many would be caught.
            for (int axis : {1, 3, 5, 6, 7})
                EXPECT_FALSE(view.GetTickSeries(axis)->IsEnabled()) << axis;
        }
    }
}

TEST(ChartView, TitlePlaces)
{
    struct Case {
        int place, stored;
        double x, y, z;
    };
    // Places 1 to 7 keep their number and have fixed positions. Places 0 and 8 lie outside the
    // range and are stored under 2 with that place's position.
    const std::vector<Case> cases = {
        {1, 1, 100, 120, -120}, {2, 2, -100, -125, 125}, {3, 3, 125, 100, -125}, {4, 4, -125, -100, 125},
        {5, 5, 110, -110, 0},   {6, 6, -110, 110, 0},    {7, 7, 0, -120, 120},   {0, 2, -100, -125, 125},
        {8, 2, -100, -125, 125},
    };
    for (const Case& c : cases) {
        cf_ChartView view(3, 2, 1);
        view.AddTitle("T", c.place);
        const cf_DataSet* title = view.GetData().FindAxisTitle(c.stored);
        SCOPED_TRACE(c.place);
        ASSERT_NE(title, nullptr);
        // The const_cast is there for reading the count and the points; nothing is written through
        // it.
        ASSERT_EQ(const_cast<cf_DataSet*>(title)->GetCount(), 3);
        const cf_DataPoint& p = *const_cast<cf_DataSet*>(title)->GetPoint(1);
        EXPECT_EQ(title->GetName(), "T");
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
        EXPECT_DOUBLE_EQ(p.z, c.z);
    }
}

TEST(ChartView, AxisIdsOutsideTheRangeAddressBottomFaceX)
{
    for (int axis : {0, 8, -1}) {
        // Each id gets a new view, so the mode and anchor set for one id cannot make the check for
        // the next one pass.
        cf_ChartView view(3, 2, 1);
        SCOPED_TRACE(axis);
        EXPECT_EQ(view.GetTickSeries(axis), view.GetEngine()->GetTickSeries(2));
        // Series 2 starts with mode 5 on this chart, so reading back 6 proves that the call with
        // the bad id arrived there.
        view.SetTickLabelMode(axis, 6);
        EXPECT_EQ(view.GetEngine()->GetTickSeries(2)->GetLabelMode(), 6);
        view.SetLabelInterval(axis, 3, 4);
        // The interval call must be redirected too, which shows as an alternative anchor on series
        // 2.
        EXPECT_TRUE(view.GetAxisLabelTextStyle(2)->HasAlternativeAnchor());
    }
}

TEST(ChartView, AxisLabelsByKind)
{
    cf_ChartView view(3, 2, 1);
    // The id picks the list, and the value goes to that list's own coordinate: 5 to the domain as
    // x, 2 to the range as y, 8 to the groups as z. An id without a list, such as 3, gives null.
    EXPECT_NE(view.AddAxisLabel("d", 5, 2), nullptr);
    EXPECT_NE(view.AddAxisLabel("r", 2, 7), nullptr);
    EXPECT_NE(view.AddAxisLabel("g", 8, 0.5), nullptr);
    EXPECT_EQ(view.AddAxisLabel("none", 3, 1), nullptr);
    EXPECT_EQ(view.GetData().GetDomain()->GetPoint(1)->x, 2);
    EXPECT_EQ(view.GetData().GetRange()->GetPoint(1)->y, 7);
    EXPECT_EQ(view.GetData().GetGroups()->GetPoint(1)->z, 0.5);
}

TEST(ChartView, ValueLimitsReplaceTheZeroBase)
{
    cf_ChartView view(3, 2, 1);
    view.AddValue(1, 20);
    view.AddValue(1, 30);
    // The limits enclose the data, 20 to 30, and are taken as they are.
    EXPECT_EQ(view.SetValueLimits(0, 100), 1);
    EXPECT_DOUBLE_EQ(view.GetData().GetValueMin(), 0);
    EXPECT_DOUBLE_EQ(view.GetData().GetValueMax(), 100);
    // Limits of 25 to 28 would cut off data at both ends, so the call reports 0.
    EXPECT_EQ(view.SetValueLimits(25, 28), 0);
    EXPECT_EQ(view.SetZeroBaseRatio(1), 1);   // [20, 30] does not contain 0
    // Values 5 to 30 would reach down to 0 with the zero base on.
    cf_ChartView low(3, 2, 1);
    low.AddValue(1, 5);
    low.AddValue(1, 30);
    EXPECT_DOUBLE_EQ(low.GetData().GetValueMin(), 0);
    low.SetValueLimits(10, 100);
    // With limits set the zero base no longer applies, and the lower limit of 10 may not hide the
    // value 5, so the minimum becomes the data's own 5.
    EXPECT_DOUBLE_EQ(low.GetData().GetValueMin(), 5);
}

TEST(ChartView, DrawBuildsOnceAfterNewData)
{
    cf_ChartView view(3, 2, 1);
    RecordingDisplay display;
    view.Refresh(display);
    EXPECT_TRUE(view.IsReady());
    // Refresh may build as well, so its count is taken as the baseline and the checks below
    // compare differences.
    const int afterRefresh = view.GetEngine()->GetBuildCount();
    view.AddValue(1, 5);
    view.AddValue(2, 7);
    view.Draw(display);
    // Two values were added but one build is made, because adding just marks the data as changed
    // and the next draw does the work.
    EXPECT_EQ(view.GetEngine()->GetBuildCount(), afterRefresh + 1);
    EXPECT_EQ(view.GetEngine()->ObjectsList().size(), 2u);
    view.Draw(display);
    // Nothing changed since the last draw, so the scene is reused.
    EXPECT_EQ(view.GetEngine()->GetBuildCount(), afterRefresh + 1);
    EXPECT_FALSE(display.OfKind(RecordedOp::Polygon).empty());
}

} // namespace
