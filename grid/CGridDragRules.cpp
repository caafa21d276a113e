#include "grid/CGridDragRules.h"

#include <algorithm>
#include <unordered_set>

namespace grid {

namespace {

void InsertSortedUnique(std::vector<std::uint32_t>* out, std::uint32_t value)
{
    const auto at = std::lower_bound(out->begin(), out->end(), value);
    if (at == out->end() || *at != value)
        out->insert(at, value);
}

} // namespace

int CGridDragRules::SelectionType(std::int32_t rows, int cols, const EnumFn& first, const EnumFn& next)
{
    if (cols <= 0)
        return kNothing;
    std::vector<char> markedCols(static_cast<std::size_t>(cols), 0);
    std::unordered_set<std::int32_t> markedRows;
    int colCount = 0;
    int col = 0;
    std::int32_t row = 0;
    const bool enumerated = first(&col, &row) == 0;
    for (bool more = enumerated; more; more = next(&col, &row) == 0) {
        if (col < 0 || col >= cols || row < 0 || row >= rows)
            break;
        markedRows.insert(row);
        if (!markedCols[static_cast<std::size_t>(col)]) {
            markedCols[static_cast<std::size_t>(col)] = 1;
            ++colCount;
        }
    }
    const auto rowCount = static_cast<std::int64_t>(markedRows.size());
    if (colCount == cols) {
        if (rowCount == rows)
            return kEverything;
        return rowCount >= 2 ? kRows : kOneRow;
    }
    return enumerated || rowCount == rows ? kCells : kNothing;
}

void CGridDragRules::SelectedRows(const EnumFn& first, const EnumFn& next, std::vector<std::uint32_t>* out)
{
    int col = 0;
    std::int32_t row = 0;
    for (bool more = first(&col, &row) == 0; more; more = next(&col, &row) == 0)
        InsertSortedUnique(out, static_cast<std::uint32_t>(row));
}

void CGridDragRules::SelectedColumns(const EnumFn& first, const EnumFn& next, std::vector<std::uint32_t>* out)
{
    int col = 0;
    std::int32_t row = 0;
    for (bool more = first(&col, &row) == 0; more; more = next(&col, &row) == 0)
        InsertSortedUnique(out, static_cast<std::uint32_t>(col));
}

void CGridDragRules::AppendHeadingsLine(const std::vector<std::string>& headings, std::string* text)
{
    for (const std::string& heading : headings) {
        text->append(heading);
        text->push_back('\t');
    }
    text->push_back('\n');
}

std::string CGridDragRules::CellsText(const EnumFn& first, const EnumFn& next, const std::function<std::string(int, std::int32_t)>& textOf)
{
    std::string text;
    int col = 0;
    std::int32_t row = 0;
    bool any = false;
    std::int32_t lastRow = 0;
    for (bool more = first(&col, &row) == 0; more; more = next(&col, &row) == 0) {
        if (any)
            text.push_back(row == lastRow ? '\t' : '\n');
        text.append(textOf(col, row));
        lastRow = row;
        any = true;
    }
    return text;
}

std::string_view CGridDragRules::FirstField(std::string_view text)
{
    const std::size_t tab = text.find('\t');
    return tab == std::string_view::npos ? std::string_view() : text.substr(0, tab);
}

bool CGridDragRules::IsPasteRefused(int kind, const std::optional<std::string>& eventCellText, bool hasCmdListRow, std::string_view currentHeading)
{
    switch (kind) {
    case kCells:
        if (eventCellText)
            return FirstField(*eventCellText) != currentHeading;
        return !hasCmdListRow;
    case kNothing:
    case kOneRow:
    case kRows:
    case kEverything:
        return eventCellText || !hasCmdListRow;
    default:
        return true;
    }
}

} // namespace grid
