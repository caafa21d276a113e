#pragma once
// The packet details pane's header page style sheet, made from the pane's
// font: the point size (rounded from the font's pixel height and the
// screen's vertical resolution) sizes the body and the headings, the face
// names their family. No widgets.

#include <string>

namespace serialdetails {

// The point size of a font of heightPixels pixels (its sign ignored) on a
// screen of dpiY pixels an inch (below 1 counts as 96).
int StyleSheetPointSize(int heightPixels, int dpiY);
// The style sheet lines, each ended by "\r\n".
std::string BuildStyleSheet(int pointSize, const std::string& face);

} // namespace serialdetails
