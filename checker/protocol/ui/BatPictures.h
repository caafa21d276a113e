#pragma once
// The protocol checker's pictures, drawn at run time by number: the lamps
// 225 (dark green), 226 (green), 228 (red), 229 (olive) and 230 (yellow),
// 13 by 13 pixels, and the PCI Express arrow pairs 414-429, 26 by 13: a
// downward arrow for the first link direction beside an upward one for the
// second, each in its colour.

#include <QColor>
#include <QPixmap>

namespace pchk {

inline constexpr int kLampSize = 13;
inline constexpr int kArrowPairWidth = 26;

// The lamp's colour (an unknown number: olive).
QColor LampColor(unsigned bitmapId);
QPixmap LampPicture(unsigned bitmapId);
// The colours of an arrow pair, first and second direction.
void ArrowColors(unsigned bitmapId, QColor* first, QColor* second);
QPixmap ArrowPairPicture(unsigned bitmapId);
// The picture of a cell's state pair on the bus (PCI Express: arrows).
QPixmap StatePairPicture(bool pciExpress, int state0, int state1);

} // namespace pchk
