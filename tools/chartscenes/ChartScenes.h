#pragma once
// The reference scenes of the chart library, drawn onto any drawing
// surface: the golden images, the scene command and the benchmark use them.

#include <memory>
#include <string>
#include <vector>

class bf_Display;
class cf_ChartData;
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
