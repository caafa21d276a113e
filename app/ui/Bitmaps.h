#pragma once
// The program's bitmaps by resource id, drawn at run time.

#include <QIcon>
#include <QPixmap>

namespace bitmaps {

inline constexpr unsigned kSplash = 170;       // splash window and about box picture
inline constexpr unsigned kLedOff = 225;       // connection LED, dark green
inline constexpr unsigned kLedOn = 226;        // connection LED, light green
inline constexpr unsigned kLedRed = 228;       // a module's error or trigger, red
inline constexpr unsigned kLedOlive = 229;     // no state, olive
inline constexpr unsigned kLedYellow = 230;    // partly, yellow

inline constexpr unsigned kProgramIcon = 128; // the program's window icon (32 by 32)

// A null pixmap for an unknown id.
QPixmap Load(unsigned id);
// The program's icon at 16, 32 and 48 pixels: every window of the program shows it.
QIcon ProgramIcon();

} // namespace bitmaps
