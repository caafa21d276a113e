/*
 * Draws named test pictures of the chart library onto a display supplied by the caller. Scenes()
 * maps each name to a drawing function, and DrawChartScene looks a name up there and runs it. Some
 * scenes feed a cf_ChartData to a SceneEngine through Run, others use the drawing primitives
 * directly, and the previews go through a complete cf_ChartView. Data values are fixed or computed
 * from their indices, so repeated runs get the same input. Where an engine listens to a data
 * object, it is detached again before either is destroyed.
 */
#include "tools/chartscenes/ChartScenes.h"

#include "chart/bf_Display.h"
#include "chart/cf_3DGridTickSeries.h"
#include "chart/cf_3DPhedraSeries.h"
#include "chart/cf_3DTextMarker.h"
#include "chart/cf_ChartData.h"
#include "chart/cf_ChartView.h"
#include "tools/chartscenes/SceneEngine.h"

#include <cmath>
#include <functional>
#include <map>

namespace {

// Used for the wedge angles, which are in radians.
constexpr double kPi = 3.1415926535;

// Fills one data set per inner vector. Sets are numbered from 1, hence n + 1. AddValue takes no
// set number, so the GetDataSet call must come before the values of its set.
std::unique_ptr<cf_ChartData> ValueData(const std::vector<std::vector<double>>& sets)
{
    auto data = std::make_unique<cf_ChartData>(nullptr, 1);
    for (std::size_t n = 0; n < sets.size(); ++n) {
        data->GetDataSet(static_cast<int>(n) + 1);
        for (double v : sets[n])
            data->AddValue(v);
    }
    return data;
}

// Draws the data once through the engine. The listener must be in place before Notify, which tells
// the engine of the data, and Notify must precede Draw. Detaching at the end leaves the data
// without a pointer to an engine that is local to the calling scene.
void Run(SceneEngine& engine, cf_ChartData& data, bf_Display& display)
{
    // Labels large enough to read in the small reference images.
    for (int axis = 1; axis <= 7; ++axis)
        data.GetAxisLabelStyle(axis)->GetTextStyle()->SetSizePercent(12);
    engine.SetTextBackground(BF_RGB(255, 255, 255));
    data.SetListener(&engine);
    data.Notify(1, 1, 1, 1, 1);
    engine.Draw(display);
    data.SetListener(nullptr);
}

// Mode 1 gives "box2d" and mode 2 "box3d" from the same data. Both sets contain a negative value,
// so the scene also covers drawing below zero.
void BoxScene(bf_Display& display, int mode)
{
    SceneEngine engine(4, 2);
    engine.SetDisplayMode(mode);
    engine.dataObjects = false;
    engine.EnableTicks(true);
    auto data = ValueData({{-25, 40, 75, 10}, {5, 60, -10, 30}});
    data->AddGroupLabel(0.3, "A");
    data->AddGroupLabel(0.9, "B");
    data->AddGroupLabel(1.3, "C");
    engine.GetTickSeries(cf_ChartEngine::kPolarFloor)->SetLabelMode(4);
    Run(engine, *data, display);
}

// Uses the same three sets as MakePreviewChart, but drives the engine directly instead of a chart
// view.
void ColumnsScene(bf_Display& display)
{
    SceneEngine engine(3, 2);
    engine.EnableTicks(false);
    auto data = ValueData({{33, 22, 10, 3, 15}, {17, 33, 3, 5, 9}, {3, 5, 9, 17, 3}});
    Run(engine, *data, display);
}

void RibbonScene(bf_Display& display)
{
    SceneEngine engine(7, 2);
    engine.EnableTicks(false);
    auto data = ValueData({{12, 30, 22, 40, 18, 26}, {8, 14, 28, 20, 34, 10}});
    Run(engine, *data, display);
}

// Works without engine or chart data: the geometry is set up by hand, then the series is
// projected, mapped and drawn, in that order.
void WedgesScene(bf_Display& display)
{
    cf_ViewGeometry g(100, 100, 100);
    g.SetViewAngles(30, 0);
    g.SetPerspective(0.5);
    g.SetViewport(display);
    cf_3DPhedraSeries pie;
    // Four cuts bound three wedges, each starting where the last ended: 0.8, 0.6 and 0.6 pi, or
    // 144, 108 and 108 degrees, which closes the circle.
    const double cuts[4] = {0, 0.8 * kPi, 1.4 * kPi, 2 * kPi};
    const bf_Color fills[3] = {BF_RGB(255, 0, 0), BF_RGB(0, 255, 0), BF_RGB(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        // Each wedge gets its own attribute object; a shared one would give all three the last
        // colour.
        auto attr = std::make_shared<cf_DrawAttr>();
        attr->SetFillColor(fills[i]);
        pie.AddWedge(cf_3DPoint(0, -10, 0), cf_3DPoint(0, 10, 0), 40, cuts[i], cuts[i + 1], 100, 10, i + 1, attr);
    }
    pie.Project(g);
    pie.Map(g);
    pie.Draw3D(display);
}

// Draws 27 labels, one for each mix of 3 rotations, 3 alignments and 3 anchors, with a red cross
// at each anchor point to show how the text lies against it.
void LabelsScene(bf_Display& display)
{
    const int rotations[3] = {0, 90, -90};
    display.SelectPenColor(BF_RGB(255, 0, 0));
    for (int r = 0; r < 3; ++r) {
        for (int h = 0; h < 3; ++h) {
            for (int v = 0; v < 3; ++v) {
                cf_3DTextMarker m;
                m.SetText(std::string("Ab"));
                cf_TextStyle& s = *m.GetTextStyle();
                s.SetScalingMode(0);
                // Changes a copy of the description and writes it back, so the fields not set here
                // keep their values.
                bf_FontDesc font = s.GetFontDescription();
                font.height = -12;
                font.width = 0;
                s.SetFontDescription(font);
                s.SetRotation(rotations[r]);
                h == 0 ? s.AlignLeft() : h == 1 ? s.AlignCentre() : s.AlignRight();
                v == 0 ? s.AnchorTop() : v == 1 ? s.AnchorMiddle() : s.AnchorBottom();
                s.SetBackgroundColor(BF_RGB(255, 255, 200));
                // Rotations form blocks 133 pixels apart, alignments step 42 within a block and
                // anchors 95 downwards. The last label is at x = 25 + 266 + 84 = 375, y = 50 + 190
                // = 240.
                const bf_Point at{25 + r * 133 + h * 42, 50 + v * 95};
                // Sets the pixel position directly, so the marker needs no projection before
                // Draw2D.
                m.Label().pixel = at;
                const bf_Point hLine[2] = {{at.x - 6, at.y}, {at.x + 7, at.y}};
                const bf_Point vLine[2] = {{at.x, at.y - 6}, {at.x, at.y + 7}};
                display.Polyline(hLine, 2);
                display.Polyline(vLine, 2);
                m.Draw2D(display);
            }
        }
    }
    display.RestorePen();
}

// Draws pie, arc and outline shapes in boxes that are not square, where an edge's angle depends on
// the box's proportions. Every pen selected here is matched by one RestorePen, so the display gets
// its earlier pen and brush back.
void PieArcScene(bf_Display& display)
{
    display.SelectPenColor(BF_RGB(0, 0, 0));
    display.SelectBrushColor(BF_RGB(255, 200, 0));
    const bf_Rect pieBox{20, 40, 200, 130};   // 180 x 90
    const bf_Point ps{200, 40}, pe{20, 130};
    display.Pie(pieBox, ps, pe);
    const bf_Rect arcBox{210, 160, 390, 250};
    const bf_Point as{300, 160}, ae{390, 250};
    display.Arc(arcBox, as, ae);
    // Dotted rays from the centres through the points the edges meet.
    display.SelectOwnedPen(std::make_unique<bf_Pen>(BF_PS_DOT, 1, BF_RGB(0, 0, 255)));
    // The ray starts are the box centres: (20 + 200) / 2 = 110 and (40 + 130) / 2 = 85 for the
    // pie, and likewise 300 and 205 for the arc.
    const bf_Point r1[2] = {{110, 85}, ps};
    const bf_Point r2[2] = {{110, 85}, pe};
    const bf_Point r3[2] = {{300, 205}, as};
    const bf_Point r4[2] = {{300, 205}, ae};
    // The arrays decay to pointers in the list, so the point count has to be passed as 2.
    for (const auto* r : {r1, r2, r3, r4})
        display.Polyline(r, 2);
    display.RestorePen();
    display.FrameRect({20, 160, 200, 250});
    display.SelectOwnedPen(std::make_unique<bf_Pen>(BF_PS_DASH, 1, BF_RGB(0, 128, 0)));
    display.Ellipse({30, 170, 190, 240});
    display.RestorePen();
    display.Rectangle({230, 40, 330, 120});
    display.RestoreBrush();
    display.RestorePen();
}

// Shared by both chart builders, so the previews and the sized charts differ only in their data.
void PrepareChart(cf_ChartView& view, int chartType, int displayMode)
{
    view.SetStretch(1);
    view.GetTickSeries(2)->Disable();
    view.GetTickSeries(4)->Disable();
    if (chartType == 9 && displayMode == 1) {
        view.SetViewAngles(90, 0);
        view.SetPerspective(0);
    }
}

const std::map<std::string, std::function<void(bf_Display&)>>& Scenes()
{
    // Built on the first call and kept for the life of the program, so the iterators used by
    // DrawChartScene stay valid.
    static const std::map<std::string, std::function<void(bf_Display&)>> scenes = [] {
    std::map<std::string, std::function<void(bf_Display&)>> made = {
        {"box3d", [](bf_Display& d) { BoxScene(d, 2); }},
        {"box2d", [](bf_Display& d) { BoxScene(d, 1); }},
        {"columns", ColumnsScene},
        {"ribbon", RibbonScene},
        {"wedges", WedgesScene},
        {"labels", LabelsScene},
        {"piearc", PieArcScene},
    };
    // Adds the 18 previews to the seven scenes above. The pair is captured by value because the
    // vector it comes from is gone after the loop. The chart is built anew each time the scene is
    // drawn.
    for (const ChartPair& pair : ChartPairs())
        made[pair.name] = [pair](bf_Display& d) {
            auto view = MakePreviewChart(pair.chartType, pair.displayMode);
            PaintChart(*view, d);
        };
    return made;
    }();
    return scenes;
}

} // namespace

// The names come out in the map's sorted order, not in the order they were entered.
std::vector<std::string> ChartSceneNames()
{
    std::vector<std::string> names;
    for (const auto& [name, draw] : Scenes())
        names.push_back(name);
    return names;
}

bool DrawChartScene(const std::string& name, bf_Display& display)
{
    auto it = Scenes().find(name);
    if (it == Scenes().end())
        return false;
    it->second(display);
    return true;
}

// Leaves the engine attached as listener after construction, unlike Run, so the scene can be drawn
// repeatedly. The values run from 1 to 50: set 1, value 4 gives 7 + 52 = 59, which wraps to 9 and
// becomes 10.
ColumnScene::ColumnScene(int sets, int values)
    : data(std::make_unique<cf_ChartData>(nullptr, 1)), engine(std::make_unique<SceneEngine>(3, 2))
{
    engine->EnableTicks(false);
    engine->SetTextBackground(BF_RGB(255, 255, 255));
    for (int n = 1; n <= sets; ++n) {
        data->GetDataSet(n);
        for (int i = 1; i <= values; ++i)
            data->AddValue(std::fmod(n * 7.0 + i * 13.0, 50.0) + 1);
    }
    data->SetListener(engine.get());
    data->Notify(1, 1, 1, 1, 1);
}

// Members are destroyed in reverse order, so the engine goes before the data; detaching first
// keeps the data from holding a dangling pointer.
ColumnScene::~ColumnScene()
{
    data->SetListener(nullptr);
}

// Names are looked up by type - 1, so their order must follow the chart type numbers. Type 1 gives
// "preview_area2d" and "preview_area3d", type 9 ends with "preview_xpie3d".
std::vector<ChartPair> ChartPairs()
{
    static const char* const kNames[9] = {"area", "bar", "column", "line", "pie", "points", "ribbon", "stack", "xpie"};
    std::vector<ChartPair> pairs;
    for (int type = 1; type <= 9; ++type)
        for (int mode = 1; mode <= 2; ++mode)
            pairs.push_back({type, mode, std::string("preview_") + kNames[type - 1] + (mode == 1 ? "2d" : "3d")});
    return pairs;
}

std::unique_ptr<cf_ChartView> MakePreviewChart(int chartType, int displayMode)
{
    auto view = std::make_unique<cf_ChartView>(chartType, displayMode, 2);
    const double sets[3][5] = {{33, 22, 10, 3, 15}, {17, 33, 3, 5, 9}, {3, 5, 9, 17, 3}};
    for (int n = 0; n < 3; ++n)
        for (double v : sets[n])
            view->AddValue(n + 1, v);
    PrepareChart(*view, chartType, displayMode);
    return view;
}

// Uses the same value formula as ColumnScene, so equal sizes give equal data in both.
std::unique_ptr<cf_ChartView> MakeSizedChart(int chartType, int displayMode, int sets, int values)
{
    auto view = std::make_unique<cf_ChartView>(chartType, displayMode, 2);
    for (int n = 1; n <= sets; ++n)
        for (int i = 1; i <= values; ++i)
            view->AddValue(n, std::fmod(n * 7.0 + i * 13.0, 50.0) + 1);
    PrepareChart(*view, chartType, displayMode);
    return view;
}

void PaintChart(cf_ChartView& view, bf_Display& display)
{
    view.Paint(display, BF_RGB(255, 255, 255));
}
