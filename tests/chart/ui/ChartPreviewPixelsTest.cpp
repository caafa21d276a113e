// Preview charts of the preview data (three sets: 33, 22, 10, 3, 15;
// 17, 33, 3, 5, 9; 3, 5, 9, 17, 3) read from their pixels, independent of
// the golden images and hashes.
//
// The flat pie: each data set is one slice whose share of the pie is the
// sum of its values over the sum of all sets (83, 67 and 37 of 187), and
// seen from above the slices follow each other counter-clockwise from the
// right, set 1 first. An ellipse keeps the shares of a circle's sectors
// taken at the same parametric angles, so the pixel counts show the shares.
//
// The flat columns: one column a value and set, value by value and within a
// value set by set, all as wide, each as high as its value on one scale.
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"
#include "SceneImage.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

QImage RenderScene(const char* name) { return charttest::RenderSceneImage(name); }

TEST(ChartPreviewPie, EachSetsSliceHasItsShareAndTheyRunCounterClockwiseFromTheRight)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    const QImage image = RenderScene("preview_pie2d");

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

// A strongly coloured pixel (a data set's colour), not the greys, black or
// white of the walls, the grid and the outlines.
bool SetColoured(QRgb c)
{
    const int high = std::max({qRed(c), qGreen(c), qBlue(c)});
    const int low = std::min({qRed(c), qGreen(c), qBlue(c)});
    return high - low > 100;
}

TEST(ChartPreviewColumns, OneColumnAValueAndSetAsHighAsItsValue)
{
    ASSERT_TRUE(bf_QtDisplay::LoadFonts()) << "the DejaVu fonts are missing (package fonts-dejavu-core)";
    const QImage image = RenderScene("preview_column2d");
    const double values[5][3] = {{33, 17, 3}, {22, 33, 5}, {10, 3, 9}, {3, 5, 17}, {15, 9, 3}};

    // The floor: the lowest line with set colours; the columns: the runs of
    // one set colour along a line just above it.
    int floor = -1;
    for (int y = image.height() - 1; y >= 0 && floor < 0; --y)
        for (int x = 0; x < image.width(); ++x)
            if (SetColoured(image.pixel(x, y))) {
                floor = y;
                break;
            }
    ASSERT_GT(floor, 0);
    struct Column {
        int left, right;
        QRgb colour;
    };
    std::vector<Column> columns;
    const int line = floor - 1;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb c = image.pixel(x, line) & 0xFFFFFF;
        if (!SetColoured(c))
            continue;
        if (!columns.empty() && columns.back().right == x - 1 && columns.back().colour == c)
            columns.back().right = x;
        else
            columns.push_back({x, x, c});
    }
    ASSERT_EQ(columns.size(), 15u);

    // Each column's height: its colour up from the line, at its middle.
    std::vector<int> heights;
    for (const Column& c : columns) {
        const int x = (c.left + c.right) / 2;
        int y = line;
        while (y > 0 && (image.pixel(x, y - 1) & 0xFFFFFF) == c.colour)
            --y;
        heights.push_back(line - y + 1);
    }
    const int tallest = *std::max_element(heights.begin(), heights.end());
    ASSERT_GT(tallest, 100);
    const int width = columns[0].right - columns[0].left;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        SCOPED_TRACE(testing::Message() << "value " << k / 3 + 1 << " of set " << k % 3 + 1);
        EXPECT_EQ(columns[k].colour, columns[k % 3].colour) << "a set keeps its colour";
        if (k >= 1 && k < 3)
            EXPECT_NE(columns[k].colour, columns[0].colour);
        EXPECT_NEAR(columns[k].right - columns[k].left, width, 2);
        EXPECT_NEAR(heights[k], tallest * values[k / 3][k % 3] / 33.0, 2.5);
    }
}

} // namespace
