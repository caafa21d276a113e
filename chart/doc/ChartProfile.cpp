/*
 * Moves a chart window's display settings between a ChartViewRecord and a profile section,
 * reaching the store only through the callbacks in ChartProfileIO. Loading checks each integer
 * against its range and parses the angles and proportions from text; saving writes the same keys
 * unchecked. Both directions must use the same key names, or a saved setting is not found again.
 */
#include "chart/doc/ChartProfile.h"

#include "platform/Text.h"

#include <cstdlib>

namespace chartdoc {
namespace {

std::int32_t Ranged(const ChartProfileIO& io, const std::string& section, const char* key, std::int32_t fallback,
                    std::int32_t low, std::int32_t high)
{
    // The callbacks carry unsigned values, so a negative one is cast on the way out and cast back
    // here before the range test.
    const auto value = static_cast<std::int32_t>(io.getInt(section, key, static_cast<std::uint32_t>(fallback)));
    // An out-of-range value is replaced by the default, not moved to the nearest limit: 12 for a
    // range of 1 to 9 gives the fallback.
    return value >= low && value <= high ? value : fallback;
}

double Real(const ChartProfileIO& io, const std::string& section, const char* key, double current)
{
    // The empty fallback lets a missing text be told from a stored number.
    const std::string text = io.getString(section, key, std::string());
    if (text.empty())
        return current;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number, and then the current value stays.
    // Text after a number is ignored, so "1.5x" reads as 1.5.
    return end == text.c_str() ? current : value;
}

} // namespace

std::string ChartTitle(const std::string* chartName) { return chartName ? ": " + *chartName : std::string(); }

// A chart named Bus gets the section "Chart: Bus"; a null name gives just "Chart".
std::string ChartProfileSection(const std::string* chartName) { return "Chart" + ChartTitle(chartName); }

void LoadChartProfile(const ChartProfileIO& io, const std::string& section, ChartViewRecord& r,
                      std::uint32_t* visibleSamples)
{
    // A fresh record supplies the integer defaults, so what the caller's record held before has no
    // influence on them.
    const ChartViewRecord d;
    r.eChartType = Ranged(io, section, "eChartType", d.eChartType, 1, 9);
    r.eDisplayMode = Ranged(io, section, "eDisplayMode", d.eDisplayMode, 1, 2);
    r.eChartLegend = Ranged(io, section, "eChartLegend", d.eChartLegend, 0, 3);
    r.eMaxScaleIdx = Ranged(io, section, "eMaxScaleIdx", d.eMaxScaleIdx, 0, 8);
    r.bMatchProportions = Ranged(io, section, "bMatchProportions", d.bMatchProportions, 0, 1);
    r.bXback = Ranged(io, section, "bXback", d.bXback, 0, 1);
    r.bXbottom = Ranged(io, section, "bXbottom", d.bXbottom, 0, 1);
    r.bXgrid = Ranged(io, section, "bXgrid", d.bXgrid, 0, 1);
    r.bYback = Ranged(io, section, "bYback", d.bYback, 0, 1);
    r.bYfront = Ranged(io, section, "bYfront", d.bYfront, 0, 1);
    r.bYgrid = Ranged(io, section, "bYgrid", d.bYgrid, 0, 1);
    r.bZgrid = Ranged(io, section, "bZgrid", d.bZgrid, 0, 1);
    r.iPerspectivePos = Ranged(io, section, kPerspectiveKey, d.iPerspectivePos, 0, 100);
    // These four fall back to the record's present values instead, so the caller has to fill them
    // before loading.
    r.dPropHWRatio = Real(io, section, "dPropHWRatio", r.dPropHWRatio);
    r.dPropDWRatio = Real(io, section, "dPropDWRatio", r.dPropDWRatio);
    r.dViewXAngle = Real(io, section, "dViewXAngle", r.dViewXAngle);
    r.dViewYAngle = Real(io, section, "dViewYAngle", r.dViewYAngle);
    if (visibleSamples)
        *visibleSamples = static_cast<std::uint32_t>(Ranged(io, section, "VisibleSamples", 5, 1, 20));
}

void SaveChartProfile(const ChartProfileIO& io, const std::string& section, const ChartViewRecord& r,
                      const std::uint32_t* visibleSamples)
{
    auto put = [&](const char* key, std::int32_t v) { io.putInt(section, key, static_cast<std::uint32_t>(v)); };
    put("eChartType", r.eChartType);
    put("eDisplayMode", r.eDisplayMode);
    put("eChartLegend", r.eChartLegend);
    put("eMaxScaleIdx", r.eMaxScaleIdx);
    put("bMatchProportions", r.bMatchProportions);
    put("bXback", r.bXback);
    put("bXbottom", r.bXbottom);
    put("bXgrid", r.bXgrid);
    put("bYback", r.bYback);
    put("bYfront", r.bYfront);
    put("bYgrid", r.bYgrid);
    put("bZgrid", r.bZgrid);
    put(kPerspectiveKey, r.iPerspectivePos);
    // "%g" keeps six significant digits, so 1.2345678 comes back as 1.23457.
    io.putString(section, "dPropHWRatio", plat::Format("%g", r.dPropHWRatio));
    io.putString(section, "dPropDWRatio", plat::Format("%g", r.dPropDWRatio));
    io.putString(section, "dViewXAngle", plat::Format("%g", r.dViewXAngle));
    io.putString(section, "dViewYAngle", plat::Format("%g", r.dViewYAngle));
    // Written as given; a count of 25 would be read back as the default 5.
    if (visibleSamples)
        io.putInt(section, "VisibleSamples", *visibleSamples);
}

} // namespace chartdoc
