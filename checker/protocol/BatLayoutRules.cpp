/*
 * Pure calculations for the checker's views: a search for a fitting column count, and a two-way
 * mapping between mode bits and option controls.
 */
#include "checker/protocol/BatLayoutRules.h"

#include <algorithm>

namespace pchk {

int ClassicColumnCount(int checkCount, int clientWidth, int presentColumns, const std::function<int(int)>& widthsOf)
{
    const int most = std::max(1, checkCount);
    int n = presentColumns > 0 ? presentColumns : std::max(1, clientWidth / 200);
    n = std::min(n, most);
    bool removed = false;
    // With three columns too wide and two fitting, this stops at 2. A single column is kept even
    // if it is too wide.
    while (n >= 2 && widthsOf(n) > clientWidth) {
        --n;
        removed = true;
    }
    if (!removed)
        while (n < most && widthsOf(n + 1) <= clientWidth) ++n;
    return n;
}

OperatingModeControls ControlsOfOperatingMode(std::uint32_t operatingMode)
{
    OperatingModeControls c;
    c.clearOnAnalyzerRun = (operatingMode & 4) ? 1 : 0;
    // The lock bit is inverted: mode 4 gives lockMode 1, with clearOnAnalyzerRun 1 and clearMode
    // 0.
    c.lockMode = (operatingMode & 1) ? 0 : 1;
    c.clearMode = (operatingMode & 2) ? 1 : 0;
    return c;
}

// Each of the three bits lands in exactly one of the two words, so applying them leaves higher
// mode bits alone.
OperatingModeChange OperatingModeOfControls(const OperatingModeControls& controls)
{
    OperatingModeChange m;
    (controls.clearOnAnalyzerRun ? m.set : m.clear) |= 4;
    (controls.lockMode == 1 ? m.clear : m.set) |= 1;
    (controls.clearMode ? m.set : m.clear) |= 2;
    return m;
}

} // namespace pchk
