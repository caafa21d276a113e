#pragma once
// Tiling an MDI area's windows one way: horizontally (each as wide as the
// area, one under the other) or vertically (side by side). Minimised and
// hidden windows stay as they are.

class QMdiArea;

namespace dialogs {

void TileSubWindows(QMdiArea* area, bool horizontally);

} // namespace dialogs
