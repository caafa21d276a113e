/*
 * Cuts one test out of a script and finds the line on which a given statement stands.
 * LoadDebugSource opens the main file and lets Reader walk it, descending into includes, until the
 * test's END_TEST line is taken; a second pass over the collected lines then marks start and end.
 * StatementLine works on those marks, so the source must be loaded first. Its count agrees with
 * the parser's only as long as both skip the same lines.
 */
#include "checker/compliance/ComplianceDebugSource.h"

#include "checker/compliance/ComplianceScript.h"
#include "platform/Files.h"
#include "platform/Text.h"


namespace compliance {

namespace {

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

std::string TrimLeft(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

std::string TrimBoth(const std::string& s)
{
    std::string t = TrimLeft(s);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r'))
        t.pop_back();
    return t;
}

// Takes the test's lines out of the script files as the parser reads them
// (the same files, includes and limits): outside the test only bracket
// lines and includes count; from the bracket line on every line is taken.
struct Reader {
    explicit Reader(const std::string& folder) : files(folder) {}

    ScriptFileReader files;
    std::string testId;
    DebugSource* source = nullptr;
    bool inTest = false;
    bool done = false;

    // Calls itself for includes. Position and line number belong to each call, while inTest and
    // done are shared: a test that opens in an include goes on in the including file if it has not
    // ended, and done stops all levels.
    bool ReadLines(const std::string& path, const std::string& text, std::string& error)
    {
        std::size_t pos = 0;
        int lineNumber = 0;
        while (pos < text.size() && !done) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string raw = text.substr(pos, end - pos);
            pos = end + 1;
            ++lineNumber;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            const std::string line = TrimLeft(raw);
            // Inside the test comments and empty lines are kept and includes are not followed, so
            // the line indices match the text shown.
            if (inTest) {
                source->lines.push_back(line);
                if (Contains(line, "END_TEST"))
                    done = true;
                continue;
            }
            if (line.empty() || Contains(line, "//"))
                continue;
            if (Contains(line, "#INCLUDE")) {
                std::string target;
                const auto included = files.OpenInclude(line, path, lineNumber, &target, error);
                if (!included || !ReadLines(target, *included, error))
                    return false;
                // Closed only after the include has been read completely, as nested includes are
                // opened in between. On failure the whole load ends instead.
                files.Close();
                continue;
            }
            const std::size_t openAt = line.find('[');
            const std::size_t closeAt = openAt == std::string::npos ? std::string::npos : line.find(']', openAt);
            // The text between the brackets must match exactly: "[ T1 ]" is not found for the ID
            // "T1".
            if (closeAt != std::string::npos && line.substr(openAt + 1, closeAt - openAt - 1) == testId) {
                inTest = true;
                source->lines.push_back(line);
            }
        }
        return true;
    }
};

} // namespace

bool IsDebugCommentLine(const std::string& line) { return Contains(line, "//"); }

bool IsDebugStatementLine(const std::string& line)
{
    return !TrimBoth(line).empty() && !Contains(line, "//") && !Contains(line, "#INCLUDE");
}

bool LoadDebugSource(const std::string& scriptFolder, const std::string& mainPath, const std::string& testId,
                     DebugSource& source, std::string& error)
{
    source = DebugSource{};
    error.clear();
    Reader reader(scriptFolder);
    reader.testId = testId;
    reader.source = &source;
    const auto text = reader.files.OpenMain(mainPath, error);
    if (!text || !reader.ReadLines(mainPath, *text, error)) {
        source = DebugSource{};
        return false;
    }
    // The files were read without error but no bracket line matched; a match would have left at
    // least that line.
    if (source.lines.empty()) {
        error = plat::Format("Unable to find test: %s", testId.c_str());
        return false;
    }
    for (std::size_t i = 0; i < source.lines.size(); ++i) {
        const std::string& line = source.lines[i];
        // A marker inside a comment line must not set the start or end.
        if (IsDebugCommentLine(line))
            continue;
        if (source.startLine < 0 && Contains(line, "START_TEST"))
            source.startLine = static_cast<int>(i);
        else if (Contains(line, "END_TEST"))
            source.endLine = static_cast<int>(i);
    }
    return true;
}

int StatementLine(const DebugSource& source, int statement)
{
    if (source.startLine < 0)
        return source.endLine;
    // Without an END_TEST mark the count runs to the last collected line.
    const int last = source.endLine >= 0 ? source.endLine : static_cast<int>(source.lines.size());
    int count = 0;
    for (int i = source.startLine + 1; i < last; ++i) {
        if (!IsDebugStatementLine(source.lines[static_cast<std::size_t>(i)]))
            continue;
        if (count == statement)
            return i;
        ++count;
    }
    return source.endLine;
}

} // namespace compliance
