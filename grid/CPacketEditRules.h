#pragma once
// The rules the packet editors (analyzer setup, statistics and search)
// share, without any widget: the shape of a selection, the rows and the
// columns it covers, the clipboard texts made from it, and when Paste is
// refused.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grid {

class CPacketEditRules {
public:
    // Selection shapes.
    enum : int {
        kNoCell = 0,
        kCells = 1,
        kOneRow = 2,
        kRows = 3,
        kOneColumn = 4,
        kColumns = 5,
        kAll = 6,
    };
    // Clipboard kinds (as ReadEventClipboard answers).
    enum : int { kClipNone = 0, kClipCells = 1, kClipRows = 2 };

    struct Cell {
        int col = 0;
        std::int32_t row = 0;
    };

    // The shape of the selected cells: a row is whole when every column of
    // row 0 is selected in it, a column whole when every row is selected in
    // it. Cells outside row 0's columns or the rows are left out. 0 when no
    // cell is left or row 0 has no columns.
    static int SelectionShape(const std::vector<Cell>& cells, int row0Columns, std::int32_t rowCount);
    // The distinct rows of the cells, ascending.
    static std::vector<std::int32_t> SelectedRows(const std::vector<Cell>& cells);
    // The distinct columns of the cells that lie in row, ascending.
    static std::vector<int> ColumnsInRow(const std::vector<Cell>& cells, std::int32_t row);

    // The cell text of a selection: the texts in selection order, a tab
    // before a cell of the same row, a newline before one of another row,
    // nothing after the last. Cells of negative column are left out.
    static std::string CellText(const std::vector<Cell>& cells, const std::vector<std::string>& texts);
    // The header line: each name followed by a tab, then a newline.
    static std::string HeaderLine(const std::vector<std::string>& names);
    // The plain text of a copy: the cell text without its first "seq" and
    // the character after it; a text without "seq" stays as it is.
    static std::string PlainText(std::string_view cellText);

    // Whether Paste is refused: cells need cell or row data whose first
    // field name is the current cell's label; whole columns refuse; other
    // shapes need row data.
    static bool IsPasteRefused(int shape, int clipKind, std::string_view clipText, std::string_view currentLabel);
};

} // namespace grid
