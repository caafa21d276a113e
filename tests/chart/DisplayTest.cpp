// The drawing surface's own rules: tool stacks with stock fallbacks, the
// arc and pie guard, point-size conversion and logical fonts.
#include "RecordingDisplay.h"

#include <gtest/gtest.h>

namespace {

TEST(Display, StacksFallBackToStockTools)
{
    RecordingDisplay d;
    bf_Brush red(BF_RGB(255, 0, 0));
    d.SelectBrush(red);
    // The brush made from the colour lies above red on the stack, so one restore uncovers red
    // again.
    d.SelectBrushColor(BF_RGB(0, 0, 255));
    EXPECT_EQ(d.CurrentBrush().Color(), BF_RGB(0, 0, 255));
    d.RestoreBrush();
    EXPECT_EQ(d.CurrentBrush().Color(), BF_RGB(255, 0, 0));
    d.RestoreBrush();
    // Restoring an empty stack changes nothing: the stock white brush stays current and the
    // unsigned depth stays 0 rather than wrapping round.
    d.RestoreBrush();   // more restores than selections
    EXPECT_EQ(d.CurrentBrush().Color(), BF_RGB(255, 255, 255));
    EXPECT_EQ(d.BrushDepth(), 0u);
    d.SelectPenColor(BF_RGB(1, 2, 3));
    EXPECT_EQ(d.CurrentPen().Color(), BF_RGB(1, 2, 3));
    EXPECT_EQ(d.CurrentPen().Width(), 1);
    d.RestorePen();
    EXPECT_EQ(d.CurrentPen().Color(), BF_RGB(0, 0, 0));
    bf_Font f;
    d.SelectFont(f);
    d.RestoreFont();
    EXPECT_EQ(d.CurrentFont(), nullptr);
    // Owned tools left on the stacks go with the display (ASan checks).
    d.SelectPenColor(BF_RGB(9, 9, 9));
    d.SelectBrushColor(BF_RGB(9, 9, 9));
}

TEST(Display, ColoursReturnThePreviousOne)
{
    RecordingDisplay d;
    EXPECT_EQ(d.SetBkColor(BF_RGB(1, 1, 1)), BF_RGB(255, 255, 255));
    EXPECT_EQ(d.SetTextColor(BF_RGB(2, 2, 2)), BF_RGB(0, 0, 0));
    EXPECT_EQ(d.GetBkColor(), BF_RGB(1, 1, 1));
    // Each component is cut to its low byte, red lowest: 0x1FF gives FF, 0x100 gives 00, and 0x12
    // lands in bits 16 to 23.
    EXPECT_EQ(BF_RGB(0x1FF, 0x100, 0x12), 0x1200FFu);
}

TEST(Display, ArcAndPieOfNoAngleDrawNothing)
{
    RecordingDisplay d;
    // Equal start and end points return 1 like a drawn arc, so only the empty list of operations
    // shows that nothing was drawn.
    EXPECT_EQ(d.Arc({0, 0, 10, 10}, {5, 0}, {5, 0}), 1);
    EXPECT_EQ(d.Pie({0, 0, 10, 10}, {5, 0}, {5, 0}), 1);
    EXPECT_TRUE(d.ops.empty());
    EXPECT_EQ(d.Pie({0, 0, 10, 10}, {10, 5}, {5, 0}), 1);
    ASSERT_EQ(d.ops.size(), 1u);
    EXPECT_EQ(d.ops[0].kind, RecordedOp::Pie);
}

TEST(Display, FrameRectCircleAndQueries)
{
    RecordingDisplay d({0, 0, 400, 300});
    d.FrameRect({1, 2, 3, 4});
    ASSERT_EQ(d.ops.size(), 1u);
    // The first corner is repeated as the fifth point to close the outline.
    EXPECT_EQ(d.ops[0].points.size(), 5u);
    EXPECT_EQ(d.ops[0].points[4], (bf_Point{1, 2}));
    d.Circle(10, 10, 3);
    EXPECT_EQ(d.ops[1].rect, (bf_Rect{7, 7, 13, 13}));
    EXPECT_EQ(d.Polygon(nullptr, 0), 1);
    EXPECT_EQ(d.GetDrawingArea(), (bf_Rect{0, 0, 400, 300}));
    EXPECT_EQ(d.DrawBitmap(bf_2DBitmap(), 0, 0), 0);
    EXPECT_EQ(d.GetPixel({1, 1}), BF_RGB(0, 0, 0));
    bf_Rect r{0, 0, 96, 48};
    EXPECT_EQ(d.DeviceToTwips(r), 1);
    // One pixel is 15 twips here: 96 becomes 1440, and 48 becomes 720 with its sign turned.
    EXPECT_EQ(r, (bf_Rect{0, 0, 1440, -720}));
}

TEST(Display, PointsToPixels)
{
    RecordingDisplay d({0, 0, 10, 10}, 96);
    // Sizes come in tenths of a point: 100 is 10 points, and 10 * 96 / 72 = 13.3 gives 13 pixels.
    // Without a display they are only divided by ten.
    EXPECT_EQ(bf_Display::PointsToPixels(100, 100, &d), (bf_Point{13, 13}));
    EXPECT_EQ(bf_Display::PointsToPixels(100, 240, nullptr), (bf_Point{10, 24}));
}

TEST(Display, LogicalFontsAndMetricReaders)
{
    bf_FontSpec spec;
    spec.height = -12;
    spec.width = 4;
    spec.weight = 700;
    spec.pitch = BF_VARIABLE_PITCH;
    spec.family = BF_FF_SWISS;
    spec.style = 1 | 4;
    spec.faceName = std::string(40, 'a');
    bf_FontDesc f = bf_Display::MakeLogFont(spec);
    EXPECT_EQ(f.height, -12);
    // Pitch 2 sits in the low bits and family 0x20 in the high ones.
    EXPECT_EQ(f.pitchAndFamily, 0x22);
    EXPECT_EQ(f.italic, 1);
    EXPECT_EQ(f.underline, 0);
    EXPECT_EQ(f.strikeOut, 1);
    EXPECT_EQ(f.faceName.size(), 31u);
    f = bf_Display::MakeLogFont(spec, 30, 9);
    EXPECT_EQ(f.height, 30);
    EXPECT_EQ(f.width, 9);
    bf_TextMetrics tm;
    // Text metrics code the pitch differently from a font description: the low bit set reads as 2,
    // clear as 1.
    tm.pitchAndFamily = 0x21;
    EXPECT_EQ(bf_Display::Pitch(tm), 2);
    EXPECT_EQ(bf_Display::Family(tm), 0x20);
    tm.pitchAndFamily = 0x30;
    EXPECT_EQ(bf_Display::Pitch(tm), 1);
}

} // namespace
