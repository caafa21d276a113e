#include "trace/parallel/WaveformBorder.h"

#include <algorithm>

CWaveformBorder WaveformBorder(std::uint32_t style, bool borderOption, int width3d, const CBorderBox& cell)
{
    CWaveformBorder out{{}, cell};
    if (style == 0 && !borderOption)
        return out;
    const int l = cell.left, t = cell.top, r = cell.right, b = cell.bottom;
    int wl = 0, wt = 0, wr = 0, wb = 0;
    auto vertical = [&](int x, CBorderPen pen) { out.lines.push_back({x, t, x, b, pen}); };
    auto horizontal = [&](int y, CBorderPen pen) { out.lines.push_back({l, y, r, y, pen}); };
    // Lines: the last applicable width wins.
    const struct {
        std::uint32_t first;
        int depth;
    } lineStyles[] = {{0x1, 1}, {0x10, 2}, {0x100, 3}};
    for (const auto& s : lineStyles) {
        for (int i = 0; i < s.depth; ++i) {
            if (style & s.first)
                vertical(l + i, CBorderPen::Cell);
            if (style & (s.first << 1))
                horizontal(t + i, CBorderPen::Cell);
            if (style & (s.first << 2))
                vertical(r - i, CBorderPen::Cell);
            if (style & (s.first << 3))
                horizontal(b - i, CBorderPen::Cell);
        }
        if (style & s.first)
            wl = s.depth;
        if (style & (s.first << 1))
            wt = s.depth;
        if (style & (s.first << 2))
            wr = s.depth;
        if (style & (s.first << 3))
            wb = s.depth;
    }
    const int n = std::max(width3d, 0);
    const bool recessed = (style & 0x1000) != 0, raised = (style & 0x2000) != 0;
    if (recessed || raised) {
        const CBorderPen topLeft = recessed ? CBorderPen::Dark : CBorderPen::Light;
        const CBorderPen bottomRight = recessed ? CBorderPen::Light : CBorderPen::Dark;
        for (int i = 0; i < n; ++i) {
            out.lines.push_back({l + i, t + i, r - i, t + i, topLeft});
            out.lines.push_back({l + i, t + i, l + i, b - i, topLeft});
            out.lines.push_back({l + i, b - i, r - i, b - i, bottomRight});
            out.lines.push_back({r - i, t + i, r - i, b - i, bottomRight});
        }
        wl = wt = wr = wb = n;
    }
    if (style & 0x4000) {
        for (int i = 0; i < n; ++i) {
            horizontal(t + i, CBorderPen::Light);
            horizontal(b - i, CBorderPen::Dark);
        }
        wt = std::max(wt, n);
        wb = std::max(wb, n);
    }
    if (style & 0x8000) {
        for (int i = 0; i < n; ++i) {
            horizontal(t + i, CBorderPen::Light);
            vertical(l + i, CBorderPen::Light);
            horizontal(b - i, CBorderPen::Dark);
            vertical(r - i, CBorderPen::Dark);
        }
        wl = std::max(wl, n);
        wt = std::max(wt, n);
        wr = std::max(wr, n);
        wb = std::max(wb, n);
    }
    if (borderOption && !recessed && !raised) {
        vertical(r - wr, CBorderPen::GridLine);
        horizontal(b - wb, CBorderPen::GridLine);
        ++wr;
        ++wb;
    }
    out.inner = {l + wl, t + wt, r - wr, b - wb};
    return out;
}
