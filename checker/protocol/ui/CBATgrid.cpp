/*
 * Keeps two maps beside the grid's cells, one from cell to check record and one from cell to state
 * image, and draws the pictures from the latter. User input ends in SetCellState, which applies an
 * action per direction, updates rows and heading, and reports through checkNotify. The grid does
 * not touch the document: the view stores the changes it is told about. Records are held by
 * pointer and must outlive their use here, until ClearChecks or a new SetCheckCell drops them.
 */
#include "checker/protocol/ui/CBATgrid.h"

#include "checker/protocol/BatCheckStates.h"
#include "checker/protocol/BatCheckTree.h"
#include "checker/protocol/ui/BatPictures.h"
#include "model/ProtocolRuleRecord.h"

#include <QLabel>

#include <vector>

namespace pchk {

CBATgrid::CBATgrid(bool pciExpress, QWidget* parent) : uikit::GridCtrl(parent), pciExpress_(pciExpress)
{
    SetSH_NumberCols(0);
    SetTH_NumberRows(1);
    UseHints(true);
}

void CBATgrid::ClearChecks()
{
    nodes_.clear();
    images_.clear();
}

void CBATgrid::SetCheckCell(int col, std::int32_t row, const ProtocolRuleRecord* node)
{
    if (!node) return;
    // From here on the cell counts as a check: OnCanMove lets the cursor in and SetCellState
    // accepts it.
    nodes_[{col, row}] = node;
    QuickSetText(col, row, QString::fromLatin1(node->name ? node->name : ""));
    // Disabled in both directions (the second counts on PCI Express only).
    SetCellImage(col, row, 1, pciExpress_ ? 1 : 0);
}

const ProtocolRuleRecord* CBATgrid::Node(int col, std::int32_t row) const
{
    const auto it = nodes_.find({col, row});
    return it == nodes_.end() ? nullptr : it->second;
}

int CBATgrid::GetCellState(int col, std::int32_t row, int direction) const
{
    const auto it = images_.find({col, row});
    // A cell without an image reads as state 0, the same value the unused second direction has
    // outside PCI Express.
    return it == images_.end() ? 0 : ImageState(it->second, direction);
}

void CBATgrid::SetCellImage(int col, std::int32_t row, int state0, int state1)
{
    // Both states go into one number, state0 + 8 * state1: states 1 and 1 give 9, while 1 and 0
    // give 1.
    images_[{col, row}] = CellImage(state0, state1);
    uikit::GridCell cell;
    // The cell is read, given its picture and written back, so that its text and colours are kept.
    GetCell(col, row, &cell);
    cell.SetBitmap(StatePairPicture(pciExpress_, state0, state1));
    SetCell(col, row, cell);
    RedrawCell(col, row);
}

void CBATgrid::Changed(int col, std::int32_t row)
{
    emit checkNotify(col, row, kFlagCellChanged, CellImage(GetCellState(col, row, 0), GetCellState(col, row, 1)));
}

void CBATgrid::RecomputeHeading(int col)
{
    // A column without a group in its heading, as in a grid filled with rows alone, has nothing to
    // compute.
    if (!Node(col, -1)) return;
    int heading[2] = {0, 0};
    for (int d = 0; d < (pciExpress_ ? 2 : 1); ++d) {
        std::vector<int> rows;
        for (const auto& [key, image] : images_)
            if (key.first == col && key.second >= 0) rows.push_back(ImageState(image, d));
        heading[d] = HeadingState(rows);
    }
    SetCellImage(col, -1, heading[0], heading[1]);
}

bool CBATgrid::SetCellState(int col, std::int32_t row, int action0, int action1, bool notify)
{
    if (!Node(col, row)) return false;
    const int actions[2] = {action0, action1};
    bool changed = false;
    for (int d = 0; d < (pciExpress_ ? 2 : 1); ++d) {
        const int action = actions[d];
        if (action == kActionKeep || action == kActionKeepToo) continue;
        // Read afresh for each direction, because the pass for direction 0 may already have
        // changed the cell. Old values would undo that change when both states are written
        // together.
        int states[2] = {GetCellState(col, row, 0), GetCellState(col, row, 1)};
        const int next = ApplyCheckAction(states[d], action);
        if (next == states[d]) continue;
        changed = true;
        if (row >= 0) {
            states[d] = next;
            SetCellImage(col, row, states[0], states[1]);
            Changed(col, row);
            RecomputeHeading(col);
        } else {
            // The group's new state spreads to every row of its column, each
            // row keeping its other direction.
            std::vector<std::int32_t> rows;
            for (const auto& [key, image] : images_)
                if (key.first == col && key.second >= 0) rows.push_back(key.second);
            for (std::int32_t r : rows) {
                int rs[2] = {GetCellState(col, r, 0), GetCellState(col, r, 1)};
                // State 0 means the row has no state in this direction, so the group's action must
                // not give it one.
                if (rs[d] == 0) continue;
                const int spread = SpreadHeadingState(next, rs[d]);
                if (spread == rs[d]) continue;
                rs[d] = spread;
                SetCellImage(col, r, rs[0], rs[1]);
                Changed(col, r);
            }
            // The heading is computed from the rows after the spread instead of taking the new
            // state directly, so it shows what the rows really hold.
            RecomputeHeading(col);
        }
    }
    // Sent once after both directions, even if no state changed. Cell changes have been reported
    // by then, so the receiver can treat this as the end of the action.
    if (notify) emit checkNotify(col, row, kFlagActionDone, 0);
    return changed;
}

int CBATgrid::OnCanMove(int, std::int32_t, int newCol, std::int32_t newRow)
{
    // The cursor may enter only cells that carry a record, which keeps it out of the empty cells
    // below a short column.
    return Node(newCol, newRow) ? 1 : 0;
}

void CBATgrid::OnCellChange(int, int newCol, std::int32_t, std::int32_t newRow)
{
    // details_ is a QPointer, so it also reads as null once the label has been destroyed.
    if (!details_) return;
    const ProtocolRuleRecord* node = Node(newCol, newRow);
    details_->setText(node ? QString::fromLatin1(FullDescription(*node).c_str()) : QString());
}

void CBATgrid::OnKeyDown(int* key, int)
{
    if (!key || *key != Qt::Key_Space) return;
    SetCellState(GetCurrentCol(), GetCurrentRow(), kActionToggle, kActionKeep, true);
    *key = 0;
}

void CBATgrid::DoubleClick(int col, std::int32_t row, const QRect& rect, const QPoint& point)
{
    // The horizontal offset inside the cell decides which directions are acted on, hence the
    // cell's left edge is subtracted.
    const auto [a0, a1] = DoubleClickActions(pciExpress_, point.x() - rect.left());
    SetCellState(col, row, a0, a1, true);
}

void CBATgrid::OnDClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int)
{
    DoubleClick(col, row, rect, point);
}

void CBATgrid::OnTH_DClicked(int col, std::int32_t row, const QRect& rect, const QPoint& point, int)
{
    DoubleClick(col, row, rect, point);
}

void CBATgrid::OnRClicked(int, std::int32_t, int updn, const QRect&, const QPoint& point, int)
{
    if (updn) return;   // on the release
    emit contextMenuAt(viewport()->mapToGlobal(point));
}

int CBATgrid::OnHint(int col, std::int32_t row, int, QString* text)
{
    const ProtocolRuleRecord* node = Node(col, row);
    if (!node || !text) return 0;
    *text = QString::fromLatin1(FullDescription(*node).c_str());
    // An empty description counts as no hint, although the text has been overwritten by then.
    return text->isEmpty() ? 0 : 1;
}

int CBATgrid::OnTH_Hint(int col, std::int32_t row, int section, QString* text)
{
    return OnHint(col, row, section, text);
}

} // namespace pchk
