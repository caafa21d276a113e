#pragma once
// A reference scene of the chart drawing library drawn into a white image of
// 400 x 300 pixels at 96 dots per inch, the size and resolution of the
// committed images, and readers of what such an image shows.
#include "chart/ui/bf_QtDisplay.h"
#include "tools/chartscenes/ChartScenes.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace charttest {

inline QImage RenderSceneImage(const std::string& name)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    bf_QtDisplay display(image);
    EXPECT_TRUE(DrawChartScene(name, display)) << name;
    return image;
}

// The colour of a pixel without its alpha.
inline QRgb At(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

// The preview data: three sets of five values, drawn in red, green and blue.
inline constexpr double kPreview[3][5] = {{33, 22, 10, 3, 15}, {17, 33, 3, 5, 9}, {3, 5, 9, 17, 3}};
inline constexpr QRgb kSetColour[3] = {0xFF0000, 0x00FF00, 0x0000FF};
inline constexpr QRgb kPlotGrey = 0xC0C0C0;

// The smallest rectangle holding every pixel of a colour (empty: right < left).
struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool Empty() const { return right < left; }
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

inline Box BoxOf(const QImage& image, QRgb colour, const Box& within = Box{0, 0, 1 << 20, 1 << 20})
{
    Box box;
    for (int y = std::max(0, within.top); y <= std::min(image.height() - 1, within.bottom); ++y)
        for (int x = std::max(0, within.left); x <= std::min(image.width() - 1, within.right); ++x)
            if (At(image, x, y) == colour)
                box.Add(x, y);
    return box;
}

inline int CountOf(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += At(image, x, y) == colour ? 1 : 0;
    return n;
}

// The runs of one colour along a column of pixels, from the top down.
struct PixelRun {
    int from, to;   // inclusive
    QRgb colour;
    int Length() const { return to - from + 1; }
};

inline std::vector<PixelRun> RunsDown(const QImage& image, int x, int top = 0, int bottom = 1 << 20)
{
    std::vector<PixelRun> runs;
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
        const QRgb c = At(image, x, y);
        if (!runs.empty() && runs.back().colour == c && runs.back().to == y - 1)
            runs.back().to = y;
        else
            runs.push_back({y, y, c});
    }
    return runs;
}

inline std::vector<PixelRun> RunsAcross(const QImage& image, int y, int left = 0, int right = 1 << 20)
{
    std::vector<PixelRun> runs;
    for (int x = std::max(0, left); x <= std::min(right, image.width() - 1); ++x) {
        const QRgb c = At(image, x, y);
        if (!runs.empty() && runs.back().colour == c && runs.back().to == x - 1)
            runs.back().to = x;
        else
            runs.push_back({x, x, c});
    }
    return runs;
}

inline std::vector<PixelRun> RunsOf(std::vector<PixelRun> runs, QRgb colour, int minimum = 1)
{
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [&](const PixelRun& r) { return r.colour != colour || r.Length() < minimum; }),
               runs.end());
    return runs;
}

// The 4-connected areas of one colour, each with its box and pixel count.
struct Component {
    Box box;
    int pixels = 0;
    double sumX = 0, sumY = 0;
    double X() const { return sumX / pixels; }
    double Y() const { return sumY / pixels; }
};

inline std::vector<Component> ComponentsOf(const QImage& image, QRgb colour, int minimum = 1)
{
    std::vector<Component> found;
    std::vector<char> seen(static_cast<std::size_t>(image.width()) * image.height(), 0);
    std::vector<std::pair<int, int>> stack;
    for (int y0 = 0; y0 < image.height(); ++y0)
        for (int x0 = 0; x0 < image.width(); ++x0) {
            if (seen[y0 * image.width() + x0] || At(image, x0, y0) != colour)
                continue;
            Component c;
            stack.push_back({x0, y0});
            seen[y0 * image.width() + x0] = 1;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                c.box.Add(x, y);
                ++c.pixels;
                c.sumX += x;
                c.sumY += y;
                const int next[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
                for (const auto& [nx, ny] : next)
                    if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() &&
                        !seen[ny * image.width() + nx] && At(image, nx, ny) == colour) {
                        seen[ny * image.width() + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            if (c.pixels >= minimum)
                found.push_back(c);
        }
    return found;
}

} // namespace charttest
