// Hint markup in Qt rich text: "<bmp idres=N mask>" becomes an inline image
// of that bitmap; the rest passes through.

#include "uikit/HintMarkup.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

namespace {

TEST(HintMarkup, BitmapTagsBecomeInlineImages)
{
    int asked = 0;
    const auto resolver = [&](int id) {
        asked = id;
        QPixmap p(5, 3);
        p.fill(Qt::red);
        return p;
    };
    const QString out = uikit::TranslateHintMarkup(
        "<table align=center valign=middle><tr><td><bmp idres=211 mask></td><td>retry seen</td></tr></table>",
        resolver);
    EXPECT_EQ(asked, 211);
    EXPECT_FALSE(out.contains("<bmp"));
    EXPECT_TRUE(out.contains("<img src=\"data:image/png;base64,"));
    EXPECT_TRUE(out.contains("width=5 height=3"));
    EXPECT_TRUE(out.contains("<td>retry seen</td></tr></table>"));
    EXPECT_TRUE(out.startsWith("<qt>"));
}

TEST(HintMarkup, UnknownBitmapsAreDroppedPlainTextStays)
{
    EXPECT_EQ(uikit::TranslateHintMarkup("NO DATA"), "NO DATA");
    const QString out = uikit::TranslateHintMarkup("<td><bmp idres=99999 mask>x</td>");
    EXPECT_EQ(out, "<qt><td>x</td></qt>");
    EXPECT_FALSE(uikit::HintBitmap(211).isNull());
    EXPECT_FALSE(uikit::HintBitmap(208).isNull());
}

} // namespace
