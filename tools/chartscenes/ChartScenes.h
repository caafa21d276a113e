#pragma once
// The reference scenes of the chart library, drawn onto any drawing
// surface: the golden images, the scene command and the benchmark use them.

#include <memory>
#include <string>
#include <vector>

class bf_Display;
class cf_ChartData;
class cf_ChartView;
class SceneEngine;

std::vector<std::string> ChartSceneNames();
// False for an unknown name.
bool DrawChartScene(const std::string& name, bf_Display& display);

// A column chart of sets x values with all Cartesian tick series, built,
// rescaled and ready to draw (the benchmark's scene).
struct ColumnScene {
    ColumnScene(int sets, int values);
    ~ColumnScene();
    std::unique_ptr<cf_ChartData> data;
    std::unique_ptr<SceneEngine> engine;
};

// The chart-type preview of one type and display mode: the three preview
// data sets (values numbered from 0), proportions matched to the window,
// axes 2 and 4 hidden; the exploded pie in 2-D looks straight down.
std::unique_ptr<cf_ChartView> MakePreviewChart(int chartType, int displayMode);
// The same with sets x values of generated data (the benchmark's charts).
std::unique_ptr<cf_ChartView> MakeSizedChart(int chartType, int displayMode, int sets, int values);
// Lays out, rebuilds and draws a chart as the chart window paints it.
void PaintChart(cf_ChartView& view, bf_Display& display);
// The 18 type and mode pairs of the preview scenes, with their names.
struct ChartPair {
    int chartType;
    int displayMode;
    std::string name;
};
std::vector<ChartPair> ChartPairs();
