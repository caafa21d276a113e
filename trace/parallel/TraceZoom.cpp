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
