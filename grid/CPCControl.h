#pragma once
// What a packet grid data source may ask of the control it is registered
// with. The packet grid control implements it.

#include <cstdint>

namespace grid {

class CPCCell;

class CPCControl {
public:
    virtual ~CPCControl() = default;
    // The cell with the control's defaults, the source's properties, the
    // format object and the style cell applied.
    virtual int FetchCell(int col, std::int32_t row, CPCCell* cell) = 0;
    // The width the cell's type needs for the cell, in pixels.
    virtual int GetBestCellWidth(int col, std::int32_t row) = 0;
    // The line height kept for the row by the control.
    virtual int GetStoredLineHeight(std::int32_t row) const = 0;
    // The column counts the selection spans rows with.
    virtual int GetColumnCount() const = 0;
    virtual int GetRowColumnCount(std::int32_t row) const = 0;
    // A range of cells to repaint.
    virtual void RefreshRange(int col1, std::int32_t row1, int col2, std::int32_t row2) = 0;
    // The current selection block changed.
    virtual void OnSelectionChanged(int right, std::int32_t top, int left, std::int32_t bottom, int blockCount) {}
};

} // namespace grid
