#pragma once
// Bridges between the packet grid core and Qt: colours, and the system's
// number locale and palette for the core's records.

#include "grid/CSystemColors.h"

#include <QColor>

namespace grid {

inline QColor ToQColor(PCColor color) { return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }
inline PCColor FromQColor(const QColor& color) { return PCRgb(color.red(), color.green(), color.blue()); }

// Fills the current number locale from QLocale::system() and the current
// system colours from the application palette.
void ApplySystemSettings();

} // namespace grid
