/*
 * Answers the grid's requests for cells from a vector of row texts and stores edited texts back
 * into it. GetCell derives type, colour and style from the stored cell on each call, so a cell
 * disabled meanwhile looks so at its next read. SetCell takes the given text, or the one armed by
 * OverrideNextText. Both return 1 for a cell outside the data.
 */
#include "exerciser/commandlist/ui/CCommandListSource.h"

#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

using namespace cmdlist;

bool CCommandListSource::IsHexColumn(int col) {
    return col == kColStart || col == kColEnd || col == kColBurst || col == kColValue || col == kColSlave;
}

int CCommandListSource::GetCell(int col, std::int32_t row, uikit::GridCell* cell) {
    if (row == -1 && col >= 0) {
        cell->SetText(QString::fromLatin1(ColumnHeading(bus_, col)));
        return 0;
    }
    // Tested before the number column, so the corner (-1, -1) and rows past the end get 1.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return 1;
    if (col == -1) {
        cell->SetText(QString::number(row + 1));
        return 0;
    }
    if (col < 0 || col >= ColumnCount(bus_)) return 1;
    const CommandListCell& c = rows_[static_cast<std::size_t>(row)][col];
    cell->SetText(QString::fromStdString(c.text));
    std::uint32_t style = c.disabled ? kDisabledStyle : 0;
    if (IsHexColumn(col)) {
        cell->SetCellType(hexType_);
        cell->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        QString label;
        for (const std::string& choice : c.choices) label += QString::fromStdString(choice) + QLatin1Char('\n');
        cell->SetCellType(uikit::GridCtrl::kTypeDropList);
        cell->SetLabelText(label);
        style |= kDropListStyle;
    }
    cell->SetCellTypeEx(style);
    cell->SetReadOnly(c.readOnly);
    cell->SetTextColor(c.disabled ? QColor(192, 192, 192) : text_);
    return 0;
}

int CCommandListSource::SetCell(int col, std::int32_t row, const uikit::GridCell& cell) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || col < 0 || col >= ColumnCount(bus_)) return 1;
    if (!cell.IsPropertySet(uikit::GridCell::kText)) return 0;
    std::string text = cell.GetText().toStdString();
    if (override_.armed && override_.col == col && override_.row == row) text = override_.text;
    // The first text stored into any cell disarms the override, so one armed for another cell
    // can't surface in a later edit.
    override_.armed = false;
    rows_[static_cast<std::size_t>(row)][col].text = text;
    return 0;
}
