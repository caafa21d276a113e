#pragma once
// The kit grid cell type of the parallel-bus trace grid: signal levels and
// edges, bus values, the clock, ruler ticks and the group tree, as the data
// source's drawing flags (the cell's extended type word) ask. Headings are
// drawn with the heading look; other cells on their background.

#include "uikit/GridCellType.h"

class CWaveformCellType : public uikit::GridCellType {
public:
    // Cell parameter of a ruler label centred on the cell's left edge.
    static constexpr long long kParamCentreOnLeftEdge = 2;

    QString GetName() const override { return QStringLiteral("Waveform"); }
    bool CanEdit() const override { return false; }
    void OnDraw(QPainter* painter, const QRect& rect, int col, std::int32_t row, uikit::GridCell* cell, bool selected,
                bool current) override;
    // Draws the cell's border style (a heading without one: light top, dark
    // bottom) and returns the rectangle inside it.
    QRect DrawBorder(QPainter* painter, const QRect& rect, const uikit::GridCell* cell, bool heading);
};
