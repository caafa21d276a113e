#pragma once
// A filled polygon through a point series.

#include "chart/cf_3DPointSeries.h"

class cf_3DPolygon : public cf_3DPointSeries {
public:
    void Draw2D(bf_Display& display) override { DrawFilled(display); }
    void Draw3D(bf_Display& display) override { DrawFilled(display); }
    void DrawOutline(bf_Display& display);

protected:
    void DrawFilled(bf_Display& display);
};
