/*
 * Stands in for a real drawing surface in the chart tests. A primitive reaches a Do method here,
 * which calls Make to copy the current pen, brush, font and colours, adds its own geometry and
 * appends the result to ops. Since ops keeps call order, a test can check what was drawn, with
 * which tools and in what sequence. Text sizes and metrics come from the same current font through
 * CharSize, so expected text positions can be worked out by hand.
 */
#pragma once
// A drawing surface that records every primitive with the tools in effect.
// Its font is a fixed-width fake: each character is the font's width wide
// (half its height when the width is 0) and its height high.

#include "chart/bf_Display.h"

#include <cstdlib>
#include <string>
#include <vector>

// Which fields count depends on kind: rect for rectangles, ellipses, arcs and pies, points for the
// rest, and for arcs and pies also the two end points. Make fills the struct by position, so a
// field added or moved here must be matched there.
struct RecordedOp {
    enum Kind { Polyline, Polygon, Rectangle, Ellipse, Arc, Pie, Pixel, Text } kind;
    std::vector<bf_Point> points;
    bf_Rect rect;
    std::string text;
    bf_Pen pen;
    bf_Brush brush;
    bf_FontDesc font;
    // Stays true when no font was selected; font then holds only its default values.
    bool defaultFont = true;
    bf_Color textColor = 0;
    bf_Color bkColor = 0;
    bf_Color color = 0;
};

class RecordingDisplay : public bf_Display {
public:
    explicit RecordingDisplay(bf_Rect area = {0, 0, 400, 300}, int dpi = 96) : area_(area), dpi_(dpi) {}
    // Runs here because virtual calls made from the base destructor would no longer reach this
    // class's overrides.
    ~RecordingDisplay() override { ReleaseTools(); }

    std::vector<RecordedOp> ops;
    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }
    void SetArea(bf_Rect area) { area_ = area; }
    // Running totals that clearing ops does not reset.
    int penApplies = 0;
    int brushApplies = 0;

    // Returns copies in drawing order, so the result outlives a later ops.clear().
    std::vector<RecordedOp> OfKind(RecordedOp::Kind kind) const
    {
        std::vector<RecordedOp> out;
        for (const auto& op : ops)
            if (op.kind == kind)
                out.push_back(op);
        return out;
    }

    static bf_Point CharSize(const bf_FontDesc* f)
    {
        if (!f)
            return {8, 16};
        // The sign of the height is dropped: height -12 with width 0 gives 6 x 12.
        const int h = std::abs(f->height);
        return {f->width > 0 ? f->width : std::max(1, h / 2), h};
    }

protected:
    void ApplyPen(const bf_Pen&) override { ++penApplies; }
    void ApplyBrush(const bf_Brush&) override { ++brushApplies; }
    void ApplyFont(const bf_Font*) override {}
    RecordedOp Make(RecordedOp::Kind kind)
    {
        RecordedOp op{kind, {}, {}, {}, CurrentPen(), CurrentBrush(), {}, true, GetTextColor(), GetBkColor(), 0};
        if (const bf_Font* f = CurrentFont()) {
            op.font = f->Desc();
            op.defaultFont = false;
        }
        return op;
    }
    void DoPolyline(const bf_Point* p, int n) override
    {
        auto op = Make(RecordedOp::Polyline);
        op.points.assign(p, p + n);
        ops.push_back(op);
    }
    void DoPolygon(const bf_Point* p, int n) override
    {
        auto op = Make(RecordedOp::Polygon);
        op.points.assign(p, p + n);
        ops.push_back(op);
    }
    void DoRectangle(const bf_Rect& r) override { auto op = Make(RecordedOp::Rectangle); op.rect = r; ops.push_back(op); }
    void DoEllipse(const bf_Rect& r) override { auto op = Make(RecordedOp::Ellipse); op.rect = r; ops.push_back(op); }
    void DoArc(const bf_Rect& r, bf_Point a, bf_Point b) override
    {
        auto op = Make(RecordedOp::Arc);
        op.rect = r;
        op.points = {a, b};
        ops.push_back(op);
    }
    void DoPie(const bf_Rect& r, bf_Point a, bf_Point b) override
    {
        auto op = Make(RecordedOp::Pie);
        op.rect = r;
        op.points = {a, b};
        ops.push_back(op);
    }
    bf_Color DoSetPixel(int x, int y, bf_Color c) override
    {
        auto op = Make(RecordedOp::Pixel);
        op.points = {{x, y}};
        op.color = c;
        ops.push_back(op);
        return c;
    }
    void DoTextOut(int x, int y, const std::string& text) override
    {
        auto op = Make(RecordedOp::Text);
        op.points = {{x, y}};
        op.text = text;
        ops.push_back(op);
    }
    bf_Point DoTextSize(const std::string& text) override
    {
        const bf_Font* f = CurrentFont();
        bf_Point c = CharSize(f ? &f->Desc() : nullptr);
        // An empty text is 0 wide but keeps the font's height.
        return {c.x * static_cast<int>(text.size()), c.y};
    }
    bf_TextMetrics DoTextMetrics() override
    {
        const bf_Font* f = CurrentFont();
        bf_Point c = CharSize(f ? &f->Desc() : nullptr);
        bf_TextMetrics tm;
        tm.height = c.y;
        tm.ascent = c.y * 4 / 5;
        // Taken as the remainder so that rounding loses nothing: height 16 gives ascent 12 and
        // descent 4.
        tm.descent = c.y - tm.ascent;
        tm.aveCharWidth = tm.maxCharWidth = c.x;
        tm.weight = f && f->Desc().weight ? f->Desc().weight : 400;
        tm.italic = f ? f->Desc().italic : 0;
        tm.pitchAndFamily = 0;   // fixed pitch
        return tm;
    }
    bf_Rect DoClipBox() const override { return area_; }
    bf_Rect DoDrawingArea() const override { return area_; }

private:
    bf_Rect area_;
    int dpi_;
};
