#include "grid/CSystemColors.h"

namespace grid {

namespace {
CSystemColors& Colors()
{
    static CSystemColors colors;
    return colors;
}
} // namespace

const CSystemColors& CSystemColors::Current() { return Colors(); }
void CSystemColors::SetCurrent(const CSystemColors& colors) { Colors() = colors; }

} // namespace grid
