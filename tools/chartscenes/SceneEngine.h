#pragma once
// A small chart engine for the scenes: columns (type 3) and ribbons
// (type 7) of every data set, with walls, tick series and the managers.
// The world extents are the data ranges moved to the box origin, so the
// rescale makes the data fill the box.

#include "chart/cf_ChartEngine.h"

class cf_ChartData;

class SceneEngine : public cf_ChartEngine {
public:
    SceneEngine(int chartType, int displayMode);
    void BuildScene(cf_ChartData& data) override;
    void ComputeWorldExtents() override;
    void Draw2D(bf_Display& display) override;
    void Draw3D(bf_Display& display) override;
    // Enables the tick series a Cartesian chart shows (the polar floor too
    // when all is set), with grid lines on every tick.
    void EnableTicks(bool all);
    // Off: walls, ticks and managers only.
    bool dataObjects = true;
};
