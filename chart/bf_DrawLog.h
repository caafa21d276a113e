#pragma once
// A drawing surface that draws nothing: it writes down every primitive a
// chart asks of it, with the tools and colours in effect, and asks another
// surface (the one the chart would have drawn on) the questions: text sizes
// and metrics, clip box, drawing area and resolution. Played back onto a
// surface like that one, the log makes the same calls in the same order
// with the same tools, so that surface comes out as if the chart had drawn
// on it. Two logs are equal when they hold the same calls with the same
// arguments: a surface painted from one would come out as from the other.

#include "chart/bf_Display.h"

#include <cstdint>
#include <string>
#include <vector>

class bf_DrawLog : public bf_Display {
public:
    bf_DrawLog() = default;
    ~bf_DrawLog() override;

    // Forgets what was written and starts a new log; the target answers the
    // questions until End (it is told of every font, nothing else).
    void Begin(bf_Display& target);
    void End();
    // Makes the calls written onto a surface of the target's kind, starting
    // from its first tools (a surface not drawn on yet).
    void Replay(bf_Display& target) const;
    bool operator==(const bf_DrawLog& other) const { return words_ == other.words_; }
    // Where a surface painted from before differs from one painted from
    // this log: a box (right and bottom edges outside it) holding every
    // pixel that a call of either log may paint where the two differ (the
    // call itself, or the tools or colours it draws with), pen widths and
    // text overhang included; empty when they differ nowhere. False when
    // the two are not the same calls in the same order, call by call
    // (their numbers or kinds differ): anything may have changed. Text
    // sizes are asked of measures, a surface like the one that answered
    // this log's questions.
    bool Damage(const bf_DrawLog& before, bf_Display& measures, bf_Rect& box) const;
    bool IsEmpty() const { return words_.empty(); }
    std::size_t Size() const { return words_.size(); }
    void Swap(bf_DrawLog& other) noexcept { words_.swap(other.words_); }

    int DpiX() const override;
    int DpiY() const override;
    void BeginFacetBatch() override;
    void EndFacetBatch() override;

protected:
    void ApplyPen(const bf_Pen& pen) override;
    void ApplyBrush(const bf_Brush& brush) override;
    void ApplyFont(const bf_Font* font) override;
    void DoPolyline(const bf_Point* points, int count) override;
    void DoPolygon(const bf_Point* points, int count) override;
    void DoRectangle(const bf_Rect& rect) override;
    void DoEllipse(const bf_Rect& rect) override;
    void DoArc(const bf_Rect& box, bf_Point start, bf_Point end) override;
    void DoPie(const bf_Rect& box, bf_Point start, bf_Point end) override;
    // The colour asked for (what the painter surfaces answer).
    bf_Color DoSetPixel(int x, int y, bf_Color color) override;
    void DoTextOut(int x, int y, const std::string& text) override;
    bf_Point DoTextSize(const std::string& text) override;
    bf_TextMetrics DoTextMetrics() override;
    bf_Rect DoClipBox() const override;
    bf_Rect DoDrawingArea() const override;

private:
    // Before a primitive: the text and background colours when they are
    // not those last written.
    void Colours();
    void Put(std::uint32_t word) { words_.push_back(word); }
    void PutInt(int value) { words_.push_back(static_cast<std::uint32_t>(value)); }
    void PutPoints(const bf_Point* points, int count);
    void PutRect(const bf_Rect& rect);
    // An arc or a pie: its box and its two end points.
    void PutArc(std::uint32_t op, const bf_Rect& box, bf_Point start, bf_Point end);
    void PutString(const std::string& text);
    void PutFont(const bf_FontDesc& desc);
    // Makes the target's stacks hold just this font (none: the default) for
    // its questions and primitives.
    static void UseFont(bf_Display& target, const bf_Font* font);

    bf_Display* target_ = nullptr;
    std::vector<std::uint32_t> words_;
    bool coloursWritten_ = false;
    bf_Color bk_ = 0, text_ = 0;
    // The font last applied, lent to the target for its questions.
    bf_Font font_;
};
