#pragma once
// The stored state of one statistics chart view: the 92-byte view record of
// the chart file. Reading takes versions 1 and 2 (a version-1 legend of 2
// becomes 3); a field out of its range takes the view's default.
#include <cstdint>

namespace plat { class Archive; }

namespace chartdoc {

struct ChartViewRecord {
    static constexpr std::uint32_t kVersion = 2;
    static constexpr std::uint32_t kBytes = 92;

    std::int32_t eChartType = 3;        // 1-9
    std::int32_t eDisplayMode = 2;      // 1 = 2-D, 2 = 3-D
    std::int32_t eChartLegend = 1;      // 0-3
    std::int32_t chartIndex = -1;       // chart definition shown, -1 none
    std::int32_t eMaxScaleIdx = 1;      // 0-8
    std::int32_t bMatchProportions = 1;
    std::int32_t bXback = 0;
    std::int32_t bXbottom = 1;
    std::int32_t bXgrid = 0;
    std::int32_t bYback = 0;
    std::int32_t bYfront = 1;
    std::int32_t bYgrid = 1;
    std::int32_t bZgrid = 0;
    double dPropHWRatio = 100.0;
    double dPropDWRatio = 50.0;
    double dViewXAngle = 20.0;
    double dViewYAngle = -30.0;
    std::int32_t iPerspectivePos = 0;   // 0-100

    bool operator==(const ChartViewRecord&) const = default;

    void Store(plat::Archive& ar) const;
    // Throws ChartFileError "Unknown version of the Statistics Chart file!"
    // for a record of another version (nothing more of it is read), and
    // plat::ArchiveError when the record is cut short.
    static ChartViewRecord Load(plat::Archive& ar);
};

} // namespace chartdoc
