#pragma once
// The display settings a statistics chart window keeps per chart definition
// in the user profile: section "Chart" followed by the chart title (": " and
// the chart's name). Integers for the type, mode, legend, scale, axes and
// perspective (the key "iPerspectivePos  " has two trailing blanks, as it
// always had), the angles and proportions as "%g" texts, and the chart's
// visible-sample count. A value out of its range takes the default.
#include "chart/doc/ChartViewRecord.h"

#include <cstdint>
#include <functional>
#include <string>

namespace chartdoc {

struct ChartProfileIO {
    std::function<std::uint32_t(const std::string& section, const std::string& key, std::uint32_t fallback)> getInt;
    std::function<void(const std::string& section, const std::string& key, std::uint32_t value)> putInt;
    std::function<std::string(const std::string& section, const std::string& key, const std::string& fallback)>
        getString;
    std::function<void(const std::string& section, const std::string& key, const std::string& value)> putString;
};

inline constexpr const char* kPerspectiveKey = "iPerspectivePos  ";

// ": " and the name, or empty without a chart.
std::string ChartTitle(const std::string* chartName);
// "Chart" and the title.
std::string ChartProfileSection(const std::string* chartName);

// Reads the record's display fields (not its chart index) and, when given,
// the visible-sample count (1-20, default 5).
void LoadChartProfile(const ChartProfileIO& io, const std::string& section, ChartViewRecord& record,
                      std::uint32_t* visibleSamples);
// Writes them; the visible-sample count only when given.
void SaveChartProfile(const ChartProfileIO& io, const std::string& section, const ChartViewRecord& record,
                      const std::uint32_t* visibleSamples);

} // namespace chartdoc
