/*
 * Paints the grids' small images in code and hands them out by number. GridBitmapImage finds what
 * a number stands for by trying the line marker tabs first, then the bookmarks, packet boxes and
 * marker flags, and draws on a magenta ground. GridBitmap turns that ground transparent and caches
 * the pixmap, so each known number is painted once for it. The marker functions supply the numbers
 * and colours that both marker shapes are built from.
 */
#include "uikit/GridBitmaps.h"

#include <QHash>
#include <QPainter>

namespace uikit {

namespace {
const QColor kMagenta(255, 0, 255);
}

// Markers 0 and 1 share a colour, so the images need a letter or a dot count to tell them apart.
// Other values get black.
QColor GridMarkerColor(int marker)
{
    switch (marker) {
    case 0:
    case 1: return QColor(168, 0, 0);
    case 2: return QColor(0, 168, 168);
    case 3: return QColor(168, 0, 168);
    case 4: return QColor(0, 168, 0);
    default: return QColor(0, 0, 0);
    }
}

int GridMarkerBitmapId(int marker)
{
    // The numbers do not rise with the marker (marker 4 has 22016, marker 2 has 22017), so a table
    // is needed instead of adding to the first. 0 matches no image.
    static const int ids[5] = {kBitmapMarker0, kBitmapMarker1, kBitmapMarker2, kBitmapMarker3, kBitmapMarker4};
    return marker >= 0 && marker < 5 ? ids[marker] : 0;
}

int LineMarkerBitmapId(int marker)
{
    static const int ids[5] = {kBitmapLineHalt, kBitmapLineTrigger, kBitmapLineZ, kBitmapLineY, kBitmapLineX};
    return marker >= 0 && marker < 5 ? ids[marker] : 0;
}

QImage GridBitmapImage(int id)
{
    for (int m = 0; m < 5; ++m)
        if (LineMarkerBitmapId(m) == id) {
            // A tab in the marker's colour with its letter in white.
            QImage image(11, 14, QImage::Format_RGB32);
            // A new QImage has undefined pixels, so the fill must come before any drawing.
            image.fill(kMagenta);
            QPainter p(&image);
            const QColor color = GridMarkerColor(m);
            p.setPen(color.darker(150));
            p.setBrush(color);
            p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(5, 13), QPoint(0, 10)}));
            p.setPen(QColor(255, 255, 255));
            // Indexed by marker, so its order must match the table in LineMarkerBitmapId: index 2
            // is Z there and here.
            static const char letters[] = "HTZYX";
            switch (letters[m]) {
            case 'H': p.drawLine(3, 2, 3, 8); p.drawLine(7, 2, 7, 8); p.drawLine(3, 5, 7, 5); break;
            case 'T': p.drawLine(2, 2, 8, 2); p.drawLine(5, 2, 5, 8); break;
            case 'Z': p.drawLine(2, 2, 8, 2); p.drawLine(8, 2, 2, 8); p.drawLine(2, 8, 8, 8); break;
            case 'Y': p.drawLine(2, 2, 5, 5); p.drawLine(8, 2, 5, 5); p.drawLine(5, 5, 5, 8); break;
            default: p.drawLine(2, 2, 8, 8); p.drawLine(8, 2, 2, 8); break;
            }
            return image;
        }
    int marker = -1;
    for (int m = 0; m < 5; ++m)
        if (GridMarkerBitmapId(m) == id)
            marker = m;
    // Stays null when no branch below matches, which is how an unknown number is reported.
    QImage image;
    if (id == kBitmapBookmark || id == kBitmapBookmarkText) {
        image = QImage(id == kBitmapBookmark ? 14 : 19, 14, QImage::Format_RGB32);
        image.fill(kMagenta);
        QPainter p(&image);
        // A blue ribbon with a notch; the text form adds three lines beside it.
        const QPolygon ribbon({QPoint(2, 1), QPoint(11, 1), QPoint(11, 12), QPoint(7, 9), QPoint(2, 12)});
        p.setPen(QColor(0, 0, 128));
        p.setBrush(QColor(64, 96, 224));
        p.drawPolygon(ribbon);
        if (id == kBitmapBookmarkText) {
            p.setPen(QColor(0, 0, 0));
            // Lines at y 3, 6 and 9, from x 13 on, clear of the ribbon that ends at x 11; this is
            // why the text form is 19 wide.
            for (int y = 3; y <= 9; y += 3)
                p.drawLine(13, y, 17, y);
        }
    } else if (id == kBitmapPacketTlp || id == kBitmapPacketDllp || id == kBitmapPacketPlp || id == kBitmapPacketLink ||
               id == kBitmapPacketOther) {
        image = QImage(16, 14, QImage::Format_RGB32);
        image.fill(kMagenta);
        QPainter p(&image);
        // A packet: a box in the kind's colour with as many bars as the
        // kind has layers (TLP three, DLLP two, PLP one); link events and
        // other packets a hollow box.
        const QColor color = id == kBitmapPacketTlp    ? QColor(0, 96, 192)
                             : id == kBitmapPacketDllp ? QColor(0, 144, 64)
                             : id == kBitmapPacketPlp  ? QColor(192, 96, 0)
                             : id == kBitmapPacketLink ? QColor(160, 0, 160)
                                                       : QColor(96, 96, 96);
        // The count also picks the fill: with 0 bars the box is white and only its outline carries
        // the colour.
        const int bars = id == kBitmapPacketTlp ? 3 : id == kBitmapPacketDllp ? 2 : id == kBitmapPacketPlp ? 1 : 0;
        p.setPen(color.darker(150));
        p.setBrush(bars > 0 ? color : QColor(255, 255, 255));
        p.drawRect(1, 1, 13, 11);
        p.setPen(QColor(255, 255, 255));
        // Bars sit 3 pixels apart: a TLP gets y 3, 6 and 9, a DLLP 3 and 6, all within the box's
        // outline at y 1 and 12.
        for (int i = 0; i < bars; ++i)
            p.drawLine(3, 3 + 3 * i, 12, 3 + 3 * i);
    } else if (marker >= 0) {
        image = QImage(14, 11, QImage::Format_RGB32);
        image.fill(kMagenta);
        QPainter p(&image);
        // A flag in the marker's colour pointing right, with the marker's
        // letter stroke: the shape is the same for all, the colour tells them apart.
        const QColor color = GridMarkerColor(marker);
        p.setPen(color.darker(150));
        p.setBrush(color);
        p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(8, 1), QPoint(12, 5), QPoint(8, 9), QPoint(1, 9)}));
        p.setPen(QColor(255, 255, 255));
        // Draws marker + 1 dots in a row: marker 0 has one at x 3, marker 4 has five from x 3 to
        // 7.
        for (int i = 0; i <= marker; ++i)
            p.drawPoint(3 + i, 5);
    }
    return image;
}

QPixmap GridBitmap(int id)
{
    static QHash<int, QPixmap> cache;
    auto it = cache.find(id);
    if (it != cache.end())
        return *it;
    const QImage image = GridBitmapImage(id);
    // Returned without an entry in the cache, so an unknown number is looked up again on each
    // call.
    if (image.isNull())
        return QPixmap();
    // The painted format has no alpha channel; this one has, and starts every pixel opaque.
    QImage clear = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < clear.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(clear.scanLine(y));
        // The mask leaves alpha out of the comparison. Only exact magenta is cleared, so the
        // images must be painted without antialiasing, whose blended edges would remain as a pink
        // fringe. Colours close to it, such as marker 3's (168, 0, 168), are kept.
        for (int x = 0; x < clear.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (kMagenta.rgb() & 0xFFFFFF))
                line[x] = 0;
    }
    const QPixmap pixmap = QPixmap::fromImage(clear);
    cache.insert(id, pixmap);
    return pixmap;
}

} // namespace uikit
