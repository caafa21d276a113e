#include "chart/cf_3DPolygon.h"

#include "chart/bf_Display.h"

void cf_3DPolygon::DrawFilled(bf_Display& display)
{
    std::vector<bf_Point> pts = Pixels(false);
    DrawWithPenAndBrush(display, [&] { display.Polygon(pts.data(), static_cast<int>(pts.size())); });
}

void cf_3DPolygon::DrawOutline(bf_Display& display)
{
    std::vector<bf_Point> pts = Pixels(true);
    SelectPen(display);
    display.Polyline(pts.data(), static_cast<int>(pts.size()));
    RestorePen(display);
}
