// Grid-and-tick series: range ticks with their zero, end ticks and
// intervals, label lists, face geometry and staggered labels.
#include "RecordingDisplay.h"

#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartEngine.h"

#include <gtest/gtest.h>

namespace {

// Holds an engine and the data it charts. A test adds its values first, then calls Series, then
// BuildLabels on the series it gets; the series is reached through the engine, so the fixture must
// outlive it.
struct Fixture {
    explicit Fixture(int kind, int chartType = 4) : engine(chartType, 2), data(nullptr, kind) {}
    // The ranges are computed here from the values present at the call, so values added later
    // would not be in them.
    cf_3DGridTickSeries& Series(int axis, int mode)
    {
        engine.ComputeDataRanges(data);
        cf_3DGridTickSeries& s = *engine.GetTickSeries(axis);
        s.Enable();
        s.SetLabelMode(mode);
        return s;
    }
    // Ticks are numbered from 1. A tick whose text is hidden gives "-", so the list keeps one
    // entry for each tick.
    std::vector<std::string> Labels(const cf_3DGridTickSeries& s) const
    {
        std::vector<std::string> out;
        for (int i = 1; i <= s.GetCount(); ++i)
            out.push_back(s.GetTick(i)->IsTextShown() ? s.GetTick(i)->GetText()->text : "-");
        return out;
    }
    cf_ChartEngine engine;
    cf_ChartData data;
};

// The span of 100 over ten divisions gives step 10. Ticks start at zero and go up to 70, then the
// maximum 75 gets its own tick though it is no multiple of the step; after that they go down from
// -10 to the minimum -25. Zero appears once, not once for each direction.
TEST(GridTickSeries, ValueRangeAcrossZeroHasOneZeroTick)
{
    for (int kind : {1, 2}) {
        Fixture f(kind);
        f.data.AddValue(-25);
        f.data.AddValue(75);
        cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kLeftFaceY, 6);
        s.BuildLabels(f.data);
        EXPECT_EQ(s.GetStep(), 10);
        EXPECT_EQ(s.TickValues(), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 75, -10, -20, -25}))
            << "kind " << kind;
        EXPECT_EQ(f.Labels(s), (std::vector<std::string>{"0", "10", "20", "30", "40", "50", "60", "70", "75",
                                                        "-10", "-20", "-25"}));
        ASSERT_NE(s.GetMaxEndTick(), nullptr);
        EXPECT_EQ(s.GetMaxEndTick()->GetText()->text, "75");
        EXPECT_EQ(s.GetMinEndTick()->GetText()->text, "-25");
    }
}

TEST(GridTickSeries, LabelIntervalAfterTheZeroTick)
{
    Fixture f(2);
    f.data.AddValue(0);
    f.data.AddValue(60);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kLeftFaceY, 6);
    s.SetDivisionCount(6);
    s.SetLabelInterval(2);
    s.SetGridInterval(3);
    s.BuildLabels(f.data);
    // Six divisions of 0 to 60 make seven ticks. Both intervals count from the zero tick: labels
    // at every second one (1, 3, 5, 7), grid lines at every third (1, 4, 7).
    EXPECT_EQ(f.Labels(s), (std::vector<std::string>{"0", "-", "20", "-", "40", "-", "60"}));
    std::vector<int> grid;
    for (int i = 1; i <= s.GetCount(); ++i)
        grid.push_back(s.GetTick(i)->GetGridLine());
    EXPECT_EQ(grid, (std::vector<int>{1, 0, 0, 1, 0, 0, 1}));
    // Intervals apply to the ticks at once; a negative one is 0 and refused.
    EXPECT_EQ(s.SetGridInterval(-1), 0);
    for (int i = 1; i <= s.GetCount(); ++i)
        EXPECT_EQ(s.GetTick(i)->GetGridLine(), 0);
    EXPECT_EQ(s.SetLabelInterval(1), 1);
    EXPECT_EQ(f.Labels(s)[1], "10");
    EXPECT_EQ(s.SetLabelInterval(-1), 0);
    EXPECT_EQ(f.Labels(s), std::vector<std::string>(7, "-"));
    s.BuildLabels(f.data);   // the end labels went with interval 0
    EXPECT_EQ(f.Labels(s), std::vector<std::string>(7, "-"));
    s.SetTickMarksHidden(1);
    EXPECT_EQ(s.GetTick(1)->GetTickMark(), 0);
}

TEST(GridTickSeries, EmptyRangesAndOtherModesMakeNoTicks)
{
    Fixture f(1);
    f.data.AddValue(5);
    f.data.AddValue(5);
    f.data.SetZeroBaseRatio(0);   // keep the minimum at 5
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBackFaceY, 6);
    s.BuildLabels(f.data);
    EXPECT_EQ(s.GetCount(), 0);   // [5, 5]
    // This mode makes no ticks even on an enabled series; other tests use it to take the extents
    // and then add ticks by hand.
    s.SetLabelMode(9);
    s.BuildLabels(f.data);
    EXPECT_EQ(s.GetCount(), 0);
    s.SetLabelMode(6);
    s.Disable();
    s.BuildLabels(f.data);
    EXPECT_EQ(s.GetCount(), 0);
    s.Enable();
    // A negative division count leaves both step and count at 0.
    s.SetDivisions(f.data, -1);
    EXPECT_EQ(s.GetStep(), 0);
    EXPECT_EQ(s.GetDivisions(), 0);
}

// The raw step would be 0.3; it is raised to 1, so ticks fall on whole domain values.
TEST(GridTickSeries, DomainStepIsAtLeastOne)
{
    Fixture f(1, 3);
    for (double v : {1.0, 2.0, 3.0})
        f.data.AddValue(v);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBottomFaceX, 5);
    s.BuildLabels(f.data);
    EXPECT_EQ(s.GetStep(), 1);   // span 3 / 10 divisions
    EXPECT_EQ(s.TickValues(), (std::vector<double>{1, 2, 3}));
}

TEST(GridTickSeries, LabelListModes)
{
    struct Case { int mode; std::vector<double> values; std::vector<std::string> labels; };
    const Case cases[] = {
        {1, {1, 2}, {"a", "b"}},
        {2, {5, 7}, {"x", "y"}},
        {3, {5, 12}, {"x", "y"}},
        {4, {3, 4}, {"g1", "4"}},
    };
    // Mode 1 numbers the values 1, 2 and shows their first label; mode 2 places the second label
    // at the value itself; mode 3 places it at the running sum, 5 and 5 + 7 = 12. Mode 4 uses the
    // group labels' own positions, and a null label falls back to its number, "4".
    for (const auto& c : cases) {
        Fixture f(1);
        f.data.AddValue(5, "a", "x");
        f.data.AddValue(7, "b", "y");
        f.data.AddGroupLabel(3, "g1");
        f.data.AddGroupLabel(4, nullptr);
        cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBottomFaceZ, c.mode);
        s.BuildLabels(f.data);
        EXPECT_EQ(s.TickValues(), c.values) << "mode " << c.mode;
        EXPECT_EQ(f.Labels(s), c.labels) << "mode " << c.mode;
    }
    Fixture f(1);
    f.data.AddValue(5);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBottomFaceZ, 1);
    s.SetStep(0.5);   // below 1: nothing
    s.BuildLabels(f.data);
    EXPECT_EQ(s.GetCount(), 0);
}

TEST(GridTickSeries, BottomFaceTickGeometry)
{
    Fixture f(1);
    f.data.AddValue(1);
    f.data.AddValue(2);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBottomFaceX, 9);
    s.BuildLabels(f.data);   // takes the extents, makes nothing
    ASSERT_EQ(s.GetCount(), 0);
    // Type 4, kind 1: x data range [0, 3] over the box width 100.
    cf_3DTextMarker* major = s.AddTick(1.5, 0);
    cf_3DTextMarker* minor = s.AddTick(1.5, 1);
    // The box runs from -50 to 50, so 1.5 of 3 falls at 1.5 * 100 / 3 - 50 = 0. A major label sits
    // 3 below the floor at -50, a minor one half as far.
    EXPECT_DOUBLE_EQ(major->Anchor().wx, 0);
    EXPECT_DOUBLE_EQ(major->Second().wz, 50);
    EXPECT_DOUBLE_EQ(major->Label().wy, -53);
    EXPECT_DOUBLE_EQ(minor->Label().wy, -51.5);
    EXPECT_EQ(major->GetUseContainerFont(), 1);
    // Reversed, the label of a new tick goes 3 above the floor instead, -50 + 3 = -47, and its
    // text belongs to the second point.
    s.SetReversed(1);
    cf_3DTextMarker* reversed = s.AddTick(1.5, 0);
    EXPECT_DOUBLE_EQ(reversed->Label().wy, -47);
    EXPECT_EQ(reversed->GetTextAtSecondPoint(), 1);
}

// Both points have z = 2, so the range is zero and could not serve as a divisor when a tick is
// placed.
TEST(GridTickSeries, ZeroZRangeCountsAsOne)
{
    Fixture f(3);
    f.data.GetDataSet(1)->AddPoint(1, 1, 2);
    f.data.GetDataSet(1)->AddPoint(2, 2, 2);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kLeftFaceZ, 9);
    s.BuildLabels(f.data);
    cf_3DTextMarker* t = s.AddTick(2.25, 0);
    EXPECT_DOUBLE_EQ(t->Anchor().wz, -50 + 25);   // (2.25 - 2) * 100 / 1
    EXPECT_DOUBLE_EQ(t->Label().wx, -53);
}

TEST(GridTickSeries, StaggeredLabelsAlternate)
{
    Fixture f(2);
    f.data.AddValue(0);
    f.data.AddValue(40);
    cf_3DGridTickSeries& s = f.Series(cf_ChartEngine::kBottomFaceX, 6);
    s.SetDivisionCount(4);
    s.BuildLabels(f.data);
    s.SetLabelInterval(1);
    // This must follow SetLabelInterval, which sets the text of the ticks anew and would show this
    // one again.
    s.GetTick(2)->ShowText(0);   // hidden ones do not advance the alternation
    s.GetTextStyle()->SetAlternativeAnchor();
    cf_ViewGeometry& g = f.engine.Geometry();
    g.SetViewportRect({0, 0, 400, 300});
    // The viewport is set before projecting and mapping, since the pixel positions that drawing
    // and the checks below read come from these steps.
    s.Project(g);
    s.Map(g);
    RecordingDisplay d({0, 0, 400, 300}, 1000);
    s.Draw3D(d);
    auto texts = d.OfKind(RecordedOp::Text);
    ASSERT_EQ(texts.size(), 4u);   // 0, 20, 30, 40
    const int h = d.OfKind(RecordedOp::Text)[0].font.height;
    // With a height of 0 both label rows would coincide and the alternation below would prove
    // nothing.
    ASSERT_GT(h, 0);
    const int shown[4] = {1, 3, 4, 5};
    // Shown labels 1 and 3 (ticks 1 and 4) are raised by one text height, the others stay. If the
    // hidden tick 2 counted, ticks 1, 3 and 5 would be raised instead.
    for (int i = 0; i < 4; ++i) {
        const int labelY = s.GetTick(shown[i])->Label().pixel.y;
        EXPECT_EQ(texts[i].points[0].y, i % 2 == 0 ? labelY - h : labelY) << i;
    }
    EXPECT_EQ(s.GetTick(1)->GetTextStyleRef(), s.GetTextStyleRef());   // style given back
    EXPECT_EQ(d.FontDepth(), 0u);
    EXPECT_EQ(d.PenDepth(), 0u);
}

} // namespace
