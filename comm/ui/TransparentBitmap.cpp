/*
 * Shows a pixmap on a label with its background masked out. SetMark draws a mark through Mark and
 * hands it to SetBitmap, which does the masking and records whether there is a picture; only
 * SetMark writes the identifier.
 */
#include "comm/ui/TransparentBitmap.h"

#include <QBitmap>
#include <QPainter>

CTransparentBitmap::CTransparentBitmap(QWidget* parent) : QLabel(parent)
{
    setFixedSize(16, 16);
}

void CTransparentBitmap::SetBitmap(const QPixmap& bitmap)
{
    QPixmap shown = bitmap;
    if (!bitmap.isNull()) {
        // The top-left pixel's colour is the transparent colour.
        const QImage image = bitmap.toImage();
        shown.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0), Qt::MaskInColor)));
    }
    hasBitmap_ = !bitmap.isNull();
    setPixmap(shown);
}

void CTransparentBitmap::SetMark(int id)
{
    SetBitmap(Mark(id));
    bitmapId_ = id;
}

QPixmap CTransparentBitmap::Mark(int id)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    // Smoothed edges would blend with the background into colours the mask does not match, and
    // leave a fringe round the mark.
    p.setRenderHint(QPainter::Antialiasing, false);
    if (id == kSuccessMark) {
        p.setPen(QPen(QColor(0, 150, 0), 3));
        p.drawLine(3, 8, 6, 12);
        p.drawLine(6, 12, 13, 3);
    } else {
        p.setPen(QPen(QColor(200, 0, 0), 3));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
    }
    p.end();
    return QPixmap::fromImage(image);
}
