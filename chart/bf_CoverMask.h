#pragma once
// The pixels of an image that opaque convex polygons are sure to paint,
// for leaving out a polygon that polygons drawn after it cover whole. A bit
// stands for one pixel column of a band of four rows. Both questions keep a
// margin of two pixels, so neither depends on the exact rule by which a
// painter fills or outlines: Add marks only pixels at least two pixels
// inside the polygon, Covers asks for every pixel within two pixels of it.
// Pixels outside the image count as covered (nothing is painted there).

#include "chart/bf_Types.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

class bf_CoverMask {
public:
    // An empty mask over width x height pixels.
    void Reset(int width, int height);
    // Marks the pixels the convex polygon (up to 4 corners) surely paints;
    // fewer than three corners paint no area.
    void Add(const bf_Point* points, int count);
    // Whether every pixel the convex polygon may paint, its outline
    // included, is marked.
    bool Covers(const bf_Point* points, int count);
    // Covers, and Add when it is not covered. With shown, also the runs of
    // image rows (first, last) where a polygon not covered whole may still
    // show: outside them, every pixel it may paint is covered.
    bool AddUnlessCovered(const bf_Point* points, int count, std::vector<std::pair<int, int>>* shown = nullptr);
    bool IsEmpty() const { return firstBand_ > lastBand_; }

    static constexpr int kBand = 4;
    static constexpr int kMargin = 2;   // the margin both questions keep, in pixels

private:
    struct Span {
        double lo;
        double hi;
    };
    // The polygon's rows and its sections on the rows 4k + 2 between them
    // near the image; false when none of it is near the image.
    bool Prepare(const bf_Point* points, int count);
    Span Section(int y) const;   // on a row from top_ to bottom_
    // A section's ends rounded both ways; an empty section has its low end
    // far right and its high end far left.
    struct Cut {
        int floorLo, ceilLo, floorHi, ceilHi;
    };
    static Cut CutOf(Span s);
    // Widens a section by a crossing at x, given rounded down and up.
    static void Widen(Cut& c, int floorX, int ceilX)
    {
        c.floorLo = std::min(c.floorLo, floorX);
        c.ceilLo = std::min(c.ceilLo, ceilX);
        c.floorHi = std::max(c.floorHi, floorX);
        c.ceilHi = std::max(c.ceilHi, ceilX);
    }
    // The section on row y, rounded, from the table where it can (rows
    // 4k + 2, the first row of a band less the margin).
    Cut CutAt(int y) const
    {
        if (((y - 2) & (kBand - 1)) == 0 && y >= sampledFirst_) {
            const std::size_t k = static_cast<std::size_t>((y - sampledFirst_) / kBand);
            if (k < cuts_.size())
                return cuts_[k];
        }
        return CutOf(Section(y));
    }
    static bool Same(const Cut& a, const Cut& b)
    {
        return a.floorLo == b.floorLo && a.ceilLo == b.ceilLo && a.floorHi == b.floorHi && a.ceilHi == b.ceilHi;
    }
    // The columns x0 .. x1 the polygon may paint in a band, given the
    // sections a and b on its end rows r0 and r1 (the band's rows and
    // margin, within the polygon's); false when both sections are empty
    // (the band then counts as shown).
    bool WideRange(int r0, int r1, const Cut& a, const Cut& b, int& x0, int& x1) const;
    // The columns x0 .. x1 it surely paints in a band inside it (none when
    // x0 > x1).
    void NarrowRange(const Cut& a, const Cut& b, int& x0, int& x1) const;
    // Whether the polygon may show in band j, given the sections a and b
    // on its end rows r0 and r1 (the band's rows and margin, within the
    // polygon's).
    bool BandShown(int j, int r0, int r1, const Cut& a, const Cut& b) const;
    // Marks what the polygon surely paints in band j, given the sections
    // on the band's rows and margin.
    void MarkBand(int j, const Cut& a, const Cut& b);
    void AddBands();
    bool CoversBands() const;
    // Whether every pixel of the polygon's box and margin is marked (then
    // the polygon is covered; the box is quicker to ask about than its
    // sections).
    bool BoxCovered(const bf_Point* points, int count) const;
    // The runs of rows of the bands not covered into shown (none: covered
    // whole), and AddBands unless covered whole; true when covered.
    bool ShowAndAdd(std::vector<std::pair<int, int>>& shown);
    // Marks the columns x0 .. x1 of the bands from .. to.
    void SetBits(int from, int to, int x0, int x1)
    {
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        for (int w = w0; w <= w1; ++w) {
            std::uint64_t m = ~0ULL;
            if (w == w0)
                m &= ~0ULL << (x0 & 63);
            if (w == w1)
                m &= ~0ULL >> (63 - (x1 & 63));
            std::uint64_t* column = bits_.data() + Column(w);
            for (int j = from; j <= to; ++j)
                column[j] |= m;
        }
    }
    bool AllSet(int band, int x0, int x1) const
    {
        const std::uint64_t* line = bits_.data() + band;
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        const std::uint64_t first = ~0ULL << (x0 & 63), last = ~0ULL >> (63 - (x1 & 63));
        if (w0 == w1)
            return (line[Column(w0)] & first & last) == (first & last);
        if ((line[Column(w0)] & first) != first || (line[Column(w1)] & last) != last)
            return false;
        for (int w = w0 + 1; w < w1; ++w)
            if (line[Column(w)] != ~0ULL)
                return false;
        return true;
    }

    int width_ = 0;
    int height_ = 0;
    int bands_ = 0;
    int words_ = 0;   // 64-bit words a band
    // Word w of every band after word w - 1 of every band: a polygon's
    // bands, asked and marked one below the other, lie side by side.
    std::vector<std::uint64_t> bits_;
    std::ptrdiff_t Column(int w) const { return static_cast<std::ptrdiff_t>(w) * bands_; }
    // The bands marked since the last reset (cleared again by the next one).
    int firstBand_ = 1;
    int lastBand_ = 0;
    // The polygon being asked about.
    const bf_Point* points_ = nullptr;
    int count_ = 0;
    int top_ = 0, bottom_ = 0;
    int minX_ = 0, maxX_ = 0;
    int minXTop_ = 0, minXBottom_ = 0, maxXTop_ = 0, maxXBottom_ = 0;
    std::vector<Cut> cuts_;   // sections on rows 4k + 2 from sampledFirst_, rounded
    std::vector<int> same_;   // samples from each on with the same section
    int sampledFirst_ = 0;
};

// The band questions, inline: asked for every band of every polygon.
inline bool bf_CoverMask::WideRange(int r0, int r1, const Cut& a, const Cut& b, int& x0, int& x1) const
{
    // The polygon's widest section over the rows 4j - 2 .. 4j + 6 (the
    // band and more than the margin): that of the two end rows, or the
    // leftmost (rightmost) corner's x when such a corner lies between;
    // rounded out, with the margin, on the image.
    const int lo = r0 <= minXBottom_ && r1 >= minXTop_ ? minX_ : std::min(a.floorLo, b.floorLo);
    const int hi = r0 <= maxXBottom_ && r1 >= maxXTop_ ? maxX_ : std::max(a.ceilHi, b.ceilHi);
    if (lo > hi)
        return false;
    x0 = std::max(lo - kMargin, 0);
    x1 = std::min(hi + kMargin, width_ - 1);
    return true;
}

inline void bf_CoverMask::NarrowRange(const Cut& a, const Cut& b, int& x0, int& x1) const
{
    // Band j (rows 4j .. 4j + 3) is marked from x to x' where the polygon
    // holds the rows 4j - 2 .. 4j + 6 from x - 2 to x' + 3. The corners are
    // whole pixels and the polygon convex, so its narrowest section over
    // those rows is the overlap of the two end rows' sections (rounded in;
    // sections that do not overlap leave x0 past x1).
    x0 = std::max(std::max(a.ceilLo, b.ceilLo) + kMargin, 0);
    x1 = std::min(std::min(a.floorHi, b.floorHi) - kMargin - 1, width_ - 1);
}

inline bool bf_CoverMask::BandShown(int j, int r0, int r1, const Cut& a, const Cut& b) const
{
    int x0 = 0, x1 = -1;
    if (!WideRange(r0, r1, a, b, x0, x1))
        return true;
    return x0 <= x1 && !AllSet(j, x0, x1);
}

inline void bf_CoverMask::MarkBand(int j, const Cut& a, const Cut& b)
{
    int x0 = 0, x1 = -1;
    NarrowRange(a, b, x0, x1);
    if (x0 > x1)
        return;
    SetBits(j, j, x0, x1);
    firstBand_ = std::min(firstBand_, j);
    lastBand_ = std::max(lastBand_, j);
}
