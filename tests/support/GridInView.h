#pragma once
// Brings a cell of a kit grid wholly into view before a test clicks it, the
// way a user scrolls to a row first: how many rows and columns fit depends
// on the fonts and the screen scale of the machine.

#include "uikit/GridCtrl.h"

#include <QRect>

#include <cstdint>

namespace qbtest {

// Scrolls the grid until the cell lies wholly inside its viewport (as far
// as the viewport is large enough) and returns the cell's rectangle in
// viewport pixels; an empty rectangle when the cell is not shown.
inline QRect CellInView(uikit::GridCtrl& grid, int col, std::int32_t row)
{
    const QRect port = grid.viewport()->rect();
    QRect rect;
    const auto whole = [&] { return grid.GetCellRect(col, row, &rect) == 0 && port.contains(rect); };
    if (row >= 0 && !whole()) grid.SetTopRow(row);
    if (col >= 0 && !whole()) grid.SetLeftCol(col);
    return grid.GetCellRect(col, row, &rect) == 0 ? rect : QRect();
}

} // namespace qbtest
