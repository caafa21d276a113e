#include "uikit/GridDropTarget.h"

#include "grid/CGridDragRules.h"
#include "uikit/ClipboardFormats.h"
#include "uikit/GridDragCtrl.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <optional>
#include <string>

namespace uikit {

GridDropTarget::GridDropTarget(GridDragCtrl* grid, Area area) : QObject(grid), grid_(grid), area_(area) {}

int GridDropTarget::DragAt(const QMimeData* data, const QPoint& point, bool apply)
{
    int col = 0;
    std::int32_t row = 0;
    if (grid_->GetCellFromPoint(point.x(), point.y(), &col, &row) != 0 || row < 0)
        return -1;
    const bool cells = area_ == Area::Cells;
    if (cells ? col < 0 : (col >= 0 || col < -2))
        return -1;
    if (!data)
        return 0;
    // The kit's hooks see side heading cells as column -1.
    const int hookCol = cells ? col : -1;
    const int hook = apply ? grid_->OnDragDrop(data, hookCol, row) : grid_->OnDragOver(data, hookCol, row);
    if (!hook)
        return 0;
    const std::optional<std::string> text = PrivateText(data, cells ? ClipFormat::EventCell : ClipFormat::EventRow);
    // Data in none of the accepted formats has no effect, dropped or not.
    if (!text)
        return 0;
    grid_->GotoCell(cells ? col : 0, row);
    const int answer = grid_->OnDropText(col, row, cells ? grid::CGridDragRules::kDropCells : grid::CGridDragRules::kDropRows, *text,
                                         apply ? 1 : 0);
    return apply ? hook : answer;
}

bool GridDropTarget::HandleDragEvent(QEvent* event, const std::function<int(const QMimeData*)>& enter,
                                     const std::function<int(const QMimeData*, const QPoint&, bool)>& at)
{
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* entering = static_cast<QDragEnterEvent*>(event);
        entering->setDropAction(enter(entering->mimeData()) ? Qt::CopyAction : Qt::IgnoreAction);
        entering->accept();
        return true;
    }
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const int answer = at(drop->mimeData(), drop->position().toPoint(), event->type() == QEvent::Drop);
        if (answer < 0)
            return false;
        if (answer > 0) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        } else {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
        }
        return true;
    }
    default:
        return false;
    }
}

bool GridDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const bool handled = HandleDragEvent(
        event, [this](const QMimeData* data) { return grid_->OnDragEnter(data); },
        [this](const QMimeData* data, const QPoint& point, bool apply) { return DragAt(data, point, apply); });
    return handled || QObject::eventFilter(watched, event);
}

} // namespace uikit
