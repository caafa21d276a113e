#include "grid/ui/CPCCellDropTarget.h"

#include "grid/CDropText.h"
#include "grid/ui/CPacketDragCtrl.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridDropTarget.h"

#include <QMimeData>

#include <optional>
#include <string>

namespace grid {

CPCCellDropTarget::CPCCellDropTarget(CPacketDragCtrl* ctrl) : QObject(ctrl), ctrl_(ctrl) {}

int CPCCellDropTarget::DragAt(const QMimeData* data, const QPoint& point, bool apply)
{
    int col = 0;
    std::int32_t row = 0;
    if (!data || ctrl_->CellFromPointShort(point.x(), point.y(), &col, &row, nullptr) != 0)
        return 0;
    const int hook = apply ? ctrl_->OnDropOnCell(data, col, row) : ctrl_->OnDragOverCell(data, col, row);
    if (!hook)
        return 0;
    const int kind = CDropText::KindOf(uikit::HasClipFormat(data, uikit::ClipFormat::EventCell),
                                       uikit::HasClipFormat(data, uikit::ClipFormat::EventRow));
    if (kind == CDropText::kNone)
        return 0;
    const std::optional<std::string> text =
        uikit::PrivateText(data, kind == CDropText::kCells ? uikit::ClipFormat::EventCell : uikit::ClipFormat::EventRow);
    // A block too large to read is no data at all.
    if (!text)
        return 0;
    // The move goes through the grid's checks; a refused move leaves the
    // current cell where it was, and the editor still judges the text.
    ctrl_->MoveToCell(kind == CDropText::kCells ? col : 0, row);
    const int answer = ctrl_->OnDropText(col, row, kind, *text, apply ? 1 : 0);
    return apply ? hook : answer;
}

bool CPCCellDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = uikit::GridDropTarget::HandleDragEvent(
        event, [this](const QMimeData* data) { return ctrl_->OnDragEnterGrid(data); },
        [this](const QMimeData* data, const QPoint& point, bool apply) { return DragAt(data, point, apply) ? 1 : 0; });
    return handled || QObject::eventFilter(watched, event);
}

} // namespace grid
