#include "chart/bf_DrawLog.h"

#include <cstring>

namespace {

enum Op : std::uint32_t {
    kPen = 1, kBrush, kFont, kNoFont, kColours, kPolyline, kPolygon, kRectangle, kEllipse, kArc, kPie, kPixel, kText,
    kBatchBegin, kBatchEnd
};

// Reads a log back, word by word.
class Reader {
public:
    explicit Reader(const std::vector<std::uint32_t>& words) : w_(words) {}
    bool More() const { return i_ < w_.size(); }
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
        i_ += (n + 3) / 4;
    }
    void Font(bf_FontDesc& d)
    {
        int* fields[] = {&d.height, &d.width, &d.escapement, &d.orientation, &d.weight, &d.italic, &d.underline,
                         &d.strikeOut, &d.charSet, &d.outPrecision, &d.clipPrecision, &d.quality, &d.pitchAndFamily};
        for (int* f : fields)
            *f = Int();
        String(d.faceName);
    }

private:
    const std::vector<std::uint32_t>& w_;
    std::size_t i_ = 0;
};

} // namespace

bf_DrawLog::~bf_DrawLog()
{
    ReleaseTools();
}

void bf_DrawLog::Begin(bf_Display& target)
{
    ReleaseTools();
    SetBkColor(BF_RGB(255, 255, 255));
    SetTextColor(BF_RGB(0, 0, 0));
    words_.clear();
    coloursWritten_ = false;
    target_ = &target;
}

void bf_DrawLog::End()
{
    if (target_)
        target_->fonts_.clear();
    target_ = nullptr;
}

int bf_DrawLog::DpiX() const { return target_ ? target_->DpiX() : 96; }
int bf_DrawLog::DpiY() const { return target_ ? target_->DpiY() : 96; }

void bf_DrawLog::BeginFacetBatch() { Put(kBatchBegin); }
void bf_DrawLog::EndFacetBatch() { Put(kBatchEnd); }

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
        font_ = *font;
    } else {
        Put(kNoFont);
    }
    if (target_)
        UseFont(*target_, font ? &font_ : nullptr);
}

void bf_DrawLog::UseFont(bf_Display& target, const bf_Font* font)
{
    target.fonts_.clear();
    if (font)
        target.fonts_.push_back({font, nullptr});
    target.ApplyFont(font);
}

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

void bf_DrawLog::PutString(const std::string& text)
{
    Put(static_cast<std::uint32_t>(text.size()));
    const std::size_t at = words_.size();
    words_.resize(at + (text.size() + 3) / 4, 0);
    std::memcpy(words_.data() + at, text.data(), text.size());
}

void bf_DrawLog::PutFont(const bf_FontDesc& d)
{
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

void bf_DrawLog::Replay(bf_Display& target) const
{
    // The target's stacks hold the tool last applied, so that it finds
    // the same tools in effect as when the chart drew on the log.
    target.ReleaseTools();
    bf_Font font;
    std::vector<bf_Point> points;
    std::string text;
    Reader r(words_);
    while (r.More()) {
        const std::uint32_t op = r.Word();
        switch (op) {
        case kPen: {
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
    target.ReleaseTools();
}
