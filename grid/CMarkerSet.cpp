#include "grid/CMarkerSet.h"

namespace grid {

bool CMarkerSet::Set(int index, std::int32_t line)
{
    Marker& marker = markers_[index];
    if (marker.line == line && marker.order == kCount - 1)
        return false;
    for (Marker& other : markers_)
        if (other.order > marker.order)
            --other.order;
    marker.order = kCount - 1;
    marker.previousLine = marker.line;
    marker.line = line;
    return true;
}

std::vector<int> CMarkerSet::OnLine(std::int32_t line) const
{
    std::vector<int> found;
    if (line < 0)
        return found;
    for (int order = 0; order < kCount; ++order)
        for (int i = 0; i < kCount; ++i)
            if (markers_[i].order == order && markers_[i].line == line)
                found.push_back(i);
    return found;
}

} // namespace grid
