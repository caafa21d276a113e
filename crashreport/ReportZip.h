#pragma once
// The report archive: a standard ZIP (deflate) of the checked report files.

#include "crashreport/ReportFiles.h"

#include <string>

namespace crash {

// Backs up an existing archive (BackupExistingFile), then adds every entry
// whose file exists and whose send flag is set, under its bare file name, in
// list order. The archive is created (replacing an old one) only when the
// first file is added; when that fails the walk stops. Returns the number
// of files added without error.
int CreateReportZip(const ReportFileList& list, const std::string& archivePath);

} // namespace crash
