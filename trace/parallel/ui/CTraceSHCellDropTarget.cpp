#include "trace/parallel/ui/CTraceSHCellDropTarget.h"

#include "trace/parallel/ui/CTraceGrid.h"
#include "uikit/ClipboardFormats.h"

#include <QDropEvent>

CTraceSHCellDropTarget::CTraceSHCellDropTarget(CTraceGrid* grid) : grid_(grid) {}

int CTraceSHCellDropTarget::DragAt(const QMimeData* data, const QPoint& point, bool apply)
{
    int col = 0;
    std::int32_t row = 0;
    if (grid_->GetCellFromPoint(point.x(), point.y(), &col, &row) != 0 || row < 0 || col >= 0 || col < -2)
        return -1;
    const int hook = apply ? grid_->OnDragDrop(data, col, row) : grid_->OnDragOver(data, col, row);
    if (!hook || !data)
        return 0;
    const std::optional<std::string> text = uikit::PrivateText(data, uikit::ClipFormat::TraceCell);
    if (!text)
        return 0;
    const int column = grid_->GetCurrentCol() < 0 ? 0 : grid_->GetCurrentCol();
    grid_->GotoCell(column, row);
    return grid_->DropFieldText(1, *text, !apply) ? 1 : 0;
}

bool CTraceSHCellDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // An entering or moving drag is asked; a drop applies.
        auto* e = static_cast<QDropEvent*>(event);
        const int answer = DragAt(e->mimeData(), e->position().toPoint(), event->type() == QEvent::Drop);
        if (answer < 0)
            return false;
        if (answer > 0) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
