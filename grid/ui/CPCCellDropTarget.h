#pragma once
// The drop target of a packet editor: an event handler on the packet grid's
// drawing window. An entering drag is answered by the grid's OnDragEnterGrid;
// over a cell the grid's OnDragOverCell is asked first, and when it allows,
// cell data ("QUORBIT_EVENT_CELL") makes that cell current and row data
// ("QUORBIT_EVENT_ROW") column 0 of its row, and the editor's OnDropText
// answers (apply 0) or takes the drop (apply 1, after OnDropOnCell allowed).
// Drops are copies only; data in neither format has no effect.

#include <QObject>

#include <cstdint>

class QMimeData;
class QPoint;

namespace grid {

class CPacketDragCtrl;

class CPCCellDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CPCCellDropTarget(CPacketDragCtrl* ctrl);

    // The answer for data at a point of the drawing window: 0 no effect,
    // nonzero copy. With apply the data is dropped.
    int DragAt(const QMimeData* data, const QPoint& point, bool apply);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPacketDragCtrl* ctrl_;
};

} // namespace grid
