#pragma once
// Save As of a statistics chart document after its dialog: the kind from
// the filter, the name a binary save uses, the destination checks, then the
// binary file or a text export. The destination is replaced only by a
// whole file: a refused or failed save leaves an existing file as it was.
#include "chart/doc/CStatisticsSamples.h"
#include "chart/doc/CStatisticsExport.h"
#include "chart/doc/ChartSaveRules.h"
#include "chart/doc/ChartViewRecord.h"

#include <string>
#include <vector>

namespace chartdoc {

struct SaveOutcome {
    bool ok = false;
    int kind = 0;
    std::string path;      // the file written (or refused)
    std::string message;   // for the user when not ok
    std::string caption;
};

// Writes the 1.3 binary file through a temporary file beside path.
SaveOutcome SaveChartFile(const std::string& path, const std::vector<ChartViewRecord>& views,
                          const CStatisticsSamples& doc);

// filter: the save dialog's filter (1-based) in use when the user confirmed.
// Text kinds run on the calling thread (the window runs a
// CStatisticsExportJob itself when it shows progress).
SaveOutcome SaveChartAs(const std::string& documentPath, const std::string& chosen, int filter,
                        const std::vector<ChartViewRecord>& views, const CStatisticsSamples& doc,
                        const FreeSpaceProvider& provider = {});

} // namespace chartdoc
