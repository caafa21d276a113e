#pragma once
// Pasted and dropped command-list rows ("QUORBIT_CMDLIST_ROW" text) on rows
// of cell texts: each line goes into one row from the start cell on, its
// TAB-separated fields into the cells to the right; fields beyond the last
// column or row are dropped. The texts go in as they are (no column rule
// runs); reading a row back turns texts off their lists into the defaults.

#include "exerciser/commandlist/CommandListRow.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace cmdlist {

// The lines of the text (CR, LF and CR LF end a line; a final line end
// starts no further line).
std::size_t PastedLineCount(std::string_view text);

struct PasteExtent {
    int lastCol = 0;
    std::size_t lastRow = 0;   // index into rows
    bool any = false;
};
// rows[0] is the start row; columns is the grid's column count.
PasteExtent PasteIntoRows(std::vector<CommandListRow>& rows, int startCol, int columns, std::string_view text);

} // namespace cmdlist
