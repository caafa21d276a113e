#pragma once
// Where a text report goes: a read-only text page with a current text
// colour, whose lines keep the colour they were appended in. The pane's
// pages adapt their history control to it; RecordingSink keeps the lines
// in memory with the page's limit (tests, benchmarks, the fuzz target).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace busdev {

inline constexpr std::uint32_t kHeadingColour = 0xA80000;   // dark blue (COLORREF)
inline constexpr std::uint32_t kErrorColour = 0x0000FF;     // red
inline constexpr std::size_t kPageLineLimit = 1000;

class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual void Clear() = 0;
    virtual std::uint32_t TextColour() const = 0;
    virtual void SetTextColour(std::uint32_t colour) = 0;
    virtual void Append(const std::string& line) = 0;
    virtual void ScrollToTop() = 0;
};

class RecordingSink : public ReportSink {
public:
    struct Line {
        std::string text;
        std::uint32_t colour = 0;
    };

    explicit RecordingSink(std::uint32_t colour = 0, std::size_t limit = kPageLineLimit)
        : colour_(colour), limit_(limit < 1 ? 1 : limit) {}

    void Clear() override { lines_.clear(); }
    std::uint32_t TextColour() const override { return colour_; }
    void SetTextColour(std::uint32_t colour) override { colour_ = colour; }
    void Append(const std::string& line) override;
    void ScrollToTop() override { ++scrolls_; }

    const std::deque<Line>& Lines() const { return lines_; }
    int Scrolls() const { return scrolls_; }
    // The lines, one per text line; a heading (dark blue) line starts with
    // "B|", an error (red) line with "R|", any other colour with "  ".
    std::string Dump() const;

private:
    std::deque<Line> lines_;
    std::uint32_t colour_;
    std::size_t limit_;
    int scrolls_ = 0;
};

// Appends lines in the page's own colour, headings in dark blue and error
// lines in red, setting the page's colour back after each.
class ReportWriter {
public:
    explicit ReportWriter(ReportSink& sink) : sink_(sink), normal_(sink.TextColour()) {}

    void Line(const std::string& text) { sink_.Append(text); }
    void Heading(const std::string& text) { Coloured(text, kHeadingColour); }
    void Error(const std::string& text) { Coloured(text, kErrorColour); }
    void Blank() { sink_.Append(std::string()); }
    void Stars() { sink_.Append(std::string(80, '*')); }
    void Dashes() { sink_.Append(std::string(80, '-')); }
    ReportSink& Sink() { return sink_; }

private:
    void Coloured(const std::string& text, std::uint32_t colour) {
        sink_.SetTextColour(colour);
        sink_.Append(text);
        sink_.SetTextColour(normal_);
    }
    ReportSink& sink_;
    std::uint32_t normal_;
};

} // namespace busdev
