#include "chart/bf_CoverMask.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kBand = bf_CoverMask::kBand;
// Far enough out that the margins added to them stay within int.
constexpr int kFar = std::numeric_limits<int>::max() / 2;

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// floor and ceil of a coordinate (well within int), without a library call.
int FloorToInt(double x)
{
    const int i = static_cast<int>(x);
    return i - (x < i ? 1 : 0);
}
int CeilToInt(double x)
{
    const int i = static_cast<int>(x);
    return i + (x > i ? 1 : 0);
}

} // namespace

void bf_CoverMask::Reset(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    const int words = (width + 63) / 64, bands = (height + kBand - 1) / kBand;
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        words_ = words;
        bands_ = bands;
        bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(bands_), 0);
    } else if (firstBand_ <= lastBand_) {
        for (int w = 0; w < words_; ++w) {
            const auto column = bits_.begin() + static_cast<std::ptrdiff_t>(w) * bands_;
            std::fill(column + firstBand_, column + lastBand_ + 1, 0);
        }
    }
    firstBand_ = 1;
    lastBand_ = 0;
}

bf_CoverMask::Span bf_CoverMask::Section(int y) const
{
    Span s{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (int i = 0; i < count_; ++i) {
        const bf_Point a = points_[i], b = points_[(i + 1) % count_];
        if (y < std::min(a.y, b.y) || y > std::max(a.y, b.y))
            continue;
        if (a.y == b.y) {
            s.lo = std::min(s.lo, static_cast<double>(std::min(a.x, b.x)));
            s.hi = std::max(s.hi, static_cast<double>(std::max(a.x, b.x)));
        } else {
            const double x = a.x + static_cast<double>(y - a.y) * (b.x - a.x) / (b.y - a.y);
            s.lo = std::min(s.lo, x);
            s.hi = std::max(s.hi, x);
        }
    }
    return s;
}

bool bf_CoverMask::Prepare(const bf_Point* p, int n)
{
    points_ = p;
    count_ = n;
    top_ = bottom_ = p[0].y;
    minX_ = maxX_ = p[0].x;
    for (int i = 1; i < n; ++i) {
        top_ = std::min(top_, p[i].y);
        bottom_ = std::max(bottom_, p[i].y);
        minX_ = std::min(minX_, p[i].x);
        maxX_ = std::max(maxX_, p[i].x);
    }
    // Nothing within the margin of the image: nothing painted in it.
    if (bottom_ < -kMargin || top_ > height_ - 1 + kMargin || maxX_ < -kMargin || minX_ > width_ - 1 + kMargin)
        return false;
    minXTop_ = maxXTop_ = bottom_;
    minXBottom_ = maxXBottom_ = top_;
    for (int i = 0; i < n; ++i) {
        if (p[i].x == minX_) {
            minXTop_ = std::min(minXTop_, p[i].y);
            minXBottom_ = std::max(minXBottom_, p[i].y);
        }
        if (p[i].x == maxX_) {
            maxXTop_ = std::min(maxXTop_, p[i].y);
            maxXBottom_ = std::max(maxXBottom_, p[i].y);
        }
    }
    // The sampled rows from the polygon's top (or a band above the image)
    // to its bottom (or a band below it), each edge walked in steps of a
    // band.
    const int from = std::max(top_, -kBand - kMargin), to = std::min(bottom_, height_ + kBand + kMargin);
    sampledFirst_ = FloorDiv(from - 2 + kBand - 1, kBand) * kBand + 2;
    const int samples = to >= sampledFirst_ ? (to - sampledFirst_) / kBand + 1 : 0;
    cuts_.assign(static_cast<std::size_t>(samples), Cut{kFar, kFar, -kFar, -kFar});
    for (int i = 0; i < n; ++i) {
        bf_Point a = p[i], b = p[(i + 1) % n];
        if (a.y > b.y)
            std::swap(a, b);
        // The first sampled row at or below a's.
        int y = std::max(a.y, sampledFirst_);
        y = FloorDiv(y - 2 + kBand - 1, kBand) * kBand + 2;
        const int last = std::min(b.y, to);
        if (y > last)
            continue;
        std::size_t k = static_cast<std::size_t>((y - sampledFirst_) / kBand);
        if (a.y == b.y) {
            Widen(cuts_[k], std::min(a.x, b.x), std::min(a.x, b.x));
            Widen(cuts_[k], std::max(a.x, b.x), std::max(a.x, b.x));
        } else if (a.x == b.x) {
            // Upright (the sides of every block): crossed at a.x all along.
            for (; y <= last; y += kBand, ++k)
                Widen(cuts_[k], a.x, a.x);
        } else {
            const double slope = static_cast<double>(b.x - a.x) / (b.y - a.y);
            for (; y <= last; y += kBand, ++k) {
                const double x = a.x + (y - a.y) * slope;
                const int f = FloorToInt(x);
                Widen(cuts_[k], f, f + (x > f ? 1 : 0));
            }
        }
    }
    // How many samples from each on have its section.
    same_.resize(cuts_.size());
    for (std::size_t k = cuts_.size(); k-- > 0;)
        same_[k] = k + 1 < cuts_.size() && Same(cuts_[k], cuts_[k + 1]) ? same_[k + 1] + 1 : 1;
    return true;
}

bf_CoverMask::Cut bf_CoverMask::CutOf(Span s)
{
    if (!(s.lo <= s.hi))
        return {kFar, kFar, -kFar, -kFar};
    return {FloorToInt(s.lo), CeilToInt(s.lo), FloorToInt(s.hi), CeilToInt(s.hi)};
}

void bf_CoverMask::AddBands()
{
    if (count_ < 3)
        return;
    // The bands whose rows 4j - 2 .. 4j + 6 lie within the polygon's.
    const int first = std::max(FloorDiv(top_ + kMargin + kBand - 1, kBand), 0);
    const int last = std::min(FloorDiv(bottom_ - kBand - kMargin, kBand), bands_ - 1);
    for (int j = first; j <= last; ++j)
        MarkBand(j, CutAt(j * kBand - kMargin), CutAt(j * kBand + kBand + kMargin));
}

bool bf_CoverMask::CoversBands() const
{
    // The bands of the rows the polygon may paint in the image.
    const int first = std::max(FloorDiv(top_ - kMargin, kBand), 0);
    const int last = std::min(FloorDiv(bottom_ + kMargin, kBand), bands_ - 1);
    if (first > last)
        return true;
    if (IsEmpty() || first < firstBand_ || last > lastBand_)
        return false;
    for (int j = first; j <= last; ++j) {
        const int r0 = std::max(j * kBand - kMargin, top_), r1 = std::min(j * kBand + kBand + kMargin, bottom_);
        if (BandShown(j, r0, r1, CutAt(r0), CutAt(r1)))
            return false;
    }
    return true;
}

void bf_CoverMask::Add(const bf_Point* points, int count)
{
    if (points && count >= 1 && count <= 4 && Prepare(points, count))
        AddBands();
}

bool bf_CoverMask::Covers(const bf_Point* points, int count)
{
    if (!points || count < 1 || count > 4)
        return false;
    return !Prepare(points, count) || CoversBands();
}

bool bf_CoverMask::AddUnlessCovered(const bf_Point* points, int count, std::vector<std::pair<int, int>>* shown)
{
    if (shown)
        shown->clear();
    if (!points || count < 1 || count > 4)
        return false;
    if (shown && BoxCovered(points, count))
        return true;
    if (!Prepare(points, count))
        return true;
    if (shown)
        return ShowAndAdd(*shown);
    if (CoversBands())
        return true;
    AddBands();
    return false;
}

bool bf_CoverMask::BoxCovered(const bf_Point* p, int n) const
{
    if (IsEmpty())
        return false;
    const auto [left, top, right, bottom] = bf_ExtentOf(p, n);
    // The bands and columns the polygon may paint in lie within its box
    // and the margin: all of them marked, it is covered.
    const int first = std::max(FloorDiv(top - kMargin, kBand), 0);
    const int last = std::min(FloorDiv(bottom + kMargin, kBand), bands_ - 1);
    const int x0 = std::max(left - kMargin, 0), x1 = std::min(right + kMargin, width_ - 1);
    if (first > last || x0 > x1)
        return false;   // off the image: the full question says so
    if (first < firstBand_ || last > lastBand_)
        return false;
    for (int j = first; j <= last; ++j)
        if (!AllSet(j, x0, x1))
            return false;
    return true;
}

bool bf_CoverMask::ShowAndAdd(std::vector<std::pair<int, int>>& shown)
{
    // The runs of rows of the bands not covered, then AddBands unless
    // nothing shows, in one walk down the bands: a band's question reads
    // only its own bits, asked before they are marked, and a polygon that
    // shows nowhere would mark only bits already set. The bands marked
    // before it are those asked about.
    const int first = std::max(FloorDiv(top_ - kMargin, kBand), 0);
    const int last = std::min(FloorDiv(bottom_ + kMargin, kBand), bands_ - 1);
    const int firstInside = std::max(FloorDiv(top_ + kMargin + kBand - 1, kBand), 0);
    const int lastInside = std::min(FloorDiv(bottom_ - kBand - kMargin, kBand), bands_ - 1);
    const bool empty = IsEmpty();
    const int markedFirst = firstBand_, markedLast = lastBand_;
    auto show = [&](int j) {
        const int y0 = j * kBand, y1 = std::min(j * kBand + kBand - 1, height_ - 1);
        if (!shown.empty() && shown.back().second == y0 - 1)
            shown.back().second = y1;
        else
            shown.emplace_back(y0, y1);
    };
    // A band inside reads its two rows from the table straight: the row
    // above it less the margin is sample j - kOffset, the row below it
    // and the margin two samples on.
    const int kOffset = (sampledFirst_ + kMargin) / kBand;
    const int samples = static_cast<int>(cuts_.size());
    // Bands inside one below the other often have the same sections (all
    // along the upright sides of a block): such a run of bands is asked
    // about and marked with one pair of ranges, a word at a time.
    const int lastDirect = samples - 3 + kOffset;
    for (int j = first; j <= last;) {
        const int r0 = std::max(j * kBand - kMargin, top_), r1 = std::min(j * kBand + kBand + kMargin, bottom_);
        const int k = j - kOffset;
        const bool inside = j >= firstInside && j <= lastInside;
        const bool direct = inside && k >= 0 && k + 2 < samples;
        const Cut a = direct ? cuts_[static_cast<std::size_t>(k)] : CutAt(r0);
        const Cut b = direct ? cuts_[static_cast<std::size_t>(k + 2)] : CutAt(r1);
        const int n = direct ? std::min(same_[static_cast<std::size_t>(k)], same_[static_cast<std::size_t>(k + 2)]) : 1;
        if (n == 1) {
            if (empty || j < markedFirst || j > markedLast || BandShown(j, r0, r1, a, b))
                show(j);
            if (inside && count_ >= 3)
                MarkBand(j, a, b);
            ++j;
            continue;
        }
        int end = std::min({j + n - 1, lastInside, lastDirect});
        {
            // Up to where the corner answers stay as they are.
            auto keep = [&](int cornerTop, int cornerBottom) {
                if (j * kBand - kMargin <= cornerBottom && j * kBand + kBand + kMargin >= cornerTop)
                    end = std::min(end, FloorDiv(cornerBottom + kMargin, kBand));
                else if (j * kBand + kBand + kMargin < cornerTop)
                    end = std::min(end, FloorDiv(cornerTop - kBand - kMargin + kBand - 1, kBand) - 1);
            };
            keep(minXTop_, minXBottom_);
            keep(maxXTop_, maxXBottom_);
        }
        // Bands outside those marked show; the others are asked about.
        int wx0 = 0, wx1 = -1;
        const bool asked = !empty && end >= markedFirst && j <= markedLast;
        const bool wide = asked && WideRange(r0, r1, a, b, wx0, wx1);
        for (int jj = j; jj <= end; ++jj)
            if (!asked || jj < markedFirst || jj > markedLast || !wide || (wx0 <= wx1 && !AllSet(jj, wx0, wx1)))
                show(jj);
        if (inside && count_ >= 3) {
            int nx0 = 0, nx1 = -1;
            NarrowRange(a, b, nx0, nx1);
            if (nx0 <= nx1) {
                SetBits(j, end, nx0, nx1);
                firstBand_ = std::min(firstBand_, j);
                lastBand_ = std::max(lastBand_, end);
            }
        }
        j = end + 1;
    }
    return shown.empty();
}
