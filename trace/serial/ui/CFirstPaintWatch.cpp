/*
 * Filters the widget's events until the first paint, then starts a zero timer whose callback runs
 * afterPaint and deletes the watch.
 */
#include "trace/serial/ui/CFirstPaintWatch.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QTimer>
#include <QWidget>

CFirstPaintWatch* CFirstPaintWatch::Watch(QWidget* widget, std::function<void()> afterPaint)
{
    return new CFirstPaintWatch(widget, std::move(afterPaint));
}

CFirstPaintWatch::CFirstPaintWatch(QWidget* widget, std::function<void()> afterPaint)
    : QObject(widget), afterPaint_(std::move(afterPaint))
{
    widget->installEventFilter(this);
    // A scroll area paints in its viewport, whose events go there and not to the area, so both are
    // filtered; painted_ keeps the function to one call.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        area->viewport()->installEventFilter(this);
}

bool CFirstPaintWatch::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // (queued: the paint this event begins ends first)
        QTimer::singleShot(0, this, [this] {
            if (afterPaint_)
                afterPaint_();
            deleteLater();
        });
    }
    return false;
}
