/*
 * Turns the public drawing calls into the backend's primitives and keeps the tools and colours in
 * effect. A select pushes a tool and applies it; the matching restore pops it and applies whatever
 * is then on top, or the stock tool, so the caller has to pair the two. Drawing calls check or
 * reshape their arguments and hand them to the Do functions. Unit conversions scale by the
 * resolution, and font descriptions are built from a spec.
 */
#include "chart/bf_Display.h"

#include <cmath>

bf_Display::~bf_Display() = default;

// Empties the stacks without applying the stock tools, so no backend primitive is called from
// here. The colours keep their values.
void bf_Display::ReleaseTools()
{
    brushes_.clear();
    pens_.clear();
    fonts_.clear();
}

void bf_Display::SelectBrush(const bf_Brush& brush)
{
    // The backend is given the copy on the stack, so the caller's brush may go away at once. A
    // later push may move that copy.
    brushes_.push_back(brush);
    ApplyBrush(brushes_.back());
}

void bf_Display::SelectOwnedBrush(std::unique_ptr<bf_Brush> brush)
{
    // The brush must not be null. It is copied, and the original is deleted with the parameter.
    SelectBrush(*brush);
}

void bf_Display::SelectBrushColor(bf_Color color)
{
    SelectBrush(bf_Brush(color));
}

void bf_Display::SelectPen(const bf_Pen& pen)
{
    pens_.push_back(pen);
    ApplyPen(pens_.back());
}

void bf_Display::SelectOwnedPen(std::unique_ptr<bf_Pen> pen)
{
    SelectPen(*pen);
}

void bf_Display::SelectPenColor(bf_Color color)
{
    SelectPen(bf_Pen(color));
}

void bf_Display::SelectFont(const bf_Font& font)
{
    // The stack holds the address, not a copy: the font has to outlive its selection.
    fonts_.push_back({&font, nullptr});
    ApplyFont(&font);
}

void bf_Display::SelectOwnedFont(std::unique_ptr<bf_Font> font)
{
    // The address is taken before the move empties font. The stack entry then owns the object and
    // deletes it when popped.
    const bf_Font* raw = font.get();
    fonts_.push_back({raw, std::move(font)});
    ApplyFont(raw);
}

void bf_Display::RestoreBrush()
{
    // With nothing to pop, the stock brush is simply applied again.
    if (!brushes_.empty())
        brushes_.pop_back();
    ApplyBrush(CurrentBrush());
}

void bf_Display::RestorePen()
{
    if (!pens_.empty())
        pens_.pop_back();
    ApplyPen(CurrentPen());
}

void bf_Display::RestoreFont()
{
    if (!fonts_.empty())
        fonts_.pop_back();
    ApplyFont(CurrentFont());
}

bf_Pen bf_Display::CurrentPen() const
{
    return pens_.empty() ? bf_Pen(BF_RGB(0, 0, 0)) : pens_.back();
}

bf_Brush bf_Display::CurrentBrush() const
{
    return brushes_.empty() ? bf_Brush(BF_RGB(255, 255, 255)) : brushes_.back();
}

const bf_Font* bf_Display::CurrentFont() const
{
    return fonts_.empty() ? nullptr : fonts_.back().tool;
}

bf_Color bf_Display::SetBkColor(bf_Color color)
{
    bf_Color old = bkColor_;
    bkColor_ = color;
    return old;
}

bf_Color bf_Display::SetTextColor(bf_Color color)
{
    bf_Color old = textColor_;
    textColor_ = color;
    return old;
}

void bf_Display::Polyline(const bf_Point* points, int count)
{
    if (points && count > 1)
        DoPolyline(points, count);
}

int bf_Display::Polygon(const bf_Point* points, int count)
{
    // Fewer than two points draw nothing, yet the result is still 1.
    if (points && count > 1)
        DoPolygon(points, count);
    return 1;
}

void bf_Display::FrameRect(const bf_Rect& r)
{
    // The first corner is repeated at the end to close the outline.
    const bf_Point pts[5] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom},
                             {r.left, r.bottom}, {r.left, r.top}};
    DoPolyline(pts, 5);
}

void bf_Display::Rectangle(const bf_Rect& rect) { DoRectangle(rect); }
void bf_Display::Ellipse(const bf_Rect& rect) { DoEllipse(rect); }

void bf_Display::Circle(int x, int y, int radius)
{
    DoEllipse({x - radius, y - radius, x + radius, y + radius});
}

int bf_Display::Arc(const bf_Rect& box, bf_Point start, bf_Point end)
{
    if (start == end)
        return 1;   // a wedge of no angle; a full circle is never meant
    DoArc(box, start, end);
    return 1;
}

int bf_Display::Pie(const bf_Rect& box, bf_Point start, bf_Point end)
{
    if (start == end)
        return 1;
    DoPie(box, start, end);
    return 1;
}

bf_Color bf_Display::SetPixel(int x, int y, bf_Color color) { return DoSetPixel(x, y, color); }
void bf_Display::TextOut(int x, int y, const std::string& text) { DoTextOut(x, y, text); }

bf_Rect bf_Display::GetTextExtent(const std::string& text)
{
    bf_Point size = DoTextSize(text);
    return {0, 0, size.x, size.y};
}

bf_TextMetrics bf_Display::GetTextMetrics() { return DoTextMetrics(); }
bf_Rect bf_Display::GetClipBox() const { return DoClipBox(); }
bf_Rect bf_Display::GetDrawingArea() const { return DoDrawingArea(); }

namespace {
// Rounds to the nearest integer, halves away from zero; a zero den gives 0. The product is formed
// in double, so it cannot overflow an integer.
int ScaleRounded(long long value, long long num, long long den)
{
    if (den == 0)
        return 0;
    return static_cast<int>(std::llround(static_cast<double>(value) * num / den));
}
} // namespace

bf_Rect bf_Display::DeviceToLogical(const bf_Rect& r, int unitsPerInch) const
{
    const int dx = DpiX(), dy = DpiY();
    // At 96 dots and 1440 units per inch the corner (10, 20) becomes (150, -300).
    return {ScaleRounded(r.left, unitsPerInch, dx), -ScaleRounded(r.top, unitsPerInch, dy),
            ScaleRounded(r.right, unitsPerInch, dx), -ScaleRounded(r.bottom, unitsPerInch, dy)};
}

int bf_Display::LogicalToDeviceX(int value, int unitsPerInch) const
{
    return ScaleRounded(value, DpiX(), unitsPerInch);
}

int bf_Display::LogicalToDeviceY(int value, int unitsPerInch) const
{
    return ScaleRounded(value, DpiY(), unitsPerInch);
}

int bf_Display::DeviceToTwips(bf_Rect& rect) const
{
    rect = DeviceToLogical(rect, 1440);
    return 1;
}

bf_Point bf_Display::PointsToPixels(int x, int y, const bf_Display* display)
{
    const int px = display ? display->DpiX() : 72;
    const int py = display ? display->DpiY() : 72;
    // The inner division gives tenths of a pixel, and adding 5 rounds them. For 12 points (120) at
    // 96 dots per inch: 120 * 96 / 72 = 160, then 165 / 10 = 16.
    return {(x * px / 72 + 5) / 10, (y * py / 72 + 5) / 10};
}

bf_FontDesc bf_Display::MakeLogFont(const bf_FontSpec& spec)
{
    bf_FontDesc d;
    d.height = spec.height;
    d.width = spec.width;
    d.escapement = spec.escapement;
    d.orientation = spec.orientation;
    d.weight = spec.weight;
    d.pitchAndFamily = spec.pitch | spec.family;
    d.faceName = spec.faceName.substr(0, 31);
    // Style is a set of bits: 5 gives italic (1) and strike-out (4) without underline (2).
    d.italic = (spec.style & 1) ? 1 : 0;
    d.underline = (spec.style & 2) ? 1 : 0;
    d.strikeOut = (spec.style & 4) ? 1 : 0;
    return d;
}

bf_FontDesc bf_Display::MakeLogFont(const bf_FontSpec& spec, int heightDevice, int widthDevice)
{
    bf_FontDesc d = MakeLogFont(spec);
    d.height = heightDevice;
    d.width = widthDevice;
    return d;
}
