// The arrow glyphs of the kit grid's arrow cell type (and of the packet
// grid's arrow cells, which draw the same glyphs): the direction arrows of
// the serial trace have heads, up right of the centre (0x4000) and down
// left of it (0x8000), and the type shows no text.
#include "uikit/GridArrowType.h"
#include "uikit/GridCell.h"
#include "uikit/GridCtrl.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The dark pixels of a row of the image between two columns.
int Dark(const QImage& image, int y, int x0, int x1)
{
    int n = 0;
    for (int x = x0; x <= x1; ++x)
        n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

QImage Glyph(std::uint32_t style)
{
    QImage image(31, 31, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    uikit::DrawArrowGlyph(&p, QPoint(15, 15), style);
    return image;
}

TEST(GridArrowType, VerticalArrowsHaveTheirHeadAtTheEndTheyPointTo)
{
    struct Case {
        std::uint32_t style;
        int shaft;      // the shaft's column
        int headRow;    // a row inside the head, next to the tip
        int tailRow;    // a row of the shaft's other end
    };
    const Case cases[] = {
        {0x4000, 18, 12, 18},   // up, right of the centre
        {0x8000, 12, 18, 12},   // down, left of the centre
        {0x1000, 15, 12, 18},   // up on the centre
        {0x2000, 15, 18, 12},   // down on the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const QImage image = Glyph(c.style);
        // The head is wider than the shaft; the tail is the shaft alone.
        EXPECT_GE(Dark(image, c.headRow, c.shaft - 3, c.shaft + 3), 3);
        EXPECT_EQ(Dark(image, c.tailRow, c.shaft - 3, c.shaft + 3), 1);
        // Nothing on the other side of the centre.
        const int other = c.shaft > 15 ? 9 : c.shaft < 15 ? 21 : -1;
        if (other >= 0)
            for (int y = 0; y < image.height(); ++y)
                EXPECT_EQ(Dark(image, y, other - 1, other + 1), 0) << y;
    }
    // Both arrows at once.
    const QImage both = Glyph(0x10000);
    EXPECT_GE(Dark(both, 12, 15, 21), 3);
    EXPECT_GE(Dark(both, 18, 9, 15), 3);
}

TEST(GridArrowType, IsTheGridsTypeFourAndDrawsNoText)
{
    uikit::GridCtrl grid;
    auto* type = dynamic_cast<uikit::GridArrowType*>(grid.GetCellType(uikit::GridCtrl::kTypeArrow));
    ASSERT_NE(type, nullptr);
    EXPECT_FALSE(type->CanEdit());
    uikit::GridCell cell;
    cell.SetText(QStringLiteral("1"));
    cell.SetTextColor(Qt::black);
    cell.SetBackColor(Qt::white);
    cell.SetCellTypeEx(0x44000);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        type->OnDraw(&p, QRect(0, 0, 40, 20), 1, 0, &cell, false, false);
    }
    // The glyph stands right of the centre (x 23): no "1" at the left margin.
    int left = 0, right = 0;
    for (int y = 0; y < 20; ++y) {
        left += Dark(image, y, 0, 15);
        right += Dark(image, y, 20, 26);
    }
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 8);
}

} // namespace
