/*
 * Draws the series as one open line in the fill colour and then, where the attributes ask for
 * them, a marker at each point with a line width of 1.
 */
#include "chart/cf_3DPolyLine.h"

#include "chart/bf_Display.h"

void cf_3DPolyLine::DrawLine(bf_Display& display, bool threeD)
{
    std::vector<bf_Point> pts = Pixels(false);
    bf_Color lineColor = 0;
    // The fill colour stands in as line colour for the polyline alone; it is put back before the
    // markers are drawn, so they get the real line colour.
    if (attr_) {
        lineColor = attr_->GetLineColor();
        attr_->SetLineColor(attr_->GetFillColor());
    }
    SelectPen(display);
    display.Polyline(pts.data(), static_cast<int>(pts.size()));
    RestorePen(display);
    if (attr_)
        attr_->SetLineColor(lineColor);

    if (attr_ && (threeD ? attr_->GetMarker2() : attr_->GetMarker())) {
        const int width = attr_->GetLineWidth();
        attr_->SetLineWidth(1);
        DrawWithPenAndBrush(display, [&] {
            for (auto& p : points_) {
                if (threeD)
                    p->Draw3D(display);
                else
                    p->Draw2D(display);
            }
        });
        attr_->SetLineWidth(width);
    }
}
