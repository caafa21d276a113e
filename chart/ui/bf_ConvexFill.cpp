#include "chart/ui/bf_ConvexFill.h"

#include <algorithm>

bool bf_IsConvex(const bf_Point* p, int n)
{
    int sign = 0;
    for (int i = 0; i < n; ++i) {
        const bf_Point a = p[i], b = p[(i + 1) % n], c = p[(i + 2) % n];
        const long long cross = 1LL * (b.x - a.x) * (c.y - b.y) - 1LL * (b.y - a.y) * (c.x - b.x);
        if (cross == 0)
            continue;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
    }
    return true;
}

bool bf_ConvexFillFits(const bf_Point* corners, int count, int width, int height)
{
    if (count < 3 || count > 4)
        return false;
    for (int i = 0; i < count; ++i)
        if (corners[i].x < 0 || corners[i].y < 0 || corners[i].x >= width || corners[i].y >= height)
            return false;
    return true;
}

namespace {
struct Edge {
    std::int64_t x;       // 16.16 crossing on row top
    std::int64_t slope;   // 16.16 per row
    int top, bottom;      // rows crossed
};
} // namespace

// The rows are filled 32 bytes at a time where the processor can (a frame
// of solids spends much of its time in these fills).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void bf_ConvexFill(std::uint8_t* bits, std::ptrdiff_t stride, const bf_Point* p, int count, std::uint32_t colour,
                   int firstRow, int lastRow, int left, int right)
{
    if (count < 3 || count > 4)
        return;
    Edge edges[4];
    int n = 0;
    int levels[4];
    for (int i = 0; i < count; ++i) {
        bf_Point a = p[i], b = p[(i + 1) % count];
        levels[i] = a.y;
        if (a.y == b.y)
            continue;   // a level edge crosses no row centre
        if (a.y > b.y)
            std::swap(a, b);
        Edge& e = edges[n++];
        e.top = a.y;
        e.bottom = b.y - 1;
        e.slope = static_cast<std::int64_t>(static_cast<double>(b.x - a.x) / static_cast<double>(b.y - a.y) * 65536.0);
        e.x = (static_cast<std::int64_t>(a.x) << 16) + 32768 + ((e.slope * 32768) >> 16);
    }
    std::sort(levels, levels + count);
    // Between two corners' rows a row's centre crosses the outline of a
    // convex polygon twice, on the same two edges all the way: each slab
    // is filled with those two crossings walked a row at a time.
    for (int s = 0; s + 1 < count; ++s) {
        const int slabTop = levels[s], slabBottom = levels[s + 1] - 1;
        const int from = std::max(slabTop, firstRow), to = std::min(slabBottom, lastRow);
        if (from > to)
            continue;
        const Edge* pair[2];
        int found = 0;
        for (int i = 0; i < n && found < 2; ++i)
            if (edges[i].top <= slabTop && edges[i].bottom >= slabBottom)
                pair[found++] = &edges[i];
        if (found < 2)
            continue;
        std::int64_t x0 = pair[0]->x + pair[0]->slope * (from - pair[0]->top);
        std::int64_t x1 = pair[1]->x + pair[1]->slope * (from - pair[1]->top);
        const std::int64_t d0 = pair[0]->slope, d1 = pair[1]->slope;
        auto* row = reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(from) * stride);
        for (int y = from; y <= to; ++y, x0 += d0, x1 += d1) {
            const int a = static_cast<int>(x0 >> 16), b = static_cast<int>(x1 >> 16);
            const int from = std::max(std::min(a, b), left), to = std::min(std::max(a, b), right);
            if (from < to)
                std::fill(row + from, row + to, colour);
            row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(row) + stride);
        }
    }
}
