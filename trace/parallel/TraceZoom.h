#pragma once
// The zoom of the waveform view: the width of a line's column in pixels,
// 2 to 300.

#include <cstdint>

inline constexpr int kTraceZoomMin = 2;
inline constexpr int kTraceZoomMax = 300;
inline constexpr int kTraceZoomPage = 10;

// Doubles the zoom, at most 300; at 300 or more it stays.
int TraceZoomIn(int zoom);
// Halves the zoom (integer division), at least 2; below 3 it stays.
int TraceZoomOut(int zoom);
// The zoom that shows the lines from one marker to the other (distance
// lines apart, 0 for one line) in a width of pixels, within 2..300.
int TraceZoomBetween(int width, std::int64_t distance);

// The left column after a zoom around a point: the trace position under
// the point (pixels from the data area's left edge) stays under it.
std::int64_t TraceZoomAnchoredLeft(std::int64_t left, int oldZoom, int newZoom, int pointer);
// The columns that one wheel notch scrolls in a data area of a width: an
// eighth of it, at least one column.
int TraceWheelColumns(int width, int zoom);
