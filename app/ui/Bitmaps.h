#pragma once
// The program's bitmaps by resource id, drawn at run time.

#include <QPixmap>

namespace bitmaps {

inline constexpr unsigned kSplash = 170;       // splash window and about box picture
inline constexpr unsigned kLedOff = 225;       // connection LED, dark green
inline constexpr unsigned kLedOn = 226;        // connection LED, light green

// A null pixmap for an unknown id.
QPixmap Load(unsigned id);

} // namespace bitmaps
