#pragma once
// The drop target of a kit grid's row heading (side heading) area for
// command-list rows ("QUORBIT_CMDLIST_ROW"): an event handler on the grid's
// viewport. Over a row heading the grid's drag hook is asked with column -1
// and the row; when it allows and the data holds command-list rows, their
// text goes to the grid's OnDropText with kind 2 (asking while the drag
// moves, applying on the drop). Rows over a point on no cell of the grid
// have no effect; drags over the cells, and drags of other data, pass on
// to the grid's other targets.

#include <QObject>

class QMimeData;
class QPoint;

namespace uikit {

class GridDragCtrl;

class CSHCellDropTargetExe : public QObject {
    Q_OBJECT
public:
    explicit CSHCellDropTargetExe(GridDragCtrl* grid);

    // The effect at a viewport point: 0 none, non-zero copy; with apply the
    // rows are dropped. -1 when the target does not take the event.
    int DragAt(const QMimeData* data, const QPoint& point, bool apply);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridDragCtrl* grid_;
};

} // namespace uikit
