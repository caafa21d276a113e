#pragma once
// The border of a waveform cell by its border style bits: thin, medium and
// thick lines on the sides the bits name (0x1 to 0x8 thin left, top,
// right, bottom; 0x10 to 0x80 medium; 0x100 to 0x800 thick), 0x1000
// recessed and 0x2000 raised frames, 0x4000 light top and dark bottom,
// 0x8000 light top and left, dark bottom and right (the frames as wide as
// the three-dimensional width); with the grid's border option the right
// and bottom grid lines too, except for the two frames. Coordinates are
// inclusive; the inner box is the cell less what was drawn on each side.

#include <cstdint>
#include <vector>

enum class CBorderPen { Cell, Light, Dark, GridLine };

struct CBorderLine {
    int x1, y1, x2, y2;
    CBorderPen pen;
    bool operator==(const CBorderLine&) const = default;
};

struct CBorderBox {
    int left, top, right, bottom;
    bool operator==(const CBorderBox&) const = default;
};

struct CWaveformBorder {
    std::vector<CBorderLine> lines;
    CBorderBox inner;
};

CWaveformBorder WaveformBorder(std::uint32_t style, bool borderOption, int width3d, const CBorderBox& cell);
