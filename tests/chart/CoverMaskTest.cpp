// The cover mask of the facet batches: what it calls covered must be
// painted over for sure, checked pixel by pixel against plain geometry.
#include "chart/bf_CoverMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Quad = std::vector<bf_Point>;

Quad Rect(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

double SegmentDistance(double px, double py, bf_Point a, bf_Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = dx * dx + dy * dy;
    double t = len > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// Whether the point lies inside the convex polygon (either turning way).
bool Inside(const Quad& q, double px, double py)
{
    int sign = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
        const bf_Point a = q[i], b = q[(i + 1) % q.size()];
        const double c = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        if (c == 0)
            continue;
        const int s = c > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return sign != 0;
}

double BoundaryDistance(const Quad& q, double px, double py)
{
    double d = 1e30;
    for (std::size_t i = 0; i < q.size(); ++i)
        d = std::min(d, SegmentDistance(px, py, q[i], q[(i + 1) % q.size()]));
    return d;
}

// Pixel centres within 1.5 pixels of the polygon: every pixel a painter
// may touch filling it and drawing its one-pixel outline.
bool MayPaint(const Quad& q, int x, int y)
{
    const double cx = x + 0.5, cy = y + 0.5;
    return Inside(q, cx, cy) || BoundaryDistance(q, cx, cy) <= 1.5;
}

// Pixel centres 1.5 pixels or more inside the polygon: filled whatever the
// rule for the pixels along its edges.
bool SurelyPaints(const Quad& q, int x, int y)
{
    const double cx = x + 0.5, cy = y + 0.5;
    return q.size() >= 3 && Inside(q, cx, cy) && BoundaryDistance(q, cx, cy) >= 1.5;
}

TEST(CoverMask, PlainCases)
{
    struct Case {
        const char* what;
        std::vector<Quad> added;
        Quad asked;
        bool covered;
    };
    const std::vector<Case> cases = {
        {"nothing added", {}, Rect(20, 20, 30, 30), false},
        {"well inside one rectangle", {Rect(10, 10, 60, 60)}, Rect(20, 20, 40, 40), true},
        {"the same rectangle again (its outline lies outside)", {Rect(10, 10, 60, 60)}, Rect(10, 10, 60, 60), false},
        {"sticking out on the right", {Rect(10, 10, 60, 60)}, Rect(20, 20, 61, 40), false},
        {"inside two that overlap", {Rect(10, 10, 40, 60), Rect(30, 10, 70, 60)}, Rect(20, 20, 60, 40), true},
        {"over a gap between two", {Rect(10, 10, 40, 60), Rect(41, 10, 70, 60)}, Rect(20, 20, 60, 40), false},
        {"a triangle inside", {Rect(10, 10, 60, 60)}, {{20, 20}, {40, 25}, {25, 45}}, true},
        {"inside a triangle", {{{0, 0}, {90, 0}, {0, 90}}}, Rect(10, 10, 30, 30), true},
        {"just over a triangle's slanted edge", {{{0, 0}, {90, 0}, {0, 90}}}, Rect(10, 10, 44, 44), false},
        {"a line inside", {Rect(10, 10, 60, 60)}, {{20, 20}, {40, 40}}, true},
        {"above the image", {}, Rect(10, -50, 40, -10), true},
        {"right of the image", {}, Rect(110, 10, 140, 40), true},
        {"a line added covers nothing", {{{10, 10}, {60, 60}}}, {{30, 30}, {31, 31}}, false},
        {"across the image's edge, the inner part covered", {Rect(-20, -20, 60, 60)}, Rect(-10, -10, 20, 20), true},
    };
    bf_CoverMask mask;
    for (const Case& c : cases) {
        mask.Reset(100, 80);
        for (const Quad& q : c.added)
            mask.Add(q.data(), static_cast<int>(q.size()));
        EXPECT_EQ(mask.Covers(c.asked.data(), static_cast<int>(c.asked.size())), c.covered) << c.what;
    }
}

TEST(CoverMask, ResetForgetsAndAddUnlessCoveredAdds)
{
    bf_CoverMask mask;
    mask.Reset(100, 80);
    const Quad big = Rect(10, 10, 60, 60), small = Rect(20, 20, 40, 40);
    EXPECT_FALSE(mask.AddUnlessCovered(big.data(), 4));
    EXPECT_TRUE(mask.AddUnlessCovered(small.data(), 4));
    mask.Reset(100, 80);
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_FALSE(mask.Covers(small.data(), 4));
    // Another size starts empty too.
    mask.Add(big.data(), 4);
    mask.Reset(120, 90);
    EXPECT_FALSE(mask.Covers(small.data(), 4));
}

// Random convex quads (rectangles turned by any angle, parallelograms,
// triangles) over a small image: whenever the mask says covered, every
// pixel the asked polygon may paint lies well inside one added polygon;
// so does every such pixel in the rows it says the polygon cannot show in.
TEST(CoverMask, CoveredPixelsAreSurelyPaintedOver)
{
    constexpr int kWidth = 150, kHeight = 110;
    std::mt19937 random(56);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    auto quad = [&]() {
        const int cx = any(-20, kWidth + 20), cy = any(-20, kHeight + 20);
        const int ux = any(-40, 40), uy = any(-40, 40), vx = any(-40, 40), vy = any(-40, 40);
        Quad q = {{cx - ux - vx, cy - uy - vy}, {cx + ux - vx, cy + uy - vy}, {cx + ux + vx, cy + uy + vy},
                  {cx - ux + vx, cy - uy + vy}};
        // The faces of blocks stand upright: two sides straight up and
        // down (a rectangle, or a parallelogram, its top and bottom
        // slanted alike), or a triangle with one such side.
        if (any(0, 2) == 0) {
            const int h = any(4, 80), dy = any(-30, 30);
            q = {{cx - ux, cy}, {cx - ux, cy + h}, {cx + ux, cy + h + dy}, {cx + ux, cy + dy}};
        }
        if (any(0, 3) == 0)
            q.pop_back();
        return q;
    };
    bf_CoverMask mask;
    int covered = 0, asked = 0, partlyCovered = 0;
    for (int round = 0; round < 200; ++round) {
        mask.Reset(kWidth, kHeight);
        std::vector<Quad> added;
        for (int k = any(1, 12); k > 0; --k) {
            added.push_back(quad());
            mask.Add(added.back().data(), static_cast<int>(added.back().size()));
        }
        for (int k = 0; k < 20; ++k) {
            Quad q = quad();
            // Small ones too, more often covered.
            if (k % 2)
                for (bf_Point& p : q) {
                    p.x = q[0].x + (p.x - q[0].x) / 6;
                    p.y = q[0].y + (p.y - q[0].y) / 6;
                }
            ++asked;
            // The rows it may still show in: outside them, all it may
            // paint is covered (whole when there are none).
            bf_CoverMask copy = mask;
            std::vector<std::pair<int, int>> shown;
            const bool hidden = copy.AddUnlessCovered(q.data(), static_cast<int>(q.size()), &shown);
            EXPECT_EQ(hidden, shown.empty());
            EXPECT_EQ(hidden, mask.Covers(q.data(), static_cast<int>(q.size())));
            // Afterwards the mask holds the polygon as Add puts it in, unless
            // it was covered (then nothing changes): small probes all over
            // are covered alike.
            bf_CoverMask added1 = mask;
            if (!hidden)
                added1.Add(q.data(), static_cast<int>(q.size()));
            for (int y = -4; y < kHeight + 4; y += 5)
                for (int x = -4; x < kWidth + 4; x += 7) {
                    const Quad probe = Rect(x, y, x + 2 + (x + y) % 4, y + 2 + (x * y) % 3);
                    ASSERT_EQ(copy.Covers(probe.data(), 4), added1.Covers(probe.data(), 4))
                        << "round " << round << " probe at " << x << "," << y;
                }
            auto isShown = [&](int y) {
                return std::any_of(shown.begin(), shown.end(), [y](auto r) { return r.first <= y && y <= r.second; });
            };
            int x0 = kWidth, x1 = -1, y0 = kHeight, y1 = -1;
            for (const bf_Point& p : q) {
                x0 = std::min(x0, p.x - 3);
                x1 = std::max(x1, p.x + 3);
                y0 = std::min(y0, p.y - 3);
                y1 = std::max(y1, p.y + 3);
            }
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
            x1 = std::min(x1, kWidth - 1);
            y1 = std::min(y1, kHeight - 1);
            bool partly = false;
            for (int y = y0; y <= y1; ++y) {
                if (isShown(y))
                    continue;
                for (int x = x0; x <= x1; ++x) {
                    if (!MayPaint(q, x, y))
                        continue;
                    partly = true;
                    const bool over = std::any_of(added.begin(), added.end(),
                                                  [&](const Quad& a) { return SurelyPaints(a, x, y); });
                    ASSERT_TRUE(over) << "round " << round << " row left out " << y << ", pixel " << x;
                }
            }
            partlyCovered += partly && !hidden ? 1 : 0;
            if (!hidden)
                continue;
            ++covered;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    if (!MayPaint(q, x, y))
                        continue;
                    const bool over = std::any_of(added.begin(), added.end(),
                                                  [&](const Quad& a) { return SurelyPaints(a, x, y); });
                    ASSERT_TRUE(over) << "round " << round << " pixel " << x << "," << y;
                }
        }
    }
    // The test means something only if many are found covered.
    EXPECT_GT(covered, asked / 20);
    EXPECT_GT(partlyCovered, asked / 20);
}

} // namespace
