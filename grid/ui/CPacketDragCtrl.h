#pragma once
// The packet grid of the packet pattern editors, which exchange fields and
// whole packets by drag and drop. It adds the check of dropped text, which
// every editor supplies, and the editor's drop target on the drawing window.
// Editors fill DragSource() (uikit ClipboardFormats) and call StartDrag()
// to drag; CDropText holds the rules of what fits where.

#include "grid/ui/CPacketCtrl.h"

#include <string>

namespace grid {

class CPCCellDropTarget;
class CQbPCMaskedEdit;

class CPacketDragCtrl : public CPacketCtrl {
    Q_OBJECT
public:
    // Masked cells are edited by a CQbPCMaskedEdit (insert and overwrite).
    explicit CPacketDragCtrl(QWidget* parent = nullptr);

    // Dragged text at a cell: kind 1 field data ("QUORBIT_EVENT_CELL"),
    // kind 2 packet data ("QUORBIT_EVENT_ROW", at column 0 of the row).
    // apply 0 asks whether it may be dropped there (the answer is the effect
    // shown while dragging), apply 1 pastes it. Accepts nothing here.
    virtual int OnDropText(int col, std::int32_t row, int kind, const std::string& text, int apply) { return 0; }
    // Never raised; does nothing.
    virtual void ReservedDragNotify(long long a) {}

    // Registers the drop target on the drawing window (enable) or revokes it.
    void EnableDropTarget(bool enable);
    // The registered target, null while drops are off.
    CPCCellDropTarget* DropTargetHandler() const { return dropTarget_; }
    CQbPCMaskedEdit* PacketMaskedEdit() const { return maskedEdit_; }

private:
    CPCCellDropTarget* dropTarget_ = nullptr;
    CQbPCMaskedEdit* maskedEdit_ = nullptr;
};

} // namespace grid
