#pragma once
// A drop target of an editable kit grid: an event handler on the grid's
// viewport for the drags over one area of it, the cells or the row heading
// (side heading). Over the cells it takes cell data ("QUORBIT_EVENT_CELL"),
// over the row heading row data ("QUORBIT_EVENT_ROW"); the grid's drag hooks
// are asked first and its OnDropText answers or applies the drop. Drops are
// copies only. Drags over the other areas pass on untouched.

#include <QObject>

#include <cstdint>
#include <functional>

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

    // The drag events of a drop target's window, answered for copying only.
    // An entering drag is always taken (so that the moves are asked) with
    // the effect enter gives; a move or a drop gets the effect of at (data,
    // point, dropped): 0 none, above 0 copy, below 0 passes the event on.
    // Whether the event was handled; other events are not.
    static bool HandleDragEvent(QEvent* event, const std::function<int(const QMimeData*)>& enter,
                                const std::function<int(const QMimeData*, const QPoint&, bool)>& at);

private:
    GridDragCtrl* grid_;
    Area area_;
};

} // namespace uikit
