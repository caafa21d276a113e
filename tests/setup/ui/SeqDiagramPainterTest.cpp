// The state diagram painter on an image: a selected transition's label is
// drawn on the highlight fill in white, so it stays readable.

#include "setup/ui/CQtSeqDiagramPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

TEST(SeqDiagramPainter, AHighlightedLabelIsWhiteOnTheHighlightFill)
{
    const QColor highlight(0, 120, 215);
    QImage image(240, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        CQtSeqDiagramPainter painter(p, highlight);
        const SeqRect box{0, 0, 240, 40};
        painter.FillRect(box, ISeqDiagramPainter::Fill::Highlight);
        painter.Text("If (Event_1) Goto 2", box, 0, ISeqDiagramPainter::Ink::Highlighted);
    }
    int light = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++light;
        }
    EXPECT_GT(light, 20);   // the text's strokes
    // Nothing but the fill, the white strokes and their smoothed edges
    // (blends of the two, never darker than the fill).
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_GE(image.pixelColor(x, y).blue(), highlight.blue() - 2) << x << "," << y;
}

} // namespace
