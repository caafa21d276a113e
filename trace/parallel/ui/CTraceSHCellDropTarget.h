#pragma once
// Drops of a waveform field cell ("TVCT_QUORBIT_TRACE_CELL") on the side
// heading of the trace grid's waveform view: the field moves to the row
// under the point. Over its own row the drag shows no effect.

#include <QObject>

class CTraceGrid;
class QMimeData;
class QPoint;

class CTraceSHCellDropTarget : public QObject {
    Q_OBJECT
public:
    explicit CTraceSHCellDropTarget(CTraceGrid* grid);

    // The effect at a viewport point (0 none, 1 copy); with apply the data
    // is dropped. -1 when the point is not on the side heading.
    int DragAt(const QMimeData* data, const QPoint& point, bool apply);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CTraceGrid* grid_;
};
