#pragma once
// The report archive: a standard ZIP (deflate) of the checked report files.

#include "crashreport/ReportFiles.h"

#include <atomic>
#include <functional>
#include <string>

namespace crash {

// Backs up an existing archive (BackupExistingFile; not with keepOldArchive
// false, when the archive is this report's own of an earlier try), then adds every entry
// whose file exists and whose send flag is set, under its bare file name, in
// list order. The archive is created (replacing an old one) only when the
// first file is added; when that fails the walk stops. Returns the number
// of files added without error.
int CreateReportZip(const ReportFileList& list, const std::string& archivePath, bool keepOldArchive = true);

// What a caller sees of the packing, and how another thread stops it.
struct ReportZipProgress {
    std::function<void(const std::string& archivePath)> creating;                 // before the archive is made
    std::function<void(int place, int count, const std::string& path)> packing;   // before each file (place from 1)
    const std::atomic<bool>* cancel = nullptr;   // looked at between the pieces of every file
};
// The same with progress: -1 when cancelled (no new archive is left; the
// old one stays where it was, and is copied aside as always).
int CreateReportZip(const ReportFileList& list, const std::string& archivePath, bool keepOldArchive,
                    const ReportZipProgress& progress);

} // namespace crash
