#pragma once
// A kit grid cell that shows an arrow glyph instead of its text, chosen by
// the cell type style bits (the packet grid's arrow cells use the same
// glyphs). The data display's direction column draws with it: 0x4000 an
// arrow up right of the centre, 0x8000 an arrow down left of it. Not
// editable; its best width is the glyph's.

#include "uikit/GridCellType.h"

#include <QPoint>

#include <cstdint>

namespace uikit {

// Draws the glyph of the style bits centred on a point with the painter's
// pen, the first match in this order: none or 0x10 arrow right; 0x20 left;
// 0x40 double right; 0x80 double left; 0x20000 down-pointing head under a
// bar; 0x100 up-pointing head over a bar; 0x800 two down-pointing heads with
// a bar between; 0x400 two up-pointing heads with a bar between; 0x2000
// vertical arrow down; 0x1000 vertical arrow up; 0x8000 arrow down left of
// the centre; 0x4000 arrow up right of the centre; 0x10000 both of the last
// two. Every arrow has a filled head. About 7 pixels wide and 9 high.
void DrawArrowGlyph(QPainter* painter, const QPoint& centre, std::uint32_t style);
// The glyph's width and height.
constexpr int kArrowGlyphWidth = 9;
constexpr int kArrowGlyphHeight = 9;

class GridArrowType : public GridCellType {
public:
    QString GetName() const override { return QStringLiteral("Arrows"); }
    bool CanEdit() const override { return false; }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, GridCell* cell, bool selected, bool current) override;
    QSize GetBestSize(const QFontMetrics& metrics, GridCell* cell) override;
};

} // namespace uikit
