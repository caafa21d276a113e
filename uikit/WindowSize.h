#pragma once
// The smallest window the program opens: a dialog or a window inside the
// main frame is never a sliver, whatever it holds or a file says.

#include <QSize>

namespace uikit {

inline constexpr int kSmallestWindowWidth = 200;
inline constexpr int kSmallestWindowHeight = 100;

inline QSize SmallestWindow() { return QSize(kSmallestWindowWidth, kSmallestWindowHeight); }

} // namespace uikit
