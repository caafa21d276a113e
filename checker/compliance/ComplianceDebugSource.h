#pragma once
// The script debugger's view of a test's source: the lines of one test found
// in the bus mode's main script and the files it includes, and which line a
// statement index stands on.

#include <string>
#include <vector>

namespace compliance {

struct DebugSource {
    std::vector<std::string> lines;   // leading white space removed; the bracket line first
    int startLine = -1;               // the START_TEST line
    int endLine = -1;                 // the END_TEST line
};

// Reads mainPath (its includes from scriptFolder, the parser's path rule) and
// takes the test whose bracket text is exactly testId, from its bracket line
// up to and including the first END_TEST line. False with the message in
// error: "Unable to find test: %s", or the reader's file message.
bool LoadDebugSource(const std::string& scriptFolder, const std::string& mainPath, const std::string& testId,
                     DebugSource& source, std::string& error);

// A comment line (shown green): one that holds "//".
bool IsDebugCommentLine(const std::string& line);
// A line the parser makes a statement of: not empty, no "//", no "#INCLUDE".
bool IsDebugStatementLine(const std::string& line);
// The line of statement number statement (0-based) between the START_TEST
// and END_TEST lines; the END_TEST line when the count does not reach it.
int StatementLine(const DebugSource& source, int statement);

} // namespace compliance
