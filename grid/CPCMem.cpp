/*
 * Stores cells in a jagged table of rows that grows when a cell is set, and fills in a caller's
 * cell when one is read. The column counts per row live in a second vector whose length may differ
 * from the table's, so each is range-checked on its own. Storing or deleting a single cell leaves
 * the counts alone. The editing and lookup calls answer 0 for success and 1 for refusal, though
 * some deletions and insertions answer 0 even when nothing was there.
 */
#include "grid/CPCMem.h"

#include "grid/CPCCell.h"
#include "grid/CPCControl.h"

#include <algorithm>

namespace grid {

// True means the position can be indexed, not that a cell is stored there; its pointer may still
// be null.
bool CPCMem::Exists(int col, std::int32_t row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < rows_.size() && col >= 0
        && static_cast<std::size_t>(col) < rows_[static_cast<std::size_t>(row)].size();
}

int CPCMem::GetRowColumnCount(std::int32_t row)
{
    return row >= 0 && static_cast<std::size_t>(row) < counts_.size() ? counts_[static_cast<std::size_t>(row)] : 0;
}

int CPCMem::SetRowColumnCount(int count, std::int32_t row)
{
    if (row < 0 || count < 0)
        return 1;
    // The maximum only grows: lowering a count, deleting rows or emptying the table leaves it as
    // it was.
    maxColumns_ = std::max(maxColumns_, count);
    if (static_cast<std::size_t>(row) >= counts_.size())
        counts_.resize(static_cast<std::size_t>(row) + 1, 0);
    counts_[static_cast<std::size_t>(row)] = count;
    return 0;
}

int CPCMem::InsertRow(std::int32_t row)
{
    // The row must already exist, so this cannot add one after the last.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size())
        return 1;
    rows_.insert(rows_.begin() + row, Row{});
    // The counts may be shorter than the table and must reach the insert position first. With 3
    // counts and row 5, they are padded to 5 and the insertion makes 6.
    if (static_cast<std::size_t>(row) > counts_.size())
        counts_.resize(static_cast<std::size_t>(row), 0);
    counts_.insert(counts_.begin() + row, 0);
    return 0;
}

int CPCMem::AppendColumn(std::int32_t row) { return row < 0 ? 1 : SetRowColumnCount(GetRowColumnCount(row) + 1, row); }

int CPCMem::InsertColumn(int col, std::int32_t row)
{
    if (Exists(col, row)) {
        Row& cells = rows_[static_cast<std::size_t>(row)];
        // The new position is null, an empty place, until a cell is set there.
        cells.insert(cells.begin() + col, nullptr);
        SetRowColumnCount(GetRowColumnCount(row) + 1, row);
    }
    return 0;
}

int CPCMem::DeleteRow(std::int32_t row)
{
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
        rows_.erase(rows_.begin() + row);
    if (row >= 0 && static_cast<std::size_t>(row) < counts_.size())
        counts_.erase(counts_.begin() + row);
    return 0;
}

int CPCMem::DeleteColumn(int col, std::int32_t row)
{
    if (Exists(col, row)) {
        Row& cells = rows_[static_cast<std::size_t>(row)];
        // The last position is emptied but kept, while an earlier one is erased and the cells
        // after it move left. In a row of 3, deleting column 2 leaves 3 positions and deleting
        // column 1 leaves 2.
        if (static_cast<std::size_t>(col) + 1 == cells.size())
            cells[static_cast<std::size_t>(col)].reset();
        else
            cells.erase(cells.begin() + col);
    }
    // The count drops even if no cell position existed, but not below zero.
    if (row >= 0 && static_cast<std::size_t>(row) < counts_.size() && counts_[static_cast<std::size_t>(row)] > 0)
        --counts_[static_cast<std::size_t>(row)];
    return 0;
}

int CPCMem::DeleteCell(int col, std::int32_t row)
{
    if (!Exists(col, row))
        return 1;
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].reset();
    return 0;
}

int CPCMem::Empty()
{
    rows_.clear();
    counts_.clear();
    return 0;
}

int CPCMem::GetCell(int col, std::int32_t row, CPCCell* cell)
{
    if (!Exists(col, row) || !cell)
        return 1;
    const auto& stored = rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    // A null place answers 1 and leaves the caller's cell, with its defaults, untouched.
    if (!stored)
        return 1;
    cell->AddInfoFrom(*stored);
    return 0;
}

int CPCMem::SetCell(int col, std::int32_t row, CPCCell* cell)
{
    if (col < 0 || row < 0 || !cell)
        return 1;
    // Rows and positions up to the target come into being empty; setting column 4 in a new row
    // makes 5 positions, four of them null.
    if (static_cast<std::size_t>(row) >= rows_.size())
        rows_.resize(static_cast<std::size_t>(row) + 1);
    Row& cells = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= cells.size())
        cells.resize(static_cast<std::size_t>(col) + 1);
    auto& stored = cells[static_cast<std::size_t>(col)];
    if (!stored)
        stored = std::make_unique<CPCCell>();
    cell->CopyInfoTo(stored.get());
    return 0;
}

int CPCMem::GetColumnWidth(int col, std::int32_t row)
{
    CPCControl* control = GetControl();
    return control ? control->GetBestCellWidth(col, row) : kDefaultColumnWidth;
}

// Walks left from a stored cell to the nearest one with text, skipping null and textless cells.
// The column is written only on success.
int CPCMem::FindPreviousFilledCell(int* col, std::int32_t row)
{
    if (!col || !Exists(*col, row) || !rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(*col)])
        return 1;
    const Row& cells = rows_[static_cast<std::size_t>(row)];
    for (int c = *col; c >= 0; --c) {
        if (c == *col || !cells[static_cast<std::size_t>(c)])
            continue;
        if (cells[static_cast<std::size_t>(c)]->GetTextLength() > 0) {
            *col = c;
            return 0;
        }
    }
    return 1;
}

} // namespace grid
