#pragma once
// The tree glyphs of a packet grid row's margin, drawn on the screen and on
// paper from the same geometry: the first line's glyphs and the vertical
// lines that continue them on each further line of a wrapped row.

#include <QColor>

class QPainter;

namespace grid {

struct PCGlyphFrame {
    int left = 0;       // the row's left edge: level 0's origin
    int top = 0;        // the line's top (T)
    int bottom = 0;     // the line's bottom less the row gap (B)
    int gap = 0;        // the row gap (G)
    int box = 12;       // the glyph box size (U)
    int branchEnd = 0;  // where branches end: left + row margin + indentation (R)
};

// Codes 1 to 10 of both levels on a row's first line; others draw nothing.
void DrawPCGlyphs(QPainter* painter, const PCGlyphFrame& frame, int code0, int code1, const QColor& boxBrush);

// The continuation lines on a further line of a wrapped row (frame.top and
// frame.bottom are that line's). On paper level 0 keeps its line for every
// code and hands on to level 1 for codes 3, 4, 7 and 8; on the screen codes
// 6, 7, 9 and 10 draw no level 0 line and 3, 4, 7 and 9 hand on.
void DrawPCContinuation(QPainter* painter, const PCGlyphFrame& frame, int code0, int code1, bool printing);

} // namespace grid
