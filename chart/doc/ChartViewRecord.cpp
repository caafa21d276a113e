/*
 * Moves one chart view's state to and from an archive. Store writes the current version and then
 * the fields; Load reads them back in the same order, converts the one value whose meaning differs
 * by version, and swaps an unusable value for the default through small helpers. A damaged field
 * therefore costs only itself, while a wrong version stops the load.
 */
#include "chart/doc/ChartViewRecord.h"

#include "chart/doc/ChartFileError.h"
#include "platform/Archive.h"

#include <cmath>

namespace chartdoc {

namespace {

std::int32_t InRange(std::int32_t v, std::int32_t low, std::int32_t high, std::int32_t fallback)
{
    return v >= low && v <= high ? v : fallback;
}

std::int32_t Boolean(std::int32_t v, std::int32_t fallback)
{
    return v == 0 || v == 1 ? v : fallback;
}

// Replaces NaN and infinities only; a finite value of any size passes.
double Finite(double v, double fallback)
{
    return std::isfinite(v) ? v : fallback;
}

} // namespace

void ChartViewRecord::Store(plat::Archive& ar) const
{
    // The order is the file format and must match Load. The version, fourteen 32-bit fields and
    // four doubles make 4 + 56 + 32 = 92 bytes, the kBytes that LoadChartFile multiplies by the
    // view count.
    ar << kVersion << eChartType << eDisplayMode << eChartLegend << chartIndex << eMaxScaleIdx
       << bMatchProportions << bXback << bXbottom << bXgrid << bYback << bYfront << bYgrid << bZgrid
       << dPropHWRatio << dPropDWRatio << dViewXAngle << dViewYAngle << iPerspectivePos;
}

ChartViewRecord ChartViewRecord::Load(plat::Archive& ar)
{
    std::uint32_t version = 0;
    ar >> version;
    if (version != 1 && version != 2)
        throw ChartFileError("Unknown version of the Statistics Chart file!");
    ChartViewRecord r;
    const ChartViewRecord d;
    ar >> r.eChartType >> r.eDisplayMode >> r.eChartLegend >> r.chartIndex >> r.eMaxScaleIdx
       >> r.bMatchProportions >> r.bXback >> r.bXbottom >> r.bXgrid >> r.bYback >> r.bYfront >> r.bYgrid >> r.bZgrid
       >> r.dPropHWRatio >> r.dPropDWRatio >> r.dViewXAngle >> r.dViewYAngle >> r.iPerspectivePos;
    if (version == 1 && r.eChartLegend == 2)
        r.eChartLegend = 3;
    r.eChartType = InRange(r.eChartType, 1, 9, d.eChartType);
    r.eDisplayMode = InRange(r.eDisplayMode, 1, 2, d.eDisplayMode);
    r.eChartLegend = InRange(r.eChartLegend, 0, 3, d.eChartLegend);
    // No upper limit is checked here: -5 becomes -1, while 500 stays.
    if (r.chartIndex < -1)
        r.chartIndex = d.chartIndex;
    r.eMaxScaleIdx = InRange(r.eMaxScaleIdx, 0, 8, d.eMaxScaleIdx);
    r.bMatchProportions = Boolean(r.bMatchProportions, d.bMatchProportions);
    r.bXback = Boolean(r.bXback, d.bXback);
    r.bXbottom = Boolean(r.bXbottom, d.bXbottom);
    r.bXgrid = Boolean(r.bXgrid, d.bXgrid);
    r.bYback = Boolean(r.bYback, d.bYback);
    r.bYfront = Boolean(r.bYfront, d.bYfront);
    r.bYgrid = Boolean(r.bYgrid, d.bYgrid);
    r.bZgrid = Boolean(r.bZgrid, d.bZgrid);
    r.dPropHWRatio = Finite(r.dPropHWRatio, d.dPropHWRatio);
    r.dPropDWRatio = Finite(r.dPropDWRatio, d.dPropDWRatio);
    r.dViewXAngle = Finite(r.dViewXAngle, d.dViewXAngle);
    r.dViewYAngle = Finite(r.dViewYAngle, d.dViewYAngle);
    r.iPerspectivePos = InRange(r.iPerspectivePos, 0, 100, d.iPerspectivePos);
    return r;
}

} // namespace chartdoc
