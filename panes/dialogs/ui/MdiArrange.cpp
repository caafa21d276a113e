/*
 * Gives each visible, non-minimised window an equal strip of the area's viewport, in the order of
 * subWindowList.
 */
#include "panes/dialogs/ui/MdiArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <vector>

namespace dialogs {

void TileSubWindows(QMdiArea* area, bool horizontally) {
    if (!area) return;
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized()) windows.push_back(w);
    if (windows.empty()) return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[static_cast<std::size_t>(i)];
        if (w->isMaximized()) w->showNormal();
        if (horizontally) {
            // Both edges come from the same formula, so strips meet without gaps and the last ends
            // at the border: height 100 for three windows gives edges 0, 33, 66 and 100.
            const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
            w->setGeometry(0, top, r.width(), bottom - top);
        } else {
            const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, r.height());
        }
    }
}

} // namespace dialogs
