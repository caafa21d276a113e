#include "grid/CPacketEditRules.h"

#include "grid/CDropText.h"

#include <algorithm>
#include <map>
#include <set>

namespace grid {

int CPacketEditRules::SelectionShape(const std::vector<Cell>& cells, int row0Columns, std::int32_t rowCount)
{
    if (row0Columns <= 0 || rowCount <= 0)
        return kNoCell;
    std::map<std::int32_t, std::set<int>> byRow;
    std::map<int, std::set<std::int32_t>> byCol;
    for (const Cell& c : cells) {
        if (c.col < 0 || c.col >= row0Columns || c.row < 0 || c.row >= rowCount)
            continue;
        byRow[c.row].insert(c.col);
        byCol[c.col].insert(c.row);
    }
    if (byRow.empty())
        return kNoCell;
    const bool wholeRows = std::all_of(byRow.begin(), byRow.end(),
                                       [&](const auto& r) { return int(r.second.size()) == row0Columns; });
    const bool wholeCols = std::all_of(byCol.begin(), byCol.end(),
                                       [&](const auto& c) { return std::int32_t(c.second.size()) == rowCount; });
    if (wholeRows && wholeCols)
        return kAll;
    if (wholeRows)
        return byRow.size() == 1 ? kOneRow : kRows;
    if (wholeCols)
        return byCol.size() == 1 ? kOneColumn : kColumns;
    return kCells;
}

std::vector<std::int32_t> CPacketEditRules::SelectedRows(const std::vector<Cell>& cells)
{
    std::vector<std::int32_t> rows;
    for (const Cell& c : cells)
        rows.push_back(c.row);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<int> CPacketEditRules::ColumnsInRow(const std::vector<Cell>& cells, std::int32_t row)
{
    std::vector<int> cols;
    for (const Cell& c : cells)
        if (c.row == row && c.col >= 0)
            cols.push_back(c.col);
    std::sort(cols.begin(), cols.end());
    cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
    return cols;
}

std::string CPacketEditRules::CellText(const std::vector<Cell>& cells, const std::vector<std::string>& texts)
{
    std::string out;
    bool first = true;
    std::int32_t lastRow = 0;
    for (std::size_t i = 0; i < cells.size() && i < texts.size(); ++i) {
        if (cells[i].col < 0)
            continue;
        if (!first)
            out += cells[i].row == lastRow ? '\t' : '\n';
        out += texts[i];
        lastRow = cells[i].row;
        first = false;
    }
    return out;
}

std::string CPacketEditRules::HeaderLine(const std::vector<std::string>& names)
{
    return CDropText::HeaderOf(names) + "\n";
}

std::string CPacketEditRules::PlainText(std::string_view cellText)
{
    std::string text(cellText);
    const std::size_t at = text.find("seq");
    if (at != std::string::npos)
        text.erase(at, 4);
    return text;
}

bool CPacketEditRules::IsPasteRefused(int shape, int clipKind, std::string_view clipText, std::string_view currentLabel)
{
    switch (shape) {
    case kCells:
        return clipKind == kClipNone || !CDropText::CellsFit(clipText, currentLabel);
    case kOneColumn:
    case kColumns:
        return true;
    default:
        return clipKind != kClipRows;
    }
}

} // namespace grid
