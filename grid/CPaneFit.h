#pragma once
// The width rule of a status bar pane sized to a text.

namespace grid {

// textWidth: the text's width in pixels in the status bar font; chars: its
// number of characters. The width is textWidth + extra + perChar times the
// average character width (rounded); an empty text gives just extra.
int FitPaneWidth(int textWidth, int chars, int perChar, int extra);

} // namespace grid
