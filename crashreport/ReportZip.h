#pragma once
// The report archive: a standard ZIP (deflate) of the checked report files.

#include "crashreport/ReportFiles.h"

#include <string>

namespace crash {

// Backs up an existing archive (BackupExistingFile; not with keepOldArchive
// false, when the archive is this report's own of an earlier try), then adds every entry
// whose file exists and whose send flag is set, under its bare file name, in
// list order. The archive is created (replacing an old one) only when the
// first file is added; when that fails the walk stops. Returns the number
// of files added without error.
int CreateReportZip(const ReportFileList& list, const std::string& archivePath, bool keepOldArchive = true);

} // namespace crash
