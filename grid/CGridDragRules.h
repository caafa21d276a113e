#pragma once
// What the editable grids decide about their selection and the clipboard,
// without any widget: the kind of a selection, its rows and columns, the
// texts a copy or drag carries, and whether Paste must be disabled.
//
// Selection kinds: 0 nothing (or no columns), 1 cells, 2 one whole row,
// 3 several whole rows, 4 and 5 whole columns (made by other grids' own
// classifications), 6 everything.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grid {

class CGridDragRules {
public:
    enum : int { kNothing = 0, kCells = 1, kOneRow = 2, kRows = 3, kOneColumn = 4, kColumns = 5, kEverything = 6 };
    // Kinds of dropped data handed to a grid's OnDropText.
    enum : int { kDropCells = 1, kDropRows = 2 };

    // The grid's enumeration of its selected cells, row-major: 0 gives a
    // cell, non-zero means there is none (more).
    using EnumFn = std::function<int(int* col, std::int32_t* row)>;

    // The kind of the selection of a grid of rows x cols.
    static int SelectionType(std::int32_t rows, int cols, const EnumFn& first, const EnumFn& next);
    // Every row (column) holding a selected cell, ascending, no repeats;
    // inserted into out.
    static void SelectedRows(const EnumFn& first, const EnumFn& next, std::vector<std::uint32_t>* out);
    static void SelectedColumns(const EnumFn& first, const EnumFn& next, std::vector<std::uint32_t>* out);
    // Appends each heading and a tab, then a newline.
    static void AppendHeadingsLine(const std::vector<std::string>& headings, std::string* text);
    // The cells text: the texts of the selected cells in enumeration order,
    // a tab between cells of one row, a newline before a cell of another.
    static std::string CellsText(const EnumFn& first, const EnumFn& next, const std::function<std::string(int col, std::int32_t row)>& textOf);

    // Whether Paste must be disabled for a selection kind, given the
    // clipboard's "QUORBIT_EVENT_CELL" text (none: absent), whether it holds
    // "QUORBIT_CMDLIST_ROW", and the current column's heading (compared
    // exactly with the cell text's first field, up to its first tab).
    static bool IsPasteRefused(int kind, const std::optional<std::string>& eventCellText, bool hasCmdListRow, std::string_view currentHeading);
    // The first field of a text: up to its first tab, or empty without one.
    static std::string_view FirstField(std::string_view text);
};

} // namespace grid
