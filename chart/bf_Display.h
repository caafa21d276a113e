#pragma once
// The chart drawing surface. Chart engines and scene objects draw only
// through it. It keeps a stack of selected tools per kind (brushes, pens,
// fonts), each entry remembering whether the surface made the tool and must
// delete it; an empty stack falls back to the stock white brush, black pen
// and default font. A backend (a painter over an image, widget or printer,
// or the recording surface of the tests) supplies the primitives, text
// metrics, drawing area and resolution. Pens and brushes are plain values
// and go onto their stacks as copies (no tool is made per selection: the
// facets of a chart select theirs around every polygon).

#include "chart/bf_Tools.h"
#include "chart/bf_Types.h"

#include <memory>
#include <string>
#include <vector>

class bf_DrawLog;

class bf_Display {
    // A log writes down what is drawn on it and plays it back onto another
    // surface, tools and colours included.
    friend class bf_DrawLog;

public:
    bf_Display() = default;
    virtual ~bf_Display();
    bf_Display(const bf_Display&) = delete;
    bf_Display& operator=(const bf_Display&) = delete;

    // Tool stacks.
    void SelectBrush(const bf_Brush& brush);
    void SelectBrushColor(bf_Color color);
    void SelectPen(const bf_Pen& pen);
    void SelectPenColor(bf_Color color);
    // Takes a pen the caller made with new (kept as a copy).
    void SelectOwnedPen(std::unique_ptr<bf_Pen> pen);
    void SelectOwnedBrush(std::unique_ptr<bf_Brush> brush);
    void SelectFont(const bf_Font& font);
    void SelectOwnedFont(std::unique_ptr<bf_Font> font);
    void RestoreBrush();
    void RestorePen();
    void RestoreFont();
    std::size_t BrushDepth() const { return brushes_.size(); }
    std::size_t PenDepth() const { return pens_.size(); }
    std::size_t FontDepth() const { return fonts_.size(); }
    // The tools now in effect (stock ones with empty stacks).
    bf_Pen CurrentPen() const;
    bf_Brush CurrentBrush() const;
    const bf_Font* CurrentFont() const;   // null: the default font

    bf_Color SetBkColor(bf_Color color);
    bf_Color SetTextColor(bf_Color color);
    bf_Color GetBkColor() const { return bkColor_; }
    bf_Color GetTextColor() const { return textColor_; }

    void Polyline(const bf_Point* points, int count);
    int Polygon(const bf_Point* points, int count);
    void FrameRect(const bf_Rect& rect);
    void Rectangle(const bf_Rect& rect);
    void Ellipse(const bf_Rect& rect);
    void Circle(int x, int y, int radius);
    int Arc(const bf_Rect& box, bf_Point start, bf_Point end);
    int Pie(const bf_Rect& box, bf_Point start, bf_Point end);
    bf_Color SetPixel(int x, int y, bf_Color color);
    void TextOut(int x, int y, const std::string& text);
    bf_Rect GetTextExtent(const std::string& text);
    bf_TextMetrics GetTextMetrics();
    bf_Rect GetClipBox() const;
    bf_Rect GetDrawingArea() const;
    int DeviceToTwips(bf_Rect& rect) const;
    // Device units to logical units of the given count per inch (y negated)
    // and back, rounded to the nearest unit.
    bf_Rect DeviceToLogical(const bf_Rect& rect, int unitsPerInch) const;
    int LogicalToDeviceX(int value, int unitsPerInch) const;
    int LogicalToDeviceY(int value, int unitsPerInch) const;
    int DrawBitmap(const bf_2DBitmap& bitmap, int x, int y) { return 0; }
    bf_Color GetPixel(bf_Point) const { return BF_RGB(0, 0, 0); }

    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;

    // Between these two, a backend may hold opaque facets back and draw
    // them in the same order at the end (or before anything else it is
    // asked to draw), leaving out each one that facets drawn after it
    // cover whole: the picture comes out the same, with less painted over.
    virtual void BeginFacetBatch() {}
    virtual void EndFacetBatch() {}

    // Tenths of a point to pixels (72 pixels per inch without a display).
    static bf_Point PointsToPixels(int x, int y, const bf_Display* display);
    static bf_FontDesc MakeLogFont(const bf_FontSpec& spec);
    static bf_FontDesc MakeLogFont(const bf_FontSpec& spec, int heightDevice, int widthDevice);
    static bool IsItalic(const bf_TextMetrics& tm) { return tm.italic != 0; }
    static bool IsUnderlined(const bf_TextMetrics& tm) { return tm.underlined != 0; }
    static bool IsStruckOut(const bf_TextMetrics& tm) { return tm.struckOut != 0; }
    static int Family(const bf_TextMetrics& tm) { return tm.pitchAndFamily & 0xF0; }
    static int Pitch(const bf_TextMetrics& tm) { return (tm.pitchAndFamily & 1) ? 2 : 1; }

protected:
    // Backend primitives. The current tools and colours are in effect.
    virtual void ApplyPen(const bf_Pen& pen) = 0;
    virtual void ApplyBrush(const bf_Brush& brush) = 0;
    virtual void ApplyFont(const bf_Font* font) = 0;   // null: default font
    virtual void DoPolyline(const bf_Point* points, int count) = 0;
    virtual void DoPolygon(const bf_Point* points, int count) = 0;
    virtual void DoRectangle(const bf_Rect& rect) = 0;
    virtual void DoEllipse(const bf_Rect& rect) = 0;
    virtual void DoArc(const bf_Rect& box, bf_Point start, bf_Point end) = 0;
    virtual void DoPie(const bf_Rect& box, bf_Point start, bf_Point end) = 0;
    virtual bf_Color DoSetPixel(int x, int y, bf_Color color) = 0;
    virtual void DoTextOut(int x, int y, const std::string& text) = 0;
    virtual bf_Point DoTextSize(const std::string& text) = 0;
    virtual bf_TextMetrics DoTextMetrics() = 0;
    virtual bf_Rect DoClipBox() const = 0;
    virtual bf_Rect DoDrawingArea() const = 0;
    // Empties the stacks; backends call it from their destructor while
    // their own state still exists.
    void ReleaseTools();

private:
    template <typename T>
    struct Entry {
        const T* tool = nullptr;
        std::unique_ptr<T> owned;
    };
    std::vector<bf_Brush> brushes_;
    std::vector<bf_Pen> pens_;
    std::vector<Entry<bf_Font>> fonts_;
    bf_Color bkColor_ = BF_RGB(255, 255, 255);
    bf_Color textColor_ = BF_RGB(0, 0, 0);
};
