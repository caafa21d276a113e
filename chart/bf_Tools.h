#pragma once
// Drawing tools of the chart drawing surface: pens, brushes, fonts and an
// (empty) bitmap. They are plain descriptions; a backend realises them.

#include "chart/bf_Types.h"

class bf_Pen {
public:
    explicit bf_Pen(bf_Color color = BF_RGB(0, 0, 0)) : color_(color) {}
    bf_Pen(int style, int width, bf_Color color) : style_(style), width_(width), color_(color) {}
    int Style() const { return style_; }
    int Width() const { return width_; }
    bf_Color Color() const { return color_; }
private:
    int style_ = BF_PS_SOLID;
    int width_ = 1;
    bf_Color color_;
};

class bf_Brush {
public:
    explicit bf_Brush(bf_Color color = BF_RGB(255, 255, 255)) : color_(color) {}
    bf_Color Color() const { return color_; }
private:
    bf_Color color_;
};

class bf_Font {
public:
    bf_Font() = default;
    explicit bf_Font(const bf_FontDesc& desc) : desc_(desc) {}
    const bf_FontDesc& Desc() const { return desc_; }
private:
    bf_FontDesc desc_;
};

class bf_2DBitmap {
public:
    bf_2DBitmap() = default;
};
