// The flat previews and the drawing scenes read from their pixels, against
// the data and geometry each scene is built from, written out here by hand;
// independent of the golden images.
//
// The previews (data sets 1 to 3: 33, 22, 10, 3, 15; 17, 33, 3, 5, 9; 3, 5,
// 9, 17, 3, in red, green and blue) plot the five values of a set from the
// plot frame's left edge to its right edge, evenly spaced, and the values
// from 0 at the frame's bottom edge to the largest value at its top edge.
#include "chart/ui/bf_QtDisplay.h"
#include "SceneImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace charttest;

constexpr QRgb kBlack = 0x000000;

QImage Scene(const char* name)
{
    EXPECT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    return RenderSceneImage(name);
}

// The plot frame: the outermost black lines longer than half the image.
Box PlotFrame(const QImage& image)
{
    Box frame;
    for (int y = 0; y < image.height(); ++y)
        if (!RunsOf(RunsAcross(image, y), kBlack, image.width() / 2).empty()) {
            frame.top = std::min(frame.top, y);
            frame.bottom = std::max(frame.bottom, y);
        }
    for (int x = 0; x < image.width(); ++x)
        if (!RunsOf(RunsDown(image, x), kBlack, image.height() / 2).empty()) {
            frame.left = std::min(frame.left, x);
            frame.right = std::max(frame.right, x);
        }
    return frame;
}

// The plot frame around the grey ground, where the data leave the ground's
// edges showing.
Box GreyFrame(const QImage& image)
{
    const Box grey = BoxOf(image, kPlotGrey);
    return grey.Empty() ? grey : Box{grey.left - 1, grey.top - 1, grey.right + 1, grey.bottom + 1};
}

// Where the previews put value number i (0 to 4) and a value v of a scale
// that ends at top.
double ValueX(const Box& frame, double i) { return frame.left + (frame.right - frame.left) * i / 4.0; }
double ValueY(const Box& frame, double v, double top = 33) { return frame.bottom - (frame.bottom - frame.top) * v / top; }
double Linear(int set, double i)
{
    const int k = std::min(3, static_cast<int>(i));
    return kPreview[set][k] + (kPreview[set][k + 1] - kPreview[set][k]) * (i - k);
}

// A sample column of the plot for value position i, kept off the frame.
int SampleX(const Box& frame, double i)
{
    return std::clamp(static_cast<int>(std::lround(ValueX(frame, i))), frame.left + 2, frame.right - 2);
}
double SampleI(const Box& frame, int x) { return 4.0 * (x - frame.left) / (frame.right - frame.left); }

void ExpectAFrame(const Box& frame)
{
    ASSERT_FALSE(frame.Empty());
    ASSERT_GT(frame.Width(), 200);
    ASSERT_GT(frame.Height(), 150);
}

// The areas: each set fills from 0 up to its line, later sets over earlier
// ones; above all of them the plot's grey shows. Along the column of each
// value (and half-way between) every pixel has the colour of the last set
// whose line is above it.
TEST(ChartScenePixels, AreasFillFromZeroUpToTheirLinesLaterSetsInFront)
{
    const QImage image = Scene("preview_area2d");
    const Box frame = PlotFrame(image);
    ExpectAFrame(frame);
    for (int step = 0; step <= 8; ++step) {
        const int x = SampleX(frame, step / 2.0);
        const double i = SampleI(frame, x);
        int wrong = 0;
        for (int y = frame.top + 1; y < frame.bottom; ++y) {
            const double v = 33.0 * (frame.bottom - y) / (frame.bottom - frame.top);
            QRgb expected = kPlotGrey;
            for (int set = 0; set < 3; ++set)
                if (Linear(set, i) >= v)
                    expected = kSetColour[set];
            const QRgb got = At(image, x, y);
            wrong += got != expected && got != kBlack ? 1 : 0;
        }
        EXPECT_LE(wrong, 5) << "column " << x << " (value position " << i << ")";
    }
    for (QRgb c : kSetColour)
        EXPECT_GT(CountOf(image, c), 2000) << std::hex << c;
}

// The lines (and the ribbons, drawn flat as lines): each set's colour passes
// through its value at each value's column and runs straight between them.
class ChartSceneLines : public testing::TestWithParam<const char*> {};

TEST_P(ChartSceneLines, EachSetsLinePassesThroughItsValuesInOrder)
{
    const QImage image = Scene(GetParam());
    const Box frame = GreyFrame(image);
    ExpectAFrame(frame);
    for (int set = 0; set < 3; ++set)
        for (int step = 0; step <= 8; ++step) {
            const int x = SampleX(frame, step / 2.0);
            const double want = ValueY(frame, Linear(set, SampleI(frame, x)));
            double nearest = 1e9;
            for (int y = frame.top; y <= frame.bottom; ++y)
                if (At(image, x, y) == kSetColour[set])
                    nearest = std::min(nearest, std::abs(y - want));
            EXPECT_LE(nearest, 3.0) << "set " << set + 1 << " at column " << x << ", value position " << step / 2.0;
        }
}

INSTANTIATE_TEST_SUITE_P(Flat, ChartSceneLines, testing::Values("preview_line2d", "preview_ribbon2d"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The points: one dot a value and set, centred on the value.
TEST(ChartScenePixels, PointsSitOnTheirValuesOneDotAValue)
{
    const QImage image = Scene("preview_points2d");
    const Box plot = GreyFrame(image);
    ExpectAFrame(plot);
    for (int set = 0; set < 3; ++set) {
        const std::vector<Component> dots = ComponentsOf(image, kSetColour[set], 8);
        EXPECT_EQ(dots.size(), 5u) << "set " << set + 1;
        for (int i = 0; i < 5; ++i) {
            const double x = ValueX(plot, i), y = ValueY(plot, kPreview[set][i]);
            double nearest = 1e9;
            for (const Component& d : dots)
                nearest = std::min(nearest, std::hypot(d.box.CentreX() - x, d.box.CentreY() - y));
            EXPECT_LE(nearest, 3.0) << "set " << set + 1 << ", value " << i + 1;
        }
    }
}

// The bars: one bar a value and set, from the bottom up value by value and
// within a value set by set, all as thick, each as long as its value.
TEST(ChartScenePixels, BarsOneAValueAndSetAsLongAsTheirValues)
{
    const QImage image = Scene("preview_bar2d");
    const Box frame = PlotFrame(image);
    ExpectAFrame(frame);
    std::vector<PixelRun> bars;
    for (const PixelRun& r : RunsDown(image, frame.left + 2, frame.top, frame.bottom))
        if (r.colour == kSetColour[0] || r.colour == kSetColour[1] || r.colour == kSetColour[2])
            bars.insert(bars.begin(), r);   // bottom first
    ASSERT_EQ(bars.size(), 15u);
    for (std::size_t k = 0; k < bars.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "value " << k / 3 + 1 << " of set " << k % 3 + 1);
        EXPECT_EQ(bars[k].colour, kSetColour[k % 3]);
        EXPECT_NEAR(bars[k].Length(), bars[0].Length(), 2);
        const int y = (bars[k].from + bars[k].to) / 2;
        const std::vector<PixelRun> along = RunsOf(RunsAcross(image, y, frame.left + 1, frame.right), bars[k].colour);
        ASSERT_FALSE(along.empty());
        const double end = frame.left + (frame.right - frame.left) * kPreview[k % 3][k / 3] / 33.0;
        EXPECT_NEAR(along.front().to, end, 2.5);
    }
}

// The stacks: one column a value, set 1 at the bottom, set 2 on it, set 3 on
// top, each part as high as its value; the highest stack (22 + 33 + 5 = 60)
// reaches the top of the frame.
TEST(ChartScenePixels, StacksPutTheSetsOnEachOtherInOrderAsHighAsTheirValues)
{
    const QImage image = Scene("preview_stack2d");
    const Box frame = PlotFrame(image);
    ExpectAFrame(frame);
    const std::vector<PixelRun> columns = RunsOf(RunsAcross(image, frame.bottom - 2, frame.left, frame.right), kSetColour[0], 5);
    ASSERT_EQ(columns.size(), 5u);
    const double scale = (frame.bottom - frame.top) / 60.0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(testing::Message() << "value " << i + 1);
        EXPECT_NEAR(columns[i].Length(), columns[0].Length(), 2);
        const int x = (columns[i].from + columns[i].to) / 2;
        const std::vector<PixelRun> down = RunsDown(image, x, frame.top + 1, frame.bottom - 1);
        std::vector<PixelRun> parts;
        for (const PixelRun& r : down)
            if (r.colour != kBlack)
                parts.insert(parts.begin(), r);   // bottom first
        ASSERT_EQ(parts.size(), i == 1 ? 3u : 4u) << "three sets and the grey above";
        double total = 0;
        for (int set = 0; set < 3; ++set) {
            EXPECT_EQ(parts[set].colour, kSetColour[set]) << "set " << set + 1;
            total += kPreview[set][i];
            // Each part's top edge at the running sum.
            EXPECT_NEAR(parts[set].from, ValueY(frame, total, 60), 2.0) << "set " << set + 1;
            EXPECT_NEAR(parts[set].Length(), kPreview[set][i] * scale, 2.5) << "set " << set + 1;
        }
    }
}

// The exploded pie seen from above: the shares as the flat pie's (83, 67
// and 37 of 187) and each slice pushed out along its middle, set 1 from the
// right counter-clockwise.
TEST(ChartScenePixels, ExplodedPieKeepsTheSharesWithEachSliceAlongItsMiddle)
{
    const QImage image = Scene("preview_xpie2d");
    const double shares[3] = {83.0 / 187, 67.0 / 187, 37.0 / 187};
    Box all;
    int counts[3] = {0, 0, 0};
    double sx[3] = {0, 0, 0}, sy[3] = {0, 0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            for (int set = 0; set < 3; ++set)
                if (At(image, x, y) == kSetColour[set]) {
                    ++counts[set];
                    sx[set] += x;
                    sy[set] += y;
                    all.Add(x, y);
                }
    const int pie = counts[0] + counts[1] + counts[2];
    ASSERT_GT(pie, 10000);
    double start = 0;
    for (int set = 0; set < 3; ++set) {
        SCOPED_TRACE(testing::Message() << "set " << set + 1);
        EXPECT_NEAR(double(counts[set]) / pie, shares[set], 0.015);
        // The slice's centre of area lies on its middle (the ellipse's
        // parametric angle, the axes measured from the pie's box).
        const double middle = (start + shares[set] / 2) * 360;
        const double dx = (sx[set] / counts[set] - all.CentreX()) / all.Width();
        const double dy = (all.CentreY() - sy[set] / counts[set]) / all.Height();
        double angle = std::atan2(dy, dx) * 180 / 3.141592653589793;
        if (angle < 0)
            angle += 360;
        EXPECT_NEAR(angle, middle, 12.0);
        start += shares[set];
    }
}

// The pie and arc scene: a pie in the box (20, 40)-(200, 130) from the ray
// through (200, 40) counter-clockwise to the ray through (20, 130), both the
// corners of the box, so half the ellipse on the upper left of its diagonal;
// an arc in (210, 160)-(390, 250) from the top counter-clockwise to the ray
// through the bottom right corner; a filled ellipse (30, 170)-(190, 240) and
// rectangle (230, 40)-(330, 120), all in orange.
TEST(ChartScenePixels, PieArcEllipseAndRectangleHaveTheirShapes)
{
    const QImage image = Scene("piearc");
    constexpr QRgb kOrange = 0xFFC800;
    const std::vector<Component> fills = ComponentsOf(image, kOrange, 100);
    ASSERT_EQ(fills.size(), 3u) << "the pie, the rectangle and the ellipse";
    const double pi = 3.141592653589793;
    for (const Component& c : fills) {
        if (c.box.right < 205 && c.box.bottom < 140) {   // the pie
            EXPECT_NEAR(c.pixels, pi * 90 * 45 / 2, 300);
            EXPECT_NEAR(c.box.left, 21, 2);
            EXPECT_NEAR(c.box.top, 41, 2);
            // On the upper-left side of the diagonal from (20, 130) to (200, 40).
            EXPECT_LT(c.X() + 2 * c.Y(), 110 + 2 * 85);
        } else if (c.box.left > 205) {   // the rectangle
            EXPECT_NEAR(c.box.left, 231, 1);
            EXPECT_NEAR(c.box.right, 329, 1);
            EXPECT_NEAR(c.box.top, 41, 1);
            EXPECT_NEAR(c.box.bottom, 119, 1);
            EXPECT_NEAR(c.pixels, 98 * 78, 50);   // inside the outline
        } else {   // the ellipse
            EXPECT_NEAR(c.box.CentreX(), 110, 1.5);
            EXPECT_NEAR(c.box.CentreY(), 205, 1.5);
            EXPECT_NEAR(c.pixels, pi * 79 * 34, 150);   // inside the outline
        }
    }
    // The arc: black on the left half of its ellipse and the lower right
    // beyond its end, none in the upper right quarter it leaves out.
    int upperRight = 0, left = 0;
    for (int y = 161; y < 250; ++y)
        for (int x = 211; x < 390; ++x) {
            if (At(image, x, y) != kBlack)
                continue;
            upperRight += x > 303 && y < 202 ? 1 : 0;
            left += x < 297 ? 1 : 0;
        }
    EXPECT_EQ(upperRight, 0);
    EXPECT_GT(left, 150);
}

// The box grid: values -25 to 75 on the frame's height, a grid line at each
// multiple of 10 between them; four vertical grid lines evenly spaced; a
// label beside each line.
TEST(ChartScenePixels, BoxGridHasALineAtEachTenAndALabelBesideEach)
{
    const QImage image = Scene("box2d");
    const Box grey = BoxOf(image, kPlotGrey);
    ASSERT_GT(grey.Width(), 200);
    const Box frame{grey.left - 1, grey.top - 1, grey.right + 1, grey.bottom + 1};
    // A column between the vertical lines.
    int x = grey.left + 3;
    while (x < grey.right && At(image, x, grey.top + 3) != kPlotGrey)
        ++x;
    std::vector<int> lines;
    for (const PixelRun& r : RunsDown(image, x, frame.top, frame.bottom))
        if (r.colour == kBlack)
            lines.push_back(r.from);
    ASSERT_EQ(lines.size(), 12u) << "the frame's edges at -25 and 75 and ten lines";
    for (int k = 1; k <= 10; ++k) {
        const double v = -30 + 10 * k;
        EXPECT_NEAR(lines[11 - k], frame.bottom - (frame.bottom - frame.top) * (v + 25) / 100.0, 1.0) << v;
    }
    std::vector<int> columns;
    for (const PixelRun& r : RunsAcross(image, grey.top + 3, frame.left, frame.right))
        if (r.colour == kBlack)
            columns.push_back(r.from);
    ASSERT_EQ(columns.size(), 6u) << "the frame's edges and four lines";
    for (int k = 2; k <= 4; ++k)
        EXPECT_NEAR(columns[k] - columns[k - 1], columns[2] - columns[1], 1) << k;
    // Labels: dark pixels left and right of the frame at each line's height,
    // above and below it at each vertical line.
    auto inkNear = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int xx = x0; xx <= x1; ++xx)
                n += qGray(At(image, xx, y)) < 128 ? 1 : 0;
        return n;
    };
    for (int y : lines) {
        EXPECT_GT(inkNear(frame.left - 30, frame.left - 6, y - 5, y + 5), 8) << "left label at " << y;
        EXPECT_GT(inkNear(frame.right + 6, frame.right + 30, y - 5, y + 5), 8) << "right label at " << y;
    }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_GT(inkNear(columns[k] - 5, columns[k] + 5, frame.top - 20, frame.top - 4), 5) << "top label " << k;
        EXPECT_GT(inkNear(columns[k] - 5, columns[k] + 5, frame.bottom + 4, frame.bottom + 20), 5) << "bottom label " << k;
    }
}

// The labels: "Ab" on a pale yellow ground at 27 anchors (three rotations
// of 0, 90 and -90 degrees, each left, centred and right aligned, anchored at
// the top, middle and bottom). The text is written from a point moved off the
// anchor by the turned text's size: left, centred or right alignment puts the
// ground's left edge at the anchor, half its width or its whole width left of
// it, whatever the rotation; the top, middle and bottom anchors put its top
// edge at the anchor, half its height or its height above it, but for text
// turned clockwise, whose writing point moves down by as much instead (its
// ground hangs below the anchor).
TEST(ChartScenePixels, LabelsStandToTheirAnchorsAsAlignedAndTurned)
{
    const QImage image = Scene("labels");
    const std::vector<Component> grounds = ComponentsOf(image, 0xFFFFC8, 20);
    ASSERT_GE(grounds.size(), 27u);
    const int rotations[3] = {0, 90, -90};
    const double share[3] = {0, 0.5, 1};
    for (int r = 0; r < 3; ++r)
        for (int h = 0; h < 3; ++h)
            for (int v = 0; v < 3; ++v) {
                SCOPED_TRACE(testing::Message() << "rotation " << rotations[r] << ", align " << h << ", anchor " << v);
                const int ax = 25 + r * 133 + h * 42, ay = 50 + v * 95;
                const Component* near = nullptr;
                double best = 1e9;
                for (const Component& g : grounds) {
                    const double dx = std::max({0, g.box.left - ax, ax - g.box.right});
                    const double dy = std::max({0, g.box.top - ay, ay - g.box.bottom});
                    if (std::hypot(dx, dy) < best) {
                        best = std::hypot(dx, dy);
                        near = &g;
                    }
                }
                ASSERT_NE(near, nullptr);
                const Box& b = near->box;
                if (r == 0)
                    EXPECT_GT(b.Width(), b.Height()) << "written across";
                else
                    EXPECT_GT(b.Height(), b.Width()) << "written up or down";
                EXPECT_NEAR(b.left, ax - share[h] * b.Width(), 2.0);
                EXPECT_NEAR(b.top, rotations[r] < 0 ? ay + share[v] * b.Height() : ay - share[v] * b.Height(), 2.0);
            }
}

} // namespace
