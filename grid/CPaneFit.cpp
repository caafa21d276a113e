#include "grid/CPaneFit.h"

namespace grid {

int FitPaneWidth(int textWidth, int chars, int perChar, int extra)
{
    if (chars <= 0)
        return extra;
    const int average = static_cast<int>(static_cast<double>(textWidth) / chars + 0.5);
    return textWidth + extra + perChar * average;
}

} // namespace grid
