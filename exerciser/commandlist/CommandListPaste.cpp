/*
 * Places the pieces of a text into cells by their offsets from the start cell and reports how far
 * the written cells reach.
 */
#include "exerciser/commandlist/CommandListPaste.h"

#include "grid/CDropText.h"

namespace cmdlist {

std::size_t PastedLineCount(std::string_view text) {
    const auto pieces = grid::CDropText::Pieces(text);
    // Offsets count from 0, so the last piece's row plus 1 is the count.
    return pieces.empty() ? 0 : static_cast<std::size_t>(pieces.back().rowOffset) + 1;
}

PasteExtent PasteIntoRows(std::vector<CommandListRow>& rows, int startCol, int columns, std::string_view text) {
    PasteExtent e;
    e.lastCol = startCol;
    if (startCol < 0) return e;
    for (const grid::CDropText::Piece& piece : grid::CDropText::Pieces(text)) {
        const int col = startCol + piece.colOffset;
        const auto row = static_cast<std::size_t>(piece.rowOffset);
        // The 8 is the row's fixed cell count and holds even if the grid has more columns.
        if (col >= columns || col >= 8 || row >= rows.size()) continue;
        rows[row][col].text = piece.value;
        e.any = true;
        e.lastCol = std::max(e.lastCol, col);
        e.lastRow = std::max(e.lastRow, row);
    }
    return e;
}

} // namespace cmdlist
