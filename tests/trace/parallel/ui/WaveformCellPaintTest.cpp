// The waveform cell type paints the shape its drawing flags name: edges
// slant 0 pixels below a width of 13, 2 up to 20 and 4 from 21, and a field
// cell's text shows only when the cell is wider than 20 pixels.

#include "trace/parallel/TraceCellTexts.h"
#include "trace/parallel/ui/CWaveformCellType.h"
#include "uikit/GridCell.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr QRgb kInk = qRgb(255, 0, 0);
constexpr int kLeft = 10, kHeight = 30;
// Levels of a cell from y 0 to 29: high at 29 / 5 - 1, low at 4 * 29 / 5 + 1.
constexpr int kHigh = 4, kLow = 24, kMid = 14;

QImage Paint(std::uint32_t flags, int width, const QString& text)
{
    QImage image(kLeft + width + 10, kHeight + 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    uikit::GridCell cell;
    cell.SetTextColor(QColor(kInk));
    cell.SetBackColor(Qt::white);
    cell.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!text.isEmpty())
        cell.SetText(text);
    cell.SetCellTypeEx(kDrawWaveCell | flags);
    CWaveformCellType type;
    type.OnDraw(&painter, QRect(kLeft, 0, width, kHeight), 5, 3, &cell, false, false);
    painter.end();
    return image;
}

bool Inked(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == kInk;
}

struct WidthCase {
    int width;
    int slant;
    bool text;
};
const WidthCase kWidths[] = {{12, 0, false}, {16, 2, false}, {24, 4, true}};

TEST(WaveformCellPaint, AFallingEdgeSlantsByTheCellWidth)
{
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.width);
        const QImage image = Paint(kDrawFalling, c.width, QString());
        // From the high level at the left edge down to the low level at left + slant ...
        EXPECT_TRUE(Inked(image, kLeft, kHigh));
        EXPECT_TRUE(Inked(image, kLeft + c.slant / 2, kMid));
        EXPECT_TRUE(Inked(image, kLeft + c.slant, kLow));
        // ... vertical only without a slant ...
        EXPECT_EQ(Inked(image, kLeft, kLow - 4), c.slant == 0);
        if (c.slant > 0) {
            EXPECT_FALSE(Inked(image, kLeft + c.slant - 1, kLow));
        }
        // ... then low to the right edge, nothing at the high level there.
        EXPECT_TRUE(Inked(image, kLeft + c.width - 1, kLow));
        EXPECT_FALSE(Inked(image, kLeft + c.width - 1, kHigh));
    }
}

// The bus value itself is written by the grid inside its whole segment
// (TraceWaveformView's tests), never by the cell where it changes.
TEST(WaveformCellPaint, ABusChangeCrossesAndLeavesItsValueToTheGrid)
{
    for (const WidthCase& c : kWidths) {
        SCOPED_TRACE(c.width);
        const QImage image = Paint(kDrawBusChange, c.width, QStringLiteral("AB"));
        // Both levels after the crossing, the crossing within the slant.
        EXPECT_TRUE(Inked(image, kLeft + c.width - 1, kHigh));
        EXPECT_TRUE(Inked(image, kLeft + c.width - 1, kLow));
        EXPECT_TRUE(Inked(image, kLeft + c.slant / 2, kMid));
        EXPECT_TRUE(Inked(image, kLeft + c.slant, kHigh));
        EXPECT_TRUE(Inked(image, kLeft + c.slant, kLow));
        // Between the levels, right of the crossing, nothing inks.
        int text = 0;
        for (int y = kHigh + 2; y <= kLow - 2; ++y)
            for (int x = kLeft + c.slant + 1; x < kLeft + c.width; ++x)
                text += Inked(image, x, y) ? 1 : 0;
        EXPECT_EQ(text, 0) << text << " text pixels";
    }
}

TEST(WaveformCellPaint, SteadyLevelsAreStraightAcrossTheCell)
{
    struct Level {
        std::uint32_t flags;
        bool high, low;
    };
    for (const Level& l : {Level{kDrawHigh, true, false}, Level{kDrawLow, false, true}, Level{kDrawBusSteady, true, true}}) {
        SCOPED_TRACE(l.flags);
        const QImage image = Paint(l.flags, 16, QString());
        for (int x = kLeft; x < kLeft + 16; ++x) {
            EXPECT_EQ(Inked(image, x, kHigh), l.high) << x;
            EXPECT_EQ(Inked(image, x, kLow), l.low) << x;
            EXPECT_FALSE(Inked(image, x, kMid)) << x;
        }
    }
}

} // namespace
