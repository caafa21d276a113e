#pragma once
// Value types of the chart drawing surface: colours, points, rectangles,
// logical font records and text metrics.

#include <cstdint>
#include <string>

// A colour value: red in the low byte, then green, then blue.
using bf_Color = std::uint32_t;

constexpr bf_Color BF_RGB(int r, int g, int b)
{
    return static_cast<bf_Color>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int BF_GetR(bf_Color c) { return static_cast<int>(c & 0xFF); }
constexpr int BF_GetG(bf_Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BF_GetB(bf_Color c) { return static_cast<int>((c >> 16) & 0xFF); }

// Pen styles.
enum : int { BF_PS_SOLID = 0, BF_PS_DASH = 1, BF_PS_DOT = 2 };

struct bf_Point {
    int x = 0;
    int y = 0;
    bool operator==(const bf_Point&) const = default;
};

// The least and greatest coordinates of count points (at least one), all
// four inside.
struct bf_Extent {
    int left, top, right, bottom;
};
inline bf_Extent bf_ExtentOf(const bf_Point* p, int count)
{
    bf_Extent e{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < count; ++i) {
        e.left = p[i].x < e.left ? p[i].x : e.left;
        e.right = p[i].x > e.right ? p[i].x : e.right;
        e.top = p[i].y < e.top ? p[i].y : e.top;
        e.bottom = p[i].y > e.bottom ? p[i].y : e.bottom;
    }
    return e;
}

struct bf_Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    void Offset(int dx, int dy) { left += dx; right += dx; top += dy; bottom += dy; }
    bool operator==(const bf_Rect&) const = default;
};

// Pitch values of the pitch-and-family byte (low two bits) and the families
// (high nibble).
enum : int { BF_DEFAULT_PITCH = 0, BF_FIXED_PITCH = 1, BF_VARIABLE_PITCH = 2 };
enum : int { BF_FF_DONTCARE = 0x00, BF_FF_ROMAN = 0x10, BF_FF_SWISS = 0x20, BF_FF_MODERN = 0x30 };

// Logical font record. A negative height asks for that character height,
// a positive one for that cell height (character plus internal leading);
// the escapement is in tenths of a degree, counter-clockwise.
struct bf_FontDesc {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;
    int charSet = 0;
    int outPrecision = 0;
    int clipPrecision = 0;
    int quality = 0;
    int pitchAndFamily = 0;
    std::string faceName;   // at most 31 characters
    bool operator==(const bf_FontDesc&) const = default;
};

struct bf_TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
    int italic = 0;
    int underlined = 0;
    int struckOut = 0;
    // Bit value 1 set: variable pitch. High nibble: the family.
    int pitchAndFamily = 0;
};

// The library's own font description, turned into a logical font record by
// bf_Display::MakeLogFont. Style bits: 1 italic, 2 underline, 4 strike-out.
struct bf_FontSpec {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 400;
    int pitch = BF_DEFAULT_PITCH;
    int family = BF_FF_DONTCARE;
    int style = 0;
    std::string faceName;
};
