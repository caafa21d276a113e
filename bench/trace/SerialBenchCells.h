#pragma once
// A serial benchmark's check that the grid's rows on screen were painted
// with their cells.

#include "trace/serial/ui/CSerialTraceGrid.h"
#include "uikit/GridCell.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

// Whether the rows on screen have their cells: the "Packet" column's text
// in every one (a trace whose tail has no columns paints rows without
// cells, which would understate every paint). Prints what is missing.
inline bool ScreenHasCells(CSerialTraceGrid* grid, const char* where)
{
    auto text = [grid](int col, std::int32_t row) {
        uikit::GridCell cell;
        grid->GetCell(col, row, &cell);
        return cell.GetText().trimmed().toStdString();
    };
    int packetCol = -1;
    for (int c = 0; c < grid->GetNumberCols() && packetCol < 0; ++c)
        if (text(c, -1) == "Packet")
            packetCol = c;
    const std::int32_t top = std::max(grid->GetTopRow(), 0);
    const std::int32_t bottom = std::min(grid->GetBottomRow(), grid->GetNumberRows() - 1);
    if (packetCol < 0 || bottom < top) {
        std::fprintf(stderr, "%s: no packet column (%d columns) or no rows\n", where, grid->GetNumberCols());
        return false;
    }
    for (std::int32_t row = top; row <= bottom; ++row)
        if (text(packetCol, row).empty()) {
            std::fprintf(stderr, "%s: row %d painted without cells\n", where, row);
            return false;
        }
    return true;
}

