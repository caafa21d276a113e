#pragma once
// The program's hint markup in Qt rich text: hints are HTML tables that
// name bitmaps as "<bmp idres=N mask>"; the tooltip shows Qt's rich text,
// so each such tag becomes an inline image of that bitmap (magenta taken as
// transparent with "mask"). Everything else passes through unchanged.

#include <QPixmap>
#include <QString>

#include <functional>

namespace uikit {

// The bitmap of a resource number (null pixmap when unknown).
using HintBitmapResolver = std::function<QPixmap(int id)>;

// Rich text for the markup; an unknown bitmap tag is dropped.
QString TranslateHintMarkup(const QString& markup, const HintBitmapResolver& resolver = {});
// The default resolver: the grid bitmaps, with the trace hint numbers 208
// (bookmark) and 211 (bookmark with text) among them.
QPixmap HintBitmap(int id);

} // namespace uikit
