#pragma once
// Five markers on the line axis of a grid (rows, or the columns of a
// transposed grid), each a line (-1 unset), its previous line and a drawing
// order 0 to 4; the marker set last has order 4 and is drawn on top.

#include <cstdint>
#include <vector>

namespace grid {

class CMarkerSet {
public:
    static constexpr int kCount = 5;

    struct Marker {
        std::int32_t line = -1;
        std::int32_t previousLine = -1;
        int order = 0;
    };

    CMarkerSet()
    {
        for (int i = 0; i < kCount; ++i)
            markers_[i].order = i;
    }

    const Marker& Get(int index) const { return markers_[index]; }
    // Moves a marker (index 0 to 4) and puts it on top; false when it was
    // already on that line and on top, which changes nothing.
    bool Set(int index, std::int32_t line);
    // Markers on a line, lowest drawing order first.
    std::vector<int> OnLine(std::int32_t line) const;

private:
    Marker markers_[kCount];
};

} // namespace grid
