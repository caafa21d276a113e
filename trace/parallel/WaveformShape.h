#pragma once
// The lines a waveform cell draws for its drawing flags, as plain pixel
// segments: levels, edges with their slant (0 below 13 pixels, 2 up to 20,
// 4 from 21), bus values, clock pulses, group tree lines, ticks. The cell
// type only paints what this returns.

#include <cstdint>
#include <vector>

struct CWaveSegment {
    int x1, y1, x2, y2;
    bool operator==(const CWaveSegment&) const = default;
};

struct CWaveCellBox {
    int left = 0, top = 0, right = 0, bottom = 0;   // the inner rectangle (right, bottom inclusive)
    int textCenter = 0;                             // the text's centre x (group boxes, tree lines)
    int textLeft = 0, textRight = 0;                // the text's extent (group boxes)
    bool leftEdge = false;                          // centre lines at the left edge (no clock row)
};

// The slant of an edge for an inner width.
int WaveformSlant(int width);
// Whether a cell of that inner width draws text (headings always do).
bool WaveformDrawsText(int width, bool heading);
// The segments for the first shape rule that matches the flags.
std::vector<CWaveSegment> WaveformSegments(std::uint32_t flags, const CWaveCellBox& box);
// The vertical grid line (0x8000): at the left edge or in the middle.
CWaveSegment WaveformGridLine(const CWaveCellBox& box);
// Whether the flags' shape is drawn in the button-shadow colour (tree shapes).
bool WaveformUsesShadowPen(std::uint32_t flags);
