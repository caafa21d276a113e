#pragma once
// An open line through a point series, drawn in its attributes' fill
// colour, with optional markers at the vertices.

#include "chart/cf_3DPointSeries.h"

class cf_3DPolyLine : public cf_3DPointSeries {
public:
    void Draw2D(bf_Display& display) override { DrawLine(display, false); }
    void Draw3D(bf_Display& display) override { DrawLine(display, true); }

private:
    void DrawLine(bf_Display& display, bool threeD);
};
