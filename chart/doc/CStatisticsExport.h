#pragma once
// The four text exports of a statistics chart document: chart values or raw
// counters, as fixed-width text (.sca) or comma-separated values (.csv).
// Built over a snapshot of the setup and the samples, which the export owns or
// shares (a temporary snapshot stays alive with it); lines are returned
// without their line end (the writer ends each with CR LF). Numbers are
// formatted in the C locale.
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/ElementEvaluator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CStatisticsChartDefinition;
class CStatisticsChartElementDefinition;

namespace chartdoc {

enum ExportKind : int { kExportBinary = 0, kExportChartText = 1, kExportCounterText = 2, kExportChartCsv = 3,
                        kExportCounterCsv = 4 };

struct ExportSnapshot {
    CStatisticsSetup setup;
    int subSetup = -1;
    int counterPage = 0;
    std::uint32_t samplePeriod = 0;   // ms
    std::vector<Sample> samples;      // as stored
    // Copies of the running sub-setup's chart definitions, in order.
    std::vector<std::shared_ptr<const CStatisticsChartDefinition>> charts;
};

ExportSnapshot TakeExportSnapshot(const CStatisticsSamples& doc);

class CStatisticsExport {
public:
    // An unknown kind builds no lines (IsValid() false); so does no snapshot.
    CStatisticsExport(int kind, ExportSnapshot snapshot);
    CStatisticsExport(int kind, std::shared_ptr<const ExportSnapshot> snapshot);

    bool IsValid() const { return valid_; }
    int GetKind() const { return kind_; }
    const std::vector<std::string>& GetHeadingLines() const { return heading_; }
    std::size_t GetSampleCount() const { return valid_ ? snapshot_->samples.size() : 0; }
    std::string GetSampleLine(std::size_t index) const;
    // The same line appended to out (the writer's buffer), its digits
    // written directly.
    void AppendSampleLine(std::string& out, std::size_t index) const;
    // The most characters a sample line can take.
    std::size_t GetLineRoom() const { return lineRoom_; }
    // The same line written at out, which has room for GetLineRoom()
    // characters; the end of the line.
    char* WriteSampleLine(char* out, std::size_t index) const;
    // The lines of the samples first .. first + count - 1, each ended by
    // CR LF, written at out, which has room for count lines of
    // GetLineRoom() + 2 characters; the end. The elements' values are
    // found for a batch of samples at a time.
    char* WriteSampleLines(char* out, std::size_t first, std::size_t count) const;

private:
    struct ElementColumn {
        const CStatisticsChartElementDefinition* element;
        int width;
        ElementEvaluator value;
    };
    struct CounterColumn {
        std::size_t slot;
        std::string name;
        int width;
    };
    void BuildChartHeadings();
    void BuildCounterHeadings();
    double Value(const ElementColumn& column, const Sample& sample) const;

    int kind_;
    bool valid_ = false;
    std::shared_ptr<const ExportSnapshot> snapshot_;
    std::vector<ElementColumn> elements_;
    std::vector<CounterColumn> counters_;
    std::vector<std::string> heading_;
    std::size_t lineRoom_ = 0;
};

} // namespace chartdoc
