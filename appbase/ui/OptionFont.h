#pragma once
// The Qt font of an option page's font.

#include "appbase/FrameServices.h"

#include <QFont>

namespace appbase {

inline QFont ToQFont(const FontInfo& font)
{
    QFont f(QString::fromStdString(font.face), font.pointSize > 0 ? font.pointSize : 10);
    f.setWeight(font.weight >= 600 ? QFont::Bold : QFont::Normal);
    f.setItalic(font.italic);
    f.setFixedPitch(font.fixedPitch);
    if (font.fixedPitch)
        f.setStyleHint(QFont::TypeWriter);
    return f;
}

} // namespace appbase
