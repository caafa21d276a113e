#pragma once
// The statistics chart file (.sch): header text, version, the view records,
// the running sub-setup and counter page, the samples as stored (running
// totals in accumulate mode) and the statistics setup. Writes 1.3; reads
// 1.1 to 1.3 (major 0 as 1). Loading reads everything into the returned
// contents and throws ChartFileError with the user's text on a refusal.
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/ChartViewRecord.h"

#include <cstdint>
#include <vector>

namespace plat { class Archive; }

namespace chartdoc {

inline constexpr const char* kChartFileHeader = "Quorbit Statistics Chart File";
inline constexpr const char* kChartDataStart = "STATISTICS CHART DATA START";
inline constexpr const char* kChartDataEnd = "STATISTICS CHART DATA END";
inline constexpr const char* kNotAChartFileText = "This is not a Statistics Chart file!";
inline constexpr const char* kBetaVersionText = "Beta version of the Statistics Chart file not supported!";
inline constexpr const char* kUnknownVersionText = "Unknown version of the Statistics Chart file!";
inline constexpr const char* kFailedToOpenText = "Failed to open document";
inline constexpr std::uint32_t kMaxChartViews = 64;

struct ChartFileContents {
    std::uint32_t major = 1;
    std::uint32_t minor = 3;
    std::vector<ChartViewRecord> views;
    std::int32_t subSetup = -1;
    std::int32_t counterPage = 0;
    std::uint32_t counterCount = 0;
    std::vector<Sample> samples;   // as stored
    CStatisticsSetup setup;
};

// Writes version 1.3 from a document's state.
void StoreChartFile(plat::Archive& ar, const std::vector<ChartViewRecord>& views, const CStatisticsSamples& doc);
// The layouts 1.2 (minor 2) and 1.3 (minor 3) for files built elsewhere.
void StoreChartFile(plat::Archive& ar, const ChartFileContents& contents);

ChartFileContents LoadChartFile(plat::Archive& ar);

// Fills a document from loaded contents: the setup, then the samples in
// order (turned back into per-interval values when the setup accumulates),
// not live, play position 0.
void ApplyChartFile(const ChartFileContents& contents, CStatisticsSamples& doc);

} // namespace chartdoc
