#pragma once
// One text export written on a worker thread over a snapshot of the samples
// taken at the start, with progress and cancel. The lines go to a temporary
// file beside the destination, which replaces the destination only when the
// whole export was written: a refused, failed or cancelled export leaves an
// existing destination as it was. Destroying the job cancels and joins it.
#include "chart/doc/CStatisticsExport.h"
#include "chart/doc/ChartSaveRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace chartdoc {

struct ExportResult {
    bool ok = false;
    bool cancelled = false;
    std::string message;   // for the user when not ok and not cancelled
};

class CStatisticsExportJob {
public:
    CStatisticsExportJob(std::string path, int kind, ExportSnapshot snapshot, FreeSpaceProvider provider = {});
    ~CStatisticsExportJob();
    CStatisticsExportJob(const CStatisticsExportJob&) = delete;
    CStatisticsExportJob& operator=(const CStatisticsExportJob&) = delete;

    // Runs the export on a worker thread; onDone (may be empty) is called on
    // that thread when it ends.
    void Start(std::function<void()> onDone = {});
    // Runs the export on the calling thread.
    ExportResult Run();
    void Cancel() { cancel_ = true; }
    bool IsFinished() const { return finished_; }
    void Join();
    ExportResult GetResult() const;

    std::uint64_t GetLinesWritten() const { return linesWritten_; }
    std::uint64_t GetLineCount() const { return lineCount_; }

private:
    ExportResult Write();

    std::string path_;
    int kind_;
    std::shared_ptr<const ExportSnapshot> snapshot_;
    FreeSpaceProvider provider_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::uint64_t> linesWritten_{0};
    std::atomic<std::uint64_t> lineCount_{0};
    mutable std::mutex resultLock_;
    ExportResult result_;
    std::thread worker_;
};

} // namespace chartdoc
