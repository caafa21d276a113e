/*
 * Records drawing calls as a flat list of 32-bit words, plays them back, and compares two such
 * lists. Begin ties the log to a target surface, which answers questions of size and resolution
 * while calls are written; End lets go of it, and Replay sends the words to a surface. A call is
 * an Op word followed by its operands, and the Put functions, Reader, CallEnd and Damage have to
 * agree on that layout. Tools and colours are calls of their own, so a drawing call depends on
 * those before it.
 */
#include "chart/bf_DrawLog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The first word of a call. A new kind also needs a case in Replay, in CallEnd and, if it draws,
// in both switches of Damage; CallEnd takes a word it does not know for a broken log.
enum Op : std::uint32_t {
    kPen = 1, kBrush, kFont, kNoFont, kColours, kPolyline, kPolygon, kRectangle, kEllipse, kArc, kPie, kPixel, kText,
    kBatchBegin, kBatchEnd
};

// Reads a log back, word by word.
class Reader {
public:
    // Keeps a reference to the words, so they must outlive the reader and stay unchanged
    // meanwhile.
    explicit Reader(const std::vector<std::uint32_t>& words, std::size_t from = 0) : w_(words), i_(from) {}
    bool More() const { return i_ < w_.size(); }
    // More is asked between calls, so a caller has to read exactly the operands that were written,
    // or the next op is taken from the wrong word.
    std::uint32_t Word() { return w_[i_++]; }
    int Int() { return static_cast<int>(w_[i_++]); }
    bf_Point Point()
    {
        const int x = Int();
        return {x, Int()};
    }
    bf_Rect Rect()
    {
        bf_Rect r;
        r.left = Int();
        r.top = Int();
        r.right = Int();
        r.bottom = Int();
        return r;
    }
    void Points(std::vector<bf_Point>& out)
    {
        out.resize(static_cast<std::size_t>(Int()));
        for (bf_Point& p : out)
            p = Point();
    }
    void String(std::string& out)
    {
        const std::size_t n = Word();
        out.resize(n);
        std::memcpy(out.data(), w_.data() + i_, n);
        // Text fills whole words: 5 bytes advance by (5 + 3) / 4 = 2 words.
        i_ += (n + 3) / 4;
    }
    void Font(bf_FontDesc& d)
    {
        // The same fields in the same order as PutFont writes them; a change to one needs the
        // other.
        int* fields[] = {&d.height, &d.width, &d.escapement, &d.orientation, &d.weight, &d.italic, &d.underline,
                         &d.strikeOut, &d.charSet, &d.outPrecision, &d.clipPrecision, &d.quality, &d.pitchAndFamily};
        for (int* f : fields)
            *f = Int();
        String(d.faceName);
    }

private:
    const std::vector<std::uint32_t>& w_;
    std::size_t i_;
};

} // namespace

bf_DrawLog::~bf_DrawLog()
{
    ReleaseTools();
}

void bf_DrawLog::Begin(bf_Display& target)
{
    // What an earlier recording left is dropped, and the first drawing call will write its colours
    // even when they are the defaults. The target must live until End.
    ReleaseTools();
    SetBkColor(BF_RGB(255, 255, 255));
    SetTextColor(BF_RGB(0, 0, 0));
    words_.clear();
    coloursWritten_ = false;
    target_ = &target;
}

void bf_DrawLog::End()
{
    // The target's font stack may point at font_, which belongs to the log, so it is emptied
    // before the log lets go.
    if (target_)
        target_->fonts_.clear();
    target_ = nullptr;
}

int bf_DrawLog::DpiX() const { return target_ ? target_->DpiX() : 96; }
int bf_DrawLog::DpiY() const { return target_ ? target_->DpiY() : 96; }

void bf_DrawLog::BeginFacetBatch() { Put(kBatchBegin); }
void bf_DrawLog::EndFacetBatch() { Put(kBatchEnd); }

// Reached from selects and restores alike, so the log holds the tool that comes into effect and
// needs no record of stack depth.
void bf_DrawLog::ApplyPen(const bf_Pen& pen)
{
    Put(kPen);
    PutInt(pen.Style());
    PutInt(pen.Width());
    Put(pen.Color());
}

void bf_DrawLog::ApplyBrush(const bf_Brush& brush)
{
    Put(kBrush);
    Put(brush.Color());
}

void bf_DrawLog::ApplyFont(const bf_Font* font)
{
    if (font) {
        Put(kFont);
        PutFont(font->Desc());
        // Copied, since the target's stack will point at it and the caller's font may go away
        // sooner.
        font_ = *font;
    } else {
        Put(kNoFont);
    }
    // The target gets the font at once because DoTextSize and DoTextMetrics ask it to measure with
    // the font now selected here.
    if (target_)
        UseFont(*target_, font ? &font_ : nullptr);
}

// Makes font the sole entry on the target's stack, without ownership, and applies it; fonts
// selected there earlier are dropped. The caller keeps the font alive while the entry stands.
void bf_DrawLog::UseFont(bf_Display& target, const bf_Font* font)
{
    target.fonts_.clear();
    if (font)
        target.fonts_.push_back({font, nullptr});
    target.ApplyFont(font);
}

// Called before a drawing call is written, and writes the colours only when they differ from the
// last ones written. Several colour changes between two drawings thus leave at most one colours
// call.
void bf_DrawLog::Colours()
{
    const bf_Color bk = GetBkColor(), text = GetTextColor();
    if (coloursWritten_ && bk == bk_ && text == text_)
        return;
    coloursWritten_ = true;
    bk_ = bk;
    text_ = text;
    Put(kColours);
    Put(bk);
    Put(text);
}

// A count, then x and y in turn: two points take 1 + 2 * 2 = 5 words.
void bf_DrawLog::PutPoints(const bf_Point* points, int count)
{
    PutInt(count);
    for (int i = 0; i < count; ++i) {
        PutInt(points[i].x);
        PutInt(points[i].y);
    }
}

void bf_DrawLog::PutRect(const bf_Rect& r)
{
    PutInt(r.left);
    PutInt(r.top);
    PutInt(r.right);
    PutInt(r.bottom);
}

// The length in bytes, then the bytes in whole words. The padding is zero so that equal texts give
// equal words, which SameWords relies on.
void bf_DrawLog::PutString(const std::string& text)
{
    Put(static_cast<std::uint32_t>(text.size()));
    const std::size_t at = words_.size();
    words_.resize(at + (text.size() + 3) / 4, 0);
    std::memcpy(words_.data() + at, text.data(), text.size());
}

void bf_DrawLog::PutFont(const bf_FontDesc& d)
{
    // These 13 fields and the op word put the name's length at word 14 of the call, where CallEnd
    // looks for it.
    for (int f : {d.height, d.width, d.escapement, d.orientation, d.weight, d.italic, d.underline, d.strikeOut,
                  d.charSet, d.outPrecision, d.clipPrecision, d.quality, d.pitchAndFamily})
        PutInt(f);
    PutString(d.faceName);
}

void bf_DrawLog::DoPolyline(const bf_Point* points, int count)
{
    Colours();
    Put(kPolyline);
    PutPoints(points, count);
}

void bf_DrawLog::DoPolygon(const bf_Point* points, int count)
{
    Colours();
    Put(kPolygon);
    PutPoints(points, count);
}

void bf_DrawLog::DoRectangle(const bf_Rect& rect)
{
    Colours();
    Put(kRectangle);
    PutRect(rect);
}

void bf_DrawLog::DoEllipse(const bf_Rect& rect)
{
    Colours();
    Put(kEllipse);
    PutRect(rect);
}

// Start and end are written as lists of one point with their counts, so the call takes 1 + 4 + 3 +
// 3 = 11 words.
void bf_DrawLog::PutArc(std::uint32_t op, const bf_Rect& box, bf_Point start, bf_Point end)
{
    Colours();
    Put(op);
    PutRect(box);
    PutPoints(&start, 1);
    PutPoints(&end, 1);
}

void bf_DrawLog::DoArc(const bf_Rect& box, bf_Point start, bf_Point end) { PutArc(kArc, box, start, end); }

void bf_DrawLog::DoPie(const bf_Rect& box, bf_Point start, bf_Point end) { PutArc(kPie, box, start, end); }

bf_Color bf_DrawLog::DoSetPixel(int x, int y, bf_Color color)
{
    Colours();
    Put(kPixel);
    PutInt(x);
    PutInt(y);
    Put(color);
    return color;
}

void bf_DrawLog::DoTextOut(int x, int y, const std::string& text)
{
    Colours();
    Put(kText);
    PutInt(x);
    PutInt(y);
    PutString(text);
}

// Questions go straight to the target and leave no words in the log.
bf_Point bf_DrawLog::DoTextSize(const std::string& text)
{
    return target_ ? target_->DoTextSize(text) : bf_Point{};
}

bf_TextMetrics bf_DrawLog::DoTextMetrics()
{
    return target_ ? target_->DoTextMetrics() : bf_TextMetrics{};
}

bf_Rect bf_DrawLog::DoClipBox() const
{
    return target_ ? target_->DoClipBox() : bf_Rect{};
}

bf_Rect bf_DrawLog::DoDrawingArea() const
{
    return target_ ? target_->DoDrawingArea() : bf_Rect{};
}

// Sets the target's stacks and colours directly and calls its primitives, not its public
// functions. Tools the target had selected are lost, and its colours stay at the last ones
// replayed.
void bf_DrawLog::Replay(bf_Display& target) const
{
    // The target's stacks hold the tool last applied, so that it finds
    // the same tools in effect as when the chart drew on the log.
    target.ReleaseTools();
    // Declared outside the loop because the target's font stack points at it until the next font
    // call or the final ReleaseTools.
    bf_Font font;
    std::vector<bf_Point> points;
    std::string text;
    Reader r(words_);
    while (r.More()) {
        const std::uint32_t op = r.Word();
        switch (op) {
        case kPen: {
            // Read into variables first: the order in which function arguments are evaluated is
            // not fixed, and the words have to be taken as written.
            const int style = r.Int(), width = r.Int();
            target.pens_.assign(1, bf_Pen(style, width, r.Word()));
            target.ApplyPen(target.pens_.back());
            break;
        }
        case kBrush:
            target.brushes_.assign(1, bf_Brush(r.Word()));
            target.ApplyBrush(target.brushes_.back());
            break;
        case kFont: {
            bf_FontDesc desc;
            r.Font(desc);
            font = bf_Font(desc);
            UseFont(target, &font);
            break;
        }
        case kNoFont:
            UseFont(target, nullptr);
            break;
        case kColours:
            target.bkColor_ = r.Word();
            target.textColor_ = r.Word();
            break;
        case kPolyline:
            r.Points(points);
            target.DoPolyline(points.data(), static_cast<int>(points.size()));
            break;
        case kPolygon:
            r.Points(points);
            target.DoPolygon(points.data(), static_cast<int>(points.size()));
            break;
        case kRectangle:
            target.DoRectangle(r.Rect());
            break;
        case kEllipse:
            target.DoEllipse(r.Rect());
            break;
        case kArc:
        case kPie: {
            const bool pie = op == kPie;
            const bf_Rect box = r.Rect();
            r.Points(points);
            // Copied out, since reading the end point reuses the same vector.
            const bf_Point start = points.at(0);
            r.Points(points);
            if (pie)
                target.DoPie(box, start, points.at(0));
            else
                target.DoArc(box, start, points.at(0));
            break;
        }
        case kPixel: {
            const int x = r.Int(), y = r.Int();
            target.DoSetPixel(x, y, r.Word());
            break;
        }
        case kText: {
            const int x = r.Int(), y = r.Int();
            r.String(text);
            target.DoTextOut(x, y, text);
            break;
        }
        case kBatchBegin:
            target.BeginFacetBatch();
            break;
        case kBatchEnd:
            target.EndFacetBatch();
            break;
        default:
            break;
        }
    }
    // Drops the pointer to the local font before that font goes out of scope.
    target.ReleaseTools();
}

namespace {

// One call of a log: its words (from the op on), and where the tools and
// colours in effect when it was made were written (the start of the pen,
// brush, font and colours calls; kNone before the first of each).
struct Call {
    // Not 0, because a call can begin at word 0.
    static constexpr std::size_t kNone = SIZE_MAX;
    std::uint32_t op = 0;
    std::size_t begin = 0, end = 0;
    std::size_t pen = kNone, brush = kNone, font = kNone, colours = kNone;
};

// Where the call that begins at word i ends; past the log's end when it
// runs over, or is no call.
std::size_t CallEnd(const std::vector<std::uint32_t>& w, std::size_t i)
{
    const std::size_t n = w.size(), over = n + 1;
    // Tests the position before reading the length there, as a log cut short may end before it.
    auto string = [&](std::size_t at) { return at < n ? at + 1 + (static_cast<std::size_t>(w[at]) + 3) / 4 : over; };
    switch (w[i]) {
    case kPen: return i + 4;
    case kBrush: return i + 2;
    case kFont: return string(i + 14);
    case kNoFont: return i + 1;
    case kColours: return i + 3;
    case kPolyline:
    // A polyline of two points at word 7 ends at 7 + 2 + 2 * 2 = 13.
    case kPolygon: return i + 1 < n ? i + 2 + 2 * static_cast<std::size_t>(w[i + 1]) : over;
    case kRectangle:
    case kEllipse: return i + 5;
    case kArc:
    case kPie: return i + 11;
    case kPixel: return i + 4;
    case kText: return string(i + 3);
    case kBatchBegin:
    case kBatchEnd: return i + 1;
    default: return over;
    }
}

// Reads the call that begins at word i into out, with the tools in effect
// for it, and steps past it (tools then holds those in effect after it).
// False when it runs past the log's end.
bool Step(const std::vector<std::uint32_t>& w, std::size_t& i, Call& tools, Call& out)
{
    out = tools;
    out.op = w[i];
    out.begin = i;
    out.end = CallEnd(w, i);
    // On failure i and tools are left as they were.
    if (out.end > w.size())
        return false;
    // With a pen call at word 0, colours at 4 and a polyline at 7, the polyline gets pen 0,
    // colours 4 and kNone for a brush not yet written.
    switch (out.op) {
    case kPen: tools.pen = i; break;
    case kBrush: tools.brush = i; break;
    case kFont:
    case kNoFont: tools.font = i; break;
    case kColours: tools.colours = i; break;
    default: break;
    }
    i = out.end;
    return true;
}

// Both ranges must lie within their logs, so callers compare the lengths first.
bool SameWords(const std::vector<std::uint32_t>& a, std::size_t at, const std::vector<std::uint32_t>& b, std::size_t bt,
               std::size_t count)
{
    return std::equal(a.begin() + static_cast<std::ptrdiff_t>(at), a.begin() + static_cast<std::ptrdiff_t>(at + count),
                      b.begin() + static_cast<std::ptrdiff_t>(bt));
}

// The extent of a box that grows to take in points.
struct Extent {
    // Starts inside out, so the first point sets all four sides, and left > right means that
    // nothing was added. The wide type leaves room to grow past the range of int.
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    void Add(long long x, long long y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    void Add(const Extent& e)
    {
        // An empty extent is left out, as its starting values would stretch the box without limit.
        if (e.left <= e.right) {
            Add(e.left, e.top);
            Add(e.right, e.bottom);
        }
    }
    void Widen(long long by)
    {
        left -= by;
        top -= by;
        right += by;
        bottom += by;
    }
};

} // namespace

// False means that the logs do not hold the same kinds of calls in the same order, and box then
// tells nothing. True with box left as bf_Rect{} means that no drawing call differs. Fonts
// selected on measures beforehand are dropped.
bool bf_DrawLog::Damage(const bf_DrawLog& before, bf_Display& measures, bf_Rect& box) const
{
    box = bf_Rect{};
    // The fonts lent to measures are taken back however this ends.
    struct Lent {
        bf_Display& d;
        ~Lent() { d.fonts_.clear(); }
    } lent{measures};
    // The pixels a call may paint: its points, widened by the pen (a
    // miter reaches out to twice the width) or, for text, its turned box
    // widened by its height (slanted and overhanging glyphs).
    auto extent = [&measures](const std::vector<std::uint32_t>& w, const Call& c) {
        Extent e;
        // The cast through int brings back the sign: -5 is stored as 4294967291 and would
        // otherwise widen to that.
        auto at = [&w](std::size_t i) { return static_cast<long long>(static_cast<int>(w[i])); };
        const std::size_t p = c.begin + 1;
        long long pen = 1;
        if (c.pen != Call::kNone)
            pen = std::max(1LL, at(c.pen + 2));
        // A pen 3 wide reaches 2 * 3 + 2 = 8 pixels; one of width 1 or less reaches 1.
        const long long penReach = pen <= 1 ? 1 : 2 * pen + 2;
        switch (c.op) {
        case kPolyline:
        case kPolygon:
            for (std::size_t i = 0; i < static_cast<std::size_t>(w[p]); ++i)
                e.Add(at(p + 1 + 2 * i), at(p + 2 + 2 * i));
            e.Widen(penReach);
            break;
        case kRectangle:
        case kEllipse:
        case kArc:
        case kPie:
            // For arcs and pies the whole box is taken whatever their angles, so the start and end
            // points are not read.
            e.Add(at(p), at(p + 1));
            e.Add(at(p + 2), at(p + 3));
            e.Widen(penReach);
            break;
        case kPixel:
            e.Add(at(p), at(p + 1));
            e.Widen(1);
            break;
        case kText: {
            std::string text(static_cast<std::size_t>(w[p + 2]), '\0');
            std::memcpy(text.data(), w.data() + p + 3, text.size());
            bf_Font font;
            bool haveFont = false;
            if (c.font != Call::kNone && w[c.font] == kFont) {
                Reader r(w, c.font + 1);
                bf_FontDesc desc;
                r.Font(desc);
                font = bf_Font(desc);
                haveFont = true;
            }
            // The text is measured with the font its own call was made with, which may differ
            // between the two logs.
            UseFont(measures, haveFont ? &font : nullptr);
            const bf_Point size = measures.DoTextSize(text);
            // Escapement is in tenths of a degree. At 900 the corner (w, 0) lands at (0, -w), so
            // the text runs up the screen.
            const double turn = (haveFont ? font.Desc().escapement : 0) / 10.0 * 3.14159265358979 / 180.0;
            const double cs = std::cos(turn), sn = std::sin(turn);
            const long long x = at(p), y = at(p + 1);
            // Counter-clockwise on the screen, whose y grows downward.
            for (const auto& [u, v] : {std::pair<double, double>{0, 0}, {static_cast<double>(size.x), 0},
                                       {0, static_cast<double>(size.y)},
                                       {static_cast<double>(size.x), static_cast<double>(size.y)}})
                e.Add(x + std::llround(std::floor(u * cs + v * sn)), y + std::llround(std::floor(-u * sn + v * cs)));
            // Text 16 high is widened by 18 on each side.
            e.Widen(std::max<long long>(2, size.y) + 2);
            break;
        }
        default:
            break;
        }
        return e;
    };
    // Whether the tools a call draws with were written the same.
    auto sameTool = [&](std::size_t a, std::size_t b) {
        // Tools are compared by their words, not their positions, since an earlier call of another
        // length shifts what follows. Two tools not yet written count as the same.
        if (a == Call::kNone || b == Call::kNone)
            return a == b;
        const std::size_t na = CallEnd(words_, a) - a, nb = CallEnd(before.words_, b) - b;
        return na == nb && SameWords(words_, a, before.words_, b, na);
    };
    // Both logs are walked call by call, side by side.
    Extent damage;
    Call toolsNow, toolsWas, c, d;
    const std::size_t n = words_.size(), m = before.words_.size();
    for (std::size_t i = 0, j = 0; i < n || j < m;) {
        // The kinds of call must stay in step, while point counts, texts and other operands may
        // differ. A tool or colours call found in one log alone ends the comparison here.
        if (i >= n || j >= m || !Step(words_, i, toolsNow, c) || !Step(before.words_, j, toolsWas, d) || c.op != d.op)
            return false;
        // Marks the tools whose change would show in this call. Polylines and arcs are not filled,
        // so the brush is not asked about; a pixel carries its colour among its own words.
        bool pen = false, brush = false, font = false, colours = false;
        switch (c.op) {
        case kPolyline:
        case kArc: pen = true; break;
        case kPolygon:
        case kRectangle:
        case kEllipse:
        case kPie: pen = brush = true; break;
        case kText: font = colours = true; break;
        case kPixel: break;
        default: continue;   // tools and batches draw nothing themselves
        }
        const bool same = c.end - c.begin == d.end - d.begin && SameWords(words_, c.begin, before.words_, d.begin, c.end - c.begin) &&
                          (!pen || sameTool(c.pen, d.pen)) && (!brush || sameTool(c.brush, d.brush)) &&
                          (!font || sameTool(c.font, d.font)) && (!colours || sameTool(c.colours, d.colours));
        if (same)
            continue;
        // Both extents count: what was drawn before has to disappear as well as the new appear.
        damage.Add(extent(words_, c));
        damage.Add(extent(before.words_, d));
    }
    if (damage.left > damage.right)
        return true;
    // Half the int range on either side keeps right - left within int: 1073741823 + 1073741824 =
    // 2147483647.
    auto clampInt = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    box.left = clampInt(damage.left);
    box.top = clampInt(damage.top);
    // The far sides become exclusive. A pixel at (10, 20) that changes colour has the extent 9 to
    // 11 by 19 to 21, and box is 9, 19, 12, 22.
    box.right = clampInt(damage.right + 1);
    box.bottom = clampInt(damage.bottom + 1);
    return true;
}
