// The flat pie of the preview data read from its pixels, independent of the
// golden images: each data set is one slice whose share of the pie is the
// sum of its values over the sum of all sets (33 + 22 + 10 + 3 + 15 = 83,
// 17 + 33 + 3 + 5 + 9 = 67, 3 + 5 + 9 + 17 + 3 = 37 of 187), and seen from
// above the slices follow each other counter-clockwise from the right, set 1
// first. An ellipse keeps the shares of a circle's sectors taken at the
// same parametric angles, so the pixel counts show the shares.
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

QImage RenderPie()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    bf_QtDisplay display(image);
    EXPECT_TRUE(DrawChartScene("preview_pie2d", display));
    return image;
}

TEST(ChartPieShares, EachSetsSliceHasItsShareAndTheyRunCounterClockwiseFromTheRight)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    const QImage image = RenderPie();

    // The pie's area: every pixel that is not the white background; the
    // slices: the colours that cover large parts of it (the outlines are
    // thin lines of another colour).
    std::map<QRgb, int> counts;
    int pie = 0, left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c == 0xFFFFFF)
                continue;
            ++pie;
            ++counts[c];
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    ASSERT_GT(pie, 10000);
    std::vector<std::pair<int, QRgb>> slices;
    for (const auto& [colour, n] : counts)
        if (n > pie / 20)
            slices.push_back({n, colour});
    ASSERT_EQ(slices.size(), 3u) << "one colour a set";
    std::sort(slices.rbegin(), slices.rend());

    const double shares[3] = {83.0 / 187, 67.0 / 187, 37.0 / 187};
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(double(slices[k].first) / pie, shares[k], 0.015) << "set " << k + 1;

    // Half-way out along each slice's middle angle lies that slice's colour:
    // set 1 from 0 to 83/187 of the turn, set 2 to 150/187, set 3 to the end.
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    ASSERT_GT(b, 20.0) << "a pie, not a line";
    double start = 0;
    for (int k = 0; k < 3; ++k) {
        const double middle = (start + shares[k] / 2) * 2 * 3.141592653589793;
        const int x = static_cast<int>(std::lround(cx + 0.5 * a * std::cos(middle)));
        const int y = static_cast<int>(std::lround(cy - 0.5 * b * std::sin(middle)));
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, slices[k].second) << "set " << k + 1 << " at " << x << "," << y;
        start += shares[k];
    }
}

} // namespace
