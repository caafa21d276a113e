#pragma once
// What the state diagram draws with. The diagram computes its routes,
// labels, marks and extent itself and hands the painter only primitives;
// the diagram editor's painter draws them on the screen. Outlines, curves
// and arrows are red; coordinates are diagram units (unzoomed pixels).

#include <cstdint>
#include <string>
#include <vector>

struct SeqPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SeqPoint&) const = default;
};

struct SeqSize {
    int cx = 0;
    int cy = 0;
};

// left <= x < right, top <= y < bottom is inside.
struct SeqRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SeqRect&) const = default;
    bool Contains(SeqPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};

// Text layout flags.
enum SeqTextFormat : std::uint32_t {
    kSeqTextCentre = 0x1,       // horizontally centred in the box
    kSeqTextVCentre = 0x4,      // vertically centred
    kSeqTextSingleLine = 0x20,
    kSeqTextNoClip = 0x100,     // the box does not clip
};

class ISeqDiagramPainter {
public:
    enum class Fill {
        StatePattern,   // white and yellow 8 by 8 pattern of a numbered state
        StartPattern,   // the same pattern for the START state
        Halt,           // dark red, RGB 200, 0, 0
        End,            // green, RGB 0, 200, 0
        Highlight,      // the system's selection colour
    };
    enum class Ink { Normal, Highlighted };

    virtual ~ISeqDiagramPainter() = default;
    virtual void Circle(SeqPoint centre, int radius, Fill fill) = 0;
    // A closed polygon through the vertices.
    virtual void Polygon(const std::vector<SeqPoint>& vertices, Fill fill) = 0;
    virtual void FillRect(const SeqRect& rect, Fill fill) = 0;
    // Text in a box on a transparent background.
    virtual void Text(const std::string& text, const SeqRect& box, std::uint32_t format, Ink ink) = 0;
    virtual SeqSize MeasureText(const std::string& text, std::uint32_t format) = 0;
    // A cardinal spline through the points, drawn with an opaque pen.
    virtual void CardinalSpline(const std::vector<SeqPoint>& points, double penWidth) = 0;
    // A line ending in an arrow cap at to.
    virtual void ArrowLine(SeqPoint from, SeqPoint to, double penWidth) = 0;
};
