#pragma once
// The lamps of the Current Status page (ids 225 to 230: green, red and
// yellow, each dark and bright): a round lamp of 13 by 14 pixels on a
// transparent field.

#include <QPixmap>

namespace logs {

inline constexpr int kLampWidth = 13;
inline constexpr int kLampHeight = 14;

// A null pixmap for an unknown id.
QPixmap LampPixmap(unsigned id);

} // namespace logs
