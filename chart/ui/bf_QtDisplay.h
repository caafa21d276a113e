#pragma once
// The chart drawing surface over a QPainter: an image, a widget being
// painted or a printer page. It draws the way the charts were designed:
// no antialiasing; cosmetic one-pixel, dashed and dotted pens; rectangles
// and ellipses without their right and bottom edge; odd-even fill; arcs
// and pie wedges counter-clockwise from the rays through the two points;
// text from its top-left corner, opaque on the background colour, turned
// by the font's escapement. Fonts are the DejaVu faces, loaded from file.

#include "chart/bf_CoverMask.h"
#include "chart/bf_Display.h"

#include <QFont>
#include <QPainter>
#include <QColor>
#include <QRect>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

class QImage;

class bf_QtDisplay : public bf_Display {
public:
    // Paints into the image; its resolution is taken as 96 dots per inch
    // unless the image says otherwise.
    explicit bf_QtDisplay(QImage& image);
    // Paints with a painter the caller began (widget paint event, printer
    // page); area is the drawing area, dpi the device resolution.
    bf_QtDisplay(QPainter& painter, const QRect& area, int dpi);
    ~bf_QtDisplay() override;

    int DpiX() const override { return dpi_; }
    int DpiY() const override { return dpi_; }
    // In a 32-bit image, convex polygons with a one-pixel solid outline are
    // held back until the batch ends or something else is drawn; then the
    // ones that later ones cover whole are left out and the others drawn in
    // their order with their own brush and pen colour.
    void BeginFacetBatch() override;
    void EndFacetBatch() override;
    // On an image: paints inside box alone (its right and bottom edges
    // outside it), each of those pixels as painting the whole image would.
    // The painter clips to it; what goes straight into the pixels keeps to
    // it, and a facet wholly outside it is left out.
    void ClipTo(const QRect& box);

    // The font a logical font record stands for.
    static QFont ToQFont(const bf_FontDesc& desc);
    // Registers the DejaVu faces once; false when a file is missing.
    static bool LoadFonts();

protected:
    void ApplyPen(const bf_Pen& pen) override;
    void ApplyBrush(const bf_Brush& brush) override;
    void ApplyFont(const bf_Font* font) override;
    void DoPolyline(const bf_Point* points, int count) override;
    void DoPolygon(const bf_Point* points, int count) override;
    void DoRectangle(const bf_Rect& rect) override;
    void DoEllipse(const bf_Rect& rect) override;
    void DoArc(const bf_Rect& box, bf_Point start, bf_Point end) override;
    void DoPie(const bf_Rect& box, bf_Point start, bf_Point end) override;
    bf_Color DoSetPixel(int x, int y, bf_Color color) override;
    void DoTextOut(int x, int y, const std::string& text) override;
    bf_Point DoTextSize(const std::string& text) override;
    bf_TextMetrics DoTextMetrics() override;
    bf_Rect DoClipBox() const override;
    bf_Rect DoDrawingArea() const override;

private:
    void Setup();
    // Start angle and counter-clockwise span, in sixteenths of a degree.
    static void ArcAngles(const bf_Rect& box, bf_Point start, bf_Point end, int& from, int& span);

    std::unique_ptr<QPainter> ownPainter_;
    QPainter* painter_;
    QRect area_;
    int dpi_;
    QFont font_;
    int penWidth_ = 1;
    // A one-pixel solid line straight into the image's pixels. A steep one
    // (more rows than columns) only from row firstRow to lastRow.
    void Line(bf_Point a, bf_Point b, int firstRow = INT_MIN, int lastRow = INT_MAX);
    static bool IsSteep(bf_Point a, bf_Point b) { return std::abs(b.x - a.x) < std::abs(b.y - a.y); }
    // A convex polygon with a one-pixel solid outline: filled by the
    // painter (no pen), outlined straight into the pixels.
    void FillAndOutline(const bf_Point* points, int count);
    // Fills a convex polygon with a one-pixel outline still to come, the
    // painter's brush selected and no pen, in the given runs of rows (all
    // its rows without them). One wholly on the image is filled straight
    // into its pixels by the painter's rule. Of one the image's edges clip,
    // between two vertical edges (every side of a flat bar or a wall, the
    // front and sides of a block) the pixels strictly inside go straight
    // into the image: the painter is sure to fill them, and the outline
    // takes those on the edges; the painter fills the other rows (through
    // a clip of them).
    void FillConvex(const bf_Point* points, int count, QRgb colour, const std::pair<int, int>* runs = nullptr,
                    std::size_t runCount = 0);
    // The rows first .. last and columns x0 .. x1 that FillConvex fills
    // itself; rest false when the painter has nothing left to fill (an
    // axis-aligned rectangle). False when there are none.
    static bool InsideRows(const bf_Point* p, int count, int& x0, int& x1, int& first, int& last, bool& rest);
    // Draws the polygons held back by a batch (and forgets them).
    void DrawHeld();

    struct HeldPolygon {
        bf_Point points[4];
        int count;
        bf_Color brush;
        QRgb pen;
    };
    int batchDepth_ = 0;
    std::vector<HeldPolygon> held_;
    std::vector<unsigned char> hidden_;
    // Per held polygon, where its rows that may still show begin in shown_
    // (those of polygon i are shownFrom_[i] .. shownFrom_[i + 1] - 1).
    std::vector<std::size_t> shownFrom_;
    std::vector<std::pair<int, int>> shown_;
    std::vector<std::pair<int, int>> rows_;
    bf_CoverMask cover_;

    // The box that ClipTo keeps to (the whole image without one): the
    // rows clipTop_ .. clipBottom_ - 1 and columns clipLeft_ .. clipRight_ - 1.
    bool clipped_ = false;
    int clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;
    QRect ClipRect() const { return QRect(clipLeft_, clipTop_, clipRight_ - clipLeft_, clipBottom_ - clipTop_); }

    // The pixels of an image of 32 bits per pixel (else null).
    uchar* bits_ = nullptr;
    qsizetype stride_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool thinSolidPen_ = true;
    QRgb penRgb_ = 0xFF000000u;
    // The tools last handed to the painter.
    bool havePen_ = false;
    bf_Color penColor_ = 0;
    int penKeyWidth_ = 0;
    int penStyle_ = 0;
    bool haveBrush_ = false;
    bf_Color brushColor_ = 0;
    QRgb brushRgb_ = 0xFFFFFFFFu;
};
