#pragma once
// The small bitmaps of the grids, drawn at run time by number: bookmark
// 22011 (14x14), bookmark with text 22013 (19x14) and the marker flags
// 22014 to 22018 (14x11), the link time line's marker tabs (11x14, a
// letter on the marker's colour: halt H 22001, trigger T 22003, X 22005,
// Y 22007, Z 22009), and the packet editors' row images (16x14): a
// TLP 361, a DLLP 362, a PLP 363, a link event 366 and any other packet
// 369. They are painted on magenta, which the returned pixmaps carry as
// their transparent colour, and marker line colours.

#include <QColor>
#include <QPixmap>

namespace uikit {

enum : int {
    kBitmapBookmark = 22011, kBitmapBookmarkText = 22013,
    kBitmapMarker0 = 22014, kBitmapMarker1 = 22015, kBitmapMarker4 = 22016, kBitmapMarker2 = 22017, kBitmapMarker3 = 22018,
    kBitmapPacketTlp = 361, kBitmapPacketDllp = 362, kBitmapPacketPlp = 363, kBitmapPacketLink = 366,
    kBitmapPacketOther = 369,
    kBitmapLineHalt = 22001, kBitmapLineTrigger = 22003, kBitmapLineX = 22005, kBitmapLineY = 22007,
    kBitmapLineZ = 22009,
};

// The bitmap as painted, magenta background included.
QImage GridBitmapImage(int id);
// The same with magenta made transparent; a null pixmap for unknown ids.
QPixmap GridBitmap(int id);
// The bitmap number of marker 0 to 4.
int GridMarkerBitmapId(int marker);
// The time line's tab of marker 0 to 4 (halt, trigger, Z, Y, X).
int LineMarkerBitmapId(int marker);
// Line colour of marker 0 to 4.
QColor GridMarkerColor(int marker);

} // namespace uikit
