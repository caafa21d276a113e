#pragma once
// Runs a long job of a serial trace display (a copy of a large selection)
// on a worker while the GUI thread shows a window-modal progress dialog
// with Cancel: work gets a stop flag and counts what it has done of total.
// True when the work ended by itself and returned true.

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

namespace serialprogress {

using Work = std::function<bool(const std::atomic<bool>& stop, std::atomic<std::int64_t>& done)>;
bool RunWithProgress(QWidget* parent, const QString& text, std::int64_t total, const Work& work);

} // namespace serialprogress
