#include "panes/busdevices/ui/DeviceTreeIcons.h"

#include <QPainter>
#include <QPixmap>

#include <array>

namespace busdev {

namespace {

struct Look {
    const char* glyph;
    QRgb colour;
};
// By image number: the bus, a multi-function device, slots, display,
// multimedia, bridges, ports, storage, IEEE 1394, input, pen, modems,
// processors and host bridges, game ports, USB; the rest a plain card.
constexpr std::array<Look, kTreeImageCount> kLooks{{
    {"", 0x808080}, {"B", 0x0000A8}, {"M", 0x008000}, {"", 0x808080}, {"S", 0x806000}, {"D", 0x0060C0},
    {"A", 0xA000A0}, {"=", 0x008080}, {"", 0x808080}, {"P", 0x606000}, {"H", 0x804000}, {"", 0x808080},
    {"F", 0xC04000}, {"K", 0x404040}, {"o", 0x404080}, {"~", 0x006040}, {"C", 0xA00000}, {"G", 0x600060},
    {"U", 0x0040A0}, {"", 0x808080},
}};

QIcon Draw(const Look& look) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(look.colour).darker(150));
    p.setBrush(QColor(look.colour));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 11), 2, 2);
    if (*look.glyph) {
        QFont font = p.font();
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(1, 2, 14, 12), Qt::AlignCenter, QString::fromLatin1(look.glyph));
    }
    return QIcon(pixmap);
}

} // namespace

QIcon DeviceTreeIcon(int image) {
    static std::array<QIcon, kTreeImageCount> icons;
    if (image < 0 || image >= kTreeImageCount) image = 0;
    if (icons[static_cast<std::size_t>(image)].isNull()) icons[static_cast<std::size_t>(image)] = Draw(kLooks[static_cast<std::size_t>(image)]);
    return icons[static_cast<std::size_t>(image)];
}

} // namespace busdev
