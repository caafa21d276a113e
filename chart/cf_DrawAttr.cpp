/*
 * Turns the stored colours, line style and width into the display's current brush and pen; the
 * restore calls hand the undoing to the display.
 */
#include "chart/cf_DrawAttr.h"

#include "chart/bf_Display.h"

void cf_DrawAttr::SelectBrush(bf_Display& display) const
{
    display.SelectBrushColor(fillColor_);
}

void cf_DrawAttr::SelectPen(bf_Display& display) const
{
    display.SelectPen(bf_Pen(lineStyle_, lineWidth_, lineColor_));
}

void cf_DrawAttr::RestoreBrush(bf_Display& display) { display.RestoreBrush(); }
void cf_DrawAttr::RestorePen(bf_Display& display) { display.RestorePen(); }
