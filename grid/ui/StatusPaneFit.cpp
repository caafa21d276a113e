#include "grid/ui/StatusPaneFit.h"

#include "grid/CPaneFit.h"
#include "uikit/StatusBar.h"

#include <QFontMetrics>

namespace grid {

int FittedPaneWidth(const uikit::StatusBar& bar, const QString& text, int perChar, int extra)
{
    const QFontMetrics metrics(bar.font());
    return FitPaneWidth(metrics.horizontalAdvance(text), static_cast<int>(text.size()), perChar, extra);
}

void FitPaneToText(uikit::StatusBar& bar, int pane, const QString& text, int perChar, int extra)
{
    bar.SetPaneWidth(pane, FittedPaneWidth(bar, text, perChar, extra));
}

} // namespace grid
