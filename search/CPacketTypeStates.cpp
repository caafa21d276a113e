/*
 * Keeps one check state per grid cell and per column heading, and carries a change between a
 * heading and its column. Reads and writes of single states go through Slot, which maps a position
 * to its storage or to null. ChangeCellState asks grid::CCheckStates for the new state, stores it,
 * then updates either the column's cells or the heading and returns one notice per change. Resize
 * must come first and drops all pictures.
 */
#include "search/CPacketTypeStates.h"

#include "grid/CCheckStates.h"

namespace searchpacket {

void CPacketTypeStates::Resize(int cols, int rows)
{
    cols_ = cols > 0 ? cols : 0;
    rows_ = rows > 0 ? rows : 0;
    cells_.assign(std::size_t(cols_) * std::size_t(rows_), kNone);
    headings_.assign(std::size_t(cols_), kNone);
}

int* CPacketTypeStates::Slot(int col, int row)
{
    return const_cast<int*>(static_cast<const CPacketTypeStates*>(this)->Slot(col, row));
}

const int* CPacketTypeStates::Slot(int col, int row) const
{
    // Any negative row means the heading, not just -1. Cells lie column by column: with 4 rows,
    // column 2, row 1 is element 2 * 4 + 1 = 9.
    if (col < 0 || col >= cols_ || row >= rows_)
        return nullptr;
    if (row < 0)
        return &headings_[std::size_t(col)];
    return &cells_[std::size_t(col) * std::size_t(rows_) + std::size_t(row)];
}

int CPacketTypeStates::GetCellState(int col, int row) const
{
    const int* s = Slot(col, row);
    return s && *s >= 0 && *s <= kDisabled ? *s : 0;
}

bool CPacketTypeStates::HasPicture(int col, int row) const
{
    const int* s = Slot(col, row);
    return s && *s != kNone;
}

void CPacketTypeStates::SetCellState(int col, int row, int state)
{
    int* s = Slot(col, row);
    if (s && *s != kNone && state >= 0 && state <= kDisabled)
        *s = state;
}

void CPacketTypeStates::PutPicture(int col, int row, int state)
{
    if (int* s = Slot(col, row))
        *s = state >= 0 && state <= kDisabled ? state : kNone;
}

int CPacketTypeStates::HeadingFromCells(int col) const
{
    // A column of checked cells gives 2, or 5 if any is 5; one with nothing to count gives 2.
    // Otherwise 2 and 1 give 3, 5 and 1 give 6, 1 and 4 give 1.
    bool all = true, anyOn = false, anyFive = false, counted = false;
    for (int r = 0; r < rows_; ++r) {
        const int s = GetCellState(col, r);
        if (s == 0 || s == kDisabled)
            continue;
        counted = true;
        if (s == 5)
            anyFive = true;
        if (s != 2 && s != 5)
            all = false;
        if (s == 2 || s == 3 || s == 5 || s == 6)
            anyOn = true;
    }
    if (!counted || all)
        return anyFive ? 5 : 2;
    if (!anyOn)
        return 1;
    return anyFive ? 6 : 3;
}

std::vector<CPacketTypeStates::Notice> CPacketTypeStates::ChangeCellState(int col, int row, int action)
{
    std::vector<Notice> out;
    if (!HasPicture(col, row) || action < kCheck || action > kDisable)
        return out;
    bool changed = false;
    const int d = grid::CCheckStates::Apply(GetCellState(col, row), action, &changed);
    if (!changed)
        return out;
    SetCellState(col, row, d);
    out.push_back({col, row, d});
    if (row < 0) {
        for (int r = 0; r < rows_; ++r) {
            const int s = GetCellState(col, r);
            // The picture test is needed because a cell without one reads as 0, like a neutral
            // cell.
            if (!HasPicture(col, r) || s >= kDisabled)
                continue;
            // With d = 5, a cell in state 1 becomes 2 while one in state 4 becomes 5.
            int t = d;
            // A disabled heading disables its cells; otherwise the second
            // family's checked states turn first-family cells checked.
            if (d >= 4 && d < kDisabled && s < 4)
                t = d == 4 ? 1 : 2;
            if (t != s) {
                SetCellState(col, r, t);
                out.push_back({col, r, t});
            }
        }
    } else if (HasPicture(col, -1)) {
        const int h = HeadingFromCells(col);
        if (h != GetCellState(col, -1)) {
            // Set directly rather than through ChangeCellState, so the heading's new state does
            // not spread back over the column.
            SetCellState(col, -1, h);
            out.push_back({col, -1, h});
        }
    }
    return out;
}

} // namespace searchpacket
