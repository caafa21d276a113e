/*
 * Draws a point series either filled, with pen and brush, or as an outline with the pen alone,
 * using the pixels that WithPixels hands to a callback.
 */
#include "chart/cf_3DPolygon.h"

#include "chart/bf_Display.h"

void cf_3DPolygon::DrawFilled(bf_Display& display)
{
    WithPixels(false, [&](const bf_Point* pts, int n) {
        DrawWithPenAndBrush(display, [&] { display.Polygon(pts, n); });
    });
}

void cf_3DPolygon::DrawOutline(bf_Display& display)
{
    WithPixels(true, [&](const bf_Point* pts, int n) {
        SelectPen(display);
        display.Polyline(pts, n);
        RestorePen(display);
    });
}
