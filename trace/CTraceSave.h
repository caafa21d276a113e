#pragma once
// A save job of an analyzer trace, run by the trace's cache worker once the
// whole trace is there: Save writes the header and the archive tail back
// into the trace file it came from; Save As writes a new ".trc" file (a
// copy of the file for the whole trace, the records and cut tables of a
// range otherwise) or a text listing with one line per sample.
//
// A new file is written under a temporary name beside the destination and
// renamed over it only when complete, so a failure or a cancel leaves an
// existing destination as it was. Save in place prepares the header and
// the tail first, reserves the file's length, writes the tail, then the
// header, syncs and cuts the file after the tail.
//
// The job ends with exactly one of WM_TRACE_SAVE_DONE (wParam 1 binary,
// 0 text; Save As: the destination as text), WM_TRACE_SAVE_FAILED (the
// error text, none when empty) or WM_TRACE_SAVE_ABORTED (posted by the
// cancel, not by the job); WM_TRACE_SAVE_PROGRESS reports the percent.
// Not enough free space fails the job with the disk-space text (the frame
// shows it): the worker never shows a box.

#include "model/CAddrMnemonic.h"
#include "trace/CTraceColumnSet.h"
#include "trace/CTraceFileHeader.h"
#include "trace/CTraceJob.h"
#include "trace/CTraceSaveTarget.h"
#include "trace/TraceSaveFiles.h"
#include "trace/CTraceTable.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CTraceCache;
class CTraceFile;
struct CTraceSaveRequest;

class CTraceSave : public CTraceJob {
public:
    static constexpr std::uint32_t kCopyChunkRecords = 10240;
    static constexpr std::uint32_t kExportChunkRecords = 1024;
    static constexpr std::uint64_t kMinFreeSpace = tracesave::kMinFreeSpace;
    static constexpr const char* kDiskSpaceFormat = tracesave::kDiskSpaceFormat;
    static constexpr const char* kDiskSpaceCaption = "Trace Save Error";
    static constexpr const char* kCopyFailedFormat = tracesave::kCopyFailedFormat;
    static constexpr std::uint32_t kClippedGroupValue = 0xFFFFFFFFu;

    // Free bytes of the volume that holds path (none when unknown). Tests
    // replace it; null restores the file system's answer.
    using FreeSpaceProbe = tracesave::FreeSpaceProbe;
    static void SetFreeSpaceProbe(FreeSpaceProbe probe);
    // Called with the bytes done and the total at every progress step of
    // a save (on the worker, before the percent is posted). Tests replace
    // it to hold a job part-way; null removes it.
    using StepProbe = tracesave::StepProbe;
    static void SetStepProbe(StepProbe probe);

    // True when both paths name one existing file (same device and inode:
    // hard links and symbolic links included).
    static bool IsSameFile(const std::string& a, const std::string& b);

    // The text of a time difference of the export's "RelTime" column
    // (d in nanoseconds) and its plain count (clock period in picoseconds;
    // 0 for period 0).
    static std::string FormatTimeDifference(double d);
    static std::string FormatPlainCount(double d, std::uint32_t clockPeriod);

    // mnemonics: the trace's address mnemonics (formatting and the tail).
    CTraceSave(CTraceCache& cache, const CTraceSaveRequest& request, std::vector<CAddrMnemonic> mnemonics);
    ~CTraceSave() override;

    // The whole save (cache worker, main lock held).
    void Run() override;
    const std::string& GetErrorText() const { return error_; }

private:
    bool Prepare();
    bool SaveInPlace();
    bool WriteInPlace(CTraceFile& file, const std::vector<std::uint8_t>& tail);
    bool CopyWhole();
    bool CopyPartial();
    bool ExportText();
    bool CheckDiskSpace(std::uint64_t estimate);
    bool BuildTail(const CTraceFileHeader& header, std::vector<std::uint8_t>& bytes);
    bool WriteTail(CTraceFile& file, const CTraceFileHeader& header);
    bool WriteTables(CTraceFile& destination);
    bool IsIncluded(std::uint32_t sample) const;
    bool TimeDifference(std::int64_t a, std::int64_t b, std::string& text);
    // A new file under a temporary name beside the destination; renamed
    // over it by FinishNewFile once complete (and not cancelled).
    bool CreateNewFile(CTraceFile& file);
    bool FinishNewFile(CTraceFile& file);
    void DropTemp();
    void AddDone(std::uint64_t bytes) { done_ += bytes; }
    void UpdateProgress(std::uint64_t extra = 0);
    bool Fail(std::string text);

    CTraceCache& cache_;
    std::string error_;
    CTraceFileHeader source_;
    CTraceColumnSet primary_;
    CTraceColumnSet secondary_;
    std::uint64_t done_ = 0;
    std::uint64_t total_ = 0;
    CTraceFileHeader destinationHeader_;
    std::string destination_;
    std::string sourcePath_;
    CTraceFile* sourceFile_ = nullptr;
    bool saveAs_ = false;
    std::uint32_t first_ = 0;   // absolute samples
    std::uint32_t last_ = 0;
    bool binary_ = true;
    bool wholeTrace_ = false;
    int collapseMode_ = 0;
    std::map<int, int> groupMap_;
    bool hasGroupMap_ = false;
    std::vector<CAddrMnemonic> mnemonics_;
    CTraceSaveTarget target_;  // the new file until it is renamed
    bool claimed_ = false;     // this job claimed its end (see CTraceJob::ClaimEnd)
    CHeaderDataTable headerData_;
};
