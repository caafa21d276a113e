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
};

} // namespace grid
