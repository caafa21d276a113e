#pragma once
// Sizes a status bar pane to a text: the text's width in the status bar's
// font, plus extra pixels, plus perChar average character widths. The
// pane's text is not set.

#include <QString>

namespace uikit {
class StatusBar;
}

namespace grid {

void FitPaneToText(uikit::StatusBar& bar, int pane, const QString& text, int perChar, int extra);
// The width that rule gives for the text in the bar's font.
int FittedPaneWidth(const uikit::StatusBar& bar, const QString& text, int perChar, int extra);

} // namespace grid
