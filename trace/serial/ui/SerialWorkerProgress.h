#pragma once
// Runs a long job of a serial trace display (a copy of a large selection,
// a walk over the packets) on a worker while the GUI thread shows a
// window-modal progress dialog with Cancel: work gets a stop flag and
// counts what it has done of total. True when the work ended by itself and
// returned true.
//
// The program may close the window while the dialog's loop turns (a board
// change, a disconnect, a new run, the exit): the window's close path calls
// StopWorkers before the trace goes, which stops and joins every such job
// run for it or a widget inside it. The job then counts as stopped, and the
// dialog, should its parent go with the window, is not touched again.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace serialprogress {

using Work = std::function<bool(const std::atomic<bool>& stop, std::atomic<std::int64_t>& done)>;
bool RunWithProgress(QWidget* parent, const QString& text, std::int64_t total, const Work& work);

// Stops and joins the jobs whose parent is widget or inside it (GUI thread).
void StopWorkers(const QWidget* widget);

} // namespace serialprogress
