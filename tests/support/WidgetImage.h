#pragma once
// A widget's picture for a test that reads its pixels: rendered into an
// image of the widget's own size in logical pixels (device pixel ratio 1),
// so that a pixel's position does not depend on the screen's scale.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace qbtest {

// The widget's area (the whole widget when empty), its top left at 0,0.
inline QImage WidgetImage(QWidget& widget, QRect area = {})
{
    if (area.isEmpty()) area = widget.rect();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(area));
    return image;
}

} // namespace qbtest
