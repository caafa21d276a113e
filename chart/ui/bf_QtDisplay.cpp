#include "chart/ui/bf_QtDisplay.h"
#include "chart/ui/bf_ConvexFill.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPolygon>
#include <QString>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

QColor ToColor(bf_Color c) { return QColor(BF_GetR(c), BF_GetG(c), BF_GetB(c)); }

const char* const kFontDir = "/usr/share/fonts/truetype/dejavu/";

QString FamilyFor(const std::string& face)
{
    bf_QtDisplay::LoadFonts();
    if (face == "Times New Roman")
        return QStringLiteral("DejaVu Serif");
    return QStringLiteral("DejaVu Sans");   // "SystemVariable" and everything else
}

// The points as painter points; short lists (every facet and tick line)
// stay on the stack.
class Points {
public:
    Points(const bf_Point* points, int count) : count_(count)
    {
        if (count > kSmall)
            heap_.resize(static_cast<std::size_t>(count));
        QPoint* out = data();
        for (int i = 0; i < count; ++i)
            out[i] = QPoint(points[i].x, points[i].y);
    }
    QPoint* data() { return count_ > kSmall ? heap_.data() : small_; }
    int count() const { return count_; }

private:
    static constexpr int kSmall = 16;
    int count_;
    QPoint small_[kSmall];
    std::vector<QPoint> heap_;
};

// A rectangle that covers pixels left .. right - 1 and top .. bottom - 1
// with a one-pixel outline.
QRect Inner(const bf_Rect& r)
{
    return QRect(r.left, r.top, std::max(0, r.right - r.left - 1), std::max(0, r.bottom - r.top - 1));
}

} // namespace

bool bf_QtDisplay::LoadFonts()
{
    static bool ok = [] {
        bool all = true;
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                 "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf"})
            all = QFontDatabase::addApplicationFont(QString::fromLatin1(kFontDir) + QString::fromLatin1(file)) >= 0
                  && all;
        return all;
    }();
    return ok;
}

QFont bf_QtDisplay::ToQFont(const bf_FontDesc& d)
{
    QFont f(FamilyFor(d.faceName));
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    f.setItalic(d.italic != 0);
    f.setUnderline(d.underline != 0);
    f.setStrikeOut(d.strikeOut != 0);
    f.setWeight(QFont::Weight(d.weight > 0 ? std::clamp(d.weight, 1, 1000) : 400));
    // Negative: the character height; positive: the cell height, which
    // includes the internal leading; 0: the default size.
    int pixels = 16;
    if (d.height < 0) {
        pixels = -d.height;
    } else if (d.height > 0) {
        QFont probe = f;
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        const double cell = m.ascent() + m.descent();
        pixels = cell > 0 ? static_cast<int>(std::lround(d.height * 100.0 / cell)) : d.height;
    }
    f.setPixelSize(std::max(1, pixels));
    if (d.width > 0) {
        QFontMetricsF m(f);
        const double natural = m.averageCharWidth();
        if (natural > 0)
            f.setStretch(std::clamp(static_cast<int>(std::lround(d.width * 100.0 / natural)), 1, 4000));
    }
    return f;
}

bf_QtDisplay::bf_QtDisplay(QImage& image)
    : ownPainter_(std::make_unique<QPainter>(&image)), painter_(ownPainter_.get()), area_(image.rect()),
      dpi_(image.dotsPerMeterX() > 0 ? static_cast<int>(std::lround(image.dotsPerMeterX() * 0.0254)) : 96)
{
    if (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32 ||
        image.format() == QImage::Format_ARGB32_Premultiplied) {
        bits_ = image.bits();
        stride_ = image.bytesPerLine();
        width_ = image.width();
        height_ = image.height();
        clipRight_ = width_;
        clipBottom_ = height_;
    }
    Setup();
}

void bf_QtDisplay::ClipTo(const QRect& box)
{
    DrawHeld();
    const QRect r = box.intersected(QRect(0, 0, width_, height_));
    clipped_ = true;
    clipLeft_ = r.left();
    clipTop_ = r.top();
    clipRight_ = r.left() + r.width();
    clipBottom_ = r.top() + r.height();
    painter_->setClipRect(ClipRect());
}

bf_QtDisplay::bf_QtDisplay(QPainter& painter, const QRect& area, int dpi)
    : painter_(&painter), area_(area), dpi_(dpi > 0 ? dpi : 96)
{
    Setup();
}

bf_QtDisplay::~bf_QtDisplay()
{
    DrawHeld();
    ReleaseTools();
}

void bf_QtDisplay::BeginFacetBatch()
{
    ++batchDepth_;
}

void bf_QtDisplay::EndFacetBatch()
{
    if (batchDepth_ > 0 && --batchDepth_ == 0)
        DrawHeld();
}

void bf_QtDisplay::DrawHeld()
{
    if (held_.empty())
        return;
    // From the last polygon back: one whose every pixel a later one
    // paints over is left out.
    // The rows of the others that later ones cover whole are not filled
    // either (the painter fills the rest through a clip of those rows).
    const std::size_t n = held_.size();
    hidden_.assign(n, 0);
    shownFrom_.assign(n + 1, 0);
    shown_.clear();
    cover_.Reset(width_, height_);
    for (std::size_t i = n; i-- > 0;) {
        const HeldPolygon& h = held_[i];
        hidden_[i] = cover_.AddUnlessCovered(h.points, h.count, &rows_) ? 1 : 0;
        // Kept back to front; put in order below.
        shownFrom_[i] = shown_.size();
        shown_.insert(shown_.end(), rows_.begin(), rows_.end());
    }
    const QPen pen = painter_->pen();
    const QRgb penRgb = penRgb_;
    painter_->setPen(Qt::NoPen);
    bf_Color brush = brushColor_;
    for (std::size_t i = 0; i < n; ++i) {
        if (hidden_[i])
            continue;
        const HeldPolygon& h = held_[i];
        if (h.brush != brush) {
            brush = h.brush;
            painter_->setBrush(QBrush(ToColor(brush)));
        }
        const std::size_t from = shownFrom_[i], to = i == 0 ? shown_.size() : shownFrom_[i - 1];
        int top = h.points[0].y, bottom = top;
        for (int k = 1; k < h.count; ++k) {
            top = std::min(top, h.points[k].y);
            bottom = std::max(bottom, h.points[k].y);
        }
        const bool whole = to - from == 1 && shown_[from].first <= std::max(top - 2, 0) &&
                           shown_[from].second >= std::min(bottom + 2, height_ - 1);
        FillConvex(h.points, h.count, qRgb(BF_GetR(h.brush), BF_GetG(h.brush), BF_GetB(h.brush)),
                   shown_.data() + from, to - from);
        penRgb_ = h.pen;
        for (int k = 0; k < h.count; ++k) {
            const bf_Point a = h.points[k], b = h.points[(k + 1) % h.count];
            if (whole || !IsSteep(a, b)) {
                Line(a, b);
            } else {
                for (std::size_t r = from; r < to; ++r)
                    Line(a, b, shown_[r].first, shown_[r].second);
            }
        }
    }
    held_.clear();
    penRgb_ = penRgb;
    painter_->setPen(pen);
    if (brush != brushColor_)
        painter_->setBrush(QBrush(ToColor(brushColor_)));
}

void bf_QtDisplay::Setup()
{
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    ApplyPen(bf_Pen(BF_RGB(0, 0, 0)));
    ApplyBrush(bf_Brush(BF_RGB(255, 255, 255)));
    ApplyFont(nullptr);
}

void bf_QtDisplay::ApplyPen(const bf_Pen& pen)
{
    // Facets select and restore their tools around every polygon; the
    // painter is told only of a real change (each change sets up its fill).
    if (havePen_ && pen.Color() == penColor_ && pen.Width() == penKeyWidth_ && pen.Style() == penStyle_)
        return;
    havePen_ = true;
    penColor_ = pen.Color();
    penKeyWidth_ = pen.Width();
    penStyle_ = pen.Style();
    QPen p(ToColor(pen.Color()));
    penWidth_ = std::max(1, pen.Width());
    thinSolidPen_ = penWidth_ <= 1 && pen.Style() == BF_PS_SOLID;
    penRgb_ = qRgb(BF_GetR(pen.Color()), BF_GetG(pen.Color()), BF_GetB(pen.Color()));
    if (penWidth_ <= 1) {
        p.setWidth(0);   // cosmetic: one pixel at any transform
        p.setCosmetic(true);
    } else {
        p.setWidth(penWidth_);
    }
    // Dashes and dots exist for one-pixel pens only; wider ones draw solid.
    if (penWidth_ <= 1 && pen.Style() == BF_PS_DASH)
        p.setStyle(Qt::DashLine);
    else if (penWidth_ <= 1 && pen.Style() == BF_PS_DOT)
        p.setStyle(Qt::DotLine);
    else
        p.setStyle(Qt::SolidLine);
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(p);
}

void bf_QtDisplay::ApplyBrush(const bf_Brush& brush)
{
    if (haveBrush_ && brush.Color() == brushColor_)
        return;
    haveBrush_ = true;
    brushColor_ = brush.Color();
    brushRgb_ = qRgb(BF_GetR(brush.Color()), BF_GetG(brush.Color()), BF_GetB(brush.Color()));
    painter_->setBrush(QBrush(ToColor(brush.Color())));
}

void bf_QtDisplay::ApplyFont(const bf_Font* font)
{
    font_ = ToQFont(font ? font->Desc() : bf_FontDesc{});
    painter_->setFont(font_);
}

void bf_QtDisplay::DoPolyline(const bf_Point* points, int count)
{
    DrawHeld();
    Points pts(points, count);
    painter_->drawPolyline(pts.data(), pts.count());
}


void bf_QtDisplay::DoPolygon(const bf_Point* points, int count)
{
    // Convex outlines (every facet of a block) take the painter's faster
    // convex path; the result is the same as with the odd-even rule.
    const bool convex = count <= 4 && bf_IsConvex(points, count);
    if (convex && bits_ && thinSolidPen_ && painter_->transform().isIdentity() &&
        (clipped_ || !painter_->hasClipping())) {
        if (clipped_) {
            // Its fill and outline lie within a pixel of its corners.
            const auto [left, top, right, bottom] = bf_ExtentOf(points, count);
            if (right + 2 < clipLeft_ || left - 2 >= clipRight_ || bottom + 2 < clipTop_ || top - 2 >= clipBottom_)
                return;
        }
        if (batchDepth_ > 0) {
            HeldPolygon h{{}, count, brushColor_, penRgb_};
            std::copy(points, points + count, h.points);
            held_.push_back(h);
            return;
        }
        FillAndOutline(points, count);
        return;
    }
    DrawHeld();
    Points pts(points, count);
    if (convex)
        painter_->drawConvexPolygon(pts.data(), pts.count());
    else
        painter_->drawPolygon(pts.data(), pts.count(), Qt::OddEvenFill);
}

void bf_QtDisplay::FillAndOutline(const bf_Point* points, int count)
{
    // The painter fills in long spans but strokes a one-pixel outline
    // pixel by pixel through its blend: the outline goes straight into
    // the image instead, by the painter's own rule for such lines.
    const QPen pen = painter_->pen();
    painter_->setPen(Qt::NoPen);
    FillConvex(points, count, brushRgb_);
    painter_->setPen(pen);
    for (int i = 0; i < count; ++i)
        Line(points[i], points[(i + 1) % count]);
}

bool bf_QtDisplay::InsideRows(const bf_Point* p, int count, int& x0, int& x1, int& first, int& last, bool& rest)
{
    if (count != 4)
        return false;
    for (int s = 0; s < 2; ++s) {
        const bf_Point a = p[s], b = p[s + 1], c = p[s + 2], d = p[(s + 3) % 4];
        if (a.x != b.x || c.x != d.x || a.x == c.x || a.y == b.y || c.y == d.y)
            continue;
        // Two opposite vertical edges: every row whose centre lies within
        // both crosses the polygon from one to the other, so the painter
        // fills the pixels between them (centres inside). A row clear of
        // the two other edges by more than a pixel is filled here.
        x0 = std::min(a.x, c.x) + 1;
        x1 = std::max(a.x, c.x) - 1;
        const int top = std::max(std::min(a.y, b.y), std::min(c.y, d.y));
        const int bottom = std::min(std::max(a.y, b.y), std::max(c.y, d.y));
        rest = !(b.y == c.y && d.y == a.y);
        // The two other edges lie on the rows top and bottom in a rectangle
        // (the outline takes them), beyond them otherwise.
        first = top + 1;
        last = rest ? bottom - 2 : bottom - 1;
        return first <= last && x0 <= x1;
    }
    return false;
}

namespace {
constexpr int kSplitRows = 16;
} // namespace

void bf_QtDisplay::FillConvex(const bf_Point* p, int count, QRgb colour, const std::pair<int, int>* runs,
                              std::size_t runCount)
{
    int top = p[0].y, bottom = top;
    for (int k = 1; k < count; ++k) {
        top = std::min(top, p[k].y);
        bottom = std::max(bottom, p[k].y);
    }
    const std::pair<int, int> all{std::max(top - 2, 0), std::min(bottom + 2, height_ - 1)};
    if (!runs) {
        runs = &all;
        runCount = 1;
    }
    // A polygon wholly on the image is filled straight into its rows, by
    // the painter's rule; one it clips goes through the painter.
    if (bf_ConvexFillFits(p, count, width_, height_)) {
        for (std::size_t r = 0; r < runCount; ++r)
            bf_ConvexFill(bits_, stride_, p, count, colour, std::max(runs[r].first, clipTop_),
                          std::min(runs[r].second, clipBottom_ - 1), clipLeft_, clipRight_);
        return;
    }
    int x0 = 0, x1 = -1, first = 0, last = -1;
    bool rest = true;
    bool inside = InsideRows(p, count, x0, x1, first, last, rest);
    // Two clipped fills near the slanted edges cost the painter more than
    // one whole fill unless the rows between make up most of the polygon.
    if (inside && rest && last - first + 1 < std::max(kSplitRows, 2 * (bottom - top + 1 - (last - first + 1))))
        inside = false;
    x0 = std::max(x0, clipLeft_);
    x1 = std::min(x1, clipRight_ - 1);
    Points pts(p, count);
    bool clipped = false;
    auto painterFill = [&](int y0, int y1) {
        if (y0 > y1)
            return;
        if (!clipped && y0 <= all.first && y1 >= all.second) {
            painter_->drawConvexPolygon(pts.data(), pts.count());
            return;
        }
        painter_->setClipRect(QRect(0, y0, width_, y1 - y0 + 1).intersected(ClipRect()));
        clipped = true;
        painter_->drawConvexPolygon(pts.data(), pts.count());
    };
    for (std::size_t r = 0; r < runCount; ++r) {
        const int y0 = runs[r].first, y1 = runs[r].second;
        if (!inside) {
            painterFill(y0, y1);
            continue;
        }
        const int from = std::max({y0, first, clipTop_}), to = std::min({y1, last, clipBottom_ - 1});
        if (x0 <= x1)
            for (int y = from; y <= to; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_) + x0, x1 - x0 + 1,
                            colour);
        if (rest) {
            painterFill(y0, std::min(y1, first - 1));
            painterFill(std::max(y0, last + 1), y1);
        }
    }
    if (clipped && clipped_)
        painter_->setClipRect(ClipRect());
    else if (clipped)
        painter_->setClipping(false);
}

void bf_QtDisplay::Line(bf_Point a, bf_Point b, int firstRow, int lastRow)
{
    // Qt's aliased one-pixel line on integer points: walked along its major
    // axis from the lower end, the far end left out, the minor coordinate
    // stepped in 16.16 fixed point from the first pixel's centre.
    auto plot = [this](int x, int y) {
        if (x >= clipLeft_ && y >= clipTop_ && x < clipRight_ && y < clipBottom_)
            reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(y) * stride_)[x] = penRgb_;
    };
    const long long x1 = a.x * 64LL, y1 = a.y * 64LL, x2 = b.x * 64LL, y2 = b.y * 64LL;
    const bool steep = std::llabs(x2 - x1) < std::llabs(y2 - y1);
    // Major coordinates m, minor n.
    long long m1 = steep ? y1 : x1, n1 = steep ? x1 : y1, m2 = steep ? y2 : x2, n2 = steep ? x2 : y2;
    if (m1 == m2)
        return;
    if (m1 > m2) {
        std::swap(m1, m2);
        std::swap(n1, n2);
    }
    const long long inc = ((n2 - n1) * 65536) / (m2 - m1);
    long long n = n1 * 1024;
    int m = static_cast<int>((m1 + 32) >> 6);
    int end = static_cast<int>((m2 + 32) >> 6);
    const long long round = inc > 0 ? 32 : 0;
    n += ((static_cast<long long>(m) * 64) + round - m1) * inc >> 6;
    if (steep) {
        // The same walk, its rows outside firstRow .. lastRow left out.
        if (m < firstRow && firstRow < end) {
            n += static_cast<long long>(firstRow - m) * inc;
            m = firstRow;
        }
        if (lastRow < INT_MAX)
            end = std::min(end, lastRow + 1);
        if (m < firstRow)
            return;
    }
    // Steps before or past the box along the major axis write nothing: the
    // walk starts and ends at its edges.
    const int majorFrom = steep ? clipTop_ : clipLeft_, majorLimit = steep ? clipBottom_ : clipRight_;
    const int minorFrom = steep ? clipLeft_ : clipTop_, minorLimit = steep ? clipRight_ : clipBottom_;
    if (m < majorFrom) {
        if (end <= majorFrom)
            return;
        n += static_cast<long long>(majorFrom - m) * inc;
        m = majorFrom;
    }
    end = std::min(end, majorLimit);
    if (m >= end)
        return;
    // The minor coordinate only moves one way: a line whose two end pixels
    // lie inside the box lies inside it all along, and is written without
    // a test per pixel (the same pixels as the tested walk below).
    const int kFirst = static_cast<int>(n >> 16);
    const int kLast = static_cast<int>((n + (end - 1 - m) * inc) >> 16);
    if (m >= majorFrom && end <= majorLimit && std::min(kFirst, kLast) >= minorFrom &&
        std::max(kFirst, kLast) < minorLimit) {
        const QRgb pen = penRgb_;
        if (steep) {
            uchar* row = bits_ + static_cast<std::ptrdiff_t>(m) * stride_;
            for (; m < end; ++m, n += inc, row += stride_)
                reinterpret_cast<QRgb*>(row)[n >> 16] = pen;
        } else if (inc == 0) {
            std::fill_n(reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(kFirst) * stride_) + m, end - m, pen);
        } else {
            for (; m < end; ++m, n += inc)
                reinterpret_cast<QRgb*>(bits_ + static_cast<std::ptrdiff_t>(n >> 16) * stride_)[m] = pen;
        }
        return;
    }
    for (; m < end; ++m, n += inc) {
        const int k = static_cast<int>(n >> 16);
        if (steep)
            plot(k, m);
        else
            plot(m, k);
    }
}

void bf_QtDisplay::DoRectangle(const bf_Rect& rect)
{
    DrawHeld();
    painter_->drawRect(Inner(rect));
}

void bf_QtDisplay::DoEllipse(const bf_Rect& rect)
{
    DrawHeld();
    painter_->drawEllipse(Inner(rect));
}

void bf_QtDisplay::ArcAngles(const bf_Rect& box, bf_Point start, bf_Point end, int& from, int& span)
{
    // Angles of the rays through the points, measured on the ellipse's own
    // parameter (so the edge meets the point on a box that is not square),
    // with y growing upward.
    const double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    const double a = std::max(1.0, (box.right - box.left) / 2.0), b = std::max(1.0, (box.bottom - box.top) / 2.0);
    const double s = std::atan2(-(start.y - cy) / b, (start.x - cx) / a) * 180 / 3.141592653;
    const double e = std::atan2(-(end.y - cy) / b, (end.x - cx) / a) * 180 / 3.141592653;
    double sweep = e - s;
    while (sweep <= 0)
        sweep += 360;
    from = static_cast<int>(std::lround(s * 16));
    span = static_cast<int>(std::lround(sweep * 16));
}

void bf_QtDisplay::DoArc(const bf_Rect& box, bf_Point start, bf_Point end)
{
    DrawHeld();
    int from = 0, span = 0;
    ArcAngles(box, start, end, from, span);
    painter_->drawArc(Inner(box), from, span);
}

void bf_QtDisplay::DoPie(const bf_Rect& box, bf_Point start, bf_Point end)
{
    DrawHeld();
    int from = 0, span = 0;
    ArcAngles(box, start, end, from, span);
    painter_->drawPie(Inner(box), from, span);
}

bf_Color bf_QtDisplay::DoSetPixel(int x, int y, bf_Color color)
{
    DrawHeld();
    const QPen old = painter_->pen();
    QPen p(ToColor(color));
    p.setWidth(0);
    p.setCosmetic(true);
    painter_->setPen(p);
    painter_->drawPoint(x, y);
    painter_->setPen(old);
    return color;
}

void bf_QtDisplay::DoTextOut(int x, int y, const std::string& text)
{
    DrawHeld();
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics m(font_);
    const int escapement = CurrentFont() ? CurrentFont()->Desc().escapement : 0;
    painter_->save();
    painter_->translate(x, y);
    if (escapement != 0)
        painter_->rotate(-escapement / 10.0);   // counter-clockwise on screen
    const QRect box(0, 0, m.horizontalAdvance(s), m.ascent() + m.descent());
    painter_->fillRect(box, ToColor(GetBkColor()));
    painter_->setPen(ToColor(GetTextColor()));
    painter_->drawText(0, m.ascent(), s);
    painter_->restore();
}

bf_Point bf_QtDisplay::DoTextSize(const std::string& text)
{
    const QFontMetrics m(font_);
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {m.horizontalAdvance(s), m.ascent() + m.descent()};
}

bf_TextMetrics bf_QtDisplay::DoTextMetrics()
{
    const QFontMetrics m(font_);
    const QFontInfo info(font_);
    bf_TextMetrics tm;
    tm.ascent = m.ascent();
    tm.descent = m.descent();
    tm.height = tm.ascent + tm.descent;
    tm.internalLeading = std::max(0, tm.height - font_.pixelSize());
    tm.aveCharWidth = m.averageCharWidth();
    tm.maxCharWidth = m.maxWidth();
    tm.weight = font_.weight();
    tm.italic = font_.italic() ? 1 : 0;
    tm.underlined = font_.underline() ? 1 : 0;
    tm.struckOut = font_.strikeOut() ? 1 : 0;
    const bool serif = info.family().contains(QLatin1String("Serif"));
    tm.pitchAndFamily = (info.fixedPitch() ? 0 : 1) | (serif ? BF_FF_ROMAN : BF_FF_SWISS);
    return tm;
}

bf_Rect bf_QtDisplay::DoClipBox() const
{
    const QRect r = painter_->hasClipping() ? painter_->clipBoundingRect().toAlignedRect() : area_;
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bf_Rect bf_QtDisplay::DoDrawingArea() const
{
    return {area_.left(), area_.top(), area_.left() + area_.width(), area_.top() + area_.height()};
}
