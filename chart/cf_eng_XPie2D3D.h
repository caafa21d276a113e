#pragma once
// Exploded pie: one wedge solid per data set, each moved out along its
// middle angle. The same engine serves 2-D and 3-D; a 2-D view only looks
// straight down.

#include "chart/cf_eng_Pie3D.h"

class cf_eng_XPie2D3D : public cf_eng_Pie3D {
public:
    cf_eng_XPie2D3D();

    void BuildScene(cf_ChartData& data) override;
    void ResizeWalls() override;
    void ProjectScene() override;
    int MapScene() override;
    void Draw2D(bf_Display& display) override { DrawSolids(display, false); }
    void Draw3D(bf_Display& display) override { DrawSolids(display, true); }
    const cf_3DPoint& TopCentre() const { return topCentre_; }

private:
    void DrawSolids(bf_Display& display, bool threeD);

    cf_3DPoint topCentre_;
};
