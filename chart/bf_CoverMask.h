#pragma once
// The pixels of an image that opaque convex polygons are sure to paint,
// for leaving out a polygon that polygons drawn after it cover whole. A bit
// stands for one pixel column of a band of four rows. Both questions keep a
// margin of two pixels, so neither depends on the exact rule by which a
// painter fills or outlines: Add marks only pixels at least two pixels
// inside the polygon, Covers asks for every pixel within two pixels of it.
// Pixels outside the image count as covered (nothing is painted there).

#include "chart/bf_Types.h"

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

private:
    struct Span {
        double lo;
        double hi;
    };
    // The polygon's rows and its sections on the rows 4k + 2 between them
    // near the image; false when none of it is near the image.
    bool Prepare(const bf_Point* points, int count);
    Span Section(int y) const;   // on a row from top_ to bottom_
    // The same, from the table where it can (rows 4k + 2, the first row of
    // a band less the margin).
    Span SectionAt(int y) const
    {
        if (((y - 2) & (kBand - 1)) == 0 && y >= sampledFirst_) {
            const std::size_t k = static_cast<std::size_t>((y - sampledFirst_) / kBand);
            if (k < sampled_.size())
                return sampled_[k];
        }
        return Section(y);
    }
    // A section's ends rounded both ways; an empty section has its low end
    // far right and its high end far left.
    struct Cut {
        int floorLo, ceilLo, floorHi, ceilHi;
    };
    static Cut CutOf(Span s);
    Cut CutAt(int y) const
    {
        if (((y - 2) & (kBand - 1)) == 0 && y >= sampledFirst_) {
            const std::size_t k = static_cast<std::size_t>((y - sampledFirst_) / kBand);
            if (k < cuts_.size())
                return cuts_[k];
        }
        return CutOf(Section(y));
    }
    void AddBands();
    bool CoversBands() const;
    // Whether every pixel of the polygon's box and margin is marked (then
    // the polygon is covered; the box is quicker to ask about than its
    // sections).
    bool BoxCovered(const bf_Point* points, int count) const;
    // The runs of rows of the bands not covered into shown (none: covered
    // whole), and AddBands unless covered whole; true when covered.
    bool ShowAndAdd(std::vector<std::pair<int, int>>& shown);
    void SetBits(int band, int x0, int x1)
    {
        std::uint64_t* line = bits_.data() + band;
        const int w0 = x0 >> 6, w1 = x1 >> 6;
        const std::uint64_t first = ~0ULL << (x0 & 63), last = ~0ULL >> (63 - (x1 & 63));
        if (w0 == w1) {
            line[Column(w0)] |= first & last;
            return;
        }
        line[Column(w0)] |= first;
        for (int w = w0 + 1; w < w1; ++w)
            line[Column(w)] = ~0ULL;
        line[Column(w1)] |= last;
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
    std::vector<Span> sampled_;   // sections on rows 4k + 2 from sampledFirst_
    std::vector<Cut> cuts_;       // the same rounded
    int sampledFirst_ = 0;
};
