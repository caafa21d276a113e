#pragma once
// The check states of the packet-type grid without the grid: one state per
// cell and per column heading (row -1), or none for a cell without a picture
// (it reads as 0). ChangeCellState is the grid's state machine: a heading
// spreads its new state down its column, a cell recomputes its heading.
//   0 neutral, 1 unchecked, 2 checked, 3 partly checked,
//   4, 5, 6 the same in the second family, 7 disabled.

#include <cstdint>
#include <vector>

namespace searchpacket {

class CPacketTypeStates {
public:
    enum : int { kNone = -1, kUnchecked = 1, kChecked = 2, kPartly = 3, kDisabled = 7 };
    enum Action : int { kCheck = 0, kUncheck = 1, kToggle = 2, kSecond = 3, kFirst = 4, kDisable = 5 };

    // A state change made by ChangeCellState (the grid's notification).
    struct Notice {
        int col = 0;
        int row = 0;
        int state = 0;
    };

    // cols x rows cells and cols headings, all without a picture.
    void Resize(int cols, int rows);
    int ColumnCount() const { return cols_; }
    int RowCount() const { return rows_; }

    // The state; 0 outside the grid, without a picture or with an unknown one.
    int GetCellState(int col, int row) const;
    // Replaces the picture of a cell that has one (kNone never).
    void SetCellState(int col, int row, int state);
    // Gives the cell a picture (kNone removes it).
    void PutPicture(int col, int row, int state);
    bool HasPicture(int col, int row) const;

    // The state machine; the changes it made, in order. A state the action
    // does not change ends the operation without any change.
    std::vector<Notice> ChangeCellState(int col, int row, int action);

    // The heading a column's cells give (cells in state 0 or 7 skipped).
    int HeadingFromCells(int col) const;

private:
    int* Slot(int col, int row);
    const int* Slot(int col, int row) const;

    int cols_ = 0;
    int rows_ = 0;
    std::vector<int> cells_;     // col * rows_ + row
    std::vector<int> headings_;
};

} // namespace searchpacket
