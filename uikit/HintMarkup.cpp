#include "uikit/HintMarkup.h"

#include "uikit/GridBitmaps.h"

#include <QBuffer>
#include <QRegularExpression>

namespace uikit {

QPixmap HintBitmap(int id)
{
    switch (id) {
    case 208:
        return GridBitmap(kBitmapBookmark);
    case 211:
        return GridBitmap(kBitmapBookmarkText);
    default:
        return GridBitmap(id);
    }
}

QString TranslateHintMarkup(const QString& markup, const HintBitmapResolver& resolver)
{
    static const QRegularExpression tag(QStringLiteral("<bmp\\s+idres=(\\d+)(\\s+mask)?\\s*>"),
                                        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += markup.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        bool ok = false;
        const int id = m.captured(1).toInt(&ok);
        const QPixmap pixmap = !ok ? QPixmap() : resolver ? resolver(id) : HintBitmap(id);
        if (pixmap.isNull())
            continue;
        QImage image = pixmap.toImage();
        if (m.capturedLength(2) == 0)
            image = image.convertToFormat(QImage::Format_RGB32);   // no mask: the background stays
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        out += QStringLiteral("<img src=\"data:image/png;base64,%1\" width=%2 height=%3>")
                   .arg(QString::fromLatin1(png.toBase64()))
                   .arg(image.width())
                   .arg(image.height());
    }
    out += markup.mid(at);
    if (!out.startsWith(QLatin1String("<qt>")) && out.contains(QLatin1Char('<')))
        out = QStringLiteral("<qt>") + out + QStringLiteral("</qt>");
    return out;
}

} // namespace uikit
