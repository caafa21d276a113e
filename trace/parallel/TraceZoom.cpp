#include "trace/parallel/TraceZoom.h"

#include <algorithm>

int TraceZoomIn(int zoom)
{
    if (zoom >= kTraceZoomMax)
        return zoom;
    return std::min(zoom * 2, kTraceZoomMax);
}

int TraceZoomOut(int zoom)
{
    if (zoom < 3)
        return zoom;
    return std::max(zoom / 2, kTraceZoomMin);
}

int TraceZoomBetween(int width, std::int64_t distance)
{
    if (distance < 0)
        distance = -distance;
    const std::int64_t zoom = std::max(width, 0) / (distance + 1);
    return static_cast<int>(std::clamp<std::int64_t>(zoom, kTraceZoomMin, kTraceZoomMax));
}

std::int64_t TraceZoomAnchoredLeft(std::int64_t left, int oldZoom, int newZoom, int pointer)
{
    oldZoom = std::max(oldZoom, 1);
    newZoom = std::max(newZoom, 1);
    pointer = std::max(pointer, 0);
    // In 1/newZoom pixel units: left + pointer / oldZoom - pointer / newZoom,
    // to the nearest column.
    const std::int64_t scaled = left * oldZoom * newZoom + std::int64_t(pointer) * newZoom - std::int64_t(pointer) * oldZoom;
    const std::int64_t unit = std::int64_t(oldZoom) * newZoom;
    const std::int64_t rounded = scaled >= 0 ? (scaled + unit / 2) / unit : -((-scaled + unit / 2) / unit);
    return std::max<std::int64_t>(rounded, 0);
}

int TraceWheelColumns(int width, int zoom)
{
    return std::max(1, std::max(width, 0) / 8 / std::max(zoom, 1));
}
