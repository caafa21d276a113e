#pragma once
// A drop target of an editable kit grid: an event handler on the grid's
// viewport for the drags over one area of it, the cells or the row heading
// (side heading). Over the cells it takes cell data ("QUORBIT_EVENT_CELL"),
// over the row heading row data ("QUORBIT_EVENT_ROW"); the grid's drag hooks
// are asked first and its OnDropText answers or applies the drop. Drops are
// copies only. Drags over the other areas pass on untouched.

#include <QObject>

#include <cstdint>

class QMimeData;
class QPoint;

namespace uikit {

class GridDragCtrl;

class GridDropTarget : public QObject {
    Q_OBJECT
public:
    enum class Area { Cells, SideHeading };

    GridDropTarget(GridDragCtrl* grid, Area area);

    Area TargetArea() const { return area_; }
    // The answer for data at a viewport point: 0 no effect, non-zero copy.
    // With apply the data is dropped. -1 when the point is not in the area.
    int DragAt(const QMimeData* data, const QPoint& point, bool apply);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridDragCtrl* grid_;
    Area area_;
};

} // namespace uikit
