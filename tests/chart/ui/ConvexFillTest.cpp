// The direct fill of convex facets against the raster painter's own
// aliased fill of the same polygon, pixel for pixel.
#include "chart/ui/bf_ConvexFill.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 160, kHeight = 120;

// Both fills of one polygon in rows first .. last onto a blank image; the
// count of pixels that differ.
int Differ(const bf_Point* p, int n, int first, int last)
{
    QImage direct(kWidth, kHeight, QImage::Format_RGB32), painted(kWidth, kHeight, QImage::Format_RGB32);
    direct.fill(Qt::white);
    painted.fill(Qt::white);
    bf_ConvexFill(direct.bits(), direct.bytesPerLine(), p, n, qRgb(10, 200, 30), first, last);
    {
        QPainter painter(&painted);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(10, 200, 30));
        painter.setClipRect(QRect(0, first, kWidth, last - first + 1));
        QPoint corners[4];
        for (int i = 0; i < n; ++i)
            corners[i] = QPoint(p[i].x, p[i].y);
        painter.drawConvexPolygon(corners, n);
    }
    int differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differ += direct.pixel(x, y) != painted.pixel(x, y);
    return differ;
}

std::string Text(const bf_Point* p, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "(" + std::to_string(p[i].x) + "," + std::to_string(p[i].y) + ")";
    return s;
}

TEST(ConvexFill, FitsOnlyCornersOnTheImage)
{
    const bf_Point inside[3] = {{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}};
    EXPECT_TRUE(bf_ConvexFillFits(inside, 3, kWidth, kHeight));
    for (const bf_Point out : {bf_Point{-1, 5}, bf_Point{5, -1}, bf_Point{kWidth, 5}, bf_Point{5, kHeight}}) {
        const bf_Point p[3] = {{10, 10}, out, {20, 30}};
        EXPECT_FALSE(bf_ConvexFillFits(p, 3, kWidth, kHeight)) << out.x << "," << out.y;
    }
    const bf_Point five[5] = {{1, 1}, {5, 1}, {6, 4}, {3, 6}, {1, 4}};
    EXPECT_FALSE(bf_ConvexFillFits(five, 5, kWidth, kHeight));
    EXPECT_FALSE(bf_ConvexFillFits(five, 2, kWidth, kHeight));
}

TEST(ConvexFill, ConvexMeansTurningOneWay)
{
    struct Case {
        std::vector<bf_Point> p;
        bool convex;
    };
    const Case cases[] = {
        {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true},
        {{{0, 10}, {10, 10}, {10, 0}, {0, 0}}, true},     // the other way round
        {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},    // crossed
        {{{0, 0}, {10, 0}, {4, 3}, {0, 10}}, false},      // a dent
        {{{0, 0}, {5, 0}, {10, 0}, {5, 8}}, true},        // a straight corner
        {{{0, 0}, {5, 5}, {10, 10}}, true},               // no area
        {{{3, 1}, {9, 4}, {1, 7}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bf_IsConvex(c.p.data(), static_cast<int>(c.p.size())), c.convex) << Text(c.p.data(), c.p.size());
}

// Hand-made cases where the rule shows: edges through pixel centres and
// corners, slopes of a half, a third and their opposites, a one-row and a
// one-column sliver, level and upright edges, a triangle of no area and
// polygons on the image's last pixels.
TEST(ConvexFill, EdgeCasesFillAsThePainterDoes)
{
    const std::vector<std::vector<bf_Point>> cases = {
        {{10, 10}, {30, 10}, {30, 20}, {10, 20}},
        {{10, 10}, {30, 20}, {10, 30}},
        {{10, 10}, {40, 13}, {37, 43}, {7, 40}},
        {{50, 5}, {51, 5}, {51, 100}, {50, 100}},
        {{5, 50}, {120, 50}, {120, 51}, {5, 51}},
        {{20, 20}, {21, 23}, {22, 26}},
        {{0, 0}, {kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight - 1}},
        {{kWidth - 1, 0}, {kWidth - 1, kHeight - 1}, {0, kHeight / 2}},
        {{30, 40}, {90, 70}, {60, 100}, {0, 70}},
        {{30, 40}, {33, 41}, {36, 90}, {33, 89}},
        {{70, 3}, {140, 4}, {141, 6}, {71, 5}},
        {{12, 100}, {15, 10}, {18, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Differ(c.data(), static_cast<int>(c.size()), 0, kHeight - 1), 0) << Text(c.data(), c.size());
        std::vector<bf_Point> turned(c.rbegin(), c.rend());
        EXPECT_EQ(Differ(turned.data(), static_cast<int>(turned.size()), 0, kHeight - 1), 0)
            << "reversed " << Text(turned.data(), turned.size());
    }
}

// Thousands of random triangles, parallelograms (the faces of blocks in
// any view) and convex quads, from slivers to the whole image, each in all
// its rows and in a random run of them.
TEST(ConvexFill, RandomPolygonsFillAsThePainterDoes)
{
    std::mt19937 random(5656);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto clampX = [](int x) { return std::clamp(x, 0, kWidth - 1); };
    auto clampY = [](int y) { return std::clamp(y, 0, kHeight - 1); };
    int tried = 0, bad = 0;
    while (tried < 3000) {
        bf_Point p[4];
        int n = 4;
        switch (tried % 3) {
        case 0:
            n = 3;
            for (int i = 0; i < 3; ++i)
                p[i] = {any(0, kWidth - 1), any(0, kHeight - 1)};
            break;
        case 1: {
            const int scale = any(0, 3) == 0 ? 4 : 60;
            const int cx = any(0, kWidth - 1), cy = any(0, kHeight - 1), ux = any(-scale, scale),
                      uy = any(-scale, scale), vx = any(-scale, scale), vy = any(-scale, scale);
            p[0] = {clampX(cx), clampY(cy)};
            p[1] = {clampX(cx + ux), clampY(cy + uy)};
            p[2] = {clampX(cx + ux + vx), clampY(cy + uy + vy)};
            p[3] = {clampX(cx + vx), clampY(cy + vy)};
            break;
        }
        default:
            for (int i = 0; i < 4; ++i)
                p[i] = {any(0, kWidth - 1), any(0, kHeight - 1)};
            break;
        }
        if (!bf_IsConvex(p, n))
            continue;
        ++tried;
        const int first = any(0, kHeight - 1), last = any(first, kHeight - 1);
        if (Differ(p, n, 0, kHeight - 1) != 0 || Differ(p, n, first, last) != 0) {
            ++bad;
            ADD_FAILURE() << Text(p, n) << " rows " << first << ".." << last;
            if (bad > 5)
                break;
        }
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
