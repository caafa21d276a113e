/*
 * Turns mouse and key input into a list of cell blocks and answers which cells, rows or columns
 * they select. Input handlers start a block or extend the current one; both then order its edges
 * and notify the control. Queries look for the one block that decides and return its state, so a
 * later deselected block can cut a hole into an earlier one. Cell enumeration applies the same
 * query to each candidate within the joint bounds, and block enumeration has a cursor of its own.
 */
#include "grid/CPCMultiSelect.h"

#include "grid/CPCControl.h"
#include "grid/CPCGridInfo.h"

#include <algorithm>

namespace grid {

// Start and end keep the direction of the selection, while the edges are sorted for the tests.
// Start column 5 and end column 2 give left 2 and right 5. It must run after any change to start
// or end, or the queries see old edges.
void CPCMultiSelect::Order(Block* b)
{
    b->left = std::min(b->startCol, b->endCol);
    b->right = std::max(b->startCol, b->endCol);
    b->top = std::min(b->startRow, b->endRow);
    b->bottom = std::max(b->startRow, b->endRow);
}

// Needs a valid current block. The control takes the right edge before the left.
void CPCMultiSelect::Notify()
{
    const Block& b = blocks_[current_];
    control_->OnSelectionChanged(b.right, b.top, b.left, b.bottom, GetBlockCount());
}

// Must run before the blocks are cleared, since the area to repaint is computed from them.
void CPCMultiSelect::HintBounds()
{
    int left = 0, right = 0;
    std::int32_t top = 0, bottom = 0;
    if (GetSelectionBounds(&left, &top, &right, &bottom) == 0)
        control_->RefreshRange(left, top, right, bottom);
}

// The mode survives, and the anchor keeps its old value but is not reported until a block is
// started again.
void CPCMultiSelect::ClearAll()
{
    blocks_.clear();
    current_ = -1;
    started_ = false;
    enumActive_ = false;
    blockCursor_ = 0;
    lastCol_ = -1;
    lastRow_ = -1;
}

void CPCMultiSelect::StartBlock(int col, std::int32_t row)
{
    anchorCol_ = col;
    anchorRow_ = row;
    started_ = true;
    Block b;
    b.startCol = b.endCol = col;
    b.startRow = b.endRow = row;
    // In whole-row mode the block spans the row, but the anchor remains the cell that was given.
    if (mode_ & kWholeRows) {
        b.startCol = 0;
        b.endCol = control_->GetRowColumnCount(row);
    }
    Order(&b);
    blocks_.push_back(b);
    current_ = GetBlockCount() - 1;
    newBlock_ = true;
    Notify();
}

// Moves only the end of the current block; its start row stays, so the block can flip to the other
// side of it. Answers 1 when no block has been started.
int CPCMultiSelect::ExtendBlock(int col, std::int32_t row)
{
    if (!started_ || current_ < 0)
        return 1;
    Block& b = blocks_[current_];
    // A copy, because the block is changed in place and the repaint needs its former edges.
    const Block old = b;
    b.endCol = col;
    b.endRow = row;
    if (mode_ & kWholeRows) {
        b.startCol = 0;
        b.endCol = control_->GetColumnCount();
    }
    Order(&b);
    // Extending makes the block a selecting one, even if it had been toggled off.
    b.state = 1;
    newBlock_ = false;
    Notify();
    // Repaint what changed: the rows between the two end rows and the
    // columns between the two end columns, across both ranges.
    const int left = std::min(old.left, b.left), right = std::max(old.right, b.right);
    const std::int32_t top = std::min(old.top, b.top), bottom = std::max(old.bottom, b.bottom);
    // If the end row goes from 5 to 8, rows 5 to 8 are repainted across both column ranges; the
    // second call does the same for the end columns.
    control_->RefreshRange(left, std::min(old.endRow, b.endRow), right, std::max(old.endRow, b.endRow));
    control_->RefreshRange(std::min(old.endCol, b.endCol), top, std::max(old.endCol, b.endCol), bottom);
    return 0;
}

void CPCMultiSelect::SelectByLeftButton(int col, std::int32_t row, int keyFlags)
{
    lastCol_ = col;
    lastRow_ = row;
    bool started = false;
    // Control wins over Shift and keeps the earlier blocks. Shift alone stretches the current
    // block to the last field of the clicked row, whatever column was hit.
    if (keyFlags & kControl) {
        StartBlock(col, row);
        started = true;
    } else if ((keyFlags & kShift) && started_) {
        ExtendBlock(std::max(0, control_->GetRowColumnCount(row) - 1), row);
    } else {
        HintBounds();
        ClearAll();
        // Clearing reset the last clicked cell, so it is recorded again.
        lastCol_ = col;
        lastRow_ = row;
        StartBlock(col, row);
        started = true;
    }
    // A click on the first field takes the whole row.
    if (started && col == 0)
        ExtendBlock(std::max(0, control_->GetRowColumnCount(row) - 1), row);
}

int CPCMultiSelect::SelectByRightButton(int col, std::int32_t row, int) { return IsSelected(col, row); }

// A move to the cell last clicked is ignored, as the click has already handled it. Without Control
// or a usable Shift, the old selection is repainted and replaced.
void CPCMultiSelect::SelectByKey(int col, std::int32_t row, int keyFlags)
{
    if (col == lastCol_ && row == lastRow_)
        return;
    if ((keyFlags & kShift) && started_) {
        ExtendBlock(control_->GetColumnCount(), row);
        return;
    }
    if (!(keyFlags & kControl)) {
        HintBounds();
        ClearAll();
    }
    StartBlock(col, row);
}

void CPCMultiSelect::SelectByMouseMove(int col, std::int32_t row, int)
{
    if (col == lastCol_ && row == lastRow_)
        return;
    // Without a started block the extension is refused, so plain mouse movement selects nothing.
    ExtendBlock(col, row);
}

// Flips a block that covers exactly this cell, if there is one; otherwise it adds a block with the
// opposite of the cell's present state.
void CPCMultiSelect::ToggleCell(int col, std::int32_t row)
{
    for (Block& b : blocks_) {
        if (b.left == col && b.right == col && b.top == row && b.bottom == row) {
            b.state = b.state ? 0 : 1;
            control_->RefreshRange(col, row, col, row);
            return;
        }
    }
    // Read before the new block is added, since that block would take part in the answer.
    const int state = IsSelected(col, row);
    StartBlock(col, row);
    blocks_[current_].state = state ? 0 : 1;
    control_->RefreshRange(col, row, col, row);
}

int CPCMultiSelect::GetAnchorCell(int* col, std::int32_t* row) const
{
    if (!started_)
        return 1;
    *col = anchorCol_;
    *row = anchorRow_;
    return 0;
}

int CPCMultiSelect::GetCurrentBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom) const
{
    if (!started_ || current_ < 0)
        return 1;
    const Block& b = blocks_[current_];
    *left = b.left;
    *top = b.top;
    *right = b.right;
    *bottom = b.bottom;
    return 0;
}

// Deselected blocks count too, so the bounds may be wider than the cells actually selected. The
// outputs are untouched when there are no blocks.
int CPCMultiSelect::GetSelectionBounds(int* left, std::int32_t* top, int* right, std::int32_t* bottom) const
{
    if (blocks_.empty())
        return 1;
    *left = blocks_[0].left;
    *top = blocks_[0].top;
    *right = blocks_[0].right;
    *bottom = blocks_[0].bottom;
    for (const Block& b : blocks_) {
        *left = std::min(*left, b.left);
        *top = std::min(*top, b.top);
        *right = std::max(*right, b.right);
        *bottom = std::max(*bottom, b.bottom);
    }
    return 0;
}

// Scans from the newest block back, or from the oldest with kFirstDecides, and stops at the first
// match. If block 0 selects a cell and block 1 deselects it, the result is 1, or 0 with
// kFirstDecides.
template <typename Holds>
int CPCMultiSelect::Deciding(Holds holds) const
{
    const int n = GetBlockCount();
    if (mode_ & kFirstDecides) {
        for (int i = 0; i < n; ++i)
            if (holds(blocks_[i]))
                return i;
    } else {
        for (int i = n - 1; i >= 0; --i)
            if (holds(blocks_[i]))
                return i;
    }
    return -1;
}

int CPCMultiSelect::IsSelected(int col, std::int32_t row, int* blockIndex) const
{
    const int i = Deciding([&](const Block& b) { return b.Holds(col, row); });
    if (blockIndex)
        *blockIndex = i;
    // Zero means either that no block holds the cell or that the deciding one is deselected; the
    // block index tells them apart, being -1 in the first case.
    return i < 0 ? 0 : blocks_[i].state;
}

int CPCMultiSelect::IsColumnSelected(int col) const
{
    // Whole rows do not differ by column, so every column gets the answer for column 1.
    if (mode_ & kWholeRows)
        col = 1;
    const int i = Deciding([&](const Block& b) { return col >= b.left && col <= b.right; });
    return i < 0 ? 0 : blocks_[i].state;
}

// One block touching the row is enough, whatever columns it covers.
int CPCMultiSelect::IsRowSelected(std::int32_t row) const
{
    const int i = Deciding([&](const Block& b) { return row >= b.top && row <= b.bottom; });
    return i < 0 ? 0 : blocks_[i].state;
}

int CPCMultiSelect::EnumFirstSelected(int* col, std::int32_t* row)
{
    // With no blocks, the current cell stands in for the selection and is the only result.
    if (blocks_.empty()) {
        *col = info_->currentCol;
        *row = info_->currentRow;
        enumActive_ = false;
        return info_->currentRow < 0 ? 1 : 0;
    }
    GetSelectionBounds(&enumLeft_, &enumTop_, &enumRight_, &enumBottom_);
    // The current cell widens the range searched, but is returned only if a block selects it.
    if (info_->currentRow >= 0) {
        enumLeft_ = std::min(enumLeft_, info_->currentCol);
        enumRight_ = std::max(enumRight_, info_->currentCol);
        enumTop_ = std::min(enumTop_, info_->currentRow);
        enumBottom_ = std::max(enumBottom_, info_->currentRow);
    }
    enumCol_ = enumLeft_;
    enumRow_ = enumTop_;
    enumActive_ = true;
    return EnumNextSelected(col, row);
}

int CPCMultiSelect::EnumNextSelected(int* col, std::int32_t* row)
{
    if (!enumActive_)
        return 1;
    // With the mode exactly kWholeRows only the leftmost column is tested, giving one cell per
    // row.
    const int right = mode_ == kWholeRows ? enumLeft_ : enumRight_;
    while (enumRow_ <= enumBottom_) {
        while (enumCol_ <= right) {
            // The column advances before the test, so the next call resumes behind the cell
            // returned.
            const int c = enumCol_++;
            if (IsSelected(c, enumRow_)) {
                *col = c;
                *row = enumRow_;
                return 0;
            }
        }
        enumCol_ = enumLeft_;
        ++enumRow_;
    }
    enumActive_ = false;
    return 1;
}

int CPCMultiSelect::EnumFirstBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom)
{
    blockCursor_ = 0;
    return EnumNextBlock(left, top, right, bottom);
}

// Yields blocks in the order they were added, deselected ones included; their state is not passed
// on.
int CPCMultiSelect::EnumNextBlock(int* left, std::int32_t* top, int* right, std::int32_t* bottom)
{
    if (blockCursor_ >= GetBlockCount())
        return 1;
    const Block& b = blocks_[blockCursor_++];
    *left = b.left;
    *top = b.top;
    *right = b.right;
    *bottom = b.bottom;
    return 0;
}

} // namespace grid
