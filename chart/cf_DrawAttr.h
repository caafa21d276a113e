#pragma once
// Drawing attributes of a data set, text item or scene object: line and
// fill colour, line style and width, and the two vertex-marker flags.
// Scene objects share them through reference-counted handles, so clearing
// the chart data never leaves an object pointing at freed attributes.

#include "chart/bf_Types.h"

#include <memory>

class bf_Display;

class cf_DrawAttr {
public:
    cf_DrawAttr() = default;
    cf_DrawAttr(const cf_DrawAttr&) = default;
    cf_DrawAttr& operator=(const cf_DrawAttr&) = default;

    bf_Color GetLineColor() const { return lineColor_; }
    void SetLineColor(bf_Color c) { lineColor_ = c; }
    bf_Color GetFillColor() const { return fillColor_; }
    void SetFillColor(bf_Color c) { fillColor_ = c; }
    int GetLineStyle() const { return lineStyle_; }
    void SetLineStyle(int s) { lineStyle_ = s; }
    int GetLineWidth() const { return lineWidth_; }
    void SetLineWidth(int w) { lineWidth_ = w; }
    int GetMarker() const { return marker_; }
    void SetMarker(int m) { marker_ = m; }
    int GetMarker2() const { return marker2_; }
    void SetMarker2(int m) { marker2_ = m; }
    void Copy(const cf_DrawAttr& other) { *this = other; }

    void SelectBrush(bf_Display& display) const;
    void SelectPen(bf_Display& display) const;
    static void RestoreBrush(bf_Display& display);
    static void RestorePen(bf_Display& display);

private:
    bf_Color lineColor_ = BF_RGB(0, 0, 0);
    bf_Color fillColor_ = BF_RGB(255, 255, 255);
    int lineStyle_ = 0;
    int lineWidth_ = 1;
    int marker_ = 0;
    int marker2_ = 0;
};

using cf_DrawAttrRef = std::shared_ptr<cf_DrawAttr>;
