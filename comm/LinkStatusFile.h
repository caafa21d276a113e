#pragma once
// Saving the link status report as a text file: ".txt" added to a name
// without extension, a read-only file (no write bit) refused, and the lines
// written with "\r\n" to a temporary file that then replaces the target.

#include "comm/LinkStatusReport.h"

#include <string>
#include <vector>

namespace linkstatus {

std::string WithTextExtension(const std::string& path);

enum class SaveResult { Saved, Empty, ReadOnly, Failed };
// error: the system's text of a failure.
SaveResult SaveReport(const std::vector<Line>& lines, const std::string& path, std::string& error);

} // namespace linkstatus
