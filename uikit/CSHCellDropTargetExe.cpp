#include "uikit/CSHCellDropTargetExe.h"

#include "grid/CGridDragRules.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridDragCtrl.h"
#include "uikit/GridDropTarget.h"

#include <QEvent>
#include <QMimeData>

namespace uikit {

CSHCellDropTargetExe::CSHCellDropTargetExe(GridDragCtrl* grid) : QObject(grid), grid_(grid) {}

int CSHCellDropTargetExe::DragAt(const QMimeData* data, const QPoint& point, bool apply)
{
    if (!HasClipFormat(data, ClipFormat::CmdListRow))
        return -1;
    int col = 0;
    std::int32_t row = 0;
    if (grid_->GetCellFromPoint(point.x(), point.y(), &col, &row) != 0 || row < 0 || col < -2)
        return 0;    // on no cell
    if (col >= 0)
        return -1;   // the cells: not this target's area
    const int hook = apply ? grid_->OnDragDrop(data, -1, row) : grid_->OnDragOver(data, -1, row);
    if (!hook)
        return 0;
    const std::optional<std::string> text = PrivateText(data, ClipFormat::CmdListRow);
    if (!text)
        return 0;
    const int answer = grid_->OnDropText(col, row, grid::CGridDragRules::kDropRows, *text, apply ? 1 : 0);
    return apply ? hook : answer;
}

bool CSHCellDropTargetExe::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = GridDropTarget::HandleDragEvent(
        event, [this](const QMimeData* data) { return grid_->OnDragEnter(data); },
        [this](const QMimeData* data, const QPoint& point, bool apply) { return DragAt(data, point, apply); });
    return handled || QObject::eventFilter(watched, event);
}

} // namespace uikit
